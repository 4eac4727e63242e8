/*
 * Holds one static list of commands and answers look-ups in it by ID. The description look-up goes
 * through findCommand, which walks the list that getCommands returns, while getCommandInfo turns
 * an entry already found into JUCE's registration record. Nothing here runs a command: the
 * callable in an entry is left for the caller to invoke.
 */
#include "BuiltInCommandTable.h"

#include <fervaline_engine/utilities/fervaline_EditCommands.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace BuiltInCommandTable
{

// The list is built on the first call and kept until the program ends, so references and pointers
// to its entries stay valid between calls.
const std::vector<Command>& getCommands()
{
    using namespace fervaline_engine;
    const char* transport = "Transport Controls";

    // Fields follow the order of Command. An empty key list registers the command without a
    // default key press.
    static const std::vector<Command> commands
    {
        { IDs::startStopPlay,            "startStopPlay",            "Start/stop playing", transport,
          { "spacebar", "ctrl + spacebar" },        EditCommands::togglePlay },
        { IDs::record,                   "record",                   "Record", transport,
          { "R" },                                  EditCommands::record },
        { IDs::stopRecordingAndDiscard,  "stopRecordingAndDiscard",  "Abort current recording, and discard anything recorded", transport,
          { "ctrl + R" },                           EditCommands::stopWithFirstFlag },
        { IDs::stopRecordingAndRestart,  "stopRecordingAndRestart",  "Abort current recording, discard anything recorded, and restart", transport,
          { "ctrl + alt + R" },                     EditCommands::restartRecording },
        { IDs::panic,                    "panic",                    "Panic reset the audio engine", transport,
          {},                                       EditCommands::panic },
        { IDs::automationToggleMode,     "automationToggleMode",     "Toggle automation write mode", transport,
          { "Y" },                                  EditCommands::toggleAutomationWrite },
        { IDs::automationTogglePlayMode, "automationTogglePlayMode", "Toggle automation read mode", transport,
          { "H" },                                  EditCommands::toggleAutomationRead },
        { IDs::toStart,                  "toStart",                  "Move cursor to start of marked clips or edit", "Moving/Zooming Controls",
          { "home" },                               EditCommands::returnToStart },

        { IDs::zoomTracksIn,             "zoomTracksIn",             "Vertical zoom-in", "Moving/Zooming Controls",
          {},                                       EditCommands::growTracks },
        { IDs::zoomTracksOut,            "zoomTracksOut",            "Vertical zoom-out", "Moving/Zooming Controls",
          {},                                       EditCommands::shrinkTracks },
        { IDs::zoomIn,                   "zoomIn",                   "Zoom in", "Moving/Zooming Controls",
          {},                                       EditCommands::zoomIn },
        { IDs::zoomOut,                  "zoomOut",                  "Zoom out", "Moving/Zooming Controls",
          {},                                       EditCommands::zoomOut },
        { IDs::zoomToFit,                "zoomToFit",                "Zoom out to fit the entire edit on-screen", "Moving/Zooming Controls",
          {},                                       EditCommands::zoomToShowWholeEdit },
        { IDs::zoomToFitTracks,          "zoomToFitTracks",          "Rescale all tracks to fit on-screen", "Moving/Zooming Controls",
          {},                                       GlobalFunctions::fitCurrentEditTracksToHeight },
    };

    return commands;
}

// A linear scan, so if an ID were entered twice the earlier entry would win. The pointer leads
// into the static list and must not be deleted.
const Command* findCommand (juce::CommandID commandID)
{
    for (auto& c : getCommands())
        if (c.commandID == commandID)
            return &c;

    return nullptr;
}

juce::String getCommandDescription (juce::CommandID commandID)
{
    if (auto* c = findCommand (commandID))
        return c->text;

    return {};
}

// The short name takes the long text and not acceleratorName. A search by short name therefore has
// to ask for "Start/stop playing", as "startStopPlay" doesn't match this record.
juce::ApplicationCommandInfo getCommandInfo (const Command& c)
{
    juce::ApplicationCommandInfo info (c.commandID);
    info.shortName = c.text;
    info.categoryName = c.category;

    // Each text becomes a key press of its own: the two entries of startStopPlay give the space
    // bar alone and the space bar with ctrl.
    for (auto& key : c.defaultKeys)
        info.defaultKeypresses.add (juce::KeyPress::createFromDescription (key));

    return info;
}

}
