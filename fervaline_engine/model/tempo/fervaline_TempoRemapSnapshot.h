#pragma once

#include "../automation/fervaline_AutomatableParameter.h"
#include "../../selection/fervaline_Selectable.h"

#include <vector>

namespace fervaline_engine
{

class Edit;
class Clip;
class EditViewState;

//==============================================================================
/**
    Keeps an Edit on its beats across a change of its tempo map: captureBeatPositions records,
    in beats of the map in force, where every clip, every remapping automation point and the
    view's cursor and marks stand; after the map changed, restoreBeatPositions rebuilds the
    sections and puts each of them back on its beats.

    Made on the stack by the tempo edits around one change. Message thread.
*/
class TempoRemapSnapshot
{
public:
    TempoRemapSnapshot() = default;

    /** Forgets what was recorded before and records the Edit's positions now. */
    void captureBeatPositions (Edit&);

    /** Brings the new map in force and moves what was recorded back onto its beats; what has
        vanished since the capture is skipped. */
    void restoreBeatPositions (Edit&);

    bool isEmpty() const noexcept   { return clips.empty() && curves.empty() && views.empty(); }

private:
    //==============================================================================
    struct ClipBeats
    {
        SafeSelectable<Clip> clip;
        double startBeat, endBeat, contentStartBeat;
    };

    struct CurveBeats
    {
        AutomatableParameter::Ptr parameter;
        std::vector<double> pointBeats;
    };

    struct ViewBeats
    {
        EditViewState* view;
        double markInBeat, markOutBeat, cursorBeat;
    };

    std::vector<ClipBeats> clips;
    std::vector<CurveBeats> curves;
    std::vector<ViewBeats> views;

    void restoreViews (Edit&);
    void restoreClips (Edit&);
    void restoreAutomation (Edit&);

    JUCE_DECLARE_NON_COPYABLE (TempoRemapSnapshot)
};

} // namespace fervaline_engine
