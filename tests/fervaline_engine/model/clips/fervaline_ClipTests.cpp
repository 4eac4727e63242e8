/*
 * Exercises clips as views onto ValueTree nodes: how a node becomes a clip object, how broken
 * values are repaired on loading, and how edits to position, tempo, links, markers and groups show
 * up in the object, the node and the tracks. Most clip tests append a CLIP node to a track and
 * look up the object the track made for it, so node and object can be compared. Limits and
 * arithmetic are checked with tables whose rows run through one shared body. The LoopInfo tests at
 * the end need no Edit and work on bare nodes or a wave file.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_LoopWaveFile.h"
#include "fervaline_engine/model/clips/fervaline_ClipFactory.h"
#include "fervaline_engine/model/clips/fervaline_WaveAudioClip.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"
#include "fervaline_engine/model/clips/fervaline_EditClip.h"
#include "fervaline_engine/model/clips/fervaline_StepClip.h"
#include "fervaline_engine/model/clips/fervaline_MarkerClip.h"
#include "fervaline_engine/model/clips/fervaline_CollectionClip.h"
#include "fervaline_engine/model/loops/fervaline_LoopInfo.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"

#include <limits>

using namespace fervaline_engine;

namespace fervaline_test
{

// The Edit owns the tracks, and audioTrack is a borrowed pointer to the first of two audio tracks.
// A test that opens another Edit into the same member must fetch its tracks again, as the old ones
// go with the old Edit.
class Clips  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;
    AudioTrack* audioTrack = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/><TRACK mediaId=\"1234/2\"/></EDIT>");
        audioTrack = collectAudioTracks (*edit)[0];
    }

    /** Adds a CLIP node to the track and returns its object (null when none was made). */
    Clip* addClip (const juce::String& attributes, Track* t = nullptr)
    {
        // The attributes are pasted in as raw XML and the parse result is used without a check, so
        // callers must pass well-formed text.
        auto xml = juce::parseXML ("<CLIP " + attributes + "/>");
        auto v = juce::ValueTree::fromXml (*xml);
        auto& target = t != nullptr ? *t : static_cast<Track&> (*audioTrack);
        // The track makes its clip in response to this append, so the search can follow at once.
        // The null undo manager keeps the setup out of the undo history, so a later undo reverts
        // only what the test itself did.
        target.state.appendChild (v, nullptr);

        // ValueTree equality means the same underlying node, not equal contents, so the right clip
        // is found even when several were added with identical attributes.
        if (auto* ct = dynamic_cast<ClipTrack*> (&target))
            for (auto* c : ct->getClips())
                if (c->state == v)
                    return c;

        return nullptr;
    }

    // The position is set after the clip exists, so it passes through the limits of setPosition
    // rather than the repairs made on loading. Clips from earlier calls stay on the track.
    Clip* clipAt (double start, double length, double offset = 0.0)
    {
        auto* c = addClip ("type=\"midi\"");
        c->setPosition (start, length, offset);
        return c;
    }
};

TEST_F (Clips, TheFactoryMakesTheClassTheTypeNames)
{
    struct Case { const char* type; bool made; TrackItem::Type kind; };

    // The two outcomes are separate: "collection" and "timesig" are known type names, yet a node
    // of that type on an audio track yields no clip. Names are case-sensitive, so "Wave" is
    // unknown.
    const Case cases[] =
    {
        { "wave",               true,  TrackItem::Type::wave },
        { "midi",               true,  TrackItem::Type::midi },
        { "edit",               true,  TrackItem::Type::edit },
        { "sequencer",          true,  TrackItem::Type::step },
        { "Wave",               false, TrackItem::Type::unknown },
        { "collection",         false, TrackItem::Type::collection },
        { "timesig",            false, TrackItem::Type::timeSig },
        { "",                   false, TrackItem::Type::unknown },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EXPECT_EQ (TrackItem::stringToType (c.type), c.kind);

        auto* clip = addClip ("type=\"" + juce::String (c.type) + "\" length=\"1\"");
        EXPECT_EQ (clip != nullptr, c.made);

        if (clip != nullptr)
            EXPECT_EQ (clip->type, c.kind);
    }

    // Rejected nodes add nothing to the clip list, so the four clips that were made sit at indexes
    // 0 to 3 in table order.
    EXPECT_NE (dynamic_cast<WaveAudioClip*> (audioTrack->getClips()[0]), nullptr);
    EXPECT_NE (dynamic_cast<MidiClip*> (audioTrack->getClips()[1]), nullptr);
    EXPECT_NE (dynamic_cast<EditClip*> (audioTrack->getClips()[2]), nullptr);
    EXPECT_NE (dynamic_cast<StepClip*> (audioTrack->getClips()[3]), nullptr);

    for (auto name : { "barsBeatsMarker", "absoluteMarker", "marker" })
        EXPECT_EQ (TrackItem::stringToType (name), TrackItem::Type::marker);

    EXPECT_EQ (TrackItem::typeToString (TrackItem::Type::unknown), "unknown");
    EXPECT_EQ (TrackItem::typeToString ((TrackItem::Type) 10), "unknown");
    EXPECT_EQ (TrackItem::typeToString (TrackItem::Type::step), "sequencer");

    auto* markers = edit->findMarkerTrack (0);
    EXPECT_NE (dynamic_cast<MarkerClip*> (addClip ("type=\"absoluteMarker\" length=\"1\"", markers)), nullptr);
}

TEST_F (Clips, AClipOfUnknownTypeKeepsItsNodeUnchanged)
{
    auto text = juce::String ("<CLIP type=\"hologram\" mediaId=\"1234/99\" length=\"2\" weird=\"yes\"><STUFF a=\"1\"/></CLIP>");
    // Replaces the fixture's Edit, so the track is looked up again below instead of using
    // audioTrack.
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">" + text + "</TRACK></EDIT>");
    auto* t = collectAudioTracks (*edit)[0];

    EXPECT_EQ (t->getClips().size(), 0);
    EXPECT_EQ (edit->findElementForID (ProjectItemID ("1234/99")), nullptr);
    // Compared as exact text, so the unknown attribute, the child element and the attribute order
    // must all survive, and no repaired or default property may be written into the node.
    EXPECT_EQ (t->state.getChild (0).toXmlString (juce::XmlElement::TextFormat().withoutHeader().singleLine()), text);
}

TEST_F (Clips, AMissingOrBadMediaIdIsReplacedInTheEditsProject)
{
    // Four ways to lack a usable ID: absent, empty, unreadable and zero. In each case the new ID
    // must agree in three places: the object, its node and the Edit's lookup.
    for (auto attr : { "", "mediaId=\"\"", "mediaId=\"zz\"", "mediaId=\"0/0\"" })
    {
        SCOPED_TRACE (attr);
        auto* c = addClip ("type=\"midi\" length=\"1\" " + juce::String (attr));
        ASSERT_NE (c, nullptr);
        EXPECT_TRUE (c->itemID.isValid());
        EXPECT_EQ (c->itemID.getProjectNumber(), projectNumber);
        EXPECT_EQ (readMediaId (c->state), c->itemID);
        EXPECT_EQ (edit->findElementForID (c->itemID), c);
    }
}

TEST_F (Clips, AClipMovedToAnotherTrackKeepsItsObject)
{
    auto* c = addClip ("type=\"midi\" length=\"1\"");
    // This reference keeps the object alive while the move and the undo take it out of one track
    // and put it into another, so comparing against c stays valid.
    Clip::Ptr keep (c);
    auto* other = collectAudioTracks (*edit)[1];

    EXPECT_TRUE (c->moveToTrack (*other));
    EXPECT_EQ (other->getClips().size(), 1);
    EXPECT_EQ (other->getClips()[0], c);
    EXPECT_EQ (c->getTrack(), other);
    EXPECT_EQ (audioTrack->getClips().size(), 0);

    // Undo brings the same node back, and with it the same clip.
    edit->getUndoManager().undo();
    ASSERT_EQ (audioTrack->getClips().size(), 1);
    EXPECT_EQ (audioTrack->getClips()[0], c);

    // A marker track cannot take a MIDI clip; a folder is no clip track.
    EXPECT_FALSE (c->moveToTrack (*edit->findMarkerTrack (0)));
}

TEST_F (Clips, BrokenLengthsFromFilesBecomeZero)
{
    struct Case { const char* length; double expected; };
    // Values beyond the accepted range become 0 instead of being cut to a limit: 2e10 gives 0
    // while 9.9e9 is kept. Loading therefore allows lengths far above Clip::maximumLength, which
    // setPosition does enforce.
    const Case cases[] = { { "-5", 0.0 }, { "nan", 0.0 }, { "2e10", 0.0 }, { "9.9e9", 9.9e9 }, { "3.5", 3.5 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        juce::ValueTree v (IDs::CLIP);
        v.setProperty (IDs::type, "midi", nullptr);
        // The node is built by hand so that the property holds a real double. The text "nan" only
        // marks the row that needs an actual NaN.
        v.setProperty (IDs::length, juce::String (c.length) == "nan" ? juce::var (std::nan ("")) : juce::var (juce::String (c.length).getDoubleValue()), nullptr);
        audioTrack->state.appendChild (v, nullptr);

        auto* clip = audioTrack->getClips().getLast();
        ASSERT_EQ (clip->state, v);
        EXPECT_EQ (clip->getLength(), c.expected);
        // The repaired value is written back to the node, so object and stored state agree.
        EXPECT_EQ ((double) v[IDs::length], c.expected);
    }
}

// A start that is not a finite number would leave the track's items without an order (their
// sort compares starts); read from a file it becomes 0 and the clip comes first.
TEST_F (Clips, StartsThatAreNotNumbersBecomeZero)
{
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case { const char* name; double start, expected; };
    const Case cases[] = { { "nan", std::nan (""), 0.0 }, { "inf", inf, 0.0 }, { "-inf", -inf, 0.0 }, { "3.5", 3.5, 3.5 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree v (IDs::CLIP);
        v.setProperty (IDs::type, "midi", nullptr).setProperty (IDs::length, 1.0, nullptr).setProperty (IDs::start, c.start, nullptr);
        audioTrack->state.appendChild (v, nullptr);

        // Taking the last clip works only because the rows are ordered by resulting start: three
        // at 0, then 3.5. With 3.5 earlier, a later clip at 0 would sort before it and the node
        // check would stop the test.
        auto* clip = audioTrack->getClips().getLast();
        ASSERT_EQ (clip->state, v);
        EXPECT_EQ (clip->getStart(), c.expected);
        EXPECT_EQ (audioTrack->getTrackItem (0)->getStart(), 0.0);
    }
}

TEST_F (Clips, ColoursAndSpeedsHaveDefaultsAndLimits)
{
    auto* plain = addClip ("type=\"wave\" length=\"1\"");
    EXPECT_EQ (plain->getColour(), plain->getDefaultColour());
    // The default colour does not stay implicit: it is stored in the node, so the property exists
    // although the XML had none.
    EXPECT_TRUE (plain->state.hasProperty (IDs::colour));

    auto* coloured = addClip ("type=\"wave\" length=\"1\" colour=\"ff0000ff\"");
    EXPECT_EQ (coloured->getColour(), juce::Colour (0xff0000ff));

    struct Case { double set, stored; };
    // Speed ratios are held between 0.01 and 20, so 0 can never be stored.
    for (auto c : { Case { 0.0, 0.01 }, Case { 50.0, 20.0 }, Case { 2.0, 2.0 } })
    {
        plain->setSpeedRatio (c.set);
        EXPECT_EQ (plain->getSpeedRatio(), c.stored);
    }
}

TEST_F (Clips, PositionsObeyTheTimeLineLimits)
{
    const double limit = Clip::maximumLength;

    struct Case { const char* name; double start, length, offset; double expStart, expLength, expOffset; };

    // Length is settled first and start then has to fit around it. A clip of 20 placed at limit -
    // 10 keeps its length and moves back to limit - 20. A length of 200000 is cut to the limit,
    // which leaves 0 as the only possible start, and a NaN length ends the same way. Negative
    // offsets become 0.
    const Case cases[] =
    {
        { "near the end",           limit - 10, 20, 0,      limit - 20, 20, 0 },
        { "too long, negative",     5, 200000, -3,          0, limit, 0 },
        { "negative start",         -4, 2, 1,               0, 2, 1 },
        { "NaN length",             3, std::nan (""), 0,    0, limit, 0 },
        { "ordinary",               1.5, 2.5, 0.25,         1.5, 2.5, 0.25 },
    };

    auto* c = clipAt (0, 1);

    for (auto& cs : cases)
    {
        SCOPED_TRACE (cs.name);
        c->setPosition (cs.start, cs.length, cs.offset);
        EXPECT_DOUBLE_EQ (c->getStart(), cs.expStart);
        EXPECT_DOUBLE_EQ (c->getLength(), cs.expLength);
        EXPECT_DOUBLE_EQ (c->getOffset(), cs.expOffset);
    }
}

TEST_F (Clips, SetStartSetLengthAndSetEndMoveTheRightEdges)
{
    // Each row carries its own operation, so different setters share one set of checks.
    struct Case
    {
        const char* name;
        double start, length, offset;
        std::function<void (Clip&)> op;
        double expStart, expLength, expOffset;
    };

    // Moving the start without keeping the length leaves the end in place: from 10 to 12 the
    // length falls from 5 to 3, and the offset grows from 2 to 4 so the content stays in time.
    // From 10 to 7 the offset would be 2 - 3 = -1 and stops at 0. Shortening from 8 to 5 without
    // sync adds the 3 removed to the offset, 1 + 3 = 4. Lengths that would turn negative become 0,
    // and 172000 + 5000 is cut at the time line's end, leaving 800.
    const Case cases[] =
    {
        { "start below zero",               10, 5, 0, [] (Clip& c) { c.setStart (-10, false, true); },  0, 5, 0 },
        { "start earlier keeping sync",     10, 5, 2, [] (Clip& c) { c.setStart (7, true, false); },    7, 8, 0 },
        { "start later keeping sync",       10, 5, 2, [] (Clip& c) { c.setStart (12, true, false); },   12, 3, 4 },
        { "start moves the clip",           10, 5, 2, [] (Clip& c) { c.setStart (20, false, true); },   20, 5, 2 },
        { "start past the end",             10, 5, 0, [] (Clip& c) { c.setStart (30, false, false); },  30, 0, 0 },
        { "length without sync",            0, 8, 1,  [] (Clip& c) { c.setLength (5, false); },        0, 5, 4 },
        { "length with sync",               0, 8, 1,  [] (Clip& c) { c.setLength (5, true); },         0, 5, 1 },
        { "length beyond the time line",    172000, 100, 0, [] (Clip& c) { c.setLength (5000, true); }, 172000, 800, 0 },
        { "end before the start",           10, 5, 0, [] (Clip& c) { c.setEnd (4, true); },           10, 0, 0 },
        { "offset below zero",              10, 5, 3, [] (Clip& c) { c.setOffset (-1); },             10, 5, 0 },
    };

    auto* c = clipAt (0, 1);

    for (auto& cs : cases)
    {
        SCOPED_TRACE (cs.name);
        // Sets all three values afresh, so no row depends on the one before it.
        c->setPosition (cs.start, cs.length, cs.offset);
        cs.op (*c);
        EXPECT_NEAR (c->getStart(), cs.expStart, 1.0e-9);
        EXPECT_NEAR (c->getLength(), cs.expLength, 1.0e-9);
        EXPECT_NEAR (c->getOffset(), cs.expOffset, 1.0e-9);
    }
}

TEST_F (Clips, BeatPositionsFollowTheTempo)
{
    auto& ts = edit->getTempoSequence();
    auto bps = ts.getBeatsPerSecondAt (0.0);
    ASSERT_GT (bps, 0.0);

    // The clip runs from 2 to 5 seconds with an offset of 1, so its content begins at 2 - 1 = 1
    // second. At 2 beats per second the start is beat 4, the end beat 10 and the content start
    // beat 2. The sums use one rate throughout, so they hold only while the tempo is constant.
    auto* c = clipAt (2, 3, 1);
    EXPECT_NEAR (c->getStartBeat(), 2 * bps, 1.0e-9);
    EXPECT_NEAR (c->getEndBeat(), 5 * bps, 1.0e-9);
    EXPECT_NEAR (c->getContentStartBeat(), 1 * bps, 1.0e-9);
    EXPECT_NEAR (c->getOffsetInBeats(), 1 * bps, 1.0e-9);
    EXPECT_NEAR (c->getBeatOfRelativeTime (1.0), 3 * bps, 1.0e-9);
    EXPECT_NEAR (c->getTimeOfRelativeBeat (bps), 3.0, 1.0e-9);
    EXPECT_NEAR (c->getTimeOfContentBeat (0.0), 1.0, 1.0e-9);
}

TEST_F (Clips, TrimAwayOverlapCutsOneEnd)
{
    struct Case { double start, end; double expStart, expEnd; };
    // Against the range 2 to 6, a clip at 4..10 loses its front and one at 0..5 loses its tail.
    // 7..9 lies outside and is untouched, and so is 3..5, which lies wholly inside: it is neither
    // emptied nor removed.
    const Case cases[] = { { 4, 10, 6, 10 }, { 0, 5, 0, 2 }, { 7, 9, 7, 9 }, { 3, 5, 3, 5 } };

    for (auto& cs : cases)
    {
        SCOPED_TRACE (juce::String (cs.start) + ".." + juce::String (cs.end));
        auto* c = clipAt (cs.start, cs.end - cs.start);
        c->trimAwayOverlap ({ 2.0, 6.0 });
        EXPECT_DOUBLE_EQ (c->getStart(), cs.expStart);
        EXPECT_DOUBLE_EQ (c->getEnd(), cs.expEnd);
    }
}

TEST_F (Clips, RescaleAppliesOnlyToSuitableClipsAndFactors)
{
    auto* midi = clipAt (4, 2, 1);
    midi->setSpeedRatio (1.0);
    midi->rescale (10, 2);

    // Doubling around 10 would put the start at 10 - 6 * 2 = -2. The factor is reduced until the
    // start lands exactly on 0, which gives 10 / 6, about 1.67. Length and offset grow by that
    // reduced factor and the speed ratio falls to its inverse, 0.6.
    auto f = 10.0 / 6.0;
    EXPECT_NEAR (midi->getStart(), 0.0, 1.0e-9);
    EXPECT_NEAR (midi->getLength(), 2 * f, 1.0e-9);
    EXPECT_NEAR (midi->getOffset(), f, 1.0e-9);
    EXPECT_NEAR (midi->getSpeedRatio(), 1.0 / f, 1.0e-9);

    // Neither factor may move the clip. If 0.005 were applied, the start would drop from 4 to
    // 0.02.
    for (auto factor : { 1.0, 0.005 })
    {
        midi->setPosition (4, 2, 1);
        midi->rescale (0, factor);
        EXPECT_DOUBLE_EQ (midi->getStart(), 4.0);
    }

    auto* wave = dynamic_cast<AudioClipBase*> (addClip ("type=\"wave\" start=\"4\" length=\"2\""));
    // A clip that follows the tempo refuses to be rescaled. The same call works once auto tempo is
    // off, moving the start from 4 to 8.
    wave->setAutoTempo (true);
    wave->rescale (0, 2);
    EXPECT_DOUBLE_EQ (wave->getStart(), 4.0);

    wave->setAutoTempo (false);
    wave->rescale (0, 2);
    EXPECT_DOUBLE_EQ (wave->getStart(), 8.0);
}

TEST_F (Clips, OrderingHelpers)
{
    auto* a = clipAt (3, 1);
    auto* b = clipAt (3, 2);
    // Equal starts give 1 whichever clip comes first, so this comparison cannot be used to detect
    // a tie.
    EXPECT_EQ (Clip::compareClipsByStart (a, b), 1);
    EXPECT_EQ (Clip::compareClipsByStart (b, a), 1);
    EXPECT_EQ (Clip::compareClipsByStart (clipAt (1, 1), a), -1);

    juce::ValueTree early (IDs::CLIP), late (IDs::CLIP);
    early.setProperty (IDs::start, 1.0, nullptr);
    late.setProperty (IDs::start, 2.0, nullptr);

    EXPECT_EQ (Clip::compareTrackChildren (early, late), -1);
    EXPECT_EQ (Clip::compareTrackChildren (late, early), 1);
    // Nodes that are not clips are ordered by kind: unlisted types first, then automation tracks,
    // then clips by start, then filters. Two nodes of the same non-clip kind compare as 0, leaving
    // their order to the sort.
    EXPECT_EQ (Clip::compareTrackChildren (juce::ValueTree (IDs::AUTOMATIONTRACK), early), -1);
    EXPECT_EQ (Clip::compareTrackChildren (juce::ValueTree (IDs::FILTER), early), 1);
    EXPECT_EQ (Clip::compareTrackChildren (juce::ValueTree ("OTHER"), juce::ValueTree (IDs::AUTOMATIONTRACK)), -1);
    EXPECT_EQ (Clip::compareTrackChildren (juce::ValueTree (IDs::LFOS), juce::ValueTree (IDs::LFOS)), 0);
}

TEST_F (Clips, LinkedClipsOfTheSameClassFollowEachOther)
{
    auto link = ProjectItemID::createNewID (projectNumber);
    auto* a = addClip ("type=\"wave\" length=\"1\" linkId=\"" + link.toString() + "\"");
    auto* b = addClip ("type=\"wave\" length=\"1\" linkId=\"" + link.toString() + "\"");
    auto* m = addClip ("type=\"midi\" length=\"1\" name=\"midi\" linkId=\"" + link.toString() + "\"");

    a->setName ("renamed");
    // The linked copy arrives later through the message loop, so the test has to pump messages
    // instead of checking at once.
    ASSERT_TRUE (pumpUntil ([&] { return b->getName() == "renamed"; }, 2000));
    pumpFor (50);       // fixed: the MIDI clip must not follow
    EXPECT_EQ (m->getName(), "midi");

    // The copy goes without undo: undoing the rename restores the first, then the others follow.
    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (a->getName(), "");
    EXPECT_TRUE (pumpUntil ([&] { return b->getName() == ""; }, 2000));
}

TEST_F (Clips, MarkerClipsNumberThemselves)
{
    auto* markers = edit->findMarkerTrack (0);
    addClip ("type=\"marker\" length=\"1\" markerId=\"1\"", markers);
    addClip ("type=\"marker\" length=\"1\" start=\"2\" markerId=\"2\"", markers);

    // Markers 1 and 2 are taken, so a node without a number gets 3, and its placeholder name is
    // replaced by one built from that number.
    auto* fresh = dynamic_cast<MarkerClip*> (addClip ("type=\"marker\" length=\"1\" start=\"4\" name=\"New Marker\"", markers));
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (fresh->getMarkerID(), 3);
    EXPECT_EQ (fresh->getName(), "Marker 3");

    // A number and a name that come with the node are both kept, even though 7 leaves a gap.
    auto* loaded = dynamic_cast<MarkerClip*> (addClip ("type=\"marker\" length=\"1\" start=\"6\" markerId=\"7\" name=\"Chorus\"", markers));
    EXPECT_EQ (loaded->getMarkerID(), 7);
    EXPECT_EQ (loaded->getName(), "Chorus");

    // A name built from the number follows it when it changes, while one chosen by the user, such
    // as "Chorus", stays.
    fresh->setMarkerNumber (9);
    EXPECT_EQ (fresh->getName(), "Marker 9");
    loaded->setMarkerNumber (8);
    EXPECT_EQ (loaded->getName(), "Chorus");
    EXPECT_EQ (loaded->getMarkerID(), 8);

    EXPECT_EQ (fresh->getDescription(), "Marker Clip - \"Marker 9\"");
}

TEST_F (Clips, MarkerColoursFollowTheSyncType)
{
    auto* markers = edit->findMarkerTrack (0);
    auto* m = dynamic_cast<MarkerClip*> (addClip ("type=\"marker\" length=\"1\"", markers));
    auto orange = juce::Colours::red.withHue (1.0f / 9.0f);

    EXPECT_EQ (m->getColour(), orange);
    // Written straight to the node, so the colour has to be worked out from the current sync value
    // whenever none has been set. After setColour the sync type no longer affects it.
    m->state.setProperty (IDs::sync, 1, nullptr);
    EXPECT_EQ (m->getColour(), juce::Colours::red.withHue (0.0f));

    m->setColour (juce::Colours::blue);
    EXPECT_EQ (m->getColour(), juce::Colours::blue);
    m->state.setProperty (IDs::sync, 0, nullptr);
    EXPECT_EQ (m->getColour(), juce::Colours::blue);
}

TEST_F (Clips, MarkerSyncTypeMovesTheMarkerWhenMarkersAreSplit)
{
    auto& view = edit->getViewState();
    auto* absoluteTrack = edit->findMarkerTrack (2);
    auto* barsTrack = edit->findMarkerTrack (1);
    auto* m = dynamic_cast<MarkerClip*> (addClip ("type=\"marker\" length=\"1\"", absoluteTrack));
    ASSERT_NE (m, nullptr);
    // Changing the sync type takes the clip out of its track, so a reference is held to keep m
    // valid across the move.
    Clip::Ptr keep (m);
    EXPECT_EQ (m->getSyncType(), Clip::syncAbsolute);   // set by its track

    // This mode must be set before the sync type changes, as setSyncType reads the view to decide
    // whether the marker belongs on another track.
    view.markerMode = 1;
    m->setSyncType (Clip::syncBarsBeats, view);

    EXPECT_EQ (m->getClipTrack(), barsTrack);
    EXPECT_EQ (barsTrack->getClips().size(), 1);
    EXPECT_EQ (absoluteTrack->getClips().size(), 0);
    EXPECT_EQ (m->getSyncType(), Clip::syncBarsBeats);
}

TEST_F (Clips, CollectionsSpanTheirGroup)
{
    auto group = ProjectItemID::createNewID (projectNumber);
    auto g = "groupId=\"" + group.toString() + "\"";
    auto* a = addClip ("type=\"midi\" start=\"0\" length=\"2\" " + g);
    auto* b = addClip ("type=\"midi\" start=\"5\" length=\"1\" " + g);
    // Has no group ID and must stay out of the collection: the end checked below is 5 + 1 = 6, not
    // 10.
    addClip ("type=\"midi\" start=\"9\" length=\"1\"");

    ASSERT_EQ (audioTrack->getCollectionClips().size(), 1);
    auto* cc = audioTrack->getCollectionClip (a);
    ASSERT_NE (cc, nullptr);
    EXPECT_EQ (b->getGroupClip(), cc);
    EXPECT_TRUE (a->isGrouped());
    EXPECT_EQ (cc->getStart(), 0.0);
    EXPECT_EQ (cc->getEnd(), 6.0);
    EXPECT_EQ (cc->getName(), "Collection Clip");
    EXPECT_EQ (cc->type, TrackItem::Type::collection);

    // Moving a member updates the collection without further calls: 7 + 1 = 8.
    b->setStart (7, false, true);
    EXPECT_EQ (cc->getEnd(), 8.0);

    // Adding a member twice does not count it twice.
    cc->addClip (a);
    EXPECT_EQ (cc->getNumClips(), 2);

    // Removing by ID is followed by an explicit updateRange before the end is read. Only the clip
    // at 0..2 is left, so the end becomes 2.
    EXPECT_TRUE (cc->removeClipWithID (b->itemID));
    cc->updateRange();
    EXPECT_EQ (cc->getEnd(), 2.0);

    // Leaving the group drops the collection once it is empty.
    b->setGroupID ({});
    a->setGroupID ({});
    EXPECT_EQ (audioTrack->getCollectionClips().size(), 0);
}

TEST_F (Clips, ShowingTakesResizesTheTrack)
{
    auto* c = addClip ("type=\"midi\" length=\"1\"");
    // With a single lane, showing takes must leave this height exactly as it was.
    audioTrack->setHeight (60);
    c->setShowingTakes (edit->getViewState(), true);
    EXPECT_TRUE (c->isShowingTakes());
    EXPECT_EQ (audioTrack->getHeight(), 60.0);    // no takes: one lane
}

//==============================================================================
TEST (LoopInfo, BeatsPerSecondAndTempo)
{
    struct Case { const char* name; double sampleRate; juce::int64 length, in, out; double beats, expected; };

    // The rate is beats divided by the seconds between the markers. The first three rows have no
    // usable sample rate or span and fall back to 2.0. The fourth really computes 8 / 4 = 2.0. In
    // the last, the out marker of 5000 is cut to the file's 2000 samples, so 8 beats over 2
    // seconds give 4.0.
    const Case cases[] =
    {
        { "no sample rate",         0,     44100, 0, -1, 8, 2.0 },
        { "empty file, no marker",  44100, 0, 0, -1, 8, 2.0 },
        { "in marker at the end",   44100, 44100, 44100, -1, 8, 2.0 },
        { "8 beats over 4 s",       44100, 4 * 44100, 0, 4 * 44100, 8, 2.0 },
        { "out beyond the file",    1000,  2000, 0, 5000, 8, 4.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopInfo info;
        info.setInt64Property (IDs::inMarker, c.in);
        info.setInt64Property (IDs::outMarker, c.out);
        info.setDoubleProperty (IDs::numBeats, c.beats);
        EXPECT_DOUBLE_EQ (info.getBeatsPerSecond (c.sampleRate, c.length), c.expected);
    }

    LoopInfo loop;
    loop.setDoubleProperty (IDs::numBeats, 8);
    loop.setInt64Property (IDs::outMarker, 4 * 44100);

    // 8 beats over 4 seconds are 120 bpm. Both tempos here are outside the accepted range and must
    // leave the beat count alone.
    for (auto bpm : { 25.0, 1200.0 })
    {
        loop.setBpm (bpm, 44100, 4 * 44100);
        EXPECT_EQ (loop.getNumBeats(), 8.0);
    }

    // Setting the tempo changes the number of beats, not the length: 4 seconds at 90 bpm hold 6
    // beats.
    loop.setBpm (90, 44100, 4 * 44100);
    EXPECT_DOUBLE_EQ (loop.getNumBeats(), 6.0);
}

TEST (LoopInfo, ASharedNodeIsCopiedBeforeAWrite)
{
    juce::ValueTree parent ("CLIP");
    parent.appendChild (juce::ValueTree (IDs::LOOPINFO), nullptr);
    parent.getChild (0).setProperty (IDs::numBeats, 4.0, nullptr);

    LoopInfo owner (parent.getChild (0), nullptr, true);
    // The copy shares the owner's node until one of them writes, so the reader must still see 4
    // after the owner has stored 16.
    LoopInfo reader (owner);

    owner.setDoubleProperty (IDs::numBeats, 16.0);

    EXPECT_EQ (owner.getNumBeats(), 16.0);
    EXPECT_EQ (reader.getNumBeats(), 4.0);
    // The child is fetched from the parent again instead of reusing an earlier handle. The write
    // must reach the parent, and the count below shows that no second LOOPINFO node is left
    // behind.
    EXPECT_EQ ((double) parent.getChild (0)[IDs::numBeats], 16.0);
    EXPECT_EQ (parent.getNumChildren(), 1);
}

TEST (LoopInfo, ReadsTheLoopChunkOfAWaveFile)
{
    auto file = juce::File::createTempFile (".wav");
    // 16 beats over 8 s: the tempo comes from the beats and the length, not the chunk's own tempo.
    ASSERT_TRUE (writeLoopWaveFile (file, 3, 90.0, 8 * 44100));

    LoopInfo info (file);
    EXPECT_EQ (info.getNumBeats(), 16.0);
    EXPECT_EQ (info.getNumerator(), 3);
    EXPECT_EQ (info.getDenominator(), 4);
    EXPECT_EQ (info.getRootNote(), 62);
    EXPECT_FALSE (info.isOneShot());
    EXPECT_EQ (info.getBpm(), 120.0);

    // A file that does not exist gives an info with zero beats, so callers can tell that there is
    // no loop data.
    LoopInfo none (file.getSiblingFile ("missing.wav"));
    EXPECT_EQ (none.getNumBeats(), 0.0);
    file.deleteFile();
}

} // namespace fervaline_test
