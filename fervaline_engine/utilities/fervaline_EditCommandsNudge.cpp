/*
 * Turns a direction word into a move of what is selected. navigate takes the snap grid of the
 * current view, nudgeSelection gathers the clips, and nudgeClips sends them on to a move in time
 * or across tracks; selected MIDI events are stepped when no clip was found. Both clip moves work
 * from the first clip's Edit and note the automation sections before a clip moves, because the
 * sections are made from the clips' positions at that moment. The automation follows after the
 * clips.
 */
#include "fervaline_EditCommands.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_CrashTracer.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/tempo/fervaline_SnapGrid.h"
#include "../model/clips/fervaline_Clip.h"
#include "../model/clips/fervaline_CollectionClip.h"
#include "../model/tracks/fervaline_Track.h"
#include "../model/automation/fervaline_TrackSection.h"
#include "../midi/fervaline_SelectedMidiEvents.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../selection/fervaline_SelectableClass.h"

namespace fervaline_engine
{
namespace EditCommands
{

namespace
{
    /** Rounds MIDI event times to the lines of a snap grid. */
    struct SnapGridRounder  : public SelectedMidiEvents::GridRounder
    {
        SnapGridRounder (SnapGrid g, const TempoSequence& t) : grid (g), tempo (t) {}

        double roundTimeToGrid (double editTime, double bias) const override
        {
            return SnapGrid::roundTime (grid, editTime, tempo, bias);
        }

        SnapGrid grid;
        // Held by reference, so a rounder must not outlive the Edit's tempo sequence;
        // nudgeSelection makes it as a temporary that lasts for one nudge call.
        const TempoSequence& tempo;
    };

    /** The direction's step by containment, in the order right, left, up, down. */
    std::pair<int, int> getMidiStep (const juce::String& direction)
    {
        // Up is +1 for events, whereas nudgeClips passes -1 for up, because track indices grow
        // downwards. A word with none of the four gives a step of zero both ways.
        if (direction.contains ("right"))   return { 1, 0 };
        if (direction.contains ("left"))    return { -1, 0 };
        if (direction.contains ("up"))      return { 0, 1 };
        if (direction.contains ("down"))    return { 0, -1 };
        return { 0, 0 };
    }

    void keepSelectionOnScreen (SelectionManager& sm)
    {
        const juce::ScopedLock sl (sm.getLock());

        if (auto* cls = sm.getClassForSelection())
            cls->keepSelectedObjectOnScreen (sm.getSelectedObjects());
    }

    /** The sections whose automation follows the clips while the Edit locks it to them. */
    juce::Array<TrackSection> getLockedAutomationSections (const juce::Array<Clip*>& clips)
    {
        juce::Array<TrackSection> sections;

        // The list must not be empty, which nudgeClips checks. With the lock off the result stays
        // empty, and the callers then leave the automation alone.
        if (clips.getFirst()->edit.automationLocked.get())
            for (auto* c : clips)
                sections.add (makeClipPosition (*c));

        return sections;
    }

    // The first clip snaps to the grid and the rest shift by the same distance, so the spacing
    // holds and the others may lie off the grid. With lines at 1.0 and 2.0 and clips at 1.3 and
    // 1.8, a step right puts the first at 2.0 and the second at 2.5.
    void nudgeClipsInTime (const juce::Array<Clip*>& clips, SnapGrid grid, bool right)
    {
        auto& edit = clips.getFirst()->edit;
        auto* first = clips.getFirst();
        auto sections = getLockedAutomationSections (clips);
        auto s = first->getStart();

        // The small step moves a clip that already sits on a line to the next one.
        auto newStart = right ? SnapGrid::roundTimeUp (grid, s + 0.00001, edit.getTempoSequence())
                              : SnapGrid::roundTimeDown (grid, s - 0.00001, edit.getTempoSequence());

        first->setStart (newStart, false, true);
        // Measured from where the clip now starts rather than from newStart, so the rest and the
        // automation follow the distance it really moved.
        auto delta = first->getStart() - s;

        for (int i = clips.size(); --i >= 1;)
            clips.getUnchecked (i)->setStart (clips.getUnchecked (i)->getStart() + delta, false, true);

        if (! sections.isEmpty())
            moveAutomationForTrackSections (sections, false, delta);
    }

    // One clip at the edge holds back the whole group, which keeps the clips' distance in tracks.
    // With five tracks and clips on tracks 0 and 4, a step of 1 finds highest 4 above 3 and
    // returns before anything changes.
    void nudgeClipsToNeighbourTrack (const juce::Array<Clip*>& clips, int step)
    {
        auto tracks = collectAllTracks (clips.getFirst()->edit);
        int lowest = std::numeric_limits<int>::max(), highest = -1;

        for (auto* c : clips)
        {
            auto index = tracks.indexOf (c->getTrack());
            lowest = juce::jmin (lowest, index);
            highest = juce::jmax (highest, index);
        }

        if ((step > 0 && highest > tracks.size() - 2) || (step < 0 && lowest == 0))
            return;

        auto sections = getLockedAutomationSections (clips);

        for (auto& section : sections)
            section.destTrack = tracks[tracks.indexOf (section.sourceTrack.get()) + step];

        for (int i = clips.size(); --i >= 0;)
        {
            auto* c = clips.getUnchecked (i);

            if (auto* destination = tracks[tracks.indexOf (c->getTrack()) + step])
                c->moveToTrack (*destination);
        }

        // The offset is 0.0, as the automation changes track but keeps its time.
        if (! sections.isEmpty())
            moveAutomationForTrackSections (sections, false, 0.0);
    }
}

//==============================================================================
void navigate (const juce::String& direction)
{
    if (auto* vs = getCurrentViewState())
        nudgeSelection (vs->getSnapGridForZoom(), direction);
}

void navigateUp()       { navigate ("up"); }
void navigateDown()     { navigate ("down"); }
void navigateLeft()     { navigate ("left"); }
void navigateRight()    { navigate ("right"); }

void nudgeSelection (SnapGrid grid, const juce::String& direction)
{
    FERVALINE_CRASH_TRACER
    auto* sm = ApplicationServices::get().getActiveSelectionManager();

    if (sm == nullptr)
        return;

    auto clips = sm->getSelectedObjectsOf<Clip>();

    for (auto* collection : sm->getSelectedObjectsOf<CollectionClip>())
        for (int i = 0; i < collection->getNumClips(); ++i)
            if (auto* member = collection->getClip (i))
                clips.add (member);

    // Clips win: with clips and MIDI events both selected, the events stay put.
    if (! clips.isEmpty())
    {
        nudgeClips (direction, grid, *sm, clips);
        return;
    }

    if (auto* events = sm->getFirstItemOfType<SelectedMidiEvents>())
    {
        auto [dx, dy] = getMidiStep (direction);

        if (auto* edit = sm->getEdit())
            events->nudge (SnapGridRounder (grid, edit->getTempoSequence()), dx, dy);
    }
}

void nudgeClips (const juce::String& direction, SnapGrid grid, SelectionManager& sm, const juce::Array<Clip*>& clips)
{
    FERVALINE_CRASH_TRACER

    if (clips.isEmpty())
        return;

    keepSelectionOnScreen (sm);

    // Its own undo step.
    clips.getFirst()->edit.startUndoTransactionTimer();

    if (direction.contains ("right") || direction.contains ("left"))
        nudgeClipsInTime (clips, grid, direction.contains ("right"));
    else if (direction.contains ("up"))
        nudgeClipsToNeighbourTrack (clips, -1);
    else if (direction.contains ("down"))
        nudgeClipsToNeighbourTrack (clips, 1);
}

} // namespace EditCommands
} // namespace fervaline_engine
