#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class TempoCurveEditor;

namespace fervaline_engine
{
    class Edit;
    class TempoSequence;
}

//==============================================================================
// What the panels of the tempo track's objects (tempo changes, time signatures, key changes,
// the tempo curve) share. Message thread.

namespace TempoTrackPanels
{
    /** Runs an application command at once through the program's command manager; nothing
        when there is none (tests without an application). */
    void invokeCommand (juce::CommandID);

    /** The number in a row's value (a typed text, or a slider's value with its release mark);
        nothing for texts without digits, NaN and infinities. */
    std::optional<double> readNumber (const juce::var& value);

    /** Shows the time range in the first main window with a tab for the Edit; nothing when
        no window shows it. */
    void showTimeRange (fervaline_engine::Edit&, double start, double end);

    /** The tempo editor showing the sequence: the tempo track's editor in the first main window
        with a tab for its Edit, else the first one in any window on the desktop; null when
        none is on screen. */
    TempoCurveEditor* findTempoCurveEditor (fervaline_engine::TempoSequence&);

    /** Takes every object out of every selection manager. The objects are copied first: the
        list may be a manager's own. */
    void deselectEverywhere (const fervaline_engine::SelectableList&);

}
