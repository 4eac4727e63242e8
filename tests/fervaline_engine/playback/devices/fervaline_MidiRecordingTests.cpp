/*
 * Checks what a recorded take turns into, from the cutting of a single loop pass up to clips,
 * takes and comps on a track. Most tests set up the device, the Edit's marks or the play head's
 * loop first, then call the fixture's record() and compare the notes as text. Others go round
 * record(): they fill the retrospective buffer directly, render the live input node by hand, or
 * inspect the node chain a track builds. Times are in seconds, and expected notes are in Edit time
 * even when the messages arrived in a later loop pass.
 */
#include "fervaline_MidiInputTestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_MidiTakeCutter.h"
#include "fervaline_engine/model/tempo/fervaline_QuantisationType.h"
#include "fervaline_engine/playback/devices/fervaline_RetrospectiveMidiBuffer.h"
#include "fervaline_engine/playback/audionodes/fervaline_AudioNode.h"
#include "fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h"
#include "fervaline_engine/model/clips/fervaline_MidiCompManager.h"
#include "fervaline_engine/midi/fervaline_MidiList.h"

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
TEST (MidiTakeCutter, ALoopPassCutsNotesAtTheWindowAndWrapsTheirTimes)
{
    // The note begins in the first pass and ends in the second, and the controller falls in the
    // third, so one sequence covers a cut end, a carried-over start and a plain event.
    juce::MidiMessageSequence s;
    s.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (1.5));
    s.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (2.5));     // crosses the loop end at 2
    s.addEvent (juce::MidiMessage::controllerEvent (1, 1, 9).withTimeStamp (3.25));
    // Links the note-on to its note-off, the pairing by which a note that spans two passes can be
    // followed.
    s.updateMatchedPairs();

    auto describe = [] (const juce::MidiMessageSequence& p)
    {
        // A group size of 0 leaves no spaces inside a message: note-on, channel 1, note 60,
        // velocity 100 reads 903c64.
        juce::StringArray out;

        for (auto* e : p)
            out.add (juce::String::toHexString (e->message.getRawData(), e->message.getRawDataSize(), 0)
                       + "@" + juce::String (e->message.getTimeStamp(), 2));

        return out.joinIntoString (" ");
    };

    // Loop 1 to 2 (K = 1).
    EXPECT_EQ (describe (MidiTakeCutter::cutLoopPass (s, 1.0, 1.0, 0)), "903c64@0.50 803c00@1.00");
    // Pass 1 covers 2 to 3 s. The note is still held at 2, so it gets a new note-on at 0.00, and
    // its end at 2.5 becomes 0.50. In pass 0 the same note was ended at 1.00, the full length of
    // the loop.
    EXPECT_EQ (describe (MidiTakeCutter::cutLoopPass (s, 1.0, 1.0, 1)), "903c64@0.00 803c00@0.50");
    EXPECT_EQ (describe (MidiTakeCutter::cutLoopPass (s, 1.0, 1.0, 2)), "b00109@0.25");
    // Pass 3 covers 4 to 5 s, after the last event, and gives an empty sequence.
    EXPECT_EQ (describe (MidiTakeCutter::cutLoopPass (s, 1.0, 1.0, 3)), "");
}

//==============================================================================
class MidiRecordingTest  : public MidiInputRecordingTest {};

// Runs a table of takes with punch on or off and compares clip range and notes. All times in the
// table are Edit seconds, which the fixture keeps equal to stream time.
TEST_F (MidiRecordingTest, PunchAndStopRulesCutTheTake)
{
    struct Case
    {
        const char* name;
        bool punch;
        // marks become the view's mark-in and mark-out; recorded is the range handed to
        // recordingFinished. The two are independent, so a recording can begin before the punch-in
        // or stop before reaching it.
        juce::Range<double> marks, recorded;
        std::vector<juce::MidiMessage> messages;
        const char* clipRange;      // "start-end" or "" for no clip
        const char* notes;
    };

    // In the first case note 60 sounds from 1 to 3 s but the punch-in is at 2, so it becomes 2 to
    // 3; note 62 is cut at the punch-out, 6. In the second the stop comes 0.05 s after the
    // punch-in and the clip is still 0.1 s long. In the last the stop is at 5 s: an end at 5.4
    // lies within the 0.5 s allowance and stays, beyond the clip's own end, while 5.6 lies outside
    // it and the note ends at 5.
    const Case cases[] =
    {
        { "a note held across the punch-in starts there; an earlier controller goes",
          true, { 2.0, 6.0 }, { 0.0, 8.0 },
          { cc (7, 90, 1.0), on (60, 1.0), off (60, 3.0), on (62, 4.0), off (62, 7.0) },
          "2.000-6.000", "60@2.000-3.000 62@4.000-6.000" },
        { "a recording that ends right after the punch-in gives 0.1 s",
          true, { 2.0, 6.0 }, { 0.0, 2.05 },
          { on (60, 2.01), off (60, 2.02) },
          "2.000-2.100", "60@2.010-2.020" },
        { "a recording that never reached the punch-in adds nothing",
          true, { 5.0, 6.0 }, { 0.0, 4.0 },
          { on (60, 1.0), off (60, 2.0) },
          "", "" },
        { "without punch note-offs up to 0.5 s after the stop stay; a note held longer ends at the stop",
          false, { 0.0, 0.0 }, { 1.0, 5.0 },
          { on (60, 2.0), off (60, 5.4), on (61, 3.0), off (61, 5.6) },
          "1.000-5.000", "60@2.000-5.400 61@3.000-5.000" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The track has to be empty before each take, since the checks below expect exactly one
        // clip and the name with number 1.
        for (auto* clip : midiClips())
            clip->removeFromParentTrack();

        // Punch setting and marks must be in place before record(), which runs the take from
        // beginning to end in one call.
        edit->recordPunchInOut = c.punch;
        edit->getViewState().markIn = c.marks.getStart();
        edit->getViewState().markOut = c.marks.getEnd();

        record (c.messages, c.recorded);

        auto clips = midiClips();

        if (juce::String (c.clipRange).isEmpty())
        {
            EXPECT_TRUE (clips.isEmpty());
            continue;
        }

        // An ASSERT rather than an EXPECT, because the next lines index clips[0].
        ASSERT_EQ (clips.size(), 1);
        EXPECT_EQ (juce::String (clips[0]->getStart(), 3) + "-" + juce::String (clips[0]->getEnd(), 3), c.clipRange);
        EXPECT_EQ (describeNotes (*clips[0]), c.notes);
        EXPECT_EQ (clips[0]->getName(), "Piano Recording 1");
    }
}

// Records the same messages in three modes. The range of 4.6 s over a 2 s loop gives passes at 1
// to 3, 3 to 5 and 5 to 5.6 s.
TEST_F (MidiRecordingTest, LoopRecordingMakesTakesMergesOrReplaces)
{
    // Loop 1 to 3 (K = 2), recorded from 1 s for 2.3 loops (to 5.6 s); a note in each pass
    // and one across the end of the first pass.
    const std::vector<juce::MidiMessage> messages
    {
        on (60, 1.5), off (60, 2.0),
        on (64, 2.5), off (64, 3.5),            // crosses the loop end: cut at K, starts at 0 next
        on (62, 3.6), off (62, 4.0),
        on (67, 5.2), off (67, 5.4)
    };

    struct Case { const char* name; bool merge, replace; int numClips, numTakes; const char* notes; };  // numTakes 0: one list, no takes
    // With takes, the clip shows the last pass: note 67 at 5.2 is 0.2 s into the third pass and
    // lands at 1.2. In one merged list note 64, held from 2.5 to 3.5, appears twice: 2.5 to 3.0
    // from the first pass and 1.0 to 1.5 from the second. The lists are ordered by start time, not
    // by pass.
    const Case cases[] =
    {
        { "takes", false, false, 1, 3, "67@1.200-1.400" },
        { "merge", true, false, 1, 0, "64@1.000-1.500 67@1.200-1.400 60@1.500-2.000 62@1.600-2.000 64@2.500-3.000" },
        { "replace", false, true, 1, 0, "64@1.000-1.500 67@1.200-1.400 60@1.500-2.000 62@1.600-2.000 64@2.500-3.000" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Merge and replace start from an empty track too, so there is no older clip to take in or
        // remove and both expect the same notes.
        for (auto* clip : midiClips())
            clip->removeFromParentTrack();

        // Both flags are written in every case because the device is kept from one case to the
        // next.
        keys->setMergingRecordings (c.merge);
        keys->setReplacingExistingClips (c.replace);
        edit->getViewState().markIn = 1.0;
        edit->getViewState().markOut = 3.0;
        context().getPlayHead().setLoopTimes (1.0, 3.0, true);

        // Looping moved the play head into the loop: stamp the messages to land at their times.
        const auto shift = context().getPlayHead().streamTimeToUnloopedEditTime (0.0);
        // Edit time is stream time plus shift, so the shift is taken off each stamp. If it were 1,
        // the message meant for 1.5 s would be stamped 0.5.
        std::vector<juce::MidiMessage> stamped;

        for (auto& m : messages)
            stamped.push_back (m.withTimeStamp (m.getTimeStamp() - shift));

        // The range stays in unlooped Edit time and therefore runs past the loop end at 3; the
        // stamps alone were moved.
        record (stamped, { 1.0, 5.6 });

        auto clips = midiClips();
        ASSERT_EQ (clips.size(), c.numClips);
        auto& clip = *clips[0];
        EXPECT_EQ (clip.getNumTakes (false), c.numTakes);
        EXPECT_DOUBLE_EQ (clip.getStart(), 1.0);

        EXPECT_EQ (describeNotes (clip), c.notes);
    }
}

TEST_F (MidiRecordingTest, TheDeviceChannelIsForcedOnEveryMessageAndTheClip)
{
    keys->setChannelToUse (10);
    // The note arrives on channel 3 and the controller on channel 4, so neither already has the
    // channel that the take must end up with.
    record ({ on (60, 1.0, 3), cc (1, 5, 1.2, 4), off (60, 1.5, 3) }, { 0.0, 2.0 });

    auto clips = midiClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_EQ (clips[0]->getCurrentTakeList().getMidiChannel(), 10);
    EXPECT_EQ (describeNotes (*clips[0]), "60@1.000-1.500");
}

TEST_F (MidiRecordingTest, QuantisingMovesStartsToTheNearestBeatAndEndsUpToTheNext)
{
    // 120 bpm: a beat is 0.5 s.
    keys->setQuantisationType ("1 beat");
    // Note 60 starts at 1.1, nearest beat 1.0, and its end at 1.3 goes up to 1.5. Note 62 starts
    // at 1.8, which is 3.6 beats and rounds to 4, so 2.0; its end at 2.05 goes up to 2.5.
    record ({ on (60, 1.1), off (60, 1.3), on (62, 1.8), off (62, 2.05) }, { 0.0, 3.0 });

    auto clips = midiClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_EQ (describeNotes (*clips[0]), "60@1.000-1.500 62@2.000-2.500");

    // Control: without quantisation the times stay.
    for (auto* clip : midiClips())
        clip->removeFromParentTrack();

    keys->setQuantisationType (QuantisationType::getNoneTypeName());
    record ({ on (60, 1.1), off (60, 1.3) }, { 0.0, 3.0 });
    ASSERT_EQ (midiClips().size(), 1);
    EXPECT_EQ (describeNotes (*midiClips()[0]), "60@1.100-1.300");
}

// Puts a note into the buffer with chosen stamps instead of playing it, then lets the instance
// turn the buffer into a clip.
TEST_F (MidiRecordingTest, ARetrospectiveRecordStartsTheClipAtTheWholeSecondBeforeItsFirstNote)
{
    auto* buffer = keys->getRetrospectiveMidiBuffer();
    ASSERT_NE (buffer, nullptr);
    buffer->setLengthSeconds (30.0);

    // Stream time = clock + offset; the window starts 30 s before now.
    keys->masterTimeUpdate (100.0);
    const auto windowStart = juce::Time::getMillisecondCounterHiRes() * 0.001 + keys->getClockOffset() - 30.0;
    // The note lies 12.7 s into a 30 s window. That window is laid over 10 to 40 s of the Edit, so
    // the note belongs at 22.7 s and the clip at 22 s, the whole second before it.
    buffer->addMessageWithCutoff (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (windowStart + 12.7), 0.0);
    buffer->addMessageWithCutoff (juce::MidiMessage::noteOff (1, 60).withTimeStamp (windowStart + 13.2), 0.0);

    // Stopped at 40 s with no recent play: the window is 10 s to 40 s.
    context().getPlayHead().stop();
    context().getPlayHead().setPosition (40.0);
    instance().updateTimeSinceStop (100.0, 30.0);    // long since the stop

    ASSERT_TRUE (instance().applyRetrospectiveRecord (nullptr));

    auto clips = midiClips();
    ASSERT_EQ (clips.size(), 1);
    // Compared within 0.05 s because the window is tied to the real clock, which runs on between
    // the line that computes windowStart and the call that makes the clip.
    EXPECT_NEAR (clips[0]->getStart(), 10.0 + 12.0, 0.05);
    auto notes = clips[0]->getCurrentTakeList().getNotes();
    ASSERT_EQ (notes.size(), 1);
    EXPECT_NEAR (notes[0]->getPlaybackTime (*clips[0]), 10.0 + 12.7, 0.05);

    // The buffer is emptied: a second one finds nothing.
    EXPECT_FALSE (instance().applyRetrospectiveRecord (nullptr));
}

TEST_F (MidiRecordingTest, APausedInputKeepsNothingInItsRetrospectiveBuffer)
{
    auto* buffer = keys->getRetrospectiveMidiBuffer();
    ASSERT_NE (buffer, nullptr);
    // Starts the count from zero, so that the numbers below come from this test's messages alone.
    buffer->clear();

    // Copies the buffer's messages into a scratch sequence and counts them.
    auto numKept = [buffer]
    {
        juce::MidiMessageSequence s;
        buffer->getMidiMessages (s);
        return s.getNumEvents();
    };

    // Paused the way a retrospective record pauses every input of the context.
    InputDevice::lockRetrospectiveBuffers (context().getAllInputs(), true);
    EXPECT_TRUE (keys->isRetrospectivePaused());
    // Sent through the device and not the instance, since the buffer under test is obtained from
    // the device.
    keys->handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 1, 9));
    EXPECT_EQ (numKept(), 0);

    // Control: once resumed, the same message is kept.
    InputDevice::lockRetrospectiveBuffers (context().getAllInputs(), false);
    EXPECT_FALSE (keys->isRetrospectivePaused());
    keys->handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 1, 9));
    EXPECT_EQ (numKept(), 1);
}

// Follows messages from the device through its instance into the live node, and checks the node
// when its pool is full, after a release, and after its instance has been replaced.
TEST_F (MidiRecordingTest, TheLiveNodeInjectsPendingMessagesAndDropsBeyondItsPool)
{
    std::unique_ptr<AudioNode> node (instance().createInputAudioNode());
    NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = 480;
    node->prepareAudioNodeToPlay (info);

    // No block is rendered meanwhile, so the messages pile up in the node. The count of 200 must
    // stay above maxPendingMessages, or nothing would be dropped.
    for (int i = 0; i < 200; ++i)
        keys->handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (2, 1, i % 128));

    juce::Array<juce::MidiMessage> midi;
    midi.ensureStorageAllocated (256);
    NodeRenderContext rc;
    rc.playHead = &context().getPlayHead();
    // One block: 480 samples at 48000 Hz are 0.01 s, the range the stamps are checked against
    // below.
    rc.streamTime = { 0.0, 0.01 };
    rc.midiBuffer = &midi;
    node->renderAdding (rc);

    EXPECT_EQ (midi.size(), MidiInputDeviceInstanceBase::InputAudioNode::maxPendingMessages);

    for (auto& m : midi)
    {
        EXPECT_GE (m.getTimeStamp(), 0.0);
        EXPECT_LE (m.getTimeStamp(), 0.01);
    }

    // Once released it takes nothing more.
    node->releaseResources();
    midi.clearQuick();
    // Arrives between release and the next prepare. The render after that prepare must not bring
    // it out late.
    keys->handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (2, 1, 1));
    node->prepareAudioNodeToPlay (info);
    node->renderAdding (rc);
    EXPECT_TRUE (midi.isEmpty());

    // The device's instance is replaced while the graph still holds the node: it plays on
    // silently and goes without touching the old instance.
    context().addMidiInputInstance (keys->createInstance (context()));
    keys->handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (2, 1, 1));
    node->renderAdding (rc);
    EXPECT_TRUE (midi.isEmpty());
    // Released and destroyed while its first instance is already replaced, which is the order the
    // test is about.
    node->releaseResources();
    node.reset();
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (MidiRecordingTest, ALiveInputPlaysIntoItsTargetTracksChainOnly)
{
    struct LiveNodeCounter  : public fervaline_engine::AudioNode::Visitor
    {
        // Called for the nodes of a chain; the cast picks out live input nodes and leaves other
        // kinds uncounted.
        void visit (fervaline_engine::AudioNode* n) override
        {
            count += dynamic_cast<fervaline_engine::MidiInputDeviceInstanceBase::InputAudioNode*> (n) != nullptr ? 1 : 0;
        }

        int count = 0;
    };

    // Builds a new chain for each call, so a changed device setting shows in the next count. A
    // track that gives no chain counts as 0.
    auto countIn = [] (fervaline_engine::AudioTrack& t, bool rendering)
    {
        fervaline_engine::CreateAudioNodeParams params;
        params.forRendering = rendering;
        std::unique_ptr<fervaline_engine::AudioNode> chain (t.createAudioNode (params));
        LiveNodeCounter counter;

        if (chain != nullptr)
            chain->visitNodes (counter);

        return counter.count;
    };

    // The fixture's instance targets track "a", so "b" must stay without a live node although both
    // belong to the same Edit.
    EXPECT_EQ (countIn (*track ("a"), false), 1);
    EXPECT_EQ (countIn (*track ("b"), false), 0);
    EXPECT_EQ (countIn (*track ("a"), true), 0);     // renders play no live input

    // With end-to-end off the input is no longer played live, and the node drops out of the chain.
    keys->setEndToEnd (false);
    EXPECT_EQ (countIn (*track ("a"), false), 0);
}

TEST_F (MidiRecordingTest, ATracksOwnInputsHearWhatItPlaysMidiOutermost)
{
    auto& t = *track ("a");
    // Returns the outermost node of a freshly built chain, the last one the signal passes.
    auto topOf = [&t]
    {
        fervaline_engine::CreateAudioNodeParams params;
        return std::unique_ptr<fervaline_engine::AudioNode> (t.createAudioNode (params));
    };

    using MidiFeed = fervaline_engine::MidiInputDevice::MidiInputDeviceAudioNode;
    using WaveFeed = fervaline_engine::WaveInputDevice::WaveInputDeviceAudioNode;

    EXPECT_EQ (dynamic_cast<MidiFeed*> (topOf().get()), nullptr) << "no feed while the track's input is off";

    t.getMidiInputDevice().setEnabled (true);
    EXPECT_NE (dynamic_cast<MidiFeed*> (topOf().get()), nullptr);

    // With both, the MIDI feed wraps the wave one.
    t.getWaveInputDevice().setEnabled (true);
    // Kept in a variable because midi and its input point into this chain and would dangle if it
    // were a temporary.
    auto chain = topOf();
    auto* midi = dynamic_cast<MidiFeed*> (chain.get());
    ASSERT_NE (midi, nullptr);
    EXPECT_NE (dynamic_cast<WaveFeed*> (midi->getInput()), nullptr);

    t.getWaveInputDevice().setEnabled (false);
    t.getMidiInputDevice().setEnabled (false);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (MidiRecordingTest, ACompOfLoopRecordedTakesPlaysEachSectionsTake)
{
    using namespace fervaline_engine;

    // Loop 1 to 5 s (8 beats at 120 bpm), recorded for three passes; each pass plays its own
    // pair of notes at beats 1 and 6 of the pass.
    const std::vector<juce::MidiMessage> messages
    {
        on (60, 1.5), off (60, 1.75), on (61, 4.0), off (61, 4.25),
        on (62, 5.5), off (62, 5.75), on (63, 8.0), off (63, 8.25),
        on (64, 9.5), off (64, 9.75), on (65, 12.0), off (65, 12.25)
    };

    // With merging and replacing both off, each pass becomes a take of its own, which the comp
    // needs to choose from.
    keys->setMergingRecordings (false);
    keys->setReplacingExistingClips (false);
    edit->getViewState().markIn = 1.0;
    edit->getViewState().markOut = 5.0;
    context().getPlayHead().setLoopTimes (1.0, 5.0, true);
    const auto shift = context().getPlayHead().streamTimeToUnloopedEditTime (0.0);
    std::vector<juce::MidiMessage> stamped;

    for (auto& m : messages)
        stamped.push_back (m.withTimeStamp (m.getTimeStamp() - shift));

    // 12 s over a 4 s loop: passes begin at 1, 5 and 9 s.
    record (stamped, { 1.0, 13.0 });

    auto clips = midiClips();
    ASSERT_EQ (clips.size(), 1);
    auto& clip = *clips[0];
    ASSERT_EQ (clip.getNumTakes (false), 3);

    // Take 1 before beat 4, take 3 after.
    auto* manager = clip.getCompManager();
    ASSERT_NE (manager, nullptr);
    manager->addNewComp();
    // Sections are placed in beats and takes are numbered from 0. Up to beat 4 the comp uses take
    // 0, and the section around beat 5 is set to take 2.
    manager->addSection (4.0, 0);
    manager->setTakeAtTime (5.0, 2);
    // The comp's notes need not be there when the calls return, so the message loop is run until
    // the current take has some.
    ASSERT_TRUE (pumpUntil ([&] { return clip.getCurrentTakeList().getNumNotes() > 0; }));

    EXPECT_TRUE (clip.isCurrentTakeComp());
    // Note 60 comes from the first pass at beat 1. Note 65 was played at 12.0 s, 3 s into the
    // third pass, which is beat 6 and lands at 4.0 s. The notes of the second pass do not appear.
    EXPECT_EQ (describeNotes (clip), "60@1.500-1.750 65@4.000-4.250");
}

} // namespace fervaline_test
