// Clip lanes. (1) One layout pass of a lane over 5,000 items (a component lookup and a placement
// each) against a plain loop that reads the same items' ranges and sets the bounds of as many
// plain components. (2) One step of a clip drag over 200 selected clips on 20 tracks across a
// tempo change against a plain loop that sets the same 200 positions; the gesture stays one undo
// step. (3) A pass with the view over the last 20 of 5,000 items against placing 20 plain
// components.

#include "fervaline_BenchBigEdit.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"
#include "ui/edit/trackitems/DragClipsOperation.h"
#include "ui/edit/trackitems/TrackItemComponentManager.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

namespace
{
    // An edit shown in a strip window without an application around it. The strip is declared last
    // and so destroyed first, while the selection manager and the edit it was built with still
    // exist.
    struct Window
    {
        // The view state is filled in before the strip is built on it, so the first layout already
        // has the wanted range, from 0 to viewEnd seconds.
        Window (Edit& e, double viewEnd)  : edit (e)
        {
            auto& v = edit.getViewState();
            v.viewLeft = 0.0;
            v.viewRight = viewEnd;
            v.trackTop = 0.0;
            // With snapping off, a drag of a few pixels isn't rounded away to a grid position.
            v.snapToTimecode = false;

            // Rows tall enough that every item in view has a component.
            for (auto* t : collectAllTracks (edit))
                t->state.setProperty ("height", 40, nullptr);

            selection.setEditViewState (&v, &edit);
            strip = std::make_unique<StripWindow> (v, edit.getTransport(), selection);
            // The lanes take their width from this size, and the width sets the scale from seconds
            // to pixels.
            strip->setBounds (0, 0, 1920, 1080);
            // Handles the pending tree changes at once, as no message loop runs between here and
            // the measurements. The track components have to exist before laneOf() is called.
            strip->getTreeWatcher().handleUpdateNowIfNeeded();
        }

        // The track must have a component in the strip: the result of the lookup is used without a
        // check.
        TrackItemHolder& laneOf (Track* t)      { return strip->getTrackStack().findTrackComponentFor (t)->getLane(); }

        Edit& edit;
        SelectionManager selection;
        std::unique_ptr<StripWindow> strip;
    };

    // A left-button drag event at p, in c's coordinates, for a press that began at down. It is
    // marked as dragged, so it doesn't pass for a click.
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p, juce::Point<float> down)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, true };
    }
}

//==============================================================================
static void BM_LaneLayoutOf5000Items (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    fervaline_bench::BigEdit big ("fervaline_bench_cliplanes_layout", 1, 5000);
    auto edit = big.open();
    Track* track = nullptr;

    // The rest of the benchmark relies on this name being found among the edit's tracks.
    for (auto* t : collectAllTracks (*edit))
        if (t->getName() == "Track 1")
            track = t;

    // Clips start every 4 s, so 5,000 of them reach about 20,000 s, and the extra 10 s keep the
    // last one inside the view.
    Window w (*edit, 20010.0);
    auto& lane = w.laneOf (track);
    // An untimed pass first, so that the making of components isn't charged to the timed passes.
    lane.updateClipPositions (false);
    const int items = lane.getNumChildComponents();
    double laneMs = 0.0;

    for (auto _ : state)
        laneMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&] { lane.updateClipPositions (false); });

    // The peer: as many plain components, placed from the same items' ranges.
    juce::Component parent;
    // The same bounds as the lane, so both sides place their children in an area of equal size.
    parent.setBounds (lane.getBounds());
    juce::OwnedArray<juce::Component> plain;

    // The array owns the components, the parent only shows them. It is declared after the parent,
    // so they are deleted first.
    for (int i = 0; i < track->getNumTrackItems(); ++i)
        parent.addAndMakeVisible (plain.add (new juce::Component()));

    // Seconds to pixels at the lane's scale. In a lane 1,920 pixels wide, 10,005 s would land at
    // 960.
    const auto toX = [&] (double t) { return juce::roundToInt (t * lane.getWidth() / 20010.0); };
    int flip = 0;
    const auto plainMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&]
    {
        // setBounds() returns early when nothing changes, so x shifts by one pixel on every other
        // pass to make each call do its work.
        ++flip;

        for (int i = 0; i < plain.size(); ++i)
        {
            auto* item = track->getTrackItem (i);
            const int x = toX (item->getStart());
            // At this scale a 4 s item is less than a pixel wide (about 0.38 in 1,920 pixels),
            // hence the minimum width of 2.
            plain.getUnchecked (i)->setBounds (x + (flip & 1), 0, juce::jmax (2, toX (item->getEnd()) - x), lane.getHeight());
        }
    });

    // The number of components next to the number of items shows whether the pass really covered
    // them all.
    state.counters["components"] = items;
    state.counters["items"] = track->getNumTrackItems();
    state.counters["layout_ms"] = laneMs;
    state.counters["plain_loop_ms"] = plainMs;
    state.counters["per_plain_loop"] = laneMs / juce::jmax (1.0e-6, plainMs);
    // The share of a 2 ms target: 1.5 ms gives 0.75, and anything above 1 misses it.
    state.counters["goal_2ms"] = laneMs / 2.0;
}

//==============================================================================
// The view over the last 20 of 5,000 items: the pass finds the first item in view by a search,
// so it costs what the 20 items cost, not a walk past the 4,980 before them. The peer places 20
// plain components from the same items' ranges.
static void BM_LanePassNearTheEndOf5000Items (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    fervaline_bench::BigEdit big ("fervaline_bench_cliplanes_end", 1, 5000);
    auto edit = big.open();
    Track* track = nullptr;

    for (auto* t : collectAllTracks (*edit))
        if (t->getName() == "Track 1")
            track = t;

    // Clips start every 4 s: the last 20 lie in the final 80 s.
    const int numItems = track->getNumTrackItems();
    // A millisecond before the item, so that its start is inside the view. With a clip every 4 s,
    // item 4,980 starts at 19,920 s and the view runs from 19,919.999 to 19,999.999.
    const double viewStart = track->getTrackItem (numItems - 20)->getStart() - 0.001;
    // The window opens on the whole edit and is narrowed afterwards, so the untimed pass below
    // also absorbs the change of view.
    Window w (*edit, 20010.0);
    auto& v = edit->getViewState();
    v.viewLeft = viewStart;
    v.viewRight = viewStart + 80.0;
    w.strip->getTreeWatcher().handleUpdateNowIfNeeded();
    auto& lane = w.laneOf (track);
    lane.setVisibleRange (v.viewLeft.get(), v.viewRight.get());
    lane.updateClipPositions (false);
    double laneMs = 0.0;

    // A pass takes about a microsecond, the clock's step: each timing is of a run of passes.
    constexpr int passesPerRun = 200;

    // Dividing by the passes in a run gives the time of one: a run of 0.2 ms means 1 microsecond a
    // pass.
    for (auto _ : state)
        laneMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&]
        {
            for (int i = 0; i < passesPerRun; ++i)
                lane.updateClipPositions (false);
        }) / passesPerRun;

    juce::Component parent;
    parent.setBounds (lane.getBounds());
    juce::OwnedArray<juce::Component> plain;

    for (int i = 0; i < 20; ++i)
        parent.addAndMakeVisible (plain.add (new juce::Component()));

    // As the view doesn't start at 0 here, its start is taken off before scaling its 80 s to the
    // lane's width.
    const auto toX = [&] (double t) { return juce::roundToInt ((t - viewStart) * lane.getWidth() / 80.0); };
    int flip = 0;
    const auto plainMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&]
    {
        for (int pass = 0; pass < passesPerRun; ++pass)
        {
            // Counted per pass, not per run, so that each of the 200 passes moves the components.
            ++flip;

            for (int i = 0; i < plain.size(); ++i)
            {
                // Maps 0 to 19 onto the last 20 items, 4,980 to 4,999.
                auto* item = track->getTrackItem (numItems - 20 + i);
                const int x = toX (item->getStart());
                plain.getUnchecked (i)->setBounds (x + (flip & 1), 0, juce::jmax (2, toX (item->getEnd()) - x), lane.getHeight());
            }
        }
    }) / passesPerRun;

    // Shows that the narrowed view was in force; a count far from 20 would make the comparison
    // meaningless.
    state.counters["items_in_view"] = lane.getNumItemsInView();
    state.counters["components"] = lane.getNumChildComponents();
    state.counters["pass_us"] = laneMs * 1000.0;
    state.counters["plain_loop_us"] = plainMs * 1000.0;
    // The floor is lower than in the whole-lane benchmark because these times are per pass and may
    // be a thousandth of a millisecond.
    state.counters["per_plain_loop"] = laneMs / juce::jmax (1.0e-9, plainMs);
}

//==============================================================================
static void BM_DragStepOf200Clips (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    // 20 tracks with 10 clips each make the 200 clips.
    fervaline_bench::BigEdit big ("fervaline_bench_cliplanes_drag", 20, 10);
    auto edit = big.open();
    auto& tempo = edit->getTempoSequence();

    // At a clip every 4 s a track fills about 40 s, so a change at 20 s falls in the middle and
    // the dragged clips lie on both sides of it.
    if (auto* t = tempo.insertTempo (20.0))
        t->setBpm (60.0);

    Window w (*edit, 60.0);
    juce::Array<Clip*> clips;

    // Track items that aren't clips are left out, both of the selection and of the peer loop.
    for (auto* t : collectAllTracks (*edit))
        for (int i = 0; i < t->getNumTrackItems(); ++i)
            if (auto* c = dynamic_cast<Clip*> (t->getTrackItem (i)))
            {
                clips.add (c);
                w.selection.addToSelection (c);
            }

    auto* first = clips.getFirst();
    auto& lane = w.laneOf (first->getTrack());
    lane.updateClipPositions (false);
    // The drag starts from a clip's component, so the first clip needs one; the other clips follow
    // through the selection.
    auto* strip = w.strip->getTrackStack().getItemComponentManager().getOrCreateComponentFor (first, &w.selection, false);

    if (strip == nullptr)
    {
        state.SkipWithError ("no strip for the first clip");
        return;
    }

    auto& um = edit->getUndoManager();
    // Drops the steps left by the set-up. The check after the drag depends on this: a single undo
    // must leave the history empty.
    um.clearUndoHistory();
    const juce::Point<float> down (5.0f, 20.0f);
    std::vector<double> stepMs;
    const double firstStart = first->getStart();

    {
        // Lives in its own block, so the operation is destroyed, and the gesture over, before
        // undo() is called.
        DragClipsOperation op (*w.strip, *strip, eventAt (*strip, down, down), DragClipsOperation::wholeClips, false);

        for (auto _ : state)
        {
            for (int i = 1; i <= 40; ++i)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                // Offsets run from 3 to 60 pixels and differ from one step to the next, so each
                // step has a move to make: i = 1 gives 6, i = 19 gives 60, i = 20 gives 3. The
                // last step, i = 40, also ends at 3 and not at 0, so the first clip should be
                // found away from its start.
                op.drag (eventAt (*strip, down.translated ((float) (i % 20 + 1) * 3.0f, 0.0f), down));
                stepMs.push_back (juce::Time::getMillisecondCounterHiRes() - start);
            }
        }
    }

    std::sort (stepMs.begin(), stepMs.end());
    int moved = 0;

    // Counts the clips that are still selected after the drag, not those that changed position.
    for (auto* c : clips)
        moved += w.selection.isSelected (c) ? 1 : 0;

    const bool firstMoved = std::abs (first->getStart() - firstStart) > 1.0e-9;
    // If one undo brings the first clip back and leaves nothing more to undo, the 40 steps were a
    // single undo step. It also returns the clips to their old positions for the peer loop.
    um.undo();
    const bool oneUndoStep = ! um.canUndo() && std::abs (first->getStart() - firstStart) < 1.0e-9;

    // The peer: the same 200 positions set straight on the clips.
    std::vector<juce::Range<double>> initial;

    for (auto* c : clips)
        initial.push_back (c->getEditTimeRange());

    int k = 0;
    const auto plainMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&]
    {
        // Runs through 0.2 to 0.7 and then 0.1, so no call repeats the position set before it. It
        // is added to the stored start, so the clips don't drift away over the 20 runs.
        const double delta = 0.1 * (++k % 7 + 1);

        for (int i = 0; i < clips.size(); ++i)
            clips.getUnchecked (i)->setPosition (initial[(size_t) i].getStart() + delta, initial[(size_t) i].getLength(),
                                                 clips.getUnchecked (i)->getOffset());
    });

    state.counters["step_median_ms"] = stepMs[stepMs.size() / 2];
    // With 40 steps the index is 39 (0.99 * 40 = 39.6, cut off), which is the slowest step.
    state.counters["step_p99_ms"] = stepMs[std::min (stepMs.size() - 1, (size_t) (0.99 * (double) stepMs.size()))];
    state.counters["plain_loop_ms"] = plainMs;
    state.counters["median_per_plain_loop"] = stepMs[stepMs.size() / 2] / juce::jmax (1.0e-6, plainMs);
    // The share of a 16 ms frame that a median step takes: 4 ms gives 0.25.
    state.counters["median_per_frame_budget"] = stepMs[stepMs.size() / 2] / 16.0;
    state.counters["one_undo_step"] = oneUndoStep ? 1 : 0;
    state.counters["selected_clips"] = moved;
    state.counters["first_clip_moved"] = firstMoved ? 1 : 0;
}

// One iteration is enough for all three, as each body repeats its own measurement and the set-up
// is costly.
BENCHMARK (BM_LaneLayoutOf5000Items)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LanePassNearTheEndOf5000Items)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DragStepOf200Clips)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
