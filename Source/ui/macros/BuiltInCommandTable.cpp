#include "BuiltInCommandTable.h"

namespace BuiltInCommandTable
{

const std::vector<Command>& getCommands()
{
    const char* const general   = "General";
    const char* const help      = "Help";
    const char* const transport = "Transport Controls";
    const char* const moving    = "Moving/Zooming Controls";
    const char* const editing   = "Editing Functions";
    const char* const markers   = "Markers";
    const char* const midi      = "MIDI Editor Controls";
    constexpr bool keyDown = false, keyUpDown = true;

    static const std::vector<Command> commands
    {
        // General
        { 0x6dbd1d66, "flipScreens",                 "Flip between edit/project screens", general, keyDown },
        { (juce::CommandID) 0xbc1eda60, "showProjScreen",              "Go to project screen", general, keyDown },
        { (juce::CommandID) 0xab3a6355, "showEditScreen",              "Go to edit screen", general, keyDown },
        { 0x3fa8759c, "showSettingsScreen",          "Go to settings screen", general, keyDown },
        { (juce::CommandID) 0xd487bbe3, "saveEdit",                    "Save the current edit", general, keyDown },
        { 0x5f82198f, "saveEditAs",                  "Save the current edit as", general, keyDown },
        { (juce::CommandID) 0x8268b050, "quit",                        "Quit the application", general, keyDown },

        // Help
        { 0x5f548d2e, "showHelp",                    "Show Fervaline's help documentation", help, keyDown },
        { (juce::CommandID) 0xa513e388, "togglePopupHelp",             "Enable/Disable the popup help", help, keyDown },
        { 0xb34b7db, "showPopupHelpAtMousePos",     "Show popup help for whatever the mouse is currently over", help, keyDown },

        // Transport Controls
        { 0xdfa6e9d, "startStopPlay",               "Start/stop playing", transport, keyDown },
        { (juce::CommandID) 0xe273ae70, "startPlaying",                "Start playing", transport, keyDown },
        { (juce::CommandID) 0x94f15210, "stopPlaying",                 "Stop playing", transport, keyDown },
        { (juce::CommandID) 0x95ea6c10, "stopAllPlaying",              "Stop edit and loops playing", transport, keyDown },
        { (juce::CommandID) 0xd7a392c5, "forward",                     "Forward", transport, keyUpDown },
        { 0x2e04e7, "back",                        "Back", transport, keyUpDown },
        { (juce::CommandID) 0xc8466c51, "record",                      "Record", transport, keyDown },
        { 0x301acdfd, "stopRecordingAndDiscard",     "Abort current recording, and discard anything recorded", transport, keyDown },
        { 0x34de6054, "stopRecordingAndRestart",     "Abort current recording, discard anything recorded, and restart", transport, keyDown },
        { (juce::CommandID) 0xcc0c418f, "armOrDisarmAllInputs",        "Arm or disarm all input devices", transport, keyDown },
        { 0x34e9f578, "toggleSafeRecord",            "Toggle safe record", transport, keyDown },
        { (juce::CommandID) 0xc43a10fc, "stopSafeRecord",              "Stop safe recording", transport, keyDown },
        { 0x34de6055, "panic",                       "Panic reset the audio engine", transport, keyDown },
        { 0x5d8c86e4, "toggleLoop",                  "Turn looping on/off", transport, keyDown },
        { (juce::CommandID) 0xb823a400, "toggleSnap",                  "Turn snapping on/off", transport, keyDown },
        { (juce::CommandID) 0xf77739cf, "toggleClick",                 "Turn click track on/off", transport, keyDown },
        { (juce::CommandID) 0x99b9cd18, "togglePunch",                 "Turn punch-in on/off", transport, keyDown },
        { (juce::CommandID) 0xeae8d30d, "toggleScroll",                "Turn scrolling on/off", transport, keyDown },
        { (juce::CommandID) 0xae14753e, "toggleMidiChase",             "Turn MIDI timecode chasing on/off", transport, keyDown },
        { (juce::CommandID) 0xe5b209a2, "toggleTimecode",              "Toggle timecode between bars/seconds", transport, keyDown },
        { (juce::CommandID) 0xfbaec461, "toggleEtoE",                  "Turn playback-in-stop on/off", transport, keyDown },
        { 0x49c3552e, "automationPunchOut",          "Punch out of automation record mode", transport, keyDown },
        { (juce::CommandID) 0xe5e693c9, "automationPunchOutToEnd",     "Punch out of automation record mode, clearing any subsequent curve data", transport, keyDown },
        { (juce::CommandID) 0xb561fc21, "automationToggleMode",        "Toggle automation write mode", transport, keyDown },
        { (juce::CommandID) 0xf2e37770, "automationTogglePlayMode",    "Toggle automation read mode", transport, keyDown },

        // Moving/Zooming Controls
        { (juce::CommandID) 0x94981577, "toStart",                     "Move cursor to start of marked clips or edit", moving, keyDown },
        { (juce::CommandID) 0x9e421c70, "toEnd",                       "Move cursor to end of marked clips or edit", moving, keyDown },
        { 0x5c41613, "toTopOfTracks",               "Scroll up to top of tracks", moving, keyDown },
        { 0xe6553b6, "toEndOfTracks",               "Scroll down to bottom of tracks", moving, keyDown },
        { (juce::CommandID) 0x986ec7de, "moveToPrevMarker",            "Move to the previous marker", moving, keyDown },
        { (juce::CommandID) 0xe2d9a9e2, "moveToNextMarker",            "Move to the next marker", moving, keyDown },
        { (juce::CommandID) 0xd81ccfa0, "scrollTracksUp",              "Scroll tracks up", moving, keyDown },
        { 0x441fb867, "scrollTracksDown",            "Scroll tracks down", moving, keyDown },
        { 0x442333cc, "scrollTracksLeft",            "Scroll tracks left", moving, keyDown },
        { 0x4099a6f7, "scrollTracksRight",           "Scroll tracks right", moving, keyDown },
        { (juce::CommandID) 0xe386cab5, "zoomTracksIn",                "Vertical zoom-in", moving, keyDown },
        { (juce::CommandID) 0x8d52a3be, "zoomTracksOut",               "Vertical zoom-out", moving, keyDown },
        { (juce::CommandID) 0xe1fc0459, "moveUp",                      "Select the item above the current selection", moving, keyDown },
        { (juce::CommandID) 0xe7ba05ed, "moveDown",                    "Select the item below the current selection", moving, keyDown },
        { 0xa436e2c, "moveLeft",                    "Select the item to the left of the current selection", moving, keyDown },
        { (juce::CommandID) 0x864b2e6b, "moveRight",                   "Select the item to the right of the current selection", moving, keyDown },
        { (juce::CommandID) 0x8c51111a, "moveToHome",                  "Select the item at the top of the current selection", moving, keyDown },
        { (juce::CommandID) 0xb6e4fcc0, "moveToEnd",                   "Select the item at the bottom of the current selection", moving, keyDown },
        { (juce::CommandID) 0xf9706c92, "zoomIn",                      "Zoom in", moving, keyDown },
        { 0x349d3d81, "zoomOut",                     "Zoom out", moving, keyDown },
        { 0x3f10080f, "zoomToFit",                   "Zoom out to fit the entire edit on-screen", moving, keyDown },
        { 0x6a9f8ef4, "zoomToFitBothWays",           "Zoom to fit horizontally and vertically", moving, keyDown },
        { (juce::CommandID) 0xc0f58084, "zoomToFewSecs",               "Zoom in to show a few seconds around the cursor", moving, keyDown },
        { (juce::CommandID) 0xfca9a2cd, "zoomToRegion",                "Zoom in to show the marked region", moving, keyDown },
        { (juce::CommandID) 0x80abb0b8, "zoomToSelection",             "Zoom to show the selected clips", moving, keyDown },
        { (juce::CommandID) 0x84bf4749, "growShrinkTrack",             "Expand or contract the current track height", moving, keyDown },
        { 0x5078a356, "zoomToFitTracks",             "Rescale all tracks to fit on-screen", moving, keyDown },
        { 0x37af4834, "allTracksToDefaultHeight",    "Set all tracks to the default track height", moving, keyDown },
        { (juce::CommandID) 0xcdc56cf5, "expandTrack",                 "Expand or collapse folder track", moving, keyDown },
        { 0x53f17229, "showHideBigMeters",           "Show or hide the big input-meters", moving, keyDown },
        { (juce::CommandID) 0x88b032a1, "showHideInputs",              "Show or hide the inputs section", moving, keyDown },
        { (juce::CommandID) 0xf246032d, "showHideOutputs",             "Show or hide the filters section", moving, keyDown },
        { (juce::CommandID) 0xaf8f20f4, "showHideLeftPane",            "Show or hide the left pane", moving, keyDown },
        { (juce::CommandID) 0xb1ce428f, "showHideControls",            "Show or hide the control section", moving, keyDown },
        { (juce::CommandID) 0xce3e7534, "showHideAllPanes",            "Show or hide the inputs, filters and controls", moving, keyDown },
        { (juce::CommandID) 0xe7d314d3, "toggleTempoVisible",          "Show or hide of the global track", moving, keyDown },

        // Editing Functions
        { (juce::CommandID) 0xb06685ab, "del",                         "Delete", editing, keyDown },
        { 0x18242, "cut",                         "Cut", editing, keyDown },
        { 0x2eaf75, "copy",                        "Copy", editing, keyDown },
        { 0x6581e93, "paste",                       "Paste", editing, keyDown },
        { (juce::CommandID) 0xb6e1153c, "pasteInsert",                 "Paste inserting", editing, keyDown },
        { (juce::CommandID) 0xb6c1153c, "duplicate",                   "Duplicate", editing, keyDown },
        { 0x71ef60e8, "copyToEdit",                  "Copy and paste selected clips directly into current edit", editing, keyDown },
        { 0x280179b5, "delWithSource",               "Delete the selected clips and their source audio files", editing, keyDown },
        { (juce::CommandID) 0x9d345c7d, "selectAll",                   "Select all", editing, keyDown },
        { 0x5cd37bbe, "deselectAll",                 "Deselect all", editing, keyDown },
        { 0x36d8e4, "undo",                        "Undo", editing, keyDown },
        { 0x3559fe, "redo",                        "Redo", editing, keyDown },
        { 0x541b0b04, "nudgeLeft",                   "Nudge selected clips left", editing, keyDown },
        { 0x2f9cb6bf, "nudgeRight",                  "Nudge selected clips right", editing, keyDown },
        { 0x141114d8, "nudgeUp",                     "Nudge selected clips up", editing, keyDown },
        { 0x54178f9f, "nudgeDown",                   "Nudge selected clips down", editing, keyDown },
        { 0x448de9e7, "split",                       "Split selected clips at cursor", editing, keyDown },
        { (juce::CommandID) 0xdd932f85, "moveStartToCursor",           "Move start of selected clips to the cursor position", editing, keyDown },
        { 0x2ef446ec, "moveEndToCursor",             "Move end of selected clips to the cursor position", editing, keyDown },
        { (juce::CommandID) 0x82c575a0, "autoXfade",                   "Auto-Crossfade selected clips", editing, keyDown },
        { 0x46198e45, "muteClip",                    "Mute selected clips", editing, keyDown },
        { 0x3ae6c832, "groupSelectedClips",          "Group selected clips", editing, keyDown },
        { 0x687ea5b1, "ungroupSelectedClips",        "Ungroup selected clips", editing, keyDown },
        { 0x38c5a090, "pitchUpSemiTone",             "Pitch up 1 semitone", editing, keyDown },
        { (juce::CommandID) 0xd2652c17, "pitchDownSemiTone",           "Pitch down 1 semitone", editing, keyDown },
        { 0x71eed784, "pitchUpOctave",               "Pitch up 1 octave", editing, keyDown },
        { (juce::CommandID) 0x9933515d, "pitchDownOctave",             "Pitch down 1 octave", editing, keyDown },
        { (juce::CommandID) 0x9a6b55a6, "muteTrack",                   "Mute selected tracks", editing, keyDown },
        { 0x384bac6c, "soloTrack",                   "Solo selected tracks", editing, keyDown },
        { 0x12476999, "moveToBack",                  "Move selected clips to back of z-order", editing, keyDown },
        { (juce::CommandID) 0xd82d483c, "clearRegion",                 "Clear marked region of selected clips", editing, keyDown },
        { (juce::CommandID) 0xf6fc3ca0, "deleteRegion",                "Delete marked region of selected clips, and move up selected", editing, keyDown },
        { 0x2d1f5aee, "deleteRegionAllTrack",        "Delete marked region of selected clips, and move up all on track", editing, keyDown },
        { 0x665658ba, "enablePlugin",                "Enable/Disable selected plugins", editing, keyDown },
        { (juce::CommandID) 0xc6c2e062, "nextPluginPreset",            "Change selected plugin to its next preset", editing, keyDown },
        { 0x4f9a98de, "prevPluginPreset",            "Change selected plugin to its previous preset", editing, keyDown },
        { 0x1e17a643, "prevTake",                    "Change to the previous take for a looped clip", editing, keyDown },
        { 0x66afc8c7, "nextTake",                    "Change to the next take for a looped clip", editing, keyDown },
        { 0x414a86e7, "resetOverloads",              "Reset all level meter overload indicators", editing, keyDown },
        { (juce::CommandID) 0xbd5a4d1e, "lockProperties",              "Lock/Unlock the properties panel", editing, keyDown },
        { (juce::CommandID) 0xc0be433e, "insertMidiClip",              "Insert a new MIDI clip into the selected track", editing, keyDown },
        { (juce::CommandID) 0xcceeffaa, "insertStepClip",              "Insert a new Step-sequencer clip", editing, keyDown },
        { (juce::CommandID) 0xd91d981e, "insertTrack",                 "Insert a new track into the edit", editing, keyDown },
        { (juce::CommandID) 0xb0812bf8, "insertFolderTrack",           "Insert a new folder track into the edit", editing, keyDown },
        { (juce::CommandID) 0xe2ffdbb5, "insertTempoChange",           "Insert a tempo change at the current cursor position", editing, keyDown },
        { (juce::CommandID) 0xaad2f065, "insertTimeSigChange",         "Insert a time signature at the current cursor position", editing, keyDown },
        { 0x5864241a, "insertPitchChange",           "Insert a pitch change at the current cursor position", editing, keyDown },
        { 0x50fb49c0, "importAudioFile",             "Import an audio or MIDI file", editing, keyDown },
        { 0x1240f314, "launchExternalEditor",        "Launch an external wave editor for the selected clip", editing, keyDown },
        { (juce::CommandID) 0xa0a74067, "showClipboard",               "Show clipboard contents", editing, keyDown },
        { (juce::CommandID) 0xd0d1eb94, "midiControllerMappingWindow", "Show the MIDI controller mappings window", editing, keyDown },
        { 0x265336e9, "showHideVideo",               "Show or hide the video window", editing, keyDown },
        { 0x265316e9, "showSearchSidePane",          "Show the search side pane", editing, keyDown },
        { (juce::CommandID) 0x82944961, "toggleAutoLock",              "Turn lock automation to clip on/off", editing, keyDown },
        { (juce::CommandID) 0x82944962, "renameSelectedTrack",         "Rename the selected track", editing, keyDown },

        // Markers
        { 0x3204ef58, "markIn",                      "Mark-In", markers, keyDown },
        { 0xe99137b, "markOut",                     "Mark-Out", markers, keyDown },
        { 0x274ddcd3, "markSelected",                "Put the markers around the currently selected clips", markers, keyDown },
        { 0x62e72968, "pageBack",                    "Jump backwards to next cut point", markers, keyDown },
        { 0x3c5aeb6a, "pageForward",                 "Jump forwards to next cut point", markers, keyDown },
        { 0x7ddedfa6, "toMarkIn",                    "Jump to the mark-in point", markers, keyDown },
        { 0x61d8678d, "toMarkOut",                   "Jump to the mark-out point", markers, keyDown },
        { 0x4dcfe6f3, "toggleMarkerViewMode",        "Toggle the marker view mode", markers, keyDown },

        // MIDI Editor Controls
        { 0x7329f065, "midiSelect",                  "MIDI selection tool", midi, keyUpDown },
        { (juce::CommandID) 0xbeba5eb2, "midiPencil",                  "MIDI pencil tool", midi, keyUpDown },
        { (juce::CommandID) 0xeddec093, "midiEraser",                  "MIDI eraser tool", midi, keyUpDown },
        { 0x172f41eb, "midiLine",                    "MIDI line tool", midi, keyUpDown },
        { 0x3851652d, "midiVelocities",              "Toggle the 'velocities' panel in MIDI editor", midi, keyDown },
        { (juce::CommandID) 0xbf8982f1, "midiControllers",             "Toggle the 'controllers' panel in MIDI editor", midi, keyDown },
        { (juce::CommandID) 0xe673ac36, "midiMute",                    "Mute/Unmute MIDI note echo in the MIDI editor", midi, keyDown },
        { 0x52141c39, "midiStepEntryEnable",         "Enable/disable step-editor mode", midi, keyDown },
        { (juce::CommandID) 0xe75a3f4e, "midiStepEntryRest",           "Insert a rest when in MIDI step-entry mode", midi, keyDown },
        { (juce::CommandID) 0xad1243a2, "midiAutoShowToolbar",         "Toggle auto display of MIDI toolbar", midi, keyDown },
    };

    return commands;
}

const Command* findCommand (juce::CommandID commandID)
{
    for (auto& c : getCommands())
        if (c.commandID == commandID)
            return &c;

    return nullptr;
}

const Command* findCommandByAcceleratorName (const juce::String& name)
{
    if (name.isNotEmpty())
        for (auto& c : getCommands())
            if (name == c.acceleratorName)
                return &c;

    return nullptr;
}

juce::Array<juce::CommandID> getAllCommandIDs()
{
    juce::Array<juce::CommandID> ids;

    for (auto& c : getCommands())
        ids.add (c.commandID);

    return ids;
}

const char* getCommandDescription (juce::CommandID commandID)
{
    if (auto* c = findCommand (commandID))
        return c->text;

    return nullptr;
}

juce::String getCommandDescriptionText (juce::CommandID commandID)
{
    return juce::String (getCommandDescription (commandID));
}

}
