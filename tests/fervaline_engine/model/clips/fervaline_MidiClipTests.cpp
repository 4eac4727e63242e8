/*
 * Checks MIDI clips end to end: each test feeds a clip as XML into a track of a small Edit,
 * changes it through its own methods, and compares the notes, times and stored state with worked
 * values. The fixture opens the Edit, turns XML into a clip object and renders note lists as short
 * strings, so a single comparison covers a whole list. Beats are relative to the clip's content
 * and seconds to the Edit; outside the tempo map test the figures rest on 120 bpm, so one beat is
 * half a second. Undo tests open a new transaction before each step, because one undo reverts one
 * transaction. Several tests compare addresses or tree identity rather than content, to prove that
 * an object was reused or moved and not copied.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tempo/fervaline_QuantisationType.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSequence.h"
#include "fervaline_engine/midi/fervaline_MidiList.h"
#include "fervaline_engine/midi/fervaline_MidiNote.h"
#include "fervaline_engine/midi/fervaline_MidiControllerEvent.h"
#include "fervaline_engine/playback/audionodes/fervaline_MidiAudioNode.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/midi/fervaline_SelectedMidiEvents.h"
#include "fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"

using namespace fervaline_engine;

namespace fervaline_test
{

// The fixture owns a single Edit, and the clips that tests work on belong to it. A test that
// replaces the Edit must fetch its clips again, as the save and reload test does.
class MidiClips  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;

    // Two tracks are opened so that a test can put a second clip on a track other than the first.
    void SetUp() override
    {
        EditTest::SetUp();
        open ("<EDIT><TRACK mediaId=\"1234/1\"/><TRACK mediaId=\"1234/2\"/></EDIT>");
    }

    void open (const juce::String& xml)
    {
        // Destroys the old Edit before the new one is built. Assignment alone would do it the
        // other way round, and both Edits would exist for a moment.
        edit.reset();
        edit = openEdit (xml);
    }

    // The tracks are collected again on each call, so an index follows tracks added meanwhile. The
    // index must be one that exists.
    AudioTrack* track (int index) const     { return collectAudioTracks (*edit)[index]; }

    /** A MIDI clip from CLIP attributes and children, on the first track. */
    MidiClip* addClip (const juce::String& attributes, const juce::String& children = {}, int trackIndex = 0)
    {
        // Attributes and children must join into well-formed XML, because the parsed element is
        // used without a check.
        auto xml = juce::parseXML ("<CLIP type=\"midi\" " + attributes + ">" + children + "</CLIP>");
        auto v = juce::ValueTree::fromXml (*xml);
        // Added without an undo manager, so undoing in a test reverts the step under test and does
        // not take the clip itself away.
        track (trackIndex)->state.appendChild (v, nullptr);

        // The track makes the clip object from the new child. Comparing ValueTrees tests whether
        // they share the same node, not whether their contents match, so a clip is found even
        // among others with identical attributes.
        for (auto* c : track (trackIndex)->getClips())
            if (c->state == v)
                return dynamic_cast<MidiClip*> (c);

        // Reached when the track made no clip for the state; callers assert on the pointer before
        // they use it.
        return nullptr;
    }

    /** "start/length" of each note, in list order. */
    static juce::String describeNotes (const MidiList& list)
    {
        // Three decimals keep floating point noise out of the comparison. The order is the list's
        // own, so a wrong order fails too, and an empty list gives an empty string.
        juce::StringArray s;

        for (auto* n : list.getNotes())
            s.add (juce::String (n->getStartBeat(), 3) + "/" + juce::String (n->getLengthBeats(), 3));

        return s.joinIntoString (" ");
    }

    /** The Edit time of every note-on of the clip's playback sequence, with the note and channel. */
    static juce::String describeNoteOns (const juce::MidiMessageSequence& seq, double clipStart)
    {
        // Time stamps in the sequence count from the clip start, so clipStart is added: 0.5 in a
        // clip at 20 s reads "20.500". Passing 0 shows clip-relative times for a clip at 0.
        // Note-offs are left out.
        juce::StringArray s;

        for (auto* e : seq)
            if (e->message.isNoteOn())
                s.add (juce::String (clipStart + e->message.getTimeStamp(), 3) + ":" + juce::String (e->message.getNoteNumber())
                        + "@" + juce::String (e->message.getChannel()));

        return s.joinIntoString (" ");
    }
};

//==============================================================================
TEST_F (MidiClips, TheLoopRepeatsTheCurrentTakeCuttingNotesAtEachPass)
{
    // 120 bpm: 8 beats of clip, a 3-beat loop from beat 1; passes 0-3, 3-6 and 6-9 (the last whole).
    auto* clip = addClip ("start=\"0\" length=\"4\" loopStartBeats=\"1\" loopLengthBeats=\"3\"");
    ASSERT_NE (clip, nullptr);
    // Kept as a reference, because the checks below compare the address of this list with that of
    // the looped one.
    auto& take = clip->getCurrentTakeList();
    take.addNote (60, 100, 0, nullptr, 0.5, 1.0);   // starts before the loop: cut to each pass start
    take.addNote (62, 100, 0, nullptr, 2.0, 0.5);   // inside
    take.addNote (64, 100, 0, nullptr, 3.5, 1.0);   // crosses the loop end: cut there
    take.addNote (65, 100, 0, nullptr, 4.5, 1.0);   // after the loop: never heard
    take.addControllerEvent (7, 10, nullptr, 0.5);
    take.addControllerEvent (7, 20, nullptr, 1.5);

    ASSERT_TRUE (clip->isLooping());
    // Source beats 1 to 4 are moved to 0 and repeated every 3 beats. The note at 0.5 to 1.5 keeps
    // only 1 to 1.5 and becomes 0.000/0.500; the one at 3.5 to 4.5 is cut at 4 and becomes
    // 2.500/0.500.
    auto& looped = clip->getSequenceLooped();
    EXPECT_NE (&looped, &take);
    EXPECT_EQ (describeNotes (looped), "0.000/0.500 1.000/0.500 2.500/0.500 "
                                       "3.000/0.500 4.000/0.500 5.500/0.500 "
                                       "6.000/0.500 7.000/0.500 8.500/0.500");
    // The controller at beat 0.5 lies before the loop and is dropped. The one at 1.5 lands at 0.5,
    // 3.5 and 6.5, once per pass.
    ASSERT_EQ (looped.getNumControllerEvents(), 3);
    EXPECT_DOUBLE_EQ (looped.getControllerEvents()[1]->getBeatPosition(), 3.5);
    // A looped note points back to the take's note it was copied from, which ties the copy to the
    // stored original.
    EXPECT_EQ (looped.getNotes()[0]->sourceState, take.getNotes()[0]->state);

    // Built once, kept while nothing changes, dropped by an edit of the take.
    EXPECT_EQ (&clip->getSequenceLooped(), &looped);
    // The take's second note shrinks to 0.25 beats; at beat 2 of the take it shows at beat 1 of
    // the loop. The list is fetched again afterwards, since the earlier reference may no longer be
    // current.
    take.getNotes()[1]->setStartAndLength (2.0, 0.25, nullptr);
    EXPECT_TRUE (describeNotes (clip->getSequenceLooped()).contains ("1.000/0.250"));

    // Without a loop the take itself is shown.
    clip->setLoopRangeBeats ({});
    // An empty range turns looping off, and then no copy is made: the same object comes back.
    EXPECT_EQ (&clip->getSequenceLooped(), &take);
}

// Follows a clip with an offset through looping on, off and on again, then undoes the three steps
// one at a time.
TEST_F (MidiClips, LoopingOnAndOffGivesBackTheFirstPass)
{
    auto* clip = addClip ("start=\"2\" length=\"4\" offset=\"1\"");
    ASSERT_NE (clip, nullptr);
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    // One loop covers just what was audible: the 1 s offset becomes a loop start of 2 beats, the 4
    // s length a loop of 8 beats, and the offset itself goes to 0.
    clip->setNumberOfLoops (1);
    EXPECT_TRUE (clip->isLooping());
    EXPECT_DOUBLE_EQ (clip->getLoopStartBeats(), 2.0);
    EXPECT_DOUBLE_EQ (clip->getLoopLengthBeats(), 8.0);
    EXPECT_DOUBLE_EQ (clip->getOriginalLength(), 8.0);
    EXPECT_DOUBLE_EQ (clip->getLoopStart(), 1.0);
    EXPECT_DOUBLE_EQ (clip->getLoopLength(), 4.0);
    EXPECT_DOUBLE_EQ (clip->getLength(), 4.0);
    EXPECT_DOUBLE_EQ (clip->getOffset(), 0.0);

    // Without a new transaction here, turning the loop off would join the step before it and a
    // single undo would revert both.
    um.beginNewTransaction();
    clip->disableLooping();
    EXPECT_FALSE (clip->isLooping());
    EXPECT_DOUBLE_EQ (clip->getStart(), 2.0);
    EXPECT_DOUBLE_EQ (clip->getLength(), 4.0);
    EXPECT_DOUBLE_EQ (clip->getOffset(), 1.0);   // the former loop start

    um.beginNewTransaction();
    clip->setNumberOfLoops (3);
    // Three passes of the 4 s that were visible when looping was turned on.
    EXPECT_DOUBLE_EQ (clip->getLength(), 12.0);

    // Each step undoes on its own.
    um.undo();
    EXPECT_DOUBLE_EQ (clip->getLength(), 4.0);
    EXPECT_FALSE (clip->isLooping());
    um.undo();
    EXPECT_TRUE (clip->isLooping());
    EXPECT_DOUBLE_EQ (clip->getOffset(), 0.0);
    um.undo();
    EXPECT_FALSE (clip->isLooping());
    EXPECT_DOUBLE_EQ (clip->getOffset(), 1.0);

    // The loop range is held at 0 and above.
    clip->setLoopRangeBeats ({ -3.0, -1.0 });
    // The range is shifted rather than cut: -3 to -1 becomes 0 to 2 and keeps its length of 2.
    // Clipping both ends at 0 would have left an empty range, which means no loop.
    EXPECT_DOUBLE_EQ (clip->getLoopStartBeats(), 0.0);
    EXPECT_DOUBLE_EQ (clip->getLoopLengthBeats(), 2.0);
}

TEST_F (MidiClips, SettersClampAndIgnoreWhatTheyCannotTake)
{
    auto* clip = addClip ("start=\"0\" length=\"4\"");
    ASSERT_NE (clip, nullptr);

    // Covers a value above the range, one below it and one inside it; the upper limit is the 16
    // channels of MIDI.
    struct Case { int requested, stored; };
    for (auto c : { Case { 20, 16 }, Case { -3, 0 }, Case { 5, 5 } })
    {
        SCOPED_TRACE (c.requested);
        clip->setMaxNumChannels (c.requested);
        EXPECT_EQ (clip->getMaxNumChannels(), c.stored);
        // The state must hold the clamped value as well, since that is what gets saved.
        EXPECT_EQ ((int) clip->state[IDs::maxNumChannels], c.stored);
    }

    // Even an empty recording makes a take. The clip's own sequence becomes take 0 and the new
    // one, index 1, becomes current.
    clip->addTake ({}, false);
    ASSERT_EQ (clip->getNumTakes (true), 2);
    ASSERT_EQ (clip->getCurrentTake(), 1);

    // 1 is already current, 2 is one past the last take and -1 lies below the first; none of them
    // may move the current take.
    for (int ignored : { 1, 2, -1 })
    {
        SCOPED_TRACE (ignored);
        clip->setCurrentTake (ignored);
        EXPECT_EQ (clip->getCurrentTake(), 1);
    }

    clip->setCurrentTake (0);
    EXPECT_EQ (clip->getCurrentTake(), 0);
    // Proves that index 0 stands for the first child of TAKES, by comparing the list objects and
    // not their notes.
    EXPECT_EQ (&clip->getCurrentTakeList(), clip->findTakeForState (clip->state.getChildWithName (IDs::TAKES).getChild (0)));
}

TEST_F (MidiClips, DamagedOrOldClipStatesLoadSafely)
{
    // One row gives the XML of a clip and what the clip must report once loaded.
    struct Case
    {
        const char* name;
        const char* attributes;
        const char* children;
        // The take count is taken with getNumTakes (true), which gives 1 for a clip that has only
        // a direct sequence. So a clip without usable takes still expects 1 here, and a current
        // take of 0.
        int numTakes, currentTake, maxChannels;
        bool looping;
        const char* quantisation;
    };

    const Case cases[] =
    {
        { "currentTake out of range", "currentTake=\"5\"",
          "<TAKES><MIDISEQUENCE/><MIDISEQUENCE/></TAKES>", 2, 0, 0, false, "(none)" },
        { "TAKES without children keeps the sequence", "",
          "<TAKES/><MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/></MIDISEQUENCE>", 1, 0, 0, false, "(none)" },
        { "TAKES without children and no sequence", "", "<TAKES/>", 1, 0, 0, false, "(none)" },
        { "maxNumChannels 99", "maxNumChannels=\"99\"", "", 1, 0, 16, false, "(none)" },
        { "negative loop length", "loopLengthBeats=\"-4\"", "", 1, 0, 0, false, "(none)" },
        { "garbage in GROOVE", "", "<GROOVE current=\"Swing\"><JUNK x=\"\xff\"><MORE/></JUNK>text</GROOVE>", 1, 0, 0, false, "(none)" },
        { "legacy quantisation", "quantisation=\"1/8 beat\"", "", 1, 0, 0, false, "1/8 beat" },
        { "a QUANTISATION child wins over the legacy text", "quantisation=\"1/8 beat\"",
          "<QUANTISATION type=\"1/4 beat\"/>", 1, 0, 0, false, "1/4 beat" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clips of earlier rows stay on the track at the same position. That does no harm to the
        // lookup, which goes by the state's identity.
        auto* clip = addClip ("start=\"0\" length=\"4\" " + juce::String (c.attributes), c.children);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->getNumTakes (true), c.numTakes);
        EXPECT_EQ (clip->getCurrentTake(), c.currentTake);
        EXPECT_EQ (clip->getMaxNumChannels(), c.maxChannels);
        EXPECT_EQ (clip->isLooping(), c.looping);
        EXPECT_EQ (clip->getQuantisationType().getTypeName (false), c.quantisation);
        // None of the rows yields a loop, so the take itself must come back. A loop length of -4
        // counts as no loop instead of reaching the copying code.
        EXPECT_EQ (&clip->getSequenceLooped(), &clip->getCurrentTakeList());
        EXPECT_DOUBLE_EQ (clip->getSpeedRatio(), 1.0);
        clip->createPlaybackSequence();   // plays without trouble
    }

    // A loop far too short for its clip would repeat billions of times: the copy stops at a bound.
    auto* tiny = addClip ("start=\"0\" length=\"100\" loopLengthBeats=\"1e-9\"",
                          "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/></MIDISEQUENCE>");
    ASSERT_NE (tiny, nullptr);
    // 100 s are 200 beats, so a loop of 1e-9 beats would ask for 2e11 passes. With one note per
    // pass the bound shows up as exactly 100000 notes; without it this line would exhaust time or
    // memory.
    EXPECT_EQ (tiny->getSequenceLooped().getNumNotes(), 100000);
}

//==============================================================================
struct MidiClipTestGrooveHost  : public MidiClip::GrooveTemplateHost
{
    bool hasTemplate (const juce::String& name) const override   { return known.contains (name); }
    // Keeps the type of the offered tree, so the test sees both how many offers came and that the
    // template child was handed over, not the GROOVE element around it.
    void adoptStoredTemplate (const juce::ValueTree& v) override  { offered.add (v.getType().toString()); }
    // A fixed shift of 10 ms, whatever the name or the tempo, so that a grooved note is easy to
    // tell from a straight one.
    double applyGroove (const juce::String&, double t, const TempoSequence&) const override  { return t + 0.01; }

    // The test fills known beforehand; offered collects what the clips hand over.
    juce::StringArray known, offered;
};

TEST_F (MidiClips, EmbeddedGroovesAreOfferedOnlyWhenMissingAndGrooveMovesNotes)
{
    MidiClipTestGrooveHost host;
    host.known.add ("Known");
    // The host is set for the class, not for one clip, and is a local of this test. It has to be
    // cleared before the test ends, so no ASSERT, which would return early, stands between here
    // and the clearing call.
    MidiClip::setGrooveTemplateHost (&host);

    // Only this clip leads to an offer: its groove is unknown to the host and its template is
    // embedded. The next is known already, the third has no name, and the fourth has no template
    // to offer.
    addClip ("start=\"0\" length=\"4\"", "<GROOVE current=\"Lazy\"><GROOVETEMPLATE/></GROOVE>");
    addClip ("start=\"5\" length=\"4\"", "<GROOVE current=\"Known\"><GROOVETEMPLATE/></GROOVE>");
    addClip ("start=\"10\" length=\"4\"", "<GROOVE current=\"\"><GROOVETEMPLATE/></GROOVE>");
    addClip ("start=\"15\" length=\"4\"", "<GROOVE current=\"Bare\"/>");
    EXPECT_EQ (host.offered.joinIntoString (","), "GROOVETEMPLATE");

    auto* clip = addClip ("start=\"20\" length=\"4\"", "<GROOVE current=\"Known\"/>");
    clip->getCurrentTakeList().addNote (60, 100, 0, nullptr, 1.0, 1.0);
    // Beat 1 is 0.5 s into a clip at 20 s, and the host adds 0.01 s, giving 20.510.
    EXPECT_EQ (describeNoteOns (clip->createPlaybackSequence(), 20.0), "20.510:60@1");

    // With no host the groove name stays on the clip but moves nothing, so the note is back at
    // 20.500.
    MidiClip::setGrooveTemplateHost (nullptr);
    EXPECT_EQ (describeNoteOns (clip->createPlaybackSequence(), 20.0), "20.500:60@1");
}

//==============================================================================
TEST_F (MidiClips, ARecordingBecomesANewTakeAndEachStepUndoes)
{
    auto* clip = addClip ("start=\"2\" length=\"4\"", "<MIDISEQUENCE channelNumber=\"3\"><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/></MIDISEQUENCE>");
    ASSERT_NE (clip, nullptr);
    // Holds on to the tree node, so that later checks can tell a moved sequence from a copy of it.
    auto oldSequence = clip->getCurrentTakeList().state;
    auto& um = edit->getUndoManager();
    // A direct sequence is not counted as a take when getNumTakes is given false; with true the
    // same clip reports 1.
    EXPECT_FALSE (clip->hasAnyTakes());
    EXPECT_EQ (clip->getNumTakes (false), 0);

    juce::MidiMessageSequence recorded;
    // Recorded events carry Edit times in seconds. From 3.0 to 3.5 in a clip at 2 s means 1 s into
    // the clip, which is beat 2, and a length of 1 beat.
    recorded.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 3.0);
    recorded.addEvent (juce::MidiMessage::noteOff (1, 64), 3.5);

    um.beginNewTransaction();
    clip->addTake (recorded, false);

    auto takes = clip->state.getChildWithName (IDs::TAKES);
    ASSERT_EQ (takes.getNumChildren(), 2);
    EXPECT_EQ (takes.getChild (0), oldSequence);   // the old sequence is take 0
    EXPECT_FALSE (clip->state.getChildWithName (IDs::MIDISEQUENCE).isValid());
    EXPECT_EQ (clip->getCurrentTake(), 1);
    EXPECT_TRUE (clip->hasAnyTakes());
    EXPECT_EQ (clip->getNumTakes (false), 2);
    EXPECT_EQ (clip->getTakeDescriptions().joinIntoString (","), "Take #1,Take #2");

    auto& newTake = clip->getCurrentTakeList();
    // The new take inherits channel 3 from the sequence it was added beside, although the recorded
    // messages are on channel 1.
    EXPECT_EQ (newTake.getMidiChannel(), 3);
    EXPECT_EQ (describeNotes (newTake), "2.000/1.000");   // at 3 s in the Edit
    EXPECT_EQ (describeNotes (*clip->findTakeForState (oldSequence)), "0.000/1.000");

    // A merge adds to the current take at Edit times.
    um.beginNewTransaction();
    juce::MidiMessageSequence more;
    more.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 4.0);
    more.addEvent (juce::MidiMessage::noteOff (1, 67), 4.25);
    // 4.0 s lies 2 s into the clip, so the note starts at beat 4, and 0.25 s make half a beat.
    clip->mergeInMidiSequence (more, false);
    EXPECT_EQ (describeNotes (clip->getCurrentTakeList()), "2.000/1.000 4.000/0.500");

    um.undo();
    EXPECT_EQ (describeNotes (clip->getCurrentTakeList()), "2.000/1.000");
    um.undo();
    // The second undo reverts the take itself: the container goes and the very same sequence node
    // is a direct child of the clip again.
    EXPECT_FALSE (clip->state.getChildWithName (IDs::TAKES).isValid());
    EXPECT_EQ (clip->state.getChildWithName (IDs::MIDISEQUENCE), oldSequence);
    EXPECT_EQ (clip->getNumTakes (true), 1);
    EXPECT_EQ (clip->getCurrentTake(), 0);
    EXPECT_EQ (describeNotes (clip->getCurrentTakeList()), "0.000/1.000");
    // Redoes only the adding of the take. The merged note belongs to the later transaction and
    // stays out.
    um.redo();
    EXPECT_EQ (clip->getNumTakes (true), 2);
    EXPECT_EQ (describeNotes (clip->getCurrentTakeList()), "2.000/1.000");

    // Clearing keeps the current take only, as the direct sequence.
    um.beginNewTransaction();
    clip->clearTakes();
    EXPECT_FALSE (clip->state.getChildWithName (IDs::TAKES).isValid());
    EXPECT_EQ (clip->getNumTakes (true), 1);
    EXPECT_EQ (clip->getCurrentTake(), 0);
    EXPECT_EQ (describeNotes (clip->getCurrentTakeList()), "2.000/1.000");
    // Undoing must bring back the dropped take with its notes, and also the current index, which
    // clearing had set to 0.
    um.undo();
    EXPECT_EQ (clip->getNumTakes (true), 2);
    EXPECT_EQ (clip->getCurrentTake(), 1);
    EXPECT_EQ (describeNotes (*clip->findTakeForState (oldSequence)), "0.000/1.000");
}

// Moving the start earlier must not move the music, so the notes shift by the same amount inside
// the clip.
TEST_F (MidiClips, ExtendingTheStartKeepsEveryEventsEditTime)
{
    auto* clip = addClip ("start=\"2\" length=\"2\"", "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"1\" l=\"1\"/></MIDISEQUENCE>");
    ASSERT_NE (clip, nullptr);
    auto* note = clip->getCurrentTakeList().getNotes()[0];
    EXPECT_DOUBLE_EQ (note->getEditTimeRange (*clip).getStart(), 2.5);

    // The start moves back by 1 s, or 2 beats, so the note goes from beat 1 to beat 3 and still
    // sounds at 2.5 s. The end stays at 4 s, so the clip grows.
    clip->extendStart (1.0);
    EXPECT_DOUBLE_EQ (clip->getStart(), 1.0);
    EXPECT_DOUBLE_EQ (clip->getEnd(), 4.0);
    EXPECT_DOUBLE_EQ (note->getStartBeat(), 3.0);
    EXPECT_DOUBLE_EQ (note->getEditTimeRange (*clip).getStart(), 2.5);

    // A start before the Edit is held at 0, and the notes must shift by the distance really moved,
    // 1 s, not by the 6 s asked for.
    clip->extendStart (-5.0);
    EXPECT_DOUBLE_EQ (clip->getStart(), 0.0);
    EXPECT_DOUBLE_EQ (clip->getEnd(), 4.0);
    EXPECT_DOUBLE_EQ (note->getEditTimeRange (*clip).getStart(), 2.5);
}

TEST_F (MidiClips, ASavedClipReloadsTheSame)
{
    auto* clip = addClip ("start=\"1\" length=\"4\"", "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/></MIDISEQUENCE>");
    ASSERT_NE (clip, nullptr);
    juce::MidiMessageSequence recorded;
    recorded.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 2.0);
    recorded.addEvent (juce::MidiMessage::noteOff (1, 64), 2.5);
    clip->addTake (recorded, false);
    clip->setLoopRangeBeats ({ 1.0, 4.0 });
    clip->setMaxNumChannels (3);
    clip->setGrooveTemplate ("Swing 16");
    QuantisationType q;
    q.state.setProperty (IDs::type, "1/16 beat", nullptr);
    clip->setQuantisation (q);
    // Set through the clip's own quantisation after the type was handed over, so the saved state
    // must pick up changes made in this way too.
    clip->getQuantisationType().setProportion (0.5f);
    clip->setCurrentTake (0);

    // Sums up everything the file must keep. It steps through all takes to read their notes and so
    // leaves the last one current.
    auto describe = [this] (MidiClip& c)
    {
        juce::StringArray s;
        s.add (juce::String (c.getNumTakes (true)) + " takes, current " + juce::String (c.getCurrentTake()));
        s.add (juce::String (c.getLoopStartBeats()) + "+" + juce::String (c.getLoopLengthBeats()));
        s.add (c.getQuantisationType().getTypeName (false) + " " + juce::String (c.getQuantisationType().getProportion()));
        s.add (c.getGrooveTemplate() + " " + juce::String (c.getMaxNumChannels()));

        for (int i = 0; i < c.getNumTakes (true); ++i)
        {
            c.setCurrentTake (i);
            s.add (describeNotes (c.getCurrentTakeList()));
        }

        return s.joinIntoString (" | ");
    };

    auto before = describe (*clip);
    EXPECT_EQ (before, "2 takes, current 0 | 1+3 | 1/16 beat 0.5 | Swing 16 3 | 0.000/1.000 | 2.000/1.000");
    // The description above left take 1 current. Without this line that index would be saved, and
    // the reloaded clip would read "current 1".
    clip->setCurrentTake (0);

    auto file = appDataFolder.getChildFile ("saved.fervalineedit");
    ASSERT_TRUE (edit->writeToFile (file));
    // The first Edit is gone before the file is read, so the second can only get its content from
    // disk.
    edit.reset();
    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);

    auto* reloaded = dynamic_cast<MidiClip*> (track (0)->getClips()[0]);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (describe (*reloaded), before);
}

//==============================================================================
TEST_F (MidiClips, UnpackingTakesToNewTracksMakesOneClipPerTake)
{
    auto* clip = addClip ("start=\"1\" length=\"4\" name=\"Riff\"", "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/></MIDISEQUENCE>");
    ASSERT_NE (clip, nullptr);
    juce::MidiMessageSequence recorded;
    recorded.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 2.0);
    recorded.addEvent (juce::MidiMessage::noteOff (1, 64), 2.5);
    clip->addTake (recorded, false);

    auto numTracksBefore = collectAudioTracks (*edit).size();
    EditViewState view (*edit);
    // The result is kept so that the new clips can be inspected below; each one holds a single
    // take of the original.
    auto made = clip->unpackTakes (view, true);

    ASSERT_EQ (made.size(), 2);
    EXPECT_EQ (collectAudioTracks (*edit).size(), numTracksBefore + 2);

    const char* expectedNotes[] = { "0.000/1.000", "2.000/1.000" };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        auto* mc = dynamic_cast<MidiClip*> (made[i].get());
        ASSERT_NE (mc, nullptr);
        EXPECT_EQ (mc->getName(), "Take #" + juce::String (i + 1));
        // The clip's track has index 0, so the new tracks take 1 and 2 in take order and push the
        // former second track to 3.
        EXPECT_EQ (mc->getTrack(), collectAudioTracks (*edit)[1 + i]);   // right below the clip's track
        EXPECT_DOUBLE_EQ (mc->getStart(), 1.0);
        EXPECT_DOUBLE_EQ (mc->getLength(), 4.0);
        EXPECT_EQ (mc->getNumTakes (true), 1);
        EXPECT_EQ (describeNotes (mc->getCurrentTakeList()), expectedNotes[i]);
    }

    // The original keeps its takes.
    EXPECT_EQ (clip->getNumTakes (true), 2);
}

TEST_F (MidiClips, MergingClipsKeepsEveryEventAtItsEditTime)
{
    // One clip at 3 s with its content starting at 2 s (offset 1 s), one at 1 s; 120 bpm.
    auto* late = addClip ("start=\"3\" length=\"2\" offset=\"1\" name=\"Late\"",
                          "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"1\" l=\"2\"/><NOTE p=\"61\" v=\"100\" b=\"3\" l=\"1\"/></MIDISEQUENCE>");
    auto* early = addClip ("start=\"1\" length=\"1\" name=\"Early\"",
                           "<MIDISEQUENCE channelNumber=\"4\"><NOTE p=\"62\" v=\"100\" b=\"0.5\" l=\"0.5\"/>"
                           "<NOTE p=\"63\" v=\"100\" b=\"5\" l=\"1\"/></MIDISEQUENCE>");
    ASSERT_NE (late, nullptr);
    ASSERT_NE (early, nullptr);
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    // The later clip is passed first on purpose: the result still takes its name, start and
    // channel 4 from the earlier one, so list order does not decide.
    auto* merged = MidiClip::mergeMidiClips ({ late, early });
    ASSERT_NE (merged, nullptr);
    EXPECT_EQ (merged->getName(), "Early");
    EXPECT_DOUBLE_EQ (merged->getStart(), 1.0);
    EXPECT_DOUBLE_EQ (merged->getEnd(), 5.0);
    // Notes are placed anew from the merged clip's start, so no offset is carried over from the
    // sources.
    EXPECT_DOUBLE_EQ (merged->getOffset(), 0.0);
    EXPECT_EQ (merged->getCurrentTakeList().getMidiChannel(), 4);
    // Both sources are removed from the track; a single undo must bring them back and take the
    // merged clip away.
    ASSERT_EQ (track (0)->getClips().size(), 1);

    // Early's note at 1.25 s; its note past the clip end is dropped. Late's note at beat 1
    // of content starting at 2 s (2.5 s) is half hidden by the offset: cut to 3 s; beat 3 is at 3.5 s.
    juce::StringArray times;

    for (auto* n : merged->getCurrentTakeList().getNotes())
        times.add (juce::String (n->getNoteNumber()) + "@" + juce::String (n->getEditTimeRange (*merged).getStart(), 3));

    // Early's note at beat 5 would sound at 3.5 s, inside the merged clip, but its own clip ended
    // at 2 s. It was silent before the merge and must not start to sound because of it.
    EXPECT_EQ (times.joinIntoString (" "), "62@1.250 60@3.000 61@3.500");

    um.undo();
    EXPECT_EQ (track (0)->getClips().size(), 2);
}

TEST_F (MidiClips, LegatoAndTrimsWorkOnTheCurrentTake)
{
    auto* clip = addClip ("start=\"0\" length=\"2\" offset=\"1\"",
                          "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"3\"/><NOTE p=\"64\" v=\"100\" b=\"3\" l=\"0.5\"/>"
                          "<NOTE p=\"65\" v=\"100\" b=\"5.5\" l=\"1\"/><NOTE p=\"67\" v=\"100\" b=\"7\" l=\"0.5\"/></MIDISEQUENCE>");
    ASSERT_NE (clip, nullptr);

    auto& list = clip->getCurrentTakeList();
    auto notes = list.getNotes();
    // Stretches the note at beat 3 up to the next start, 5.5, which gives 2.5 beats. The last note
    // has no successor and runs to the given end instead: 10 - 7 = 3.
    clip->makeLegato (*notes[1], notes, nullptr, 10.0);
    EXPECT_DOUBLE_EQ (notes[1]->getLengthBeats(), 2.5);
    clip->makeLegato (*notes[3], notes, nullptr, 10.0);
    EXPECT_DOUBLE_EQ (notes[3]->getLengthBeats(), 3.0);
    EXPECT_DOUBLE_EQ (notes[3]->getStartBeat(), 7.0);

    // Content from beat 2 (offset 1 s) to beat 6 (end at 2 s).
    clip->trimBeyondEnds (true, true, nullptr);
    EXPECT_DOUBLE_EQ (clip->getOffset(), 0.0);
    // Beat 2 becomes the new beat 0. The first note keeps 2 to 3, the second moves whole from 3 to
    // 1, the third keeps 5.5 to 6, and the one at 7 is gone. The list is read afresh, because the
    // notes array still has an entry for the removed one.
    EXPECT_EQ (describeNotes (list), "0.000/1.000 1.000/2.500 3.500/0.500");
}

// A bulk write reaches the Edit's listeners once, however many notes change, and still does
// what a write a note does: the clip's looped copy and the Edit's changed flag follow, values are
// clamped, and one undo step brings back every note's stored value as it was.
TEST_F (MidiClips, ABulkNoteWriteIsOneMessageAndOneUndoStepForAllItsNotes)
{
    const juce::String fourNotes = "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/><NOTE p=\"62\" v=\"90\" b=\"1\" l=\"1\"/>"
                                   "<NOTE p=\"64\" v=\"80\" b=\"2\" l=\"1\"/><NOTE p=\"65\" v=\"70\" b=\"3\" l=\"1\"/></MIDISEQUENCE>";
    auto* clip = addClip ("start=\"0\" length=\"4\" loopStartBeats=\"0\" loopLengthBeats=\"4\"", fourNotes);
    auto* other = addClip ("start=\"10\" length=\"2\"", fourNotes, 1);
    ASSERT_NE (clip, nullptr);
    ASSERT_NE (other, nullptr);

    // Counts property changes. Attached to the root of the Edit, it hears changes in the whole
    // tree, including those made by undo and redo.
    struct Messages  : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { ++count; }
        int count = 0;
    } messages;

    edit->state.addListener (&messages);
    auto& um = edit->getUndoManager();
    auto& list = clip->getCurrentTakeList();
    auto notes = list.getNotes();
    ASSERT_EQ (notes.size(), 4);
    // Builds the looped copy before anything is written. Otherwise the later checks could pass
    // with a copy made for the first time after the write.
    ASSERT_EQ (clip->getSequenceLooped().getNotes()[0]->getVelocity(), 100);

    // The control: a write a note is a message a note.
    um.beginNewTransaction();
    for (auto* n : notes)
        n->setVelocity (n->getVelocity() + 1, &um);

    // Four single writes send four messages, and undoing them sends four more, hence 8.
    EXPECT_EQ (messages.count, 4);
    um.undo();
    EXPECT_EQ (messages.count, 8);

    // +30 on three notes (100 is clamped to 127) and one of the other clip's, which is skipped;
    // the note at 70 is not asked for.
    messages.count = 0;
    // The control run has already marked the Edit as changed, so the flag is cleared for the check
    // below to mean something.
    edit->resetChangedStatus();
    um.beginNewTransaction();
    auto asked = notes;
    asked.removeLast();
    asked.add (other->getCurrentTakeList().getNotes()[0]);
    // The list decides which notes it writes: the foreign note at the end of the array does not
    // belong to it and must keep its 100.
    list.setNoteValues (MidiList::NoteValue::velocity, asked, [] (const MidiNote& n) { return n.getVelocity() + 30; }, &um);

    EXPECT_EQ (messages.count, 1);
    EXPECT_EQ (notes[0]->getVelocity(), 127);
    EXPECT_EQ (notes[1]->getVelocity(), 120);
    EXPECT_EQ (notes[2]->getVelocity(), 110);
    EXPECT_EQ (notes[3]->getVelocity(), 70);
    EXPECT_EQ ((int) notes[1]->state[IDs::v], 120) << "the tree holds the value, not only the note";
    EXPECT_EQ (other->getCurrentTakeList().getNotes()[0]->getVelocity(), 100);
    EXPECT_EQ (clip->getSequenceLooped().getNotes()[1]->getVelocity(), 120) << "the looped copy is made again";
    EXPECT_TRUE (edit->hasChangedSinceSaved());

    // Asking again for what the notes hold writes nothing.
    list.setNoteValues (MidiList::NoteValue::velocity, notes, [] (const MidiNote& n) { return n.getVelocity(); }, &um);
    // A bulk write that changes no value sends no message, so the count stays at 1.
    EXPECT_EQ (messages.count, 1);

    // One undo step: every note back, with the text the file gave it.
    EXPECT_TRUE (um.undo());
    EXPECT_EQ (messages.count, 2);
    EXPECT_EQ (notes[0]->getVelocity(), 100);
    EXPECT_EQ (notes[1]->getVelocity(), 90);
    EXPECT_EQ (notes[2]->getVelocity(), 80);
    // Values loaded from XML are strings. Undo has to restore the stored text and not an equal
    // number.
    EXPECT_TRUE (notes[0]->state[IDs::v].isString());
    EXPECT_EQ (clip->getSequenceLooped().getNotes()[1]->getVelocity(), 90);
    EXPECT_TRUE (um.redo());
    EXPECT_EQ (notes[2]->getVelocity(), 110);

    // A value the notes do not store yet is added, and taken away again by the undo.
    um.beginNewTransaction();
    ASSERT_FALSE (notes[0]->state.hasProperty (IDs::m));
    // A value other than 0 counts as muted. The notes have no such property yet, so undo must
    // remove it rather than store a 0.
    list.setNoteValues (MidiList::NoteValue::mute, notes, [] (const MidiNote&) { return 5; }, &um);
    EXPECT_TRUE (notes[0]->isMute());
    EXPECT_TRUE (notes[3]->isMute());
    um.undo();
    EXPECT_FALSE (notes[0]->isMute());
    EXPECT_FALSE (notes[0]->state.hasProperty (IDs::m));

    // The listener is a local while the Edit lives on in the fixture, so it must be detached
    // before the test returns.
    edit->state.removeListener (&messages);
}

TEST_F (MidiClips, CopyingPropertiesBringsTakesAcrossButNotTheLoop)
{
    auto* source = addClip ("start=\"0\" length=\"4\" volDb=\"-3\" maxNumChannels=\"4\" loopLengthBeats=\"2\"",
                            "<QUANTISATION type=\"1/8 beat\" amount=\"0.5\"/><GROOVE current=\"Swing\"/>"
                            "<TAKES><MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/></MIDISEQUENCE>"
                            "<MIDISEQUENCE><NOTE p=\"62\" v=\"100\" b=\"1\" l=\"1\"/></MIDISEQUENCE></TAKES>");
    auto* target = addClip ("start=\"5\" length=\"4\"", "<MIDISEQUENCE><NOTE p=\"70\" v=\"100\" b=\"2\" l=\"1\"/></MIDISEQUENCE>");
    // A clip with no sequence at all still reports one take, an empty one, which the second copy
    // below relies on.
    auto* single = addClip ("start=\"10\" length=\"4\"", {}, 1);
    ASSERT_TRUE (source != nullptr && target != nullptr && single != nullptr);

    // The target's own note is replaced by the source's two takes. The source loops over 2 beats,
    // yet the target must stay unlooped.
    target->copyPropertiesFrom (*source);
    EXPECT_FLOAT_EQ (target->getVolumeDb(), -3.0f);
    EXPECT_EQ (target->getMaxNumChannels(), 4);
    EXPECT_EQ (target->getGrooveTemplate(), "Swing");
    EXPECT_EQ (target->getQuantisationType().getTypeName (false), "1/8 beat");
    EXPECT_FLOAT_EQ (target->getQuantisationType().getProportion(), 0.5f);
    EXPECT_FALSE (target->isLooping());
    ASSERT_EQ (target->getNumTakes (true), 2);
    target->setCurrentTake (1);
    EXPECT_EQ (describeNotes (target->getCurrentTakeList()), "1.000/1.000");
    target->setCurrentTake (0);
    EXPECT_EQ (describeNotes (target->getCurrentTakeList()), "0.000/1.000");

    // Surplus takes go; a clip of another kind is ignored.
    target->copyPropertiesFrom (*single);
    // The target had two takes and the source has one, so the second is removed and the first is
    // emptied.
    EXPECT_EQ (target->getNumTakes (true), 1);
    EXPECT_EQ (describeNotes (target->getCurrentTakeList()), "");

    // Rescaling stretches the take and the loop with the clip.
    source->setCurrentTake (1);
    // Doubles everything around 0 s: length 4 to 8, loop 2 to 4 beats, and the note at beat 1 with
    // length 1 to beat 2 with length 2.
    source->rescale (0.0, 2.0);
    EXPECT_DOUBLE_EQ (source->getLength(), 8.0);
    EXPECT_DOUBLE_EQ (source->getLoopLengthBeats(), 4.0);
    EXPECT_EQ (describeNotes (source->getCurrentTakeList()), "2.000/2.000");
}

TEST_F (MidiClips, RenderingSelectedNotesPlaysOnlyThemUntilTheTakeChanges)
{
    auto* clip = addClip ("start=\"0\" length=\"4\"", "<TAKES><MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/>"
                                                       "<NOTE p=\"62\" v=\"100\" b=\"1\" l=\"1\"/></MIDISEQUENCE><MIDISEQUENCE/></TAKES>");
    ASSERT_NE (clip, nullptr);
    SelectionManager manager;
    SelectionManagerMidiHost host;
    SelectionManagerMidiHost::ManagerRef managerRef { manager };

    {
        SelectedMidiEvents selection (*clip, host);
        selection.setSelectedNotes (managerRef, { clip->getCurrentTakeList().getNotes()[1] }, false);
        // Limits playback to the selection for as long as this object lives. Declared after the
        // selection, it is destroyed first, so the clip lets go of the selection while that still
        // exists.
        MidiClip::ScopedPlaybackSelection limit (*clip, selection);

        EXPECT_EQ (describeNoteOns (clip->createPlaybackSequence(), 0.0), "0.500:62@1");
        EXPECT_TRUE (manager.isSelected (&selection));

        // Changing the take drops the selection from the manager, and going back does not select
        // it again. The limit still applies, so the clip then plays nothing instead of all its
        // notes.
        clip->setCurrentTake (1);
        EXPECT_FALSE (manager.isSelected (&selection));
        clip->setCurrentTake (0);
        EXPECT_EQ (describeNoteOns (clip->createPlaybackSequence(), 0.0), "");   // held by no manager: nothing
    }

    // Leaving the block lifts the limit, and both notes are heard again.
    EXPECT_EQ (clip->getPlaybackSelection(), nullptr);
    EXPECT_EQ (describeNoteOns (clip->createPlaybackSequence(), 0.0), "0.000:60@1 0.500:62@1");
    EXPECT_TRUE (deliverPendingMessages());     // what is queued runs while the objects live
}

//==============================================================================
TEST_F (MidiClips, PlaybackSequenceFollowsATwoSectionTempoMap)
{
    // Beats 0-4 at 120 bpm (2 s), then 60 bpm.
    open ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/><TEMPO startBeat=\"4\" bpm=\"60\" curve=\"1\"/>"
          "<TIMESIG numerator=\"4\" denominator=\"4\"/></TEMPOSEQUENCE><TRACK mediaId=\"1234/1\"/></EDIT>");
    // The clip start at 1 s is beat 2 of the Edit, so the note at beat 1 is heard at beat 3 and
    // the one at beat 3 at beat 5, behind the tempo change.
    auto* clip = addClip ("start=\"1\" length=\"6\"", "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"1\" l=\"1\"/>"
                                                       "<NOTE p=\"62\" v=\"100\" b=\"3\" l=\"2\"/></MIDISEQUENCE>");
    ASSERT_NE (clip, nullptr);
    auto seq = clip->createPlaybackSequence();
    // Links each note-on to its note-off. Without it the lookup of the matching key-up finds no
    // partner and gives 0.
    seq.updateMatchedPairs();

    // Content starts at beat 2 (1 s): beat 3 at 1.5 s, beat 5 at 3 s; its end (beat 7) at 5 s.
    juce::StringArray s;

    for (auto* e : seq)
        if (e->message.isNoteOn())
            s.add (juce::String (e->message.getTimeStamp(), 3) + "-" + juce::String (seq.getTimeOfMatchingKeyUp (seq.getIndexOf (e)), 3));

    // Times count from the clip start: 1.5 - 1 = 0.5 and 3 - 1 = 2. The first note lasts 0.5 s for
    // one beat, the second 2 s for two beats, as it lies wholly in the slower section.
    EXPECT_EQ (s.joinIntoString (" "), "0.500-1.000 2.000-4.000");
}

TEST_F (MidiClips, TheNodePlaysALoopedClipSpreadOverChannels)
{
    // Four overlapping notes in a 2-beat loop, played twice (4 beats, 2 s) over 3 channels.
    auto* clip = addClip ("start=\"1\" length=\"2\" loopStartBeats=\"0\" loopLengthBeats=\"2\" maxNumChannels=\"3\"",
                          "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1.5\"/><NOTE p=\"62\" v=\"100\" b=\"0.5\" l=\"1\"/>"
                          "<NOTE p=\"64\" v=\"100\" b=\"1\" l=\"0.5\"/><NOTE p=\"65\" v=\"100\" b=\"1.5\" l=\"0.5\"/></MIDISEQUENCE>");
    ASSERT_NE (clip, nullptr);

    auto node = clip->createMidiAudioNode();
    ASSERT_NE (node, nullptr);

    constexpr double rate = 48000.0;
    PlayHead playHead;
    playHead.playSection (0.0, 1000.0);
    NodePrepareInfo info;
    info.sampleRate = rate;
    info.blockSizeSamples = 256;
    info.playHead = &playHead;
    node->prepareAudioNodeToPlay (info);

    // Renders block by block as a host would and lists the notes heard. Message times count from
    // the start of their block, so t is added, and two decimals hide the uneven block length of
    // about 5.33 ms.
    auto play = [&] (double from, double to)
    {
        juce::StringArray s;
        int continuity = 0;   // the first block is a jump

        for (double t = from; t < to; t += 256.0 / rate)
        {
            // A fresh buffer for each block, because the node adds to what it is given and older
            // messages would be listed again.
            juce::Array<juce::MidiMessage> midi;
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.midiBuffer = &midi;
            rc.bufferNumSamples = 256;
            rc.streamTime = { t, t + 256.0 / rate };
            rc.continuity = continuity;
            continuity = NodeRenderContext::blockContinuous;
            node->renderAdding (rc);

            for (auto& m : midi)
                if (m.isNoteOnOrOff())
                    s.add (juce::String (t + m.getTimeStamp(), 2) + (m.isNoteOn() ? " on " : " off ")
                            + juce::String (m.getNoteNumber()) + "@" + juce::String (m.getChannel())
                            + (m.isNoteOn() ? "v" + juce::String (m.getVelocity()) : juce::String()));
        }

        return s.joinIntoString (", ");
    };

    // Round robin over channels 1-3 runs on across the passes; note-offs come before the
    // note-on at the same time.
    EXPECT_EQ (play (0.0, 3.2),
               "1.00 on 60@2v100, 1.25 on 62@3v100, 1.50 on 64@1v100, 1.75 off 60@2, 1.75 off 62@3, 1.75 off 64@1, "
               "1.75 on 65@2v100, 2.00 off 65@2, "
               "2.00 on 60@3v100, 2.25 on 62@1v100, 2.50 on 64@2v100, 2.75 off 60@3, 2.75 off 62@1, 2.75 off 64@2, "
               "2.75 on 65@3v100, 3.00 off 65@3");
    // At most three notes sound together, from 1.50 to 1.75 s, which just fits the three channels.
    EXPECT_FALSE (clip->hasOverlappingNotes());

    // The level is read live: no new node for a volume change.
    clip->setVolumeDb (-6.0f);
    playHead.playSection (0.0, 1000.0);
    // -6 dB is a gain of about 0.5, so velocity 100 becomes 50. The node is the one made before
    // the change, and the note keeps channel 2.
    EXPECT_TRUE (play (1.0, 1.01).contains ("on 60@2v50"));

    // Two channels are too few for three overlapping notes: the clip shows the warning.
    clip->setMaxNumChannels (2);
    // Called only for its effect: building the sequence spreads the notes over the channels and so
    // brings the warning up to date.
    clip->createPlaybackSequence();
    EXPECT_TRUE (clip->hasOverlappingNotes());
}

} // namespace fervaline_test
