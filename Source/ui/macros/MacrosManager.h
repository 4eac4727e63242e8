#pragma once

#include "ScriptEngine.h"

#include <fervaline_engine/utilities/fervaline_UnreadableFiles.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

//==============================================================================
/**
    Owns the texts that the keyboard commands and the user's macros run, and runs them.

    - The built-in action list: the embedded ACTIONS document ("Standard Shortcuts" with the 144
      commands and their fixed IDs, "Basic Actions" and "Advanced Actions" with ready-made
      snippets). Its command IDs are turned into ints once, when it is read.
    - The script library: a MACROS tree of MACRO nodes (commandID 0x4000..0x7FFF, name,
      script), read from "ScriptLibrary.xml" and written back to it (atomically) and to the user
      setting "userMacros". A file that does not read as a library is copied aside
      ("ScriptLibrary (unreadable).xml") before the first save over it, and not written over
      while no copy could be made. Each macro is a command of the command manager (category "Macros").
    - A JavaScript engine in which the macro object is registered as "Fervaline", so that a
      script says "Fervaline.saveEdit();". A script reaches the program only through that
      object's methods (the named actions): the engine has no file, process or network calls,
      and a run longer than five seconds is stopped. The engine (ScriptEngine) bounds a script's
      nesting, recursion and memory, so that no script ends the program; while a script runs,
      the message loop is served every few milliseconds (the window stays live), and a script
      asked for meanwhile is refused.

    Shared: every user holds a juce::SharedResourcePointer<MacrosManager>; the first makes it and
    the last one to let go deletes it (which saves the library). Message thread only.
*/
class MacrosManager  : private juce::ValueTree::Listener
{
public:
    MacrosManager();
    ~MacrosManager() override;

    class MacroClass;

    static constexpr int firstMacroID = 0x4000;
    static constexpr int lastMacroID  = 0x7fff;

    //==============================================================================
    /** "ScriptLibrary.xml" in the application's data folder. */
    static juce::File getScriptLibraryFile();

    /** A library macro with that ID, else the first node of the action list with it (document
        order), else an invalid tree. */
    juce::ValueTree findTreeForCommandID (juce::CommandID) const;

    bool isKnownCommand (juce::CommandID id) const              { return findTreeForCommandID (id).isValid(); }

    /** The tree's name; "Untitled Macro" for a known command without one; empty when unknown. */
    juce::String getNameForCommandID (juce::CommandID) const;

    /** The tree's commandID, 0 when it has none. */
    static int getCommandID (const juce::ValueTree&);

    juce::String getScript (juce::CommandID) const;

    /** True when the command's tree is part of the built-in action list. */
    bool isBuiltIn (juce::CommandID) const;

    /** The lowest macro ID that no tree uses; -1 when all 16 384 are taken. */
    int findFreeCommandID() const;

    /** Appends an "Untitled Macro" with a free ID and returns the ID; 0 (and no change) when
        none is free. */
    int createNewMacro();

    /** Removes a library macro; built-in actions cannot be deleted. */
    juce::Result deleteMacro (juce::CommandID);

    /** Sets a library macro's script ("Invalid macro" for a built-in action or unknown ID). */
    juce::Result setScript (juce::CommandID, const juce::String& script);

    //==============================================================================
    /** Runs a text in the engine, with the invocation's origin and key state on the macro
        object; the engine's result (a failure names the error; a run longer than the time
        limit fails). */
    juce::Result runScript (const juce::String& script, const juce::ApplicationCommandTarget::InvocationInfo&);

    /** The same for a call not made by a command ("direct", key down, 0 ms). */
    juce::Result runScript (const juce::String& script);

    /** Runs the text with every action replaced by nothing (placeholder objects for the calls
        that give one): syntax and names are checked, the program is left alone. The run may
        take checkExecutionSeconds, not the limit of a real run. */
    juce::Result checkScript (const juce::String& script);
    static constexpr double checkExecutionSeconds = 0.25;

    bool isInTestMode() const noexcept                          { return testMode; }

    /** Ends the running script at its next statement (its run fails with "Interrupted"). */
    void stopRunningScript() noexcept;

    /** How long a script may run before the engine stops it. */
    void setMaximumExecutionTime (juce::RelativeTime);
    juce::RelativeTime getMaximumExecutionTime() const noexcept;
    static constexpr double defaultMaximumExecutionSeconds = 5.0;

    //==============================================================================
    // What the command manager asks.

    /** The command IDs of the named-action list, in list order (the 144 built-in commands). */
    juce::Array<juce::CommandID> getNamedActionCommandIDs() const;

    /** The named actions' IDs, then every library macro's ID above 0. */
    juce::Array<juce::CommandID> getAllCommandIDs() const;

    /** "Macros" for a library macro, the name of the group of a built-in action, else the
        tree's own "category"; empty for an unknown command. */
    juce::String getCategoryForCommandID (juce::CommandID) const;

    bool wantsKeyUpDownCallbacks (juce::CommandID) const;

    /** Runs the command's script with the invocation's origin and key state; true when the
        command is known and its script ran without error (an error is logged). A command that
        comes while another script runs (a key served by that script's message loop) waits and
        runs, in the order they came, once that script ends; it answers true. */
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo&);

    //==============================================================================
    // The script menu.

    /** The first node, built-in actions first and then the library, whose name has that
        juce::String::hashCode; else an invalid tree. */
    juce::ValueTree findTreeWithNameHash (int hashCode) const;

    /** One sub-menu per top group of the action list, a separator, then "User Macros" and
        "Custom Menu"; item IDs are the names' hash codes. */
    void fillMacroMenu (juce::PopupMenu&) const;

    /** The first named action with a signature whose script begins with "Fervaline." and that
        method name (the text between the first "." and the first "(", trimmed); else an
        invalid tree. The script editor's help shows its signature. */
    juce::ValueTree findActionForMethod (const juce::String& methodName) const;

    /** Shows the script menu and runs the chosen entry. */
    void showMacroMenu();

    /** Runs the entry of that item ID; an error is shown as a bubble and returned. */
    juce::Result runMacroFromMenu (int itemID);

    /** The FOLDER/MACRO tree of the keys page's custom menu (read only for the menu). */
    void setCustomMenuTree (const juce::ValueTree& tree)        { customMenuTree = tree; }
    const juce::ValueTree& getCustomMenuTree() const noexcept   { return customMenuTree; }

    //==============================================================================
    // Macro files (".fervalinescript").

    /** Asked before the keys a macro file names are given to its new command: the macro's
        name, the key descriptions, its script. Only keys no command uses yet are offered. */
    using KeyBindingApproval = std::function<bool (const juce::String& name, const juce::StringArray& keys,
                                                   const juce::String& script)>;

    /** The default approval: an OK/Cancel box that shows the keys and the script. */
    static bool askUserToBindKeys (const juce::String& name, const juce::StringArray& keys, const juce::String& script);

    /** Adds one macro from a MACRO tree under a new ID. The keys of its "key" text that are
        free are bound only when the approval agrees (never silently). */
    juce::Result importMacro (const juce::ValueTree&, const KeyBindingApproval& = askUserToBindKeys);

    /** Imports the ".fervalinescript" files among these, then tells the user the outcome. */
    void importScriptFiles (const juce::Array<juce::File>&, const KeyBindingApproval& = askUserToBindKeys);

    /** Lets the user choose macro files and imports them. */
    void browseAndImportScripts();

    /** Saves a library macro to a file the user chooses; false when nothing was written. */
    bool exportMacro (juce::CommandID);

    /** A macro file larger than this is refused (a script is a few lines). */
    static constexpr juce::int64 maxMacroFileBytes = 1 << 20;

    //==============================================================================
    /** Writes the library to "userMacros" and to the file (atomically; a failure is logged). */
    void saveMacros();

    /** The library (MACROS). */
    const juce::ValueTree& getScriptLibrary() const noexcept    { return library; }

    /** The parsed ACTIONS document. */
    const juce::ValueTree& getActionTree() const noexcept       { return actionTree; }

    MacroClass& getMacroObject() const noexcept                 { return *macroObject; }

private:
    //==============================================================================
    ScriptEngine engine;
    juce::ValueTree library;
    juce::ValueTree actionTree;
    juce::ValueTree customMenuTree;
    juce::Array<juce::ValueTree> namedActions;      // pre-order, groups included
    bool testMode = false;
    std::deque<juce::ApplicationCommandTarget::InvocationInfo> waitingCommands;   // came while a script ran
    juce::ReferenceCountedObjectPtr<MacroClass> macroObject;
    fervaline_engine::UnreadableFiles::PendingCopy damagedLibrary;  // a library file that did not read

    void performWaitingCommands();
    class LibrarySaver;
    std::unique_ptr<LibrarySaver> saver;

    void fillNamedActions();
    void serveMessagesWhileRunning();
    void loadLibrary();
    juce::ValueTree findLibraryMacro (juce::CommandID) const;
    void addMenuEntries (juce::PopupMenu&, const juce::ValueTree& parent) const;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacrosManager)
};
