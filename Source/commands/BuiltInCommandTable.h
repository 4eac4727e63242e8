#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

//==============================================================================
/**
    The application's built-in commands: fixed IDs (they stand in every key-mapping text and in
    the user's stored key changes, so they are never derived from names), the name the
    accelerator tables use, the text that is both the command's name in the action list and its
    description, its group, its default keys and what it does.

    For now the table holds the transport's commands; each acts on the Edit the user works on
    through EditCommands. Read-only; message thread.
*/
namespace BuiltInCommandTable
{
    struct Command
    {
        juce::CommandID commandID;
        const char* acceleratorName;
        const char* text;
        const char* category;
        /** Default keys in the toolkit's text form ("ctrl + R", "spacebar"). */
        juce::StringArray defaultKeys;
        std::function<void()> perform;
    };

    namespace IDs
    {
        constexpr juce::CommandID startStopPlay             = 0xdfa6e9d;
        constexpr juce::CommandID automationTogglePlayMode  = (juce::CommandID) 0xf2e37770;
        constexpr juce::CommandID automationToggleMode      = (juce::CommandID) 0xb561fc21;
        constexpr juce::CommandID record                    = (juce::CommandID) 0xc8466c51;
        constexpr juce::CommandID stopRecordingAndDiscard   = 0x301acdfd;
        constexpr juce::CommandID stopRecordingAndRestart   = 0x34de6054;
        constexpr juce::CommandID toStart                   = (juce::CommandID) 0x94981577;
        constexpr juce::CommandID panic                     = 0x34de6055;

        constexpr juce::CommandID zoomTracksIn              = (juce::CommandID) 0xe386cab5;
        constexpr juce::CommandID zoomTracksOut             = (juce::CommandID) 0x8d52a3be;
        constexpr juce::CommandID zoomIn                    = (juce::CommandID) 0xf9706c92;
        constexpr juce::CommandID zoomOut                   = 0x349d3d81;
        constexpr juce::CommandID zoomToFit                 = 0x3f10080f;
        constexpr juce::CommandID zoomToFitTracks           = 0x5078a356;
    }

    /** Every built-in command, in the order of the action list. */
    const std::vector<Command>& getCommands();

    /** The command with that ID, or null. */
    const Command* findCommand (juce::CommandID);

    /** The command's text, or empty for an ID the table lacks. */
    juce::String getCommandDescription (juce::CommandID);

    /** The registration record: text as short name, no description, the group, the default keys. */
    juce::ApplicationCommandInfo getCommandInfo (const Command&);
}
