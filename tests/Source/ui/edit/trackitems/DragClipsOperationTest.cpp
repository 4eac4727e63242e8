/*
 * Plays mouse gestures on clip strips and checks in the model what they do to clips, tracks, undo
 * history and view. A test opens an Edit from XML rows, selects clips and hands a list of steps to
 * gesture, which finds the clip by name and passes on to gestureOn; that shows the strip's button
 * bar, presses on it, drags through the steps and releases. An optional callback runs after each
 * step, so that a test can lay out the lanes again, sample positions or delete the clip in
 * mid-drag. The scrolling test drives the bar directly, because it has to replace the drag
 * operation's clock between two mouse events.
 */
#include "TrackItemTestFixture.h"
#include "ui/edit/trackitems/StripComponentButtons.h"

#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;
using fervaline_test::TrackItemTest;

namespace
{
    /** The event with other keys held (the toolkit's event has no such copy). */
    juce::MouseEvent withModifiers (const juce::MouseEvent& e, juce::ModifierKeys m)
    {
        // The last argument marks the mouse as dragged since the press, whatever the source event
        // says; the press position and time are carried over, so the copy still belongs to the
        // same gesture.
        return juce::MouseEvent (e.source, e.position, m, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY,
                                 e.eventComponent, e.originalComponent, e.eventTime, e.mouseDownPosition,
                                 e.mouseDownTime, e.getNumberOfClicks(), true);
    }

    // Without the left button this one suits steps only, where gestureOn adds the button. The two
    // below are also passed as the keys of a press, which gestureOn hands on unchanged, so they
    // carry the button themselves.
    const auto shiftKey = juce::ModifierKeys::shiftModifier;
    const auto ctrlKey = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier;
    const auto noKeys = juce::ModifierKeys::leftButtonModifier;
}

//==============================================================================
/**
    Gestures on a clip's bar, played through the bar's own mouse handlers: a press, steps to
    times given relative to the press, a release. Positions are read back from the model.
*/
class DragClipsOperationTest  : public TrackItemTest
{
protected:
    // One mouse position of a gesture. Each step is measured from the press and not from the step
    // before: steps of 1.0 and 2.0 end 2 s from the press, not 3 s.
    struct Step
    {
        double deltaTime;
        juce::String rowTrack;              // the row the mouse is over, empty: the clip's own
        juce::ModifierKeys mods;            // the keys held at this step
    };

    /** Plays a gesture on the named clip; answers the bubble text of the last step. */
    juce::String gesture (const juce::String& clipName, int mode, bool stretch, juce::ModifierKeys downMods,
                          std::vector<Step> steps, std::function<void()> betweenSteps = {})
    {
        return gestureOn (clipNamed (clipName), mode, stretch, downMods, std::move (steps), std::move (betweenSteps));
    }

    /** The same on any item's strip (a group's, for one). */
    juce::String gestureOn (TrackItem* clip, int mode, bool stretch, juce::ModifierKeys downMods,
                            std::vector<Step> steps, std::function<void()> betweenSteps = {})
    {
        // gestureOn works on the strip component and not on the clip, so the item must have a
        // strip in a lane when the gesture begins; the tests open or lay out their rows first.
        auto* strip = componentOf (clip);
        EXPECT_NE (strip, nullptr);

        // The ASSERT macros need a function that returns void, so the failure is recorded by the
        // EXPECT above and this return keeps the null pointer from being used. The bar below is
        // handled the same way.
        if (strip == nullptr)
            return "no strip";

        strip->showButtons();
        auto* bar = dynamic_cast<StripComponentButtons*> (strip->getButtons());
        EXPECT_NE (bar, nullptr);

        if (bar == nullptr)
            return "no bar";

        // Taken once, before anything moves: a step without a row name keeps pointing at the lane
        // the clip started in, even when an earlier step has taken the clip to another track.
        auto& lane = *strip->getLane();
        // The press lies 0.1 s inside the clip. The time is fixed here because the clip's start
        // changes during the drag: with A at 1.0 the press is at 1.1, and a step of 1.0 puts the
        // mouse at 2.1 wherever A is by then.
        const double downTime = clip->getStart() + 0.1;
        // Turns a time on a row into a point in the bar's own coordinates, at half the row's
        // height. It has to be worked out anew for each step: the bar travels with its strip, so
        // after a new layout the same time lies at another point of the bar.
        auto barPoint = [&] (double t, const juce::String& rowTrack)
        {
            auto& target = rowTrack.isEmpty() ? lane : laneOf (trackNamed (rowTrack));
            return bar->getLocalPoint (&target, juce::Point<float> ((float) target.timeToX (t), target.getHeight() * 0.5f));
        };

        fervaline_test::MouseDriver mouse (*bar, &services);
        const auto downAt = barPoint (downTime, {});
        mouse.down (downAt, downMods);

        // A plain move starts by itself once the bar sees the mouse dragged. Any other mode, or a
        // stretch, has to be named to the bar before the first step, since the press is on the bar
        // and not on one of its handles.
        if (mode != DragClipsOperation::wholeClips || stretch)
            bar->startDrag (mouse.makeEvent (downAt), mode, stretch);

        juce::Point<float> last = downAt;

        for (auto& s : steps)
        {
            last = barPoint (downTime + s.deltaTime, s.rowTrack);
            auto e = mouse.makeEvent (last);
            // The left button is added to the step's keys, so a step written with empty modifiers
            // still reads as a drag with the button held.
            bar->mouseDrag (withModifiers (e, s.mods.withFlags (juce::ModifierKeys::leftButtonModifier)));

            // Runs after the bar has handled the step, so the callback sees the model as this step
            // left it.
            if (betweenSteps)
                betweenSteps();
        }

        // Read before the release, so the text is the one the last step left. A gesture without
        // steps gives what the press alone left.
        auto text = bar->getLastBubbleText();
        mouse.up (last);
        return text;
    }

    // The seconds one pixel of the lane covers. Mouse positions come from pixels, so a dragged
    // time can miss the wanted one by about this much; the tests use it as their tolerance.
    double pixelTime() const
    {
        auto& lane = laneOf (trackNamed ("a1"));
        return lane.getVisibleLength() / lane.getWidth();
    }

    // Undoes once, runs the caller's check of the initial state and then requires that nothing is
    // left to undo. This proves a single step only if the history was empty before the gesture.
    void expectOneUndoStepBack (std::function<void()> checkInitial)
    {
        auto& um = edit->getUndoManager();
        um.undo();
        checkInitial();
        EXPECT_FALSE (um.canUndo());
    }
};


//==============================================================================
// a1: A [1, 3) offset 0.5, B [5, 6); f: an empty folder; a3: C [2, 3); a4: empty.
class DragClipsTableTest  : public DragClipsOperationTest
{
protected:
    // Opens the Edit afresh, so clip pointers from an earlier call must be fetched again. The
    // history is cleared last, which leaves the gesture as the only thing expectOneUndoStepBack
    // can find.
    void openTracks()
    {
        openRows (row ("a1", namedClip ("A", 1.0, 2.0, "offset=\"0.5\"") + namedClip ("B", 5.0, 1.0))
                  + folder ("f", {})
                  + row ("a3", namedClip ("C", 2.0, 1.0))
                  + row ("a4", {}));
        edit->getUndoManager().clearUndoHistory();
    }
};

TEST_F (DragClipsTableTest, DragsMoveTrimAndStretchInOneUndoStep)
{
    // One gesture on A with the result expected in the model. The default tolerance demands an
    // exact stop at a limit or on an unchanged value; cases that depend on where a pixel falls
    // pass one pixel instead.
    struct Case
    {
        const char* name;
        juce::StringArray selected;         // besides the clicked clip A
        int mode;
        bool stretch;
        std::vector<Step> steps;
        double start, length, bStart;       // A's result (and B's)
        const char* track;
        const char* bubblePrefix;           // null: no bubble
        double tolerance = 1.0e-6;
    };

    // The table below needs the width of a pixel in seconds, and that can be measured only when
    // lanes exist, so the Edit is opened once before the cases are built.
    const double px = [this] { openTracks(); return pixelTime(); }();
    const int move = DragClipsOperation::wholeClips;

    // The limits follow from A [1, 3) with offset 0.5 and B [5, 6). With both selected, a move by
    // -3 stops at -1, when A reaches 0, so B goes to 4 and the gap is kept. The start can be
    // pulled back only by the 0.5 s of offset, to 0.5 with length 2.5. A stretch by 40 s stops at
    // ten times 2 s, which is 20. Far right, 172798 + 2 ends at 172800.
    const Case cases[] = {
        { "move right",                    {},      move, false, { { 1.0, {}, {} } },               2.0, 2.0, 5.0, "a1", "+", px },
        { "earliest stops at 0",           { "B" }, move, false, { { -3.0, {}, {} } },              0.0, 2.0, 4.0, "a1", "-" },
        { "shift keeps the times",         {},      move, false, { { 1.0, "a3", shiftKey } },       1.0, 2.0, 5.0, "a3", "+" },
        { "unsuitable folder: own track",  {},      move, false, { { 0.0, "f", {} } },              1.0, 2.0, 5.0, "a1", "+" },
        { "three rows down: past the folder",{},      move, false, { { 0.0, "a4", {} } },             1.0, 2.0, 5.0, "a4", "+" },
        { "start trim stops 18 px short",  {},      0,    false, { { 5.0, {}, {} } },               3.0 - 18 * px, 18 * px, 5.0, "a1", "+", px },
        { "start trim stops at the source",{},      0,    false, { { -5.0, {}, {} } },              0.5, 2.5, 5.0, "a1", "-", px },
        { "end trim",                      {},      8,    false, { { -1.0, {}, {} } },              1.0, 1.0, 5.0, "a1", "-", px },
        { "stretch at most tenfold",       {},      8,    true,  { { 40.0, {}, {} } },              1.0, 20.0, 5.0, "a1", nullptr },
        { "loop toggle: no drag",          {},      4,    false, { { 1.0, {}, {} } },               1.0, 2.0, 5.0, "a1", nullptr },
        { "effects menu: no drag",         {},      6,    false, { { 1.0, {}, {} } },               1.0, 2.0, 5.0, "a1", nullptr },
        // The end stops at the limit.
        { "far right: limited",            {},      move, false, { { 500000.0, {}, {} } },          172798.0, 2.0, 5.0, "a1", "+" },
    };

    // Each case starts from a newly opened Edit, so neither the clips nor the undo history carry
    // over from the one before.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openTracks();
        auto* a = clipNamed ("A");
        auto* b = clipNamed ("B");
        selection->selectOnly (a);

        for (auto& n : c.selected)
            selection->addToSelection (clipNamed (n));

        // The lanes place the strips anew after each step, as the tree watcher has them do.
        const auto bubble = gesture ("A", c.mode, c.stretch, noKeys, c.steps, [this] { relayOut(); });

        EXPECT_NEAR (a->getStart(), c.start, c.tolerance);
        EXPECT_NEAR (a->getLength(), c.length, c.tolerance);
        EXPECT_NEAR (b->getStart(), c.bStart, c.tolerance);
        EXPECT_EQ (a->getTrack()->getName(), juce::String (c.track));

        if (c.bubblePrefix == nullptr)
            EXPECT_TRUE (bubble.isEmpty()) << bubble;
        else
            EXPECT_TRUE (bubble.startsWith (c.bubblePrefix)) << bubble;

        // A single undo has to bring back start, length and track together, also in the cases
        // where nothing was dragged or the result equals the beginning.
        expectOneUndoStepBack ([&]
        {
            EXPECT_DOUBLE_EQ (a->getStart(), 1.0);
            EXPECT_DOUBLE_EQ (a->getLength(), 2.0);
            EXPECT_DOUBLE_EQ (b->getStart(), 5.0);
            EXPECT_EQ (a->getTrack()->getName(), "a1");
        });
    }
}

// Samples the clip after each of three steps, because the final position alone would not show when
// Ctrl begins to invert the snap.
TEST_F (DragClipsTableTest, ACtrlDragCopiesAndCtrlInvertsTheSnapOnlyAfterItsRelease)
{
    openTracks();
    view().snapToTimecode = true;
    auto* a = clipNamed ("A");
    selection->selectOnly (a);
    auto* track = a->getClipTrack();
    // The clip starts at 1.0, so this drag aims at 2.3, a time off the snapping grid. The
    // assertion below makes sure that the snapped and the raw time lie more than two pixels apart;
    // otherwise the checks could not tell them apart.
    const double raw = 1.3;
    const double snapped = view().getSnappedTime (1.0 + raw, false);
    ASSERT_GT (std::abs (snapped - (1.0 + raw)), 2 * pixelTime());   // the control: snapping shows

    std::vector<double> startsSeen;
    // Three steps towards 2.3, 2.2 and 2.35: Ctrl still held from the press, then released, then
    // pressed again.
    gesture ("A", DragClipsOperation::wholeClips, false, ctrlKey,
             { { raw, {}, ctrlKey }, { raw - 0.1, {}, noKeys }, { raw + 0.05, {}, ctrlKey } },
             [&] { startsSeen.push_back (a->getStart()); });

    ASSERT_EQ (startsSeen.size(), 3u);
    // Ctrl held from the press: no inversion; released: still snapped; pressed again: inverted.
    EXPECT_NEAR (startsSeen[0], snapped, 1.0e-6);
    EXPECT_NEAR (startsSeen[1], view().getSnappedTime (1.0 + raw - 0.1, false), 1.0e-6);
    // Expected at the raw 2.35 and therefore within two pixels, while the snapped positions above
    // must match to a millionth of a second.
    EXPECT_NEAR (startsSeen[2], 1.0 + raw + 0.05, 2 * pixelTime());

    // The copy stays where the clip was, with an id of its own; one undo takes both back.
    ASSERT_EQ (track->getClips().size(), 3);
    // The copy keeps the name "A", so it is told from the dragged clip by its address. The clip
    // that was pressed is the one that moves; the new one takes its old place.
    Clip* copy = nullptr;

    for (auto* c : track->getClips())
        if (c != a && c->getName() == "A")
            copy = c;

    ASSERT_NE (copy, nullptr);
    EXPECT_DOUBLE_EQ (copy->getStart(), 1.0);
    EXPECT_NE (copy->itemID, a->itemID);

    expectOneUndoStepBack ([&]
    {
        EXPECT_EQ (track->getClips().size(), 2);
        EXPECT_DOUBLE_EQ (a->getStart(), 1.0);
    });
}

// Two gestures on one track: first a linked copy of a clip that had no link, then a Ctrl copy of
// two clips that already share a group.
TEST_F (DragClipsTableTest, LinkedCopiesShareANewLinkAndGroupedCopiesANewGroup)
{
    const juce::String group ("1234/777");
    openRows (row ("a1", namedClip ("A", 1.0, 1.0) + namedClip ("G1", 4.0, 1.0, "groupId=\"" + group + "\"")
                          + namedClip ("G2", 5.0, 1.0, "groupId=\"" + group + "\"")));
    auto* a = clipNamed ("A");
    ASSERT_FALSE (a->isLinked());

    selection->selectOnly (a);
    // The mode is given explicitly and no key is held, so the copy comes from the operation and
    // not from Ctrl.
    gesture ("A", DragClipsOperation::linkedCopy, false, noKeys, { { 2.0, {}, {} } });

    auto* track = a->getClipTrack();
    juce::Array<Clip*> named;

    for (auto* c : track->getClips())
        if (c->getName() == "A")
            named.add (c);

    // The original and its copy. The original was not linked before, so the gesture has to give
    // both of them the same valid link id.
    ASSERT_EQ (named.size(), 2);
    EXPECT_TRUE (named[0]->getLinkGroupID().isValid());
    EXPECT_EQ (named[0]->getLinkGroupID(), named[1]->getLinkGroupID());

    // Copies of a collection group's members go to one new group.
    auto* g1 = clipNamed ("G1");
    auto* g2 = clipNamed ("G2");
    // Both members are selected although only G1 is pressed; the gesture acts on the selection,
    // which gives two copies to compare.
    selection->selectOnly (g1);
    selection->addToSelection (g2);
    gesture ("G1", DragClipsOperation::wholeClips, false, ctrlKey, { { 3.0, {}, ctrlKey } });

    juce::Array<ProjectItemID> groups;

    // Anything named G that is neither of the two original objects is a copy.
    for (auto* c : track->getClips())
        if (c != g1 && c != g2 && c->getName().startsWith ("G"))
            groups.add (c->getGroupID());

    ASSERT_EQ (groups.size(), 2);
    EXPECT_TRUE (groups[0].isValid());
    // The copies have to share one group that differs from the old one, while G1 keeps the id it
    // was loaded with.
    EXPECT_EQ (groups[0], groups[1]);
    EXPECT_NE (groups[0].toString(), group);
    EXPECT_EQ (g1->getGroupID().toString(), group);
}

// Moves a MIDI clip and a wave clip across a tempo change by the same 3 s; the starts agree but
// the lengths are kept in different units.
TEST_F (DragClipsOperationTest, ATempoFollowingClipKeepsItsBeatsAndAPlainWaveClipItsSeconds)
{
    // 120 bpm up to beat 8 (4 s), then 60 bpm.
    open ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/><TEMPO startBeat=\"8\" bpm=\"60\" curve=\"1\"/>"
          "</TEMPOSEQUENCE>"
          + row ("a1", "<CLIP type=\"midi\" name=\"M\" start=\"1\" length=\"2\" mediaId=\"1234/301\"/>")
          + row ("a2", namedClip ("W", 1.0, 2.0))
          + "</EDIT>");
    relayOut();
    auto& tempo = edit->getTempoSequence();
    // Beat 8 falls at 4 s, and the 2 s after it add 2 beats at 60 bpm, so 6 s is beat 10. At a
    // steady 120 bpm it would be beat 12.
    ASSERT_NEAR (tempo.timeToBeats (6.0), 10.0, 1.0e-6);   // the control: the tempo change is there

    for (auto* name : { "M", "W" })
    {
        SCOPED_TRACE (name);
        auto* c = clipNamed (name);
        ASSERT_NE (c, nullptr);
        selection->selectOnly (c);
        gesture (name, DragClipsOperation::wholeClips, false, noKeys, { { 3.0, {}, {} } });
        EXPECT_NEAR (c->getStart(), 4.0, 2 * pixelTime());
    }

    auto* m = clipNamed ("M");
    // M covers 1 to 3 s at 120 bpm, beats 2 to 6. Moved to 4 s it must still span 4 beats, which
    // take 4 s at 60 bpm, so its length in seconds doubles. Measuring in beats keeps the check
    // independent of pixel rounding at the start.
    EXPECT_NEAR (tempo.timeToBeats (m->getEnd()) - tempo.timeToBeats (m->getStart()), 4.0, 1.0e-6);
    EXPECT_NEAR (clipNamed ("W")->getLength(), 2.0, 1.0e-9);
}

// Removes the clip after the first of three steps; the two later steps and the release still reach
// the bar and must not put it back on a track.
TEST_F (DragClipsOperationTest, AClipDeletedDuringTheDragEndsIt)
{
    openRows (row ("a1", namedClip ("A", 1.0, 2.0)));
    // A counted reference, so the clip object outlives its removal from the track and can still be
    // asked for its track at the end.
    Clip::Ptr a = clipNamed ("A");
    selection->selectOnly (a.get());
    int step = 0;

    gesture ("A", DragClipsOperation::wholeClips, false, noKeys, { { 1.0, {}, {} }, { 2.0, {}, {} }, { 3.0, {}, {} } },
             [&] { if (++step == 1) a->removeFromParentTrack(); });

    EXPECT_EQ (a->getClipTrack(), nullptr);
    EXPECT_EQ (trackNamed ("a1")->getNumTrackItems(), 0);
}

// Checks both kinds of scrolling on twelve rows, with time supplied by the test so that the 200 ms
// limit does not depend on how fast it runs.
TEST_F (DragClipsOperationTest, NearTheEdgesTheViewScrollsAndTracksScrollAtMostEvery200Ms)
{
    juce::String rows;

    for (int i = 1; i <= 12; ++i)
        rows << row ("a" + juce::String (i), i == 1 ? namedClip ("A", 4.0, 1.0) : juce::String());

    openRows (rows);
    view().viewLeft = 2.0;
    view().viewRight = 12.0;
    relayOut();
    auto* a = clipNamed ("A");
    selection->selectOnly (a);
    auto* strip = componentOf (a);
    ASSERT_NE (strip, nullptr);
    strip->showButtons();
    auto* bar = dynamic_cast<StripComponentButtons*> (strip->getButtons());
    ASSERT_NE (bar, nullptr);

    fervaline_test::MouseDriver mouse (*bar, &services);
    mouse.down ({ 10.0f, 5.0f });
    EXPECT_EQ (bar->getDragOperation(), nullptr);   // a press alone is a click
    // The operation exists only after this first movement, so its clock cannot be replaced any
    // earlier.
    mouse.drag ({ 14.0f, 5.0f });
    ASSERT_NE (bar->getDragOperation(), nullptr);
    juce::uint32 now = 1000;
    // The operation reads the local variable by reference; raising now is all it takes to let time
    // pass.
    bar->getDragOperation()->clock = [&now] { return now; };

    // Inside the lane, away from its edges: no scrolling (the control).
    auto& lane = *strip->getLane();
    // Takes x from the lane and y from the whole stack of tracks, then converts to the bar. The
    // conversion is repeated on every call, since scrolling and dragging can move the bar.
    auto at = [&] (int laneX, int stackY)
    {
        auto p = bar->getLocalPoint (&stack(), juce::Point<int> (stack().getLocalPoint (&lane, juce::Point<int> (laneX, 0)).x, stackY));
        bar->mouseDrag (mouse.makeEvent (p.toFloat()).withNewPosition (p));
    };

    at (lane.getWidth() / 2, 100);
    EXPECT_DOUBLE_EQ (view().viewLeft.get(), 2.0);
    EXPECT_DOUBLE_EQ (view().trackTop.get(), 0.0);

    // Left of 8 pixels the view goes back in time.
    at (2, 100);
    EXPECT_LT (view().viewLeft.get(), 2.0);

    // At the bottom the tracks scroll once, again only after 200 ms.
    const int bottom = stack().getHeight() - 2;
    at (lane.getWidth() / 2, bottom);
    const double once = view().trackTop.get();
    EXPECT_NE (once, 0.0);
    // 1100 is only 100 ms after the scroll at 1000, so the tracks stay. The next 150 ms make it
    // 250 ms since that scroll, which is past the limit.
    now += 100;
    at (lane.getWidth() / 2 + 5, bottom);
    EXPECT_DOUBLE_EQ (view().trackTop.get(), once);
    now += 150;
    at (lane.getWidth() / 2 + 10, bottom);
    EXPECT_NE (view().trackTop.get(), once);
    mouse.up ({ 10.0f, 5.0f });
}

//==============================================================================
// A drag of clips leaves the frozen renders of the tracks that play them out of date: the
// track it feeds is unfrozen, a frozen track it does not feed stays frozen, and so does
// everything after a click that dragged nothing. A dragged group keeps its members meanwhile.
TEST_F (DragClipsOperationTest, ADragUnfreezesTheTracksItFeedsAndKeepsADraggedGroupTogether)
{
    const juce::String group ("1234/778");
    openRows (row ("a1", namedClip ("A", 1.0, 1.0) + namedClip ("G1", 4.0, 1.0, "groupId=\"" + group + "\"")
                          + namedClip ("G2", 5.0, 1.0, "groupId=\"" + group + "\""))
              + row ("a2", namedClip ("B", 1.0, 1.0))
              + row ("bus", {}));
    // Looks the track up by name on each call, so it needs no pointers kept beside the Edit.
    auto audio = [this] (const char* name) { return dynamic_cast<AudioTrack*> (trackNamed (name)); };
    ASSERT_NE (audio ("bus"), nullptr);
    // The move of A reaches the bus only through this output; a2 has no such connection and serves
    // as the control.
    audio ("a1")->getOutput().setOutputToTrack (audio ("bus"));

    auto freeze = [&]
    {
        for (auto* t : { "bus", "a2" })
            audio (t)->setFrozen (true, Track::groupFreeze);
    };

    struct Case { const char* name; double deltaTime; bool busFrozenAfter; };
    const Case cases[] = {
        { "a click on the bar", 0.0, true },
        { "a drag",             1.0, false },
    };

    // Both cases run on the same Edit, so the tracks are frozen again at the start of each. A time
    // of 0.0 stands for a gesture without steps: press and release only.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freeze();
        ASSERT_TRUE (audio ("bus")->isFrozen (Track::groupFreeze));
        selection->selectOnly (clipNamed ("A"));

        if (c.deltaTime == 0.0)
            gesture ("A", DragClipsOperation::wholeClips, false, noKeys, {});
        else
            gesture ("A", DragClipsOperation::wholeClips, false, noKeys, { { c.deltaTime, {}, {} } });

        EXPECT_EQ (audio ("bus")->isFrozen (Track::groupFreeze), c.busFrozenAfter);
        EXPECT_TRUE (audio ("a2")->isFrozen (Track::groupFreeze));
    }

    // The group's collection clip is marked while its members move, and only then.
    auto* g1 = clipNamed ("G1");
    auto* collection = g1->getGroupClip();
    ASSERT_NE (collection, nullptr);
    // Keeps the collection clip alive through the gesture, so its lock can be read in the callback
    // and afterwards.
    CollectionClip::Ptr keep (collection);
    selection->selectOnly (collection);
    juce::Array<bool> lockedDuringSteps;
    gestureOn (collection, DragClipsOperation::wholeClips, false, noKeys, { { 1.0, {}, {} }, { 2.0, {}, {} } },
               [&] { lockedDuringSteps.add (keep->isLocked()); });
    EXPECT_EQ (lockedDuringSteps, juce::Array<bool> ({ true, true }));
    EXPECT_FALSE (keep->isLocked());
    // The steps of 1.0 and 2.0 both count from the press, so G1 goes from 4 to 6 and not to 7.
    EXPECT_NEAR (g1->getStart(), 6.0, 0.02);   // within a pixel
}
