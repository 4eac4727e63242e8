#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/**
    The application's 144 built-in keyboard commands, in the order of the action list's
    "Standard Shortcuts" group: fixed IDs (they stand in every key-mapping text and in the user's
    stored key changes, and 31 of them are not the hash of any name, so they are never derived
    from names), the action's short name (its accelerator name, also the name callers look a
    command up by), the text that is both the command's name and its description, its group, and
    whether it runs on key release as well.

    What a command does is its script in the macro manager's action list (MacrosManager), which
    calls the named actions. The default keys are not here: they come from the embedded
    "defaultkeys_pc" text (FervalineCommandManager).

    Read-only; message thread.
*/
namespace BuiltInCommandTable
{
    struct Command
    {
        juce::CommandID commandID;
        const char* acceleratorName;
        const char* text;
        const char* category;
        bool wantsKeyUpDownCallbacks;
    };

    namespace IDs
    {
        constexpr juce::CommandID showSettingsScreen        = 0x3fa8759c;
        constexpr juce::CommandID showHelp                  = 0x5f548d2e;
        constexpr juce::CommandID togglePopupHelp           = (juce::CommandID) 0xa513e388;
        constexpr juce::CommandID saveEdit                  = (juce::CommandID) 0xd487bbe3;
        constexpr juce::CommandID startStopPlay             = 0xdfa6e9d;
        constexpr juce::CommandID startPlaying              = (juce::CommandID) 0xe273ae70;
        constexpr juce::CommandID automationTogglePlayMode  = (juce::CommandID) 0xf2e37770;
        constexpr juce::CommandID automationToggleMode      = (juce::CommandID) 0xb561fc21;
        constexpr juce::CommandID record                    = (juce::CommandID) 0xc8466c51;
        constexpr juce::CommandID stopRecordingAndDiscard   = 0x301acdfd;
        constexpr juce::CommandID stopRecordingAndRestart   = 0x34de6054;
        constexpr juce::CommandID armOrDisarmAllInputs      = (juce::CommandID) 0xcc0c418f;
        constexpr juce::CommandID stopSafeRecord            = (juce::CommandID) 0xc43a10fc;
        constexpr juce::CommandID toStart                   = (juce::CommandID) 0x94981577;
        constexpr juce::CommandID panic                     = 0x34de6055;
        constexpr juce::CommandID pageBack                  = 0x62e72968;
        constexpr juce::CommandID pageForward               = 0x3c5aeb6a;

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

    /** The command whose accelerator name is exactly that text ("saveEdit"), or null. */
    const Command* findCommandByAcceleratorName (const juce::String&);

    /** The built-in command IDs in table order (the user macros' come after them once the macro
        manager registers its own). */
    juce::Array<juce::CommandID> getAllCommandIDs();

    /** The command's text, or null for an ID the table lacks (the description table). */
    const char* getCommandDescription (juce::CommandID);

    /** The same as a String, empty for an ID the table lacks. */
    juce::String getCommandDescriptionText (juce::CommandID);
}
