#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Owns the texts that the keyboard commands run and runs them: the built-in action list (the
    embedded ACTIONS document, whose "Standard Shortcuts" leaves carry a command ID, a name and
    a script) and a JavaScript engine in which the macro object is registered as "Fervaline",
    so that a command's script says "Fervaline.saveEdit();". A script reaches the program only
    through that object's methods (the named actions); the engine has no file, process or
    network calls, and a script that runs longer than five seconds is stopped.

    Shared: every user holds a juce::SharedResourcePointer<MacrosManager>; the first makes it and
    the last one to let go deletes it. The user's own macros and the script library are not
    kept yet; the command queries answer for the built-in actions. Message thread only.
*/
class MacrosManager
{
public:
    MacrosManager();
    ~MacrosManager();

    class MacroClass;

    //==============================================================================
    /** Runs the command's script with the invocation's origin and key state; true when the
        command is known and its script ran without error (an error is logged). */
    bool performCommand (const juce::ApplicationCommandTarget::InvocationInfo&);

    /** Runs a text in the engine, with the invocation's origin and key state on the macro
        object; the engine's result (a failure names the error; a run longer than the time
        limit fails). */
    juce::Result runScript (const juce::String& script, const juce::ApplicationCommandTarget::InvocationInfo&);

    /** The same for a call not made by a command ("direct", key down). */
    juce::Result runScript (const juce::String& script);

    //==============================================================================
    bool hasCommand (juce::CommandID) const;
    juce::String getCommandName (juce::CommandID) const;

    /** The command IDs of the named-action list, in list order. */
    juce::Array<juce::CommandID> getNamedActionCommandIDs() const;

    /** The named actions' IDs, then the user macros' (none yet). */
    juce::Array<juce::CommandID> getAllCommandIDs() const;

    /** The name of the command's group in the action list ("Transport Controls"), else its own
        "category"; empty for an unknown command. */
    juce::String getCommandCategory (juce::CommandID) const;

    bool wantsKeyUpDownCallbacks (juce::CommandID) const;

    /** The action-list node of a command, or an invalid tree. */
    juce::ValueTree findCommandNode (juce::CommandID) const;

    /** The parsed ACTIONS document. */
    const juce::ValueTree& getActionTree() const noexcept       { return actionTree; }

    MacroClass& getMacroObject() const noexcept                 { return *macroObject; }

    /** How long a script may run before the engine stops it. */
    void setMaximumExecutionTime (juce::RelativeTime);
    static constexpr double defaultMaximumExecutionSeconds = 5.0;

    /** "0x6dbd1d66" (or "6dbd1d66") as a command ID; 0 for anything else. */
    static juce::CommandID parseCommandID (const juce::String&);

private:
    juce::JavascriptEngine engine;
    juce::ValueTree actionTree;
    juce::Array<juce::ValueTree> namedActions;      // pre-order, groups included
    juce::ReferenceCountedObjectPtr<MacroClass> macroObject;

    void fillNamedActions();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacrosManager)
};
