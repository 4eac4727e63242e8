#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditTab;

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
}

//==============================================================================
/**
    The Edit tab's Options menu (view switches of the Edit, the user's option flags and
    settings) and its Timecode menu (the Edit's time format and, in its fuller forms, the MIDI
    sync devices, the tempo-remap defaults and the zoom commands). As with EditTabMainMenu, a
    create function builds each from the present state and a handle function carries out the
    chosen item (0 does nothing).

    Message thread only.
*/
class EditTabOptionsMenu
{
public:
    static juce::PopupMenu createOptionsMenu (fervaline_engine::Edit&);
    static void handleOptionsMenuResult (fervaline_engine::Edit&, int result);

    /** The stored "midiEditorOctaves" as a number (3 when it is none). */
    static int getMidiEditorOctaves();

    /** The retrospective buffer lengths ("Disabled", 30 s .. 10 min; ids 1000 + seconds), the
        stored one ticked. */
    static juce::PopupMenu createRetrospectiveMenu();

    /** For those ids: stores the length as "retrospectiveRecord" and gives it to every input of
        the Edit's playback context (the Edit may be null). False for other ids. */
    static bool handleRetrospectiveMenuResult (fervaline_engine::Edit*, int result);

    //==============================================================================
    /** withSync adds the MIDI sync items and the remap defaults, withZoom the zoom commands: the
        Timecode button uses (true, false), the time bar (true, true), the warp-time ruler
        (false, false). */
    static juce::PopupMenu createTimecodeMenu (fervaline_engine::Edit&, bool withSync, bool withZoom);
    static void handleTimecodeMenuResult (EditTab&, int result);

    enum TimecodeMenuIDs
    {
        barsBeatsID = 1, millisecsID = 2, fps24ID = 3, fps25ID = 4, fps30ID = 5,
        noMidiInputsID = 2, noMidiOutputsID = 3,
        zoomToFitID = 31, zoomToFewSecsID = 32, zoomToRegionID = 33, zoomToSelectionID = 34,
        insertTempoID = 35, offsetID = 98, ignoreHoursID = 99,
        firstTimecodeSourceID = 101, firstRemapID = 200,
        noMachineControlSourceID = 1000, noMachineControlDestID = 2000
    };
};
