/*
 * Tests the operations that edit a selection of clips: clearing or closing up a marked region,
 * moving, splitting, expanding collections, collecting time ranges per track and flattening
 * automation. The fixture turns short texts such as "0-4,6-10" into an Edit with two tracks and
 * reads the tracks back in the same notation, so a case is little more than an input text, a
 * selection and an expected text. Operations that change clips mostly go through runAndUndo, which
 * also proves that one undo restores both tracks. Clip order settles through pending messages, so
 * these are delivered before positions are read. Messages shown to the user are taken from the
 * shared services object and cleared as they are read.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_ClipEditOperations.h"
#include "fervaline_engine/model/clips/fervaline_CollectionClip.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;

namespace fervaline_test
{

/** Two audio tracks A and B whose clips are written as "start-end" lists ("0-4,6-10"); a
    clip written with a "g" before it ("g4-5") belongs to the one group of its track. */
class ClipEditOperations  : public EditServicesTest
{
protected:
    std::unique_ptr<Edit> edit;
    // Both track pointers belong to the current Edit and dangle once open() replaces it or
    // TearDown() deletes it.
    AudioTrack* trackA = nullptr;
    AudioTrack* trackB = nullptr;
    std::unique_ptr<SelectionManager> sm;

    void TearDown() override
    {
        // The selection manager goes before the Edit, since it may still hold selected objects
        // that the Edit owns.
        sm.reset();
        edit.reset();
        EditServicesTest::TearDown();
    }

    // Writes the clips of one track, with any filter elements placed before them. "g6-8" becomes a
    // clip with start 6, length 2 and a groupId, and an empty list gives no clips. The first "-"
    // separates start from end, so negative times can't be written.
    static juce::String clipsXml (const juce::String& list, const juce::String& trackFilters = {})
    {
        // Made once per call, so every "g" clip of a track shares one group and the two tracks get
        // different ones.
        auto group = ProjectItemID::createNewID (projectNumber).toString();
        juce::String xml = trackFilters;

        for (auto& item : juce::StringArray::fromTokens (list, ",", {}))
        {
            auto grouped = item.startsWith ("g");
            // Searching for an empty text matches at position 0, so an item without "g" comes
            // through whole.
            auto range = item.fromFirstOccurrenceOf (grouped ? "g" : "", false, false);
            auto start = range.upToFirstOccurrenceOf ("-", false, false).getDoubleValue();
            auto end = range.fromFirstOccurrenceOf ("-", false, false).getDoubleValue();

            xml << "<CLIP type=\"midi\" start=\"" << start << "\" length=\"" << (end - start) << "\""
                << (grouped ? " groupId=\"" + group + "\"" : juce::String()) << "/>";
        }

        return xml;
    }

    void open (const juce::String& a, const juce::String& b = {}, const juce::String& filtersA = {})
    {
        // Assigning the new Edit deletes the old one, so the old selection manager has to go
        // first. Any track or clip pointer a test took from an earlier open() is invalid from here
        // on.
        sm.reset();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">" + clipsXml (a, filtersA) + "</TRACK>"
                         "<TRACK mediaId=\"1234/2\">" + clipsXml (b) + "</TRACK></EDIT>");
        trackA = collectAudioTracks (*edit)[0];
        trackB = collectAudioTracks (*edit)[1];
        sm = std::make_unique<SelectionManager>();
        // The assertion leaves open() only, not the test that called it. Delivering the messages
        // here lets work queued by loading finish before a test takes its copies of the track
        // state.
        ASSERT_TRUE (deliverPendingMessages());
    }

    /** "start-end" of each clip in list order, after the re-sort has run. */
    static juce::String positions (ClipTrack& t)
    {
        // An ASSERT macro returns without a value, which a function returning a String can't do,
        // so this is an EXPECT.
        EXPECT_TRUE (deliverPendingMessages());
        juce::StringArray s;

        for (auto* c : t.getClips())
            s.add (juce::String (c->getStart()) + "-" + juce::String (c->getEnd()));

        return s.joinIntoString (",");
    }

    juce::String positions()
    {
        // An empty track leaves its side blank, which is why many expected texts end in " | ".
        return positions (*trackA) + " | " + positions (*trackB);
    }

    /** The clips of a track at the indexes, as a selection. */
    static SelectableList clipsAt (ClipTrack& t, std::initializer_list<int> indexes)
    {
        // The indexes are looked up at once and the list keeps pointers, so a selection still
        // means the same clips after an operation has re-sorted the track.
        SelectableList list;

        for (auto i : indexes)
            list.add (t.getClips()[i]);

        return list;
    }

    void selectOnly (const SelectableList& list)
    {
        sm->deselectAll();

        // The true adds to the selection. The loop depends on it to end up with more than one
        // object selected.
        for (auto* s : list)
            sm->select (s, true);
    }

    juce::StringArray takeBubbles()
    {
        juce::StringArray s;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                s.add (item.text);

        // Clears items of every kind, including those skipped above, so the next case starts with
        // an empty list.
        services.clearShownItems();
        return s;
    }

    /** Runs the operation as one undo step and checks that undo gives the tracks back exactly. */
    void runAndUndo (const std::function<void()>& operation, const std::function<void()>& check)
    {
        // A ValueTree variable shares its data with the original, so real copies are needed to
        // compare with after the undo.
        auto beforeA = trackA->state.createCopy(), beforeB = trackB->state.createCopy();
        // Keeps the test's own setup out of the step that is undone. An operation that opened a
        // further transaction would be only partly undone and fail the comparison below.
        edit->getUndoManager().beginNewTransaction();
        operation();
        // Has to run before the undo, while the result of the operation is still there.
        check();

        edit->getUndoManager().undo();
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_TRUE (trackA->state.isEquivalentTo (beforeA)) << trackA->state.toXmlString();
        EXPECT_TRUE (trackB->state.isEquivalentTo (beforeB)) << trackB->state.toXmlString();
    }
};

//==============================================================================
TEST_F (ClipEditOperations, MarkedRegionEditsClearDeleteAndCloseTheGap)
{
    struct Case
    {
        const char* name;
        const char* clipsA;
        const char* clipsB;
        std::initializer_list<int> selectedA, selectedB;
        double markIn, markOut;
        bool closeGap, wholeTracks;
        const char* expected;
        const char* bubble;
    };

    // With marks 2 and 8, closing the gap moves pieces left by 8 - 2 = 6: 6-10 is cut to 8-10 and
    // lands at 2-4. The unselected clip 12-14 stays, unless whole tracks are asked for, when it
    // goes to 6-8. Track B keeps 20-21 because nothing was cut there. For marks 10 and 20 the
    // middle is 15, so the clip starting at 15 stays and the one at 15.5 moves to 5.5, which puts
    // it first in the list.
    const Case cases[] =
    {
        { "marks in reverse order still mark the region between them",
          "0-4,6-10", "", { 0, 1 }, {}, 8.0, 2.0, false, false, "0-2,8-10 | ", nullptr },
        { "a clip that only touches the region is left alone",
          "0-2", "", { 0 }, {}, 2.0, 5.0, false, false, "0-2 | ", "None of the selected clips lay between the in/out marks" },
        { "a cut through the middle leaves two pieces",
          "0-10", "", { 0 }, {}, 4.0, 6.0, false, false, "0-4,6-10 | ", nullptr },
        { "closing the gap moves the selected pieces after the middle",
          "0-4,6-10,12-14", "", { 0, 1 }, {}, 2.0, 8.0, true, false, "0-2,2-4,12-14 | ", nullptr },
        { "closing the gap moves the right-hand piece of a cut clip",
          "0-10", "", { 0 }, {}, 4.0, 6.0, true, false, "0-4,4-8 | ", nullptr },
        { "whole tracks move every later clip of the cut tracks only",
          "0-4,6-10,12-14", "20-21", { 0, 1 }, {}, 2.0, 8.0, true, true, "0-2,2-4,6-8 | 20-21", nullptr },
        { "a clip starting at the middle stays, one just after it moves",
          "8-12,15-16,15.5-16.5", "", { 0 }, {}, 10.0, 20.0, true, true, "5.5-6.5,8-10,15-16 | ", nullptr },
        { "a selected clip after the region closes up, one inside it goes",
          "0-4,5.5-7,9-12", "", { 0, 1, 2 }, {}, 2.0, 8.0, true, false, "0-2,3-6 | ", nullptr },
        { "clips on both tracks are cut",
          "0-4", "1-5", { 0 }, { 0 }, 2.0, 3.0, false, false, "0-2,3-4 | 1-2,3-5", nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.clipsA, c.clipsB);
        // Taken after open(), since the pointers must belong to the clips of this case's Edit.
        auto selection = clipsAt (*trackA, c.selectedA);
        selection.addArray (clipsAt (*trackB, c.selectedB));
        selectOnly (selection);

        edit->getViewState().setMarkInAndOut (c.markIn, c.markOut);

        runAndUndo ([&] { editSelectedClipsBetweenMarks (*sm, edit->getViewState(), c.closeGap, c.wholeTracks); },
                    [&]
                    {
                        EXPECT_EQ (positions(), c.expected);
                        // Compares the full list, so a bubble in a case that expects none fails
                        // too.
                        EXPECT_EQ (takeBubbles(), c.bubble != nullptr ? juce::StringArray (c.bubble) : juce::StringArray());
                    });
    }
}

TEST_F (ClipEditOperations, MarkedRegionEditsNeedSelectedClips)
{
    open ("0-4");
    edit->getViewState().setMarkInAndOut (1.0, 2.0);
    // A selected track doesn't stand in for its clips: the edit does nothing and shows no bubble,
    // unlike a selection whose clips all miss the region.
    sm->select (trackA, false);

    editSelectedClipsBetweenMarks (*sm, edit->getViewState(), true, true);

    EXPECT_EQ (positions(), "0-4 | ");
    EXPECT_TRUE (takeBubbles().isEmpty());
}

TEST_F (ClipEditOperations, MenuTextsNameEachUse)
{
    // The flags come in the order closeGap, wholeTracks, the same as in
    // editSelectedClipsBetweenMarks.
    EXPECT_EQ (getMarkedRegionMenuText (false, false), "Clear marked region of selected clips");
    EXPECT_EQ (getMarkedRegionMenuText (true, false), "Delete marked region of selected clips, and move up any selected clips");
    EXPECT_EQ (getMarkedRegionMenuText (true, true), "Delete marked region of selected clips, and move up all subsequent clips in the same tracks");

    EXPECT_EQ (getMenuText (ClipMoveMode::meetPreviousClip), "Move the selected clips earlier to meet the end of the previous clip");
    EXPECT_EQ (getMenuText (ClipMoveMode::meetNextClip), "Move selected clips later to meet the start of the next clip");
    EXPECT_EQ (getMenuText (ClipMoveMode::startToCursor), "Move the start of the selected clips to the cursor position");
    EXPECT_EQ (getMenuText (ClipMoveMode::endToCursor), "Move the end of the selected clips to the cursor position");
}

//==============================================================================
TEST_F (ClipEditOperations, MovesMeetNeighboursOrTheCursor)
{
    struct Case
    {
        const char* name;
        const char* clipsA;
        const char* clipsB;
        std::initializer_list<int> selectedA, selectedB;
        bool selectCollection;
        ClipMoveMode mode;
        double cursor;
        const char* expected;
    };

    // All selected clips of a track shift by one amount, so their spacing stays. Going earlier, 5
    // meets 2, a shift of -3, and 8-9 becomes 5-6. Going later, the end 4 meets 8, a shift of +4.
    // These two modes treat each track separately, and a track without a neighbour to meet stays
    // put. The cursor modes use one shift for both tracks: the latest end 5 goes to 10, so each
    // clip moves by 5.
    const Case cases[] =
    {
        { "earlier: the first selected clip meets the previous clip's end",
          "0-2,5-6,8-9", "", { 1, 2 }, {}, false, ClipMoveMode::meetPreviousClip, 0.0, "0-2,2-3,5-6 | " },
        { "earlier: already touching, nothing moves",
          "0-2,2-3", "", { 1 }, {}, false, ClipMoveMode::meetPreviousClip, 0.0, "0-2,2-3 | " },
        { "earlier: a track whose first clip is selected stays, another track moves",
          "1-2,5-6", "0-1,3-4", { 0 }, { 1 }, false, ClipMoveMode::meetPreviousClip, 0.0, "1-2,5-6 | 0-1,1-2" },
        { "later: the last selected clip meets the next clip's start",
          "0-1,3-4,8-9", "", { 0, 1 }, {}, false, ClipMoveMode::meetNextClip, 0.0, "4-5,7-8,8-9 | " },
        { "later: a track whose last clip is selected stays",
          "0-1,3-4", "", { 1 }, {}, false, ClipMoveMode::meetNextClip, 0.0, "0-1,3-4 | " },
        { "start to cursor: a collection clip's start counts and its members move",
          "g4-5,g6-8,9-10", "", {}, {}, true, ClipMoveMode::startToCursor, 10.0, "9-10,10-11,12-14 | " },
        { "end to cursor: the latest end over both tracks meets the cursor",
          "0-2", "3-5", { 0 }, { 0 }, false, ClipMoveMode::endToCursor, 10.0, "5-7 | 8-10" },
        { "start to cursor: already there, nothing moves",
          "3-4,6-7", "", { 0, 1 }, {}, false, ClipMoveMode::startToCursor, 3.0, "3-4,6-7 | " },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.clipsA, c.clipsB);
        auto selection = clipsAt (*trackA, c.selectedA);
        selection.addArray (clipsAt (*trackB, c.selectedB));

        if (c.selectCollection)
        {
            ASSERT_EQ (trackA->getNumCollectionClips(), 1);
            // A collection clip isn't in getClips(), so an index can't select it. Its members at 4
            // and 6 move by 10 - 4 = 6, passing the unselected clip at 9, which then comes first.
            selection.add (trackA->getCollectionClipAt (0));
        }

        edit->getViewState().setCursorPosition (c.cursor, false);

        runAndUndo ([&] { moveSelectedClips (selection, edit->getViewState(), c.mode); },
                    [&] { EXPECT_EQ (positions(), c.expected); });
    }
}

TEST_F (ClipEditOperations, MovesIgnoreSelectionsThatDoNotStartWithAClip)
{
    open ("0-2,5-6");
    auto before = trackA->state.createCopy();

    moveSelectedClips ({}, edit->getViewState(), ClipMoveMode::meetPreviousClip);
    // On its own the second clip would move from 5 to 2. The track in front of it makes the call
    // do nothing.
    moveSelectedClips ({ trackA, trackA->getClips()[1] }, edit->getViewState(), ClipMoveMode::meetPreviousClip);

    EXPECT_TRUE (trackA->state.isEquivalentTo (before));
    EXPECT_EQ (getEditOfFirstClip ({ trackA }), nullptr);
    // This lookup does skip leading objects that aren't clips, unlike moveSelectedClips above.
    EXPECT_EQ (getEditOfFirstClip ({ trackA, trackA->getClips()[1] }), edit.get());
}

TEST_F (ClipEditOperations, ExpandingCollectionsAppendsTheirMembersOnce)
{
    open ("g4-5,g6-8,9-10");
    ASSERT_EQ (trackA->getNumCollectionClips(), 1);
    auto* collection = trackA->getCollectionClipAt (0);
    auto& clips = trackA->getClips();

    auto expanded = expandCollectionClips ({ clips[1], collection, clips[2], clips[1] });

    // The collection stays in the list and its members follow it directly, ahead of clips[2].
    // clips[1] is a member and also appears twice in the input, yet it is kept once, at its first
    // place.
    EXPECT_EQ (expanded, SelectableList ({ clips[1], collection, clips[0], clips[2] }));
}

//==============================================================================
TEST_F (ClipEditOperations, SplittingCutsTheClipsAtTheTimeAndSelectsTheNewPieces)
{
    // Time 2 lies inside 0-4 and 1-5 but outside 10-12, which is selected as well and has to come
    // through uncut.
    open ("0-4,10-12", "1-5");
    auto selection = clipsAt (*trackA, { 0, 1 });
    selection.addArray (clipsAt (*trackB, { 0 }));
    selectOnly (selection);

    runAndUndo ([&] { splitSelectedClipsAt (*sm, selection, 2.0); },
                [&]
                {
                    EXPECT_EQ (positions(), "0-2,2-4,10-12 | 1-2,2-5");
                    // The three clips selected at the start plus the two new right-hand pieces.
                    EXPECT_EQ (sm->getNumObjectsSelected(), 5);

                    // Index 1 is the new piece on both tracks because positions() has already let
                    // the re-sort run.
                    for (auto* right : { trackA->getClips()[1], trackB->getClips()[1] })
                        EXPECT_TRUE (sm->isSelected (right));

                    for (auto* s : selection)
                        EXPECT_TRUE (sm->isSelected (s));

                    EXPECT_TRUE (takeBubbles().isEmpty());
                });
}

TEST_F (ClipEditOperations, SplittingAtNothingSaysWhy)
{
    // Opened once for all cases: none of them splits anything, so the clip pointers stored in the
    // table stay valid.
    open ("0-4");

    struct Case { const char* name; SelectableList selection; double time; const char* bubble; };

    // A split needs a time strictly inside a clip, so 0 and 4 both miss 0-4. A selection holding
    // just a track counts as having no clips and gets the other message.
    const Case cases[] =
    {
        { "at a clip's end", clipsAt (*trackA, { 0 }), 4.0, "None of the selected clips overlapped this position" },
        { "at a clip's start", clipsAt (*trackA, { 0 }), 0.0, "None of the selected clips overlapped this position" },
        { "no clips at all", { trackA }, 2.0, "Couldn't split clips - no clips were selected" },
        { "an empty selection", {}, 2.0, "Couldn't split clips - no clips were selected" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        splitSelectedClipsAt (*sm, c.selection, c.time);

        EXPECT_EQ (positions (*trackA), "0-4");
        EXPECT_EQ (takeBubbles(), juce::StringArray (c.bubble));
    }
}

//==============================================================================
TEST_F (ClipEditOperations, RangesPerTrackGrowOnlyTheFirstRangeTheyTouch)
{
    // The second clip starts 0.00005 s after the first one ends, a gap small enough to count as
    // touching.
    open ("0-2,2.00005-3,5-6", "0-1");
    auto& a = trackA->getClips();
    auto* b = trackB->getClips()[0];

    auto describe = [] (const juce::Array<TrackTimeRange>& ranges, Track* first)
    {
        juce::StringArray s;

        for (auto& r : ranges)
            s.add (juce::String (r.start) + "-" + juce::String (r.end) + (r.track == first ? "A" : "B"));

        return s.joinIntoString (",");
    };

    // 0-2 and 2.00005-3 merge into 0-3. The clip on track B overlaps that in time but keeps its
    // own range, as ranges merge within a track only.
    EXPECT_EQ (describe (getClipRangesPerTrack ({ a[0], a[1], a[2], b }), trackA), "0-3A,5-6A,0-1B");

    // A later item that bridges two ranges widens the first; the two are not joined.
    EXPECT_EQ (describe (getClipRangesPerTrack ({ a[0], a[2], a[1] }), trackA), "0-3A,5-6A");
    // Ranges come out in the order their first clip was met, so 5-6 leads. The last clip still
    // widens 0-2, even with a clip of another track in between.
    EXPECT_EQ (describe (getClipRangesPerTrack ({ a[2], a[0], b, a[1] }), trackA), "5-6A,0-3A,0-1B");
    EXPECT_TRUE (getClipRangesPerTrack ({}).isEmpty());
}

TEST_F (ClipEditOperations, FlatteningWithLockedAutomationHoldsThenSteps)
{
    // The volume filter has to be in the XML, because the next line uses the track's volume plugin
    // without checking for null.
    open ("2-6", {}, "<FILTER type=\"volume\"/>");
    auto* volume = trackA->getPluginList().getVolumeAndPanFilter()->getVolumeParameter();
    auto& curve = volume->getCurve();

    // Writes each point as time:value/curve. The curve is captured by reference, so each call
    // shows its present state.
    auto describe = [&curve]
    {
        juce::StringArray s;

        for (int i = 0; i < curve.getNumPoints(); ++i)
            s.add (juce::String (curve.getPointTime (i)) + ":" + juce::String (curve.getPointValue (i), 2)
                     + "/" + juce::String (curve.getPointCurve (i)));

        return s.joinIntoString (" ");
    };

    for (auto p : { std::pair { 0.0, 0.2f }, { 2.0, 0.8f }, { 4.0, 0.4f }, { 6.0, 0.6f }, { 8.0, 0.2f } })
        curve.addPoint (p.first, p.second, 0.0f);

    const auto original = describe();
    const SelectableList selection = clipsAt (*trackA, { 0 });

    flattenAutomationUnderClips (selection);
    EXPECT_EQ (describe(), original);   // automation not locked

    edit->automationLocked = true;
    flattenAutomationUnderClips ({ trackA, selection[0] });
    EXPECT_EQ (describe(), original);   // the first selected object is no clip

    auto before = trackA->state.createCopy();
    // Separates the flattening from the points added above, so the undo takes back the flattening
    // alone.
    edit->getUndoManager().beginNewTransaction();
    flattenAutomationUnderClips (selection);

    // The point at 4 inside the clip is gone, and the one at 2 now has curve 1, which holds 0.8
    // until the step to 0.6 at the clip's end. The points at 0 and 8 outside the clip are
    // untouched.
    EXPECT_EQ (describe(), "0:0.20/0 2:0.80/1 6:0.60/0 8:0.20/0");
    // The points on either side of 5 s were 0.4 and 0.6 before, so 0.8 shows that the value from
    // the clip's start is held.
    EXPECT_FLOAT_EQ (curve.getValueAt (5.0), 0.8f);

    edit->getUndoManager().undo();
    EXPECT_TRUE (trackA->state.isEquivalentTo (before));
}

} // namespace fervaline_test
