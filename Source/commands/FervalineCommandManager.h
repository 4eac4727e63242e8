#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
/**
    The application's one command manager, owned by the application object
    (FervalineApp::getCommandManager). Its key mappings turn key presses into commands; menus and
    help texts show a command's keys by the command's name.

    The commands are those registered with it; a command's name is its short name. Start-up
    registers the built-in ones (registerBuiltInCommands); their target is the manager's own and
    comes first, so a command runs wherever the keyboard focus is. One at a time: getInstance
    finds the live one (tests make their own). Message thread.
*/
class FervalineCommandManager  : public juce::ApplicationCommandManager
{
public:
    FervalineCommandManager();
    ~FervalineCommandManager() override;

    /** The live command manager, or null. */
    static FervalineCommandManager* getInstance() noexcept;

    /** Registers every command of the built-in table with its default keys. */
    void registerBuiltInCommands();

    /** Runs a command by ID with an invocation record that holds only the ID, at once or on a later
        message-loop turn. An ID it lacks does nothing but log one error line; returns whether the
        command was invoked. */
    bool invokeCommand (juce::CommandID, bool asynchronously = false);

    /** The first registered command whose name is exactly that text, or 0 when none is. */
    juce::CommandID findCommandIDByName (const juce::String& name) const;

    /** The descriptions of every key press assigned to the command, joined by ", "; empty for
        command 0 or a command without keys. */
    juce::String getKeyDescriptionForCommand (juce::CommandID) const;

private:
    class BuiltInCommandTarget;
    std::unique_ptr<BuiltInCommandTarget> builtInTarget;

    static FervalineCommandManager* instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineCommandManager)
};
