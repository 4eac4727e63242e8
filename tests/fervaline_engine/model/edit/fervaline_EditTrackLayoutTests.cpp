/*
 * Checks how an edit's view lays out, scrolls and resizes its track list, and how it picks insert
 * points, stores zoom history and moves markers between marker tracks. Each test builds a small
 * edit from XML text through openWith and then drives the view, reading results back from the
 * view, the tracks, the selection or the undo manager. Pinned tracks are set to a height of 20, so
 * expected positions are that pinned height plus the heights written in the test. The tests share
 * no edit, because TearDown releases it, but they do rely on openWith having run before view,
 * named or indexOf is used.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/view/fervaline_ViewStateHistory.h"
#include "fervaline_engine/model/clips/fervaline_MarkerClip.h"
#include "fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

#include <cmath>
#include <limits>

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
/** An Edit of audio tracks named A, B, ... (ids 1234/a ...), its view, and a selection manager
    showing the view; the headless services hold the user settings. */
class EditTrackLayout  : public EditServicesTest
{
protected:
    // Releases in reverse order of creation: the selection manager was given raw pointers to the
    // view and the edit, so it goes before the edit, and the edit goes before the base class tears
    // down.
    void TearDown() override
    {
        selection.reset();
        edit.reset();
        EditServicesTest::TearDown();
    }

    // The id comes from the name's hash, so equal names give equal ids and names within one edit
    // must differ. "A" hashes to 65, and 65 + 256 is 0x141, giving 1234/141. The added 0x100 keeps
    // these ids above the short handwritten ones such as 1234/c2 or 1234/e0.
    static juce::String audioTrack (const juce::String& name, double height, const juce::String& clips = {})
    {
        return "<TRACK name=\"" + name + "\" mediaId=\"1234/" + juce::String::toHexString ((name.hashCode() & 0xffffff) + 0x100) + "\" height=\""
                 + juce::String (height) + "\">" + clips + "</TRACK>";
    }

    // Loads the body and lets pending messages run before the pinned heights are set, so start-up
    // work is done by the time a test measures anything. Passing false leaves selection null, for
    // tests of what the view does with no selection manager.
    void openWith (const juce::String& body, bool withSelectionManager = true)
    {
        edit = openEdit ("<EDIT>" + body + "</EDIT>");
        EXPECT_TRUE (deliverPendingMessages());

        // Pinned tracks are given fixed heights so that the sums below are plain.
        for (auto* t : collectAllTracks (*edit))
            if (t->isPinnedTrack())
                t->setHeight (20.0);

        if (withSelectionManager)
        {
            selection = std::make_unique<SelectionManager>();
            selection->setEditViewState (&view(), edit.get());
        }
    }

    // Dereferences edit, so it is valid only after openWith.
    EditViewState& view() const     { return edit->getViewState(); }

    Track* named (const juce::String& name) const
    {
        return edit->findTrack ([&] (Track& t) { return t.getName() == name; });
    }

    // The index counts pinned tracks as well as audio tracks, and the name must exist because the
    // result of named is not checked for null.
    int indexOf (const juce::String& name) const    { return named (name)->getIndexInEditTrackList(); }

    std::unique_ptr<Edit> edit;
    // Null when openWith was told not to create one. It is declared after edit, so implicit
    // destruction would also release it first.
    std::unique_ptr<SelectionManager> selection;

private:
};
}

//==============================================================================
TEST_F (EditTrackLayout, PositionsAndYsFollowTheShownHeights)
{
    openWith (audioTrack ("A", 100) + audioTrack ("B", 50) + audioTrack ("C", 30));
    auto pinned = view().getPinnedTracksHeight();
    auto a = indexOf ("A");
    view().trackTop = -10.0;

    auto positions = view().getTrackTopPositions();
    // One entry for the top of each track plus a last one for the bottom of the list, hence the
    // extra 1.
    ASSERT_EQ (positions.size(), edit->getTotalNumTracks() + 1);
    EXPECT_DOUBLE_EQ (positions[0], -10.0);
    EXPECT_DOUBLE_EQ (positions[a], -10.0 + pinned);
    // 180 is 100 + 50 + 30, the three audio heights.
    EXPECT_DOUBLE_EQ (positions.getLast(), -10.0 + pinned + 180.0);
    EXPECT_DOUBLE_EQ (view().getTrackListBottom(), positions.getLast());
    EXPECT_DOUBLE_EQ (view().getPinnedTracksHeight(), pinned);

    // A fractional position is a share of that track's height: half of A's 100 is 50 pixels below
    // its top. The next check shows that a position before the first track is held at the top of
    // the list.
    EXPECT_DOUBLE_EQ (view().trackPositionToY (a + 0.5), -10.0 + pinned + 50.0);
    EXPECT_DOUBLE_EQ (view().trackPositionToY (-3.0), -10.0);
    EXPECT_DOUBLE_EQ (view().getTrackY (*named ("B")), -10.0 + pinned + 100.0);

    auto yInB = (int) (-10.0 + pinned + 100.0 + 25.0);
    EXPECT_EQ (view().getTrackAtY (yInB), named ("B"));
    // The pixel is measured at its centre, so 25 whole pixels into B counts as 25.5, and 25.5 / 50
    // puts it 0.51 of the way through the track.
    EXPECT_NEAR (view().yToTrackPosition (yInB), indexOf ("B") + 25.5 / 50.0, 1.0e-9);
    EXPECT_EQ (view().getTrackAtY (5000), nullptr);
    // Below the last track there is no track to return, and the position stops at the track count,
    // which stands for the end of the list.
    EXPECT_DOUBLE_EQ (view().yToTrackPosition (5000), edit->getTotalNumTracks());

    // A list scrolled wholly above the view starts again at the top.
    view().trackTop = -5000.0;
    EXPECT_DOUBLE_EQ (view().getTrackTopPositions()[0], 0.0);
    // The property itself must be corrected, not just the positions handed back.
    EXPECT_DOUBLE_EQ (view().trackTop.get(), 0.0);
}

TEST_F (EditTrackLayout, ScrollingKeepsTrackTopInRangeAndMakesNoUndoStep)
{
    juce::String body;

    for (auto name : { "A", "B", "C", "D", "E", "F" })
        body << audioTrack (name, 100);

    openWith (body);
    // Opening may leave undo steps behind; clearing them means the canUndo check at the end
    // answers only for the view calls made in between.
    edit->getUndoManager().clearUndoHistory();

    view().scrollTracksVertically (-250.0, 400);
    EXPECT_DOUBLE_EQ (view().trackTop.get(), -250.0);

    // The bottom stops 50 pixels above the view's bottom.
    view().scrollTracksVertically (-5000.0, 400);
    // The view is 400 high, so the bottom of the list stops at 400 - 50 = 350 however large the
    // requested scroll is.
    EXPECT_DOUBLE_EQ (view().getTrackListBottom(), 350.0);

    view().scrollTracksVertically (10000.0, 400);
    EXPECT_DOUBLE_EQ (view().trackTop.get(), 0.0);

    // Tiny views and NaN do nothing.
    view().scrollTracksVertically (-100.0, 10);
    view().scrollTracksVertically (std::numeric_limits<double>::quiet_NaN(), 400);
    view().moveTrackToY (indexOf ("C"), false, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ (view().trackTop.get(), 0.0);

    // Showing a track below the view scrolls it up to the bottom edge.
    view().scrollToShowTrack (named ("F"), 400);
    // F is 100 high and ends 10 pixels above the view's bottom edge, so its top lands at 290.
    EXPECT_DOUBLE_EQ (view().getTrackY (*named ("F")), 400.0 - 10.0 - 100.0);
    EXPECT_GT (view().trackTop.get(), -100000.0);
    EXPECT_LE (view().trackTop.get(), 0.0);

    // Height changes are added here so that the final check covers them as well as scrolling.
    view().increaseTrackHeight (*named ("A"));
    view().fitTracksToHeight (500);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (EditTrackLayout, FitAndScaleLeaveThePinnedTracksAlone)
{
    openWith (audioTrack ("A", 100) + audioTrack ("B", 50) + audioTrack ("C", 50));
    auto pinned = view().getPinnedTracksHeight();

    // The audio tracks go in at 100, 50 and 50 and come out equal: 300 shared by three is 100
    // each. This is an even share, not a scaling that would keep their proportions.
    view().fitTracksToHeight (pinned + 300);
    for (auto name : { "A", "B", "C" })
        EXPECT_DOUBLE_EQ (named (name)->getHeight(), 100.0) << name;

    for (auto* t : collectAllTracks (*edit))
        if (t->isPinnedTrack())
            EXPECT_DOUBLE_EQ (t->getHeight(), 20.0);

    // A factor of 0.5 is exact in float, so the halved heights can be compared without a
    // tolerance.
    view().scaleAllTrackHeights (0.5f);
    EXPECT_DOUBLE_EQ (named ("A")->getHeight(), 50.0);
    EXPECT_DOUBLE_EQ (view().getPinnedTracksHeight(), pinned);

    // B and C (100 together) fill what the pinned tracks leave of 400.
    view().fitTrackRangeToHeight (indexOf ("B"), 2, (int) pinned + 400);
    EXPECT_DOUBLE_EQ (named ("B")->getHeight(), 200.0);
    // The call also scrolls. A is 50 high at this point, so trackTop has to be -50 for B's top to
    // sit directly below the pinned tracks.
    EXPECT_DOUBLE_EQ (view().getTrackY (*named ("B")), pinned);

    // Bad factors and tiny views change nothing.
    view().scaleAllTrackHeights (std::numeric_limits<float>::quiet_NaN());
    view().scaleAllTrackHeights (-1.0f);
    view().fitTracksToHeight (10);
    EXPECT_DOUBLE_EQ (named ("B")->getHeight(), 200.0);
}

TEST_F (EditTrackLayout, ResizingMoveScalesTheUnpinnedTracks)
{
    openWith (audioTrack ("A", 100) + audioTrack ("B", 100));
    auto pinned = view().getPinnedTracksHeight();

    // Dragging the bottom of A (the top of B) from pinned + 100 to pinned + 150.
    view().moveTrackToY (indexOf ("B"), true, pinned + 150.0);
    EXPECT_DOUBLE_EQ (named ("A")->getHeight(), 150.0);
    EXPECT_DOUBLE_EQ (named ("B")->getHeight(), 150.0);
    EXPECT_DOUBLE_EQ (view().getPinnedTracksHeight(), pinned);
}

TEST_F (EditTrackLayout, ExpansionToggleRemembersAndRestores)
{
    juce::String body;

    for (auto name : { "A", "B", "C", "D", "E", "F", "G", "H" })
        body << audioTrack (name, 100);

    openWith (body);
    auto& a = *named ("A");

    // Mode 0: 100 expands to 270 and is remembered; the toggle back scrolls by (270 - 100) / 2.
    view().trackTop = -200.0;
    // Eight tracks make the list more than 800 high, so a trackTop of -200 leaves much of it in
    // view and the reset for lists scrolled out of sight does not interfere with the scroll being
    // checked.
    view().toggleTrackExpansion (a);
    EXPECT_DOUBLE_EQ (a.getHeight(), 270.0);
    EXPECT_DOUBLE_EQ (view().rememberedTrackHeights[a.itemID], 100.0);

    view().toggleTrackExpansion (a);
    EXPECT_DOUBLE_EQ (a.getHeight(), 100.0);
    EXPECT_DOUBLE_EQ (view().trackTop.get(), -200.0 + 85.0);

    // Mode 1 goes straight to 540 and remembers the first height only.
    services.setUserSetting ("trackExpansionMode", 1);
    auto& b = *named ("B");
    view().toggleTrackExpansion (b);
    EXPECT_DOUBLE_EQ (b.getHeight(), 540.0);
    // The stored value must be 100, the height before expansion, because the second toggle returns
    // to whatever is stored.
    EXPECT_DOUBLE_EQ (view().rememberedTrackHeights[b.itemID], 100.0);
    view().toggleTrackExpansion (b);
    EXPECT_DOUBLE_EQ (b.getHeight(), 100.0);

    // Marker and tempo tracks never expand, but come back to their default height.
    for (auto* t : collectAllTracks (*edit))
    {
        if (t->isPinnedTrack())
        {
            // openWith left these tracks at 20, yet both toggles must end at defaultHeight, so
            // neither an expanded height nor the earlier 20 is kept.
            view().toggleTrackExpansion (*t);
            EXPECT_DOUBLE_EQ (t->getHeight(), t->defaultHeight) << t->getName();
            view().toggleTrackExpansion (*t);
            EXPECT_DOUBLE_EQ (t->getHeight(), t->defaultHeight) << t->getName();
        }
    }

    // Without a remembered height the default comes back.
    auto& c = *named ("C");
    // Setting the height directly bypasses the toggle, so nothing is remembered for C. At 300 the
    // toggle treats it as already expanded and collapses it.
    c.setHeight (300.0);
    services.setUserSetting ("trackExpansionMode", 0);
    view().toggleTrackExpansion (c);
    EXPECT_DOUBLE_EQ (c.getHeight(), c.defaultHeight);
}

TEST_F (EditTrackLayout, IncreaseAndDecreaseStepThroughThePresets)
{
    openWith (audioTrack ("A", 100));
    auto& a = *named ("A");

    struct Case { double from; bool increase; double to; };
    // The step is not simply to the next preset, since a height close to one moves past it: 200
    // going up skips 220 and lands on 500, and 220 going down skips 180 and lands on the default.
    // Going down from 30 shows that the minimum is the floor.
    const Case cases[] =
    {
        { 200.0, true,  500.0 },
        { 180.0, true,  220.0 },
        { 30.0,  true,  a.defaultHeight },
        { 50.0,  true,  220.0 },
        { 300.0, false, 180.0 },
        { 220.0, false, a.defaultHeight },
        { 50.0,  false, a.minHeight },
        { 30.0,  false, a.minHeight },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.increase ? " up" : " down"));
        // Each case sets its own starting height, so the result of one does not feed the next.
        a.setHeight (c.from);

        if (c.increase)     view().increaseTrackHeight (a);
        else                view().decreaseTrackHeight (a);

        EXPECT_DOUBLE_EQ (a.getHeight(), c.to);
    }
}

TEST_F (EditTrackLayout, HeightOperationsSkipTracksThatAreGone)
{
    openWith (audioTrack ("A", 100) + audioTrack ("B", 100));
    // The Ptr holds a reference that keeps the track object alive after deleteTrack, so it can
    // still be passed to the view and its height read.
    Track::Ptr a (named ("A"));
    edit->deleteTrack (a.get());
    ASSERT_FALSE (edit->containsTrack (a.get()));

    view().expandTrack (*a);
    view().toggleTrackExpansion (*a);
    view().increaseTrackHeight (*a);
    // An empty map shows that the toggle left before remembering a height, not merely that the
    // height ended up unchanged.
    EXPECT_TRUE (view().rememberedTrackHeights.empty());
    EXPECT_DOUBLE_EQ (a->getHeight(), 100.0);
}

//==============================================================================
TEST_F (EditTrackLayout, InsertPointWithoutAudioTrackInsertsOne)
{
    openWith ({}, false);

    // A newly opened edit may already hold audio tracks, so they are removed to reach the case
    // under test.
    for (auto* t : collectAudioTracks (*edit))
        edit->deleteTrack (t);

    ASSERT_TRUE (collectAudioTracks (*edit).isEmpty());

    Track::Ptr track;
    // Starts at a value the call should not return, so the 0.0 checked below must have been
    // written by chooseInsertPoint.
    double time = -1.0;
    view().chooseInsertPoint (track, time, false, false);

    ASSERT_EQ (collectAudioTracks (*edit).size(), 1);
    EXPECT_EQ (track.get(), collectAudioTracks (*edit).getFirst());
    EXPECT_DOUBLE_EQ (time, 0.0);
}

TEST_F (EditTrackLayout, InsertPointFollowsTheSelection)
{
    openWith (audioTrack ("A", 50)
              + audioTrack ("B", 50, "<CLIP type=\"midi\" start=\"3.3\" length=\"2\" mediaId=\"1234/c1\"/>")
              + audioTrack ("C", 50, "<CLIP type=\"midi\" start=\"1\" length=\"1.5\" mediaId=\"1234/c2\"/>"));

    // Snapping is off while the cursor and insert point are set, so 7.3 is stored exactly. It is
    // then switched on to show that a selected track gets that time back without rounding.
    view().setSnapToTimecode (false);
    view().setCursorPosition (7.3, false);
    view().setInsertPoint (named ("C"), 7.3);

    Track::Ptr track;
    double time = 0.0;

    // A selected track comes back with the unsnapped insert time.
    view().setSnapToTimecode (true);
    selection->selectOnly (named ("B"));
    view().chooseInsertPoint (track, time, false, false);
    EXPECT_EQ (track.get(), named ("B"));
    EXPECT_DOUBLE_EQ (time, 7.3);

    // Nothing selected: the insert point's track and the cursor.
    selection->deselectAll();
    view().chooseInsertPoint (track, time, false, false);
    EXPECT_EQ (track.get(), named ("C"));

    // Pasting with clips selected: the latest end, the topmost of their tracks, snapped.
    auto* cb = dynamic_cast<ClipTrack*> (named ("B"))->getClips().getFirst();
    auto* cc = dynamic_cast<ClipTrack*> (named ("C"))->getClips().getFirst();
    // C's clip is selected first and B's second, so the topmost track is not the first one
    // selected. B's clip ends at 3.3 + 2 = 5.3 and C's at 1 + 1.5 = 2.5, which makes 5.3 the paste
    // time.
    selection->selectOnly (cc);
    selection->addToSelection (cb);

    view().setSnapToTimecode (false);
    view().chooseInsertPoint (track, time, true, false);
    EXPECT_EQ (track.get(), named ("B"));
    EXPECT_DOUBLE_EQ (time, 5.3);

    view().setSnapToTimecode (true);
    view().chooseInsertPoint (track, time, true, false);
    EXPECT_EQ (track.get(), named ("B"));
    EXPECT_DOUBLE_EQ (time, view().getSnappedTime (5.3, false));
    // Guards the check above: if snapping left 5.3 alone, that check would pass without showing
    // that snapping was applied.
    EXPECT_NE (time, 5.3);
}

TEST_F (EditTrackLayout, LockedInsertPointKeepsItsTime)
{
    openWith (audioTrack ("A", 50) + audioTrack ("B", 50), false);
    view().setSnapToTimecode (false);

    view().setCursorPosition (4.0, false);
    // With no lock held, moving the cursor carries the insert time along.
    EXPECT_DOUBLE_EQ (view().insertPointTime, 4.0);

    // The lock is a counter, so each increment needs its matching decrement. While it is above
    // zero, neither the cursor move to 9 nor the explicit insert point at 12 changes the time.
    ++view().insertPointLock;
    view().setCursorPosition (9.0, false);
    view().setInsertPoint (named ("B"), 12.0);
    --view().insertPointLock;
    EXPECT_DOUBLE_EQ (view().insertPointTime, 4.0);

    // Without a selection manager the insert point decides.
    Track::Ptr track;
    double time = 0.0;
    view().chooseInsertPoint (track, time, false, false);
    EXPECT_DOUBLE_EQ (time, 4.0);
    // B was named while the lock was held and was not taken up, so A is chosen.
    EXPECT_EQ (track.get(), named ("A"));

    // An insert track that has gone falls back to the first audio track.
    view().setInsertPoint (named ("B"), -3.0);
    // Negative insert times are held at zero.
    EXPECT_DOUBLE_EQ (view().insertPointTime, 0.0);
    edit->deleteTrack (named ("B"));
    view().chooseInsertPoint (track, time, false, false);
    EXPECT_EQ (track.get(), named ("A"));
}

TEST_F (EditTrackLayout, NewTracksGoAfterTheLastSelectedTrack)
{
    openWith ("<FOLDERTRACK name=\"F\" mediaId=\"1234/f\">" + audioTrack ("F1", 50) + "</FOLDERTRACK>"
              + audioTrack ("A", 50) + audioTrack ("B", 50));

    TrackInsertPoint ip;
    view().getInsertPointFromSelection (ip);
    // With nothing selected, the new track goes after the last top-level track; the null first
    // argument means no parent folder.
    EXPECT_EQ (ip, makeTrackInsertPoint (nullptr, named ("B")));

    selection->selectOnly (named ("A"));
    // A is selected first, but F1 comes earlier in the track list. The expected point after A
    // shows that list order decides, not selection order.
    selection->addToSelection (named ("F1"));
    view().getInsertPointFromSelection (ip);
    EXPECT_EQ (ip, makeTrackInsertPoint (nullptr, named ("A")));

    selection->selectOnly (named ("F1"));
    view().getInsertPointFromSelection (ip);
    // A selected track inside a folder keeps the new one in the same folder: the parent is F and
    // the preceding track is F1.
    EXPECT_EQ (ip, makeTrackInsertPoint (named ("F"), named ("F1")));
}

//==============================================================================
TEST_F (EditTrackLayout, HistoryStoresOnlyWhenTheWidthChanges)
{
    openWith (audioTrack ("A", 50) + audioTrack ("B", 60));
    auto& history = view().getViewStateHistory();

    view().storeViewState();
    // 47 - 10 is 37, the width the edit opened with. Scrolling without zooming therefore adds no
    // entry.
    view().setVisibleTimeRange (10.0, 47.0, false);    // same width
    view().storeViewState();
    EXPECT_EQ (history.getNumEntries(), 1);

    // The widths run from 38 to 138, each different, so every pass stores an entry. With the first
    // 37 that makes 102 stores, one more than the history keeps.
    for (int i = 1; i <= 101; ++i)
    {
        view().setVisibleTimeRange (0.0, 37.0 + i, false);
        view().storeViewState();
    }

    EXPECT_EQ (history.getNumEntries(), 101);
    // The oldest entry, width 37, was dropped, so the first one left is 38.
    EXPECT_DOUBLE_EQ (history.getEntry (0).getWidth(), 38.0);

    // Back one step, then a new zoom drops what came after.
    view().restorePreviousViewState();
    EXPECT_DOUBLE_EQ (view().viewRight.get(), 37.0 + 100);
    view().restoreNextViewState();
    EXPECT_DOUBLE_EQ (view().viewRight.get(), 37.0 + 101);
    // Already at the newest entry, so a further step forward leaves the index at 100, the last of
    // 101.
    view().restoreNextViewState();
    EXPECT_EQ (history.getCurrentIndex(), 100);
}

TEST_F (EditTrackLayout, HistoryRestoresHeightsAndSkipsDeletedTracks)
{
    openWith (audioTrack ("A", 50) + audioTrack ("B", 60));
    view().storeViewState();

    // Keeps B alive after its deletion so that containsTrack can still be asked about it at the
    // end.
    Track::Ptr b (named ("B"));
    named ("A")->setHeight (150.0);
    named ("A")->setExpanded (false);
    // The width has to change, here from 37 to 20, or the second store would add no entry and
    // there would be nothing to step back from.
    view().setVisibleTimeRange (0.0, 20.0, false);
    view().storeViewState();

    edit->deleteTrack (b.get());
    view().restorePreviousViewState();

    EXPECT_DOUBLE_EQ (view().viewRight.get(), 37.0);
    EXPECT_DOUBLE_EQ (named ("A")->getHeight(), 50.0);
    EXPECT_TRUE (named ("A")->isExpanded());
    // The first entry was stored while B existed. Restoring it must bring back A's height and
    // expansion without putting B back in the edit.
    EXPECT_FALSE (edit->containsTrack (b.get()));
}

//==============================================================================
TEST_F (EditTrackLayout, MarkerModeMovesMarkersBetweenTheMarkerTracks)
{
    openWith ("<MARKERTRACK trackType=\"0\" name=\"M\" mediaId=\"1234/e0\">"
              "<CLIP type=\"marker\" start=\"1\" length=\"1\" markerId=\"1\" sync=\"0\" mediaId=\"1234/b1\"/>"
              "<CLIP type=\"marker\" start=\"3\" length=\"1\" markerId=\"2\" sync=\"1\" mediaId=\"1234/b2\"/>"
              "</MARKERTRACK>" + audioTrack ("A", 50));

    // The track is dereferenced unchecked, so marker tracks of kinds 0, 1 and 2 must exist
    // whichever mode is current.
    auto count = [this] (int kind) { return edit->findMarkerTrack (kind)->getClips().size(); };
    auto syncOf = [this] (const char* id)
    {
        auto* c = dynamic_cast<Clip*> (edit->findTrackItemForID (ProjectItemID (juce::String (id))));
        // -1 matches neither sync type used here, so a marker lost during a move fails the check
        // instead of passing as type 0.
        return c != nullptr ? (int) c->getSyncType() : -1;
    };

    ASSERT_EQ (count (0), 2);
    selection->selectOnly (edit->findMarkerTrack (0));

    view().setMarkerMode (1);
    EXPECT_EQ (count (0), 0);
    // Mode 1 splits the markers by sync type: b1 with sync 0 goes to marker track 1, and b2 with
    // sync 1 goes to marker track 2. Both keep their sync type.
    EXPECT_EQ (count (1), 1);
    EXPECT_EQ (count (2), 1);
    EXPECT_EQ (syncOf ("1234/b1"), 0);
    EXPECT_EQ (syncOf ("1234/b2"), 1);
    EXPECT_EQ (view().getLastMarkerMode(), 0);
    ASSERT_EQ (selection->getNumObjectsSelected(), 1);
    // The selected marker track gives up its markers, so the selection is expected to follow to
    // marker track 1.
    EXPECT_EQ (selection->getSelectedObject (0), edit->findMarkerTrack (1));

    // Mode 2 changes only the property, and leaving it keeps lastMarkerMode.
    view().setMarkerMode (2);
    EXPECT_EQ (view().getLastMarkerMode(), 1);
    EXPECT_TRUE (view().isMarkerModeTwo());
    EXPECT_EQ (count (1), 1);

    view().setMarkerMode (0);
    // Leaving mode 1 recorded 1, and leaving mode 2 records nothing, so the value is still 1
    // rather than 2.
    EXPECT_EQ (view().getLastMarkerMode(), 1);
    EXPECT_EQ (count (0), 2);
    EXPECT_EQ (count (1) + count (2), 0);

    // The moves are one undo step.
    edit->getUndoManager().clearUndoHistory();
    // Opens a fresh transaction so that the marker moves do not join earlier changes; the second
    // call closes it. A single undo must then return both markers to marker track 0, which would
    // fail if each move were its own step.
    edit->getUndoManager().beginNewTransaction();
    view().setMarkerMode (1);
    edit->getUndoManager().beginNewTransaction();
    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (count (0), 2);
    EXPECT_EQ (count (1) + count (2), 0);
}

} // namespace fervaline_test
