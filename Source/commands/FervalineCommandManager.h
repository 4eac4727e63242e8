#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The application's one command manager, owned by the application object
    (FervalineApp::getCommandManager). Its key mappings turn key presses into commands; menus and
    help texts show a command's keys by the command's name.

    The commands are those registered with it; a command's name is its short name. Message thread.
*/
class FervalineCommandManager  : public juce::ApplicationCommandManager
{
public:
    FervalineCommandManager() = default;
    ~FervalineCommandManager() override = default;

    /** The first registered command whose name is exactly that text, or 0 when none is. */
    juce::CommandID findCommandIDByName (const juce::String& name) const;

    /** The descriptions of every key press assigned to the command, joined by ", "; empty for
        command 0 or a command without keys. */
    juce::String getKeyDescriptionForCommand (juce::CommandID) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineCommandManager)
};
