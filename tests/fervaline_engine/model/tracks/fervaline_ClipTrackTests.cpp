/*
 * Checks how a clip track creates, adds, splits, trims, shifts and looks up its clips, with small
 * Edits loaded from XML. The fixture opens an Edit with two audio tracks; the tests act on the
 * first and use the second as a source or a foreign owner. Clip order settles only after pending
 * messages run, so results are mostly read through a helper that delivers them first. Refusals are
 * checked by comparing the state tree with an earlier copy, and reversible operations by opening a
 * transaction, undoing it and comparing again.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_WaveAudioClip.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"
#include "fervaline_engine/model/clips/fervaline_EditClip.h"
#include "fervaline_engine/model/clips/fervaline_StepClip.h"
#include "fervaline_engine/model/clips/fervaline_MarkerClip.h"
#include "fervaline_engine/model/clips/fervaline_CollectionClip.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;

namespace fervaline_test
{

// The Edit owns its tracks and clips, and the fixture keeps only a raw pointer to the first track.
// Opening another Edit destroys the old one, so clip and track pointers fetched earlier must be
// fetched again.
class ClipTracks  : public EditServicesTest
{
protected:
    std::unique_ptr<Edit> edit;
    AudioTrack* track = nullptr;

    // The base class is set up first because opening an Edit relies on the services it provides.
    // An empty content string gives two tracks without clips.
    void SetUp() override
    {
        EditServicesTest::SetUp();
        openWith ({});
    }

    // The Edit goes before the base class is torn down, so that its destructor still finds the
    // services it was opened with.
    void TearDown() override
    {
        edit.reset();
        EditServicesTest::TearDown();
    }

    // Replaces the current Edit with one whose first track holds the given child XML. Delivering
    // messages at the end lets work queued by loading finish before a test takes a snapshot or
    // starts a transaction.
    void openWith (const juce::String& trackContent)
    {
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">" + trackContent + "</TRACK><TRACK mediaId=\"1234/2\"/></EDIT>");
        track = collectAudioTracks (*edit)[0];
        // A fatal assertion in a helper leaves only the helper: the calling test records the
        // failure but runs on.
        ASSERT_TRUE (deliverPendingMessages());
    }

    /** A clip made as the user makes one, at start .. start + length. */
    Clip* clip (double start, double length, TrackItem::Type kind = TrackItem::Type::midi)
    {
        // Takes a start and a length but passes a start and an end, so clip (5.0, 2.0) covers 5 to
        // 7. The null last argument means that no selection manager is involved.
        return track->insertNewClip (kind, { start, start + length }, nullptr);
    }

    /** "start-end" of each clip in list order, after the re-sort has run. */
    juce::String positions (ClipTrack* t = nullptr)
    {
        // Without this delivery the list could still be in its order from before a move or an
        // insertion. The call therefore changes state as well as reading it, which matters when it
        // comes between a transaction and its undo.
        EXPECT_TRUE (deliverPendingMessages());
        juce::StringArray s;

        for (auto* c : (t != nullptr ? t : track)->getClips())
            s.add (juce::String (c->getStart()) + "-" + juce::String (c->getEnd()));

        return s.joinIntoString (",");
    }

    // Collects the texts of the bubble messages alone, in the order shown, leaving out other kinds
    // of item the services recorded.
    juce::StringArray bubbles() const
    {
        juce::StringArray s;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                s.add (item.text);

        return s;
    }
};

//==============================================================================
TEST_F (ClipTracks, NewClipsRespectTheTimeLineAndRefuseNothingToShow)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { double start, length; bool made; double expectedStart, expectedLength; };

    // The limit is 48 * 3600 = 172800 s. A clip at 172790 asking for 20 s would end at 172810, so
    // it keeps 10 s, while one starting on the limit has no room at all. A start of -5 is moved to
    // 0 with the full 3 s kept, not trimmed to the part after zero.
    const Case cases[] =
    {
        { 172790.0, 20.0, true,  172790.0, 10.0 },   // cut back to the 48-hour limit
        { 172800.0, 1.0,  false, 0, 0 },             // starting at the limit
        { 200000.0, 1.0,  false, 0, 0 },
        { nan,      1.0,  false, 0, 0 },
        { -5.0,     3.0,  true,  0.0, 3.0 },
        { 10.0,     0.0,  false, 0, 0 },             // zero length
        { 10.0,     -1.0, false, 0, 0 },
        { 10.0,     nan,  false, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " + " + juce::String (c.length));
        // Taken before the call so that a refusal can be shown to leave no half-made clip node
        // behind.
        auto before = track->state.createCopy();

        // This overload takes start and length as separate numbers, so a negative or NaN length
        // reaches the method as it stands instead of being folded into a range first.
        auto* made = track->insertNewClip ("x", TrackItem::Type::midi, false, false, {},
                                           edit->createNewProjectItemID(), c.start, c.length, -1.0, {});

        if (! c.made)
        {
            EXPECT_EQ (made, nullptr);
            EXPECT_TRUE (track->state.isEquivalentTo (before));
            continue;
        }

        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made->getStart(), c.expectedStart);
        EXPECT_EQ (made->getLength(), c.expectedLength);
        // Moving a clip from -5 to 0 must not skip any of its content, so the offset stays zero
        // there too.
        EXPECT_EQ (made->getOffset(), 0.0);
        // Empties the track again, so each case starts from the same state.
        made->removeFromParentTrack();
    }
}

TEST_F (ClipTracks, NewClipsGetTheirKindsNameTypeAndSync)
{
    // The fixture's XML declares no marker track, so the Edit has to supply both of these itself.
    // They differ in the sync value their new clips get: 0 for bars and beats, 1 for timecode.
    auto* barsMarkers = edit->findMarkerTrack (Track::barsBeatsMarkerTrackKind);
    auto* timeMarkers = edit->findMarkerTrack (Track::timecodeMarkerTrackKind);

    // A null name marks the rows whose expected name can't be written down beforehand, because it
    // contains the marker number given at insertion.
    struct Case { TrackItem::Type kind; ClipTrack* target; const char* name; const char* type; int sync; };

    const Case cases[] =
    {
        { TrackItem::Type::wave,   track,       "New Audio Clip", "wave",      0 },
        { TrackItem::Type::midi,   track,       "New MIDI Clip",  "midi",      0 },
        { TrackItem::Type::edit,   track,       "New Edit Clip",  "edit",      0 },
        { TrackItem::Type::step,   track,       "New Step Clip",  "sequencer", 0 },
        { TrackItem::Type::marker, barsMarkers, nullptr,          "marker",    0 },
        { TrackItem::Type::marker, timeMarkers, nullptr,          "marker",    1 },
    };

    // Shared by all the cases, so a count of one after every insertion shows that a new clip
    // replaces the previous selection instead of joining it.
    SelectionManager sm;

    for (auto& c : cases)
    {
        SCOPED_TRACE (TrackItem::typeToString (c.kind));
        ASSERT_NE (c.target, nullptr);

        auto* made = c.target->insertNewClip (c.kind, { 1.0, 3.0 }, &sm);
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made->type, c.kind);
        EXPECT_EQ (made->state[IDs::type].toString(), c.type);
        EXPECT_EQ ((int) made->state[IDs::sync], c.sync);
        EXPECT_EQ (made->getTrack(), c.target);
        EXPECT_TRUE (sm.isSelected (made));
        EXPECT_EQ (sm.getNumObjectsSelected(), 1);

        if (c.name != nullptr)
            EXPECT_EQ (made->getName(), c.name);
        else
            EXPECT_EQ (made->getName(), "Marker " + juce::String (dynamic_cast<MarkerClip*> (made)->getMarkerID()));
    }

    // All four clips on this track start at 1.0, and equal starts keep their insertion order, so
    // the first is the wave clip.
    EXPECT_NE (dynamic_cast<WaveAudioClip*> (track->getClips()[0]), nullptr);

    // The clip colour follows the audio track's number: hue 1/9 on the second track.
    auto* second = collectAudioTracks (*edit)[1];
    auto* onSecond = second->insertNewClip (TrackItem::Type::midi, { 0.0, 1.0 }, nullptr);
    // A colour holds its channels as 8-bit values, so the hue read back is slightly off the one it
    // was made from. The tolerance is far smaller than the 1/9 step between neighbouring tracks.
    EXPECT_NEAR (onSecond->getColour().getHue(), 1.0f / 9.0f, 0.01f);
    EXPECT_NEAR (track->getClips()[0]->getColour().getHue(), 0.0f, 0.01f);
}

TEST_F (ClipTracks, TheFirstMidiClipResetsTheMidiEditorRange)
{
    // Plants a recognisable offset of 0.5, so a later reset shows up as a different value. No undo
    // manager is passed, so this stays out of the undo history.
    auto moved = [this] { track->state.setProperty (IDs::midiVOffset, 0.5, nullptr); };

    moved();
    // An audio clip doesn't count as the first MIDI clip: the offset is kept here, and the next
    // insertion still triggers the reset.
    clip (0.0, 1.0, TrackItem::Type::wave);
    EXPECT_EQ (track->getMidiVisibleOffset(), 0.5);

    clip (2.0, 1.0);
    EXPECT_NE (track->getMidiVisibleOffset(), 0.5);

    // With one MIDI clip already present, a second must leave alone whatever range has been
    // scrolled to since.
    moved();
    clip (4.0, 1.0);
    EXPECT_EQ (track->getMidiVisibleOffset(), 0.5);
}

TEST_F (ClipTracks, NewClipPositionsFollowTheViewTheMarksAndTheBars)
{
    auto& view = edit->getViewState();
    view.viewLeft = 0.0;
    view.viewRight = 37.0;      // 60% of it: 22.2 s, or 11 bars of 2 s at 120 bpm in 4/4

    struct Case { double markIn, markOut; bool fit; TrackItem::Type kind; double start, end; };

    // From 3.0, the view's share of 22.2 s ends at 25.2. MIDI rounds that to 11 whole bars, 22 s,
    // and ends at 25.0. Usable marks replace both ends, so the region 4 to 12 ignores the
    // requested start; with fitting off the same marks have no effect. A marker ignores view and
    // marks and gets one bar of 2 s.
    const Case cases[] =
    {
        { 5.0,  6.5, true,  TrackItem::Type::wave,   3.0, 25.2 },    // marks under 2 s apart: ignored
        { 12.0, 4.0, true,  TrackItem::Type::wave,   4.0, 12.0 },    // unordered marks give the region
        { 12.0, 4.0, false, TrackItem::Type::wave,   3.0, 25.2 },
        { 12.0, 4.0, true,  TrackItem::Type::marker, 3.0, 5.0 },     // a marker is one bar long
        { 0.0,  0.0, true,  TrackItem::Type::midi,   3.0, 25.0 },    // MIDI takes whole bars
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.markIn) + " " + juce::String (c.markOut) + " " + TrackItem::typeToString (c.kind));
        view.markIn = c.markIn;
        view.markOut = c.markOut;

        // Only computes a range and inserts nothing, so the cases can share one track without
        // affecting each other.
        auto r = track->getNewClipPosition (view, 3.0, c.kind, c.fit);
        EXPECT_NEAR (r.getStart(), c.start, 1.0e-9);
        EXPECT_NEAR (r.getEnd(), c.end, 1.0e-9);
    }

    // A clip of no kind takes whole bars while the Edit shows bars and beats, which its empty
    // format (a new Edit's) means too; in milliseconds it takes the view's share.
    view.markIn = 0.0;
    view.markOut = 0.0;
    struct FormatCase { const char* format; double end; };

    // The difference between 25.0 and 25.2 is what tells whole bars from the plain share of the
    // view, so the 37 s view width set above is part of this check.
    for (auto& f : { FormatCase { "", 25.0 }, FormatCase { "beats", 25.0 }, FormatCase { "millisecs", 25.2 } })
    {
        SCOPED_TRACE (juce::String ("format \"") + f.format + "\"");
        edit->state.setProperty (IDs::timecodeFormat, f.format, nullptr);
        EXPECT_NEAR (track->getNewClipPosition (view, 3.0, TrackItem::Type::unknown, true).getEnd(), f.end, 1.0e-9);
    }

    // A new clip for the view starts at the cursor and fits the marked region by default.
    view.cursorPosition = 7.0;
    // Equal marks enclose no region, which leaves the cursor to decide the start and the view to
    // decide the length: 11 bars, 22 s.
    view.markIn = 0.0;
    view.markOut = 0.0;
    auto* made = track->insertNewClipForView (view, TrackItem::Type::midi, nullptr);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getStart(), 7.0);
    EXPECT_NEAR (made->getLength(), 22.0, 1.0e-9);
}

//==============================================================================
TEST_F (ClipTracks, ATrackTakesAtMost1500Clips)
{
    juce::String clips;

    // Loads 1499 half-second clips, one per second, so that exactly one place is left and the next
    // two additions fall on either side of the limit.
    for (int i = 0; i < 1499; ++i)
        clips << "<CLIP type=\"midi\" start=\"" << i << "\" length=\"0.5\"/>";

    openWith (clips);
    auto* other = collectAudioTracks (*edit)[1];
    ASSERT_EQ (track->getClips().size(), 1499);

    // Counted pointers keep the two clips alive while they pass from one track to another.
    Clip::Ptr a = other->insertNewClip (TrackItem::Type::midi, { 0.0, 1.0 }, nullptr);
    Clip::Ptr b = other->insertNewClip (TrackItem::Type::midi, { 2.0, 3.0 }, nullptr);

    EXPECT_TRUE (track->addClip (a));       // the 1500th
    EXPECT_EQ (a->getTrack(), track);
    EXPECT_TRUE (bubbles().isEmpty());

    // Copies the whole Edit and not just the full track, because a refused move could also damage
    // the track the clip comes from.
    auto before = edit->state.createCopy();
    EXPECT_FALSE (track->addClip (b));      // the 1501st
    EXPECT_FALSE (b->moveToTrack (*track));
    // Two refusals, one through addClip and one through moveToTrack, give one message each, so
    // both routes meet the same limit.
    EXPECT_EQ (bubbles(), juce::StringArray ({ "Can't add any more clips to a single track!",
                                               "Can't add any more clips to a single track!" }));

    // Refused: it stays where it was.
    EXPECT_EQ (b->getTrack(), other);
    EXPECT_TRUE (other->containsClip (b.get()));
    EXPECT_EQ (track->getClips().size(), 1500);
    EXPECT_TRUE (edit->state.isEquivalentTo (before));
}

TEST_F (ClipTracks, AddingAClipMovesItBetweenTracksWithUndo)
{
    auto* other = collectAudioTracks (*edit)[1];
    Clip::Ptr c = other->insertNewClip (TrackItem::Type::midi, { 2.0, 3.0 }, nullptr);
    clip (5.0, 1.0);

    // Separates the move from the two insertions before it. Without this the undo below could take
    // the clips away altogether instead of just moving one back.
    edit->getUndoManager().beginNewTransaction();
    EXPECT_TRUE (track->addClip (c));
    EXPECT_EQ (c->getTrack(), track);
    // The added clip starts at 2 and has to be sorted in before the one at 5, though it arrived
    // later.
    EXPECT_EQ (positions(), "2-3,5-6");
    EXPECT_EQ (other->getClips().size(), 0);

    edit->getUndoManager().undo();
    // The same Clip object returns to its former track, so a pointer held across the undo still
    // refers to the clip in use.
    EXPECT_EQ (c->getTrack(), other);
    EXPECT_EQ (positions(), "5-6");
    // A null clip is turned down with a false result, not treated as an error.
    EXPECT_FALSE (track->addClip (nullptr));
}

//==============================================================================
TEST_F (ClipTracks, SplittingNeedsTheTimeWellInsideTheClip)
{
    struct Case { double time; bool splits; };

    // The cut must keep a small distance from both edges: 0.5 ms is too near and 2 ms is enough,
    // so the threshold lies between them. Times on an edge or outside the clip are refused as
    // well.
    const Case cases[] =
    {
        { 5.0, false }, { 10.0, false }, { 10.0005, false }, { 10.002, true },
        { 15.0, true }, { 19.998, true }, { 19.9995, false }, { 20.0, false }, { 25.0, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        // Each case gets a new Edit, so neither an earlier cut nor its undo history can carry
        // over.
        openWith ("<CLIP type=\"wave\" name=\"Take 9\" start=\"10\" length=\"10\" offset=\"1\" fadeIn=\"2\" fadeOut=\"3\"/>");
        auto* left = dynamic_cast<AudioClipBase*> (track->getClips()[0]);
        ASSERT_NE (left, nullptr);
        auto before = track->state.createCopy();
        edit->getUndoManager().beginNewTransaction();

        // The original clip becomes the left part and the return value is the new right part. The
        // cast passes a null result through, so refused cases can be tested with the same
        // variable.
        auto* right = dynamic_cast<AudioClipBase*> (track->splitClip (*left, c.time));

        if (! c.splits)
        {
            EXPECT_EQ (right, nullptr);
            EXPECT_TRUE (track->state.isEquivalentTo (before));
            continue;
        }

        ASSERT_NE (right, nullptr);
        EXPECT_EQ (left->getStart(), 10.0);
        EXPECT_DOUBLE_EQ (left->getEnd(), c.time);
        EXPECT_EQ (left->getOffset(), 1.0);
        EXPECT_DOUBLE_EQ (right->getStart(), c.time);
        EXPECT_DOUBLE_EQ (right->getEnd(), 20.0);
        // Cutting 10 to 20 at 15 with an offset of 1 gives the right part an offset of 6.
        EXPECT_DOUBLE_EQ (right->getOffset(), 1.0 + c.time - 10.0);     // the audio stays in place
        // Each fade stays with the outer edge it belonged to, and the two edges made by the cut
        // get none. Left alone, the copied fades would dip the sound in the middle of the old
        // clip.
        EXPECT_EQ ((double) left->state[IDs::fadeIn], 2.0);
        EXPECT_EQ ((double) left->state[IDs::fadeOut], 0.0);
        EXPECT_EQ ((double) right->state[IDs::fadeIn], 0.0);
        EXPECT_EQ ((double) right->state[IDs::fadeOut], 3.0);
        EXPECT_EQ (right->getName(), "Take 9");
        EXPECT_NE (right->itemID, left->itemID);
        EXPECT_EQ (track->getClips().size(), 2);

        // One undo has to take back the shortened left part, its cleared fade and the new right
        // part together.
        edit->getUndoManager().undo();
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_TRUE (track->state.isEquivalentTo (before));
    }
}

TEST_F (ClipTracks, GroupedAndForeignClipsAreNotSplit)
{
    auto group = ProjectItemID::createNewID (projectNumber);
    openWith ("<CLIP type=\"midi\" start=\"0\" length=\"4\" groupId=\"" + group.toString() + "\"/>");
    auto* other = collectAudioTracks (*edit)[1];
    auto* foreign = other->insertNewClip (TrackItem::Type::midi, { 0.0, 4.0 }, nullptr);

    // The time 2.0 is the middle of both clips, so neither refusal can come from the distance to
    // an edge. The first clip is refused for its group, the second because it belongs to another
    // track.
    EXPECT_EQ (track->splitClip (*track->getClips()[0], 2.0), nullptr);
    EXPECT_EQ (track->splitClip (*foreign, 2.0), nullptr);
    EXPECT_EQ (track->getClips().size(), 1);
    EXPECT_EQ (other->getClips().size(), 1);
}

TEST_F (ClipTracks, SplitMarkersTakeTheNextFreeNumber)
{
    struct Case { const char* name; int number; const char* otherMarkers; int expectedNumber; const char* expectedName; };

    // The number rises to the next one not in use: from 3 to 4, or to 5 when another marker
    // already holds 4. A name made of "Marker" and the clip's own number follows the new number.
    // Other names have their trailing number raised by themselves, so "Take 9" becomes "Take 10"
    // while the marker number becomes 4.
    const Case cases[] =
    {
        { "Marker 3", 3, "",                                       4, "Marker 4" },
        { "Marker 3", 3, "<CLIP type=\"marker\" markerId=\"4\" start=\"30\" length=\"1\"/>", 5, "Marker 5" },
        { "Chorus",   3, "",                                       4, "Chorus 2" },
        { "Take 9",   3, "",                                       4, "Take 10" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Opens the Edit directly because a marker track is needed beside the audio track. The
        // fixture's track pointer still refers to the replaced Edit afterwards, so this test must
        // not use it.
        edit = openEdit (juce::String ("<EDIT><TRACK mediaId=\"1234/1\"/><MARKERTRACK mediaId=\"1234/2\" trackType=\"0\">")
                           + "<CLIP type=\"marker\" name=\"" + c.name + "\" markerId=\"" + juce::String (c.number)
                           + "\" start=\"10\" length=\"4\"/>" + c.otherMarkers + "</MARKERTRACK></EDIT>");

        auto* markers = edit->findMarkerTrack (0);
        auto* original = dynamic_cast<MarkerClip*> (markers->getClips()[0]);
        ASSERT_NE (original, nullptr);

        auto* part = dynamic_cast<MarkerClip*> (markers->splitClip (*original, 12.0));
        ASSERT_NE (part, nullptr);
        EXPECT_EQ (part->getMarkerID(), c.expectedNumber);
        EXPECT_EQ (part->getName(), c.expectedName);
        // The left part keeps both number and name; the renumbering touches only the new part.
        EXPECT_EQ (original->getMarkerID(), c.number);
        EXPECT_EQ (original->getName(), c.name);
    }
}

TEST_F (ClipTracks, TrailingNumbersAreRaised)
{
    struct Case { const char* in; const char* out; };

    // The digits are read as a number, so 9 can grow to 10 and 099 becomes 100. A text without
    // trailing digits gets a space and 2, even when it is empty, while "Take2" gains no space.
    const Case cases[] =
    {
        { "Verse 9", "Verse 10" }, { "Take2", "Take3" }, { "Chorus", "Chorus 2" }, { "", " 2" },
        { "Mix 099", "Mix 100" }, { "9", "10" },
    };

    for (auto& c : cases)
        EXPECT_EQ (incrementTrailingNumber (c.in), c.out) << c.in;
}

TEST_F (ClipTracks, SplitAtCutsEveryClipSpanningTheTime)
{
    clip (0.0, 4.0);
    clip (3.0, 2.0);
    clip (4.0, 2.0);    // starts at the time: spans it
    clip (6.0, 1.0);

    track->splitAt (4.0);
    // Only the clip from 3 to 5 is cut. The clips that end or start at 4.0 have that time on an
    // edge, where a split is refused, so they stay whole.
    EXPECT_EQ (positions(), "0-4,3-4,4-5,4-6,6-7");
}

//==============================================================================
TEST_F (ClipTracks, DeletingARegionCutsItOutOfTheClips)
{
    struct Case { double from, to; const char* expected; };

    const Case cases[] =
    {
        { 12.0, 15.0, "10-12,15-20" },     // inside: two clips
        { 5.0,  25.0, "" },                // covering: removed
        { 10.0, 20.0, "" },
        { 5.0,  12.0, "12-20" },           // over the head
        { 18.0, 25.0, "10-18" },           // over the tail
        { 20.0, 25.0, "10-20" },           // touching: untouched
        { 0.0,  10.0, "10-20" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " .. " + juce::String (c.to));
        openWith ("<CLIP type=\"midi\" start=\"10\" length=\"10\" offset=\"1\"/>");
        edit->getUndoManager().beginNewTransaction();
        auto before = track->state.createCopy();

        // An inner region leaves two clips and an overlap at one end trims that end. With offset 1
        // at start 10 the content begins at time 9, so the part from 15 to 20 must come out with
        // offset 6.
        track->deleteRegion ({ c.from, c.to }, nullptr);
        EXPECT_EQ (positions(), c.expected);

        // What is left of the clip keeps its audio in place.
        for (auto* left : track->getClips())
            EXPECT_DOUBLE_EQ (left->getStart() - left->getOffset(), 9.0);

        // Splitting, trimming and removing must all have gone into the one open transaction for a
        // single undo to restore the snapshot.
        edit->getUndoManager().undo();
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_TRUE (track->state.isEquivalentTo (before));
    }
}

TEST_F (ClipTracks, ARegionInsideAClipSelectsTheRightHandPart)
{
    // A region across two clips trims both.
    openWith ("<CLIP type=\"midi\" start=\"10\" length=\"10\"/><CLIP type=\"midi\" start=\"30\" length=\"10\"/>");
    // The region covers the first clip's tail and the second one's head, so neither is split:
    // 10-20 ends at 12 and 30-40 starts at 35.
    track->deleteRegion ({ 12.0, 35.0 }, nullptr);
    EXPECT_EQ (positions(), "10-12,35-40");

    openWith ("<CLIP type=\"midi\" start=\"10\" length=\"10\"/>");
    auto* left = track->getClips()[0];
    // Both managers select the clip beforehand. The one passed in has its selection moved to the
    // right-hand part, and the other merely loses the clip.
    SelectionManager given, other;
    given.select (left, false);
    other.select (left, false);

    track->deleteRegion ({ 12.0, 15.0 }, &given);
    ASSERT_EQ (track->getClips().size(), 2);
    EXPECT_TRUE (given.isSelected (track->getClips()[1]));
    EXPECT_FALSE (given.isSelected (left));
    EXPECT_FALSE (other.isSelected (left));
}

TEST_F (ClipTracks, InsertingSpaceMovesTheClipsWhoseMiddleIsLater)
{
    clip (2.0, 14.0);   // middle 9: stays
    clip (8.0, 6.0);    // middle 11: moves
    clip (20.0, 1.0);

    // The middle decides, not the start. The clip from 2 to 16 covers time 10 but has its middle
    // at 9, so it is neither moved nor split; the one from 8 to 14 starts earlier than 10 and
    // still moves, to 12.
    track->insertSpaceIntoTrack (10.0, 4.0);
    EXPECT_EQ (positions(), "2-16,12-18,24-25");
}

//==============================================================================
TEST_F (ClipTracks, EditPointsAreTheClipEdges)
{
    // Inserted out of time order, so the sorted result below can't come from insertion order
    // alone.
    clip (5.0, 2.0);
    clip (1.0, 3.0);

    juce::Array<double> points;
    track->getEditPoints (points);
    EXPECT_EQ (points, juce::Array<double> ({ 1.0, 4.0, 5.0, 7.0 }));

    EXPECT_EQ (track->getPreviousEditPoint (-1.0), 0.0);
    // A time just past an edge counts as being on it. Otherwise stepping back from 4.00005 would
    // land on 4.0 again and seem not to move.
    EXPECT_EQ (track->getPreviousEditPoint (4.00005), 1.0);
    EXPECT_EQ (track->getPreviousEditPoint (4.5), 4.0);
    EXPECT_EQ (track->getNextEditPoint (4.0), 5.0);
    EXPECT_EQ (track->getNextEditPoint (9.0), 7.0);     // past the last: the latest end
    // A time before zero leads to zero and not to the first clip edge at 1.0, in both directions.
    EXPECT_EQ (track->getNextEditPoint (-1.0), 0.0);
    EXPECT_EQ (track->getLatestClipEnd(), 7.0);
}

TEST_F (ClipTracks, TrackItemsAreClipsAndCollectionsInStartOrder)
{
    auto group = ProjectItemID::createNewID (projectNumber);
    auto g = "groupId=\"" + group.toString() + "\"";
    // Two clips share a group id, and loading alone has to produce the collection clip that spans
    // them.
    openWith ("<CLIP type=\"midi\" start=\"4\" length=\"1\" " + g + "/>"
              "<CLIP type=\"midi\" start=\"6\" length=\"2\" " + g + "/>"
              "<CLIP type=\"midi\" start=\"1\" length=\"1\"/>");

    ASSERT_EQ (track->getNumCollectionClips(), 1);
    auto* cc = track->getCollectionClipAt (0);
    EXPECT_EQ (track->getCollectionClipAt (1), nullptr);
    // Three clips and one collection. Grouped clips remain items in their own right beside their
    // collection.
    EXPECT_EQ (track->getNumTrackItems(), 4);
    EXPECT_EQ (track->getTrackItem (0)->getStart(), 1.0);
    EXPECT_EQ (track->getTrackItem (-1), nullptr);
    EXPECT_EQ (track->getTrackItem (4), nullptr);
    EXPECT_TRUE (track->containsTrackItem (cc));
    EXPECT_EQ (cc->getStart(), 4.0);
    EXPECT_EQ (cc->getEnd(), 8.0);

    struct Case { double time; int index; };
    // A time inside an item gives that item, and an end counts as outside, so 2.0 moves on to
    // index 1. At 4.5 both items that start at 4 cover the time, and the later one, index 2, is
    // given. An index equal to the item count, 4, means there is no next item.
    const Case cases[] = { { 0.5, 0 }, { 1.5, 0 }, { 2.0, 1 }, { 4.5, 2 }, { 9.0, 4 } };

    for (auto& c : cases)
        EXPECT_EQ (track->getIndexOfNextTrackItemAt (c.time), c.index) << c.time;

    EXPECT_EQ (track->getNextTrackItemAt (9.0), nullptr);

    // Moving a member stretches the collection; removing the members removes it.
    auto* last = track->getClips()[2];
    // The clip keeps its 2 s length while moving to 10, so the collection has to stretch to 12.
    last->setStart (10.0, false, true);
    EXPECT_EQ (cc->getEnd(), 12.0);

    last->removeFromParentTrack();
    track->getClips()[1]->removeFromParentTrack();
    EXPECT_EQ (track->getNumCollectionClips(), 0);
    EXPECT_EQ (track->getNumTrackItems(), 1);
}

TEST_F (ClipTracks, ALoadedTrackPutsItsChildrenInOrder)
{
    struct Case { const char* name; const char* content; const char* order; };

    // The order column lists the expected children after loading: clips by start, then other
    // nodes. Two texts can parse to the same double, such as 01.50 and 1.5, and must then count as
    // equal and keep their file order.
    const Case cases[] = {
        { "clips alone, out of order",      R"(<CLIP type="midi" name="b" start="5" length="1"/><CLIP type="midi" name="a" start="1" length="1"/>)", "CLIP a,CLIP b" },
        { "a plug-in before clips in order", R"(<FILTER type="volume"/><CLIP type="midi" name="a" start="1" length="1"/>)", "CLIP a,FILTER" },
        { "equal starts keep the file's order", R"(<CLIP type="midi" name="b" start="1" length="1"/><CLIP type="midi" name="a" start="1" length="1"/>)", "CLIP b,CLIP a" },
        { "in order: left alone",            R"(<CLIP type="midi" name="a" start="1" length="1"/><CLIP type="midi" name="b" start="2" length="1"/><FILTER type="volume"/>)", "CLIP a,CLIP b,FILTER" },
        { "a late clip after a plug-in",     R"(<CLIP type="midi" name="b" start="3" length="1"/><FILTER type="volume"/><CLIP type="midi" name="a" start="2" length="1"/>)", "CLIP a,CLIP b,FILTER" },

        // Starts compared as numbers, whatever their texts look like.
        { "a longer integer part",           R"(<CLIP type="midi" name="b" start="10" length="1"/><CLIP type="midi" name="a" start="9" length="1"/>)", "CLIP a,CLIP b" },
        { "fractions digit by digit",        R"(<CLIP type="midi" name="a" start="1.25" length="1"/><CLIP type="midi" name="b" start="1.3" length="1"/><CLIP type="midi" name="c" start="1.2999" length="1"/>)", "CLIP a,CLIP c,CLIP b" },
        { "zeros that change nothing",       R"(<CLIP type="midi" name="a" start="01.50" length="1"/><CLIP type="midi" name="b" start="1.5" length="1"/><CLIP type="midi" name="c" start=".75" length="1"/>)", "CLIP c,CLIP a,CLIP b" },
        { "signs and exponents",             R"(<CLIP type="midi" name="b" start="1e1" length="1"/><CLIP type="midi" name="a" start="2" length="1"/><CLIP type="midi" name="c" start="-1" length="1"/>)", "CLIP c,CLIP a,CLIP b" },
        { "texts that read as one number",   R"(<CLIP type="midi" name="a" start="0.10000000000000000001" length="1"/><CLIP type="midi" name="b" start="0.1" length="1"/>)", "CLIP a,CLIP b" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (c.content);
        juce::StringArray order;

        // Reads the state's children instead of the clip list, since the order of the nodes
        // themselves is what counts. An output device node isn't part of the test content, so it
        // is passed over.
        for (auto child : track->state)
            if (! child.hasType (IDs::OUTPUTDEVICES))
                order.add (child.getType().toString() + (child.hasType (IDs::CLIP) ? " " + child[IDs::name].toString() : juce::String()));

        EXPECT_EQ (order.joinIntoString (","), c.order);
    }
}

TEST_F (ClipTracks, ClipNodesAreKeptInStartOrder)
{
    openWith ("<FILTER type=\"volume\"/><CLIP type=\"midi\" start=\"5\" length=\"1\"/><CLIP type=\"midi\" start=\"1\" length=\"1\"/>");
    EXPECT_EQ (track->state.getChild (0)[IDs::start].toString(), "1");    // sorted on construction

    // The move and the re-sort that follows must share this transaction. Reading the positions
    // delivers the queued re-sort before the undo, so a re-sort recorded as a separate step would
    // leave the undo incomplete.
    edit->getUndoManager().beginNewTransaction();
    track->getClips()[0]->setStart (9.0, false, true);
    EXPECT_EQ (positions(), "5-6,9-10");

    // One re-sort for the whole gesture, undone with it.
    edit->getUndoManager().undo();
    EXPECT_EQ (positions(), "1-2,5-6");
}

} // namespace fervaline_test
