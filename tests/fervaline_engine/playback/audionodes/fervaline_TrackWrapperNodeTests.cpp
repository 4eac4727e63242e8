/*
 * Checks the nodes that wrap a track's or an edit's output: muting by track state or by a
 * replacing recording, live MIDI injection and the master fades, and lastly the level measurer an
 * edit lends out. A StreamTimeNode serves as the input: its constant level and optional note show
 * what came through, and its renderSizes whether it ran. The muting and fade tests render through
 * the fixture, whose stream time moves on by one block per call, so that successive calls form one
 * stream. The injection tests set up their own contexts, since they need several graphs or a
 * second thread.
 */
#include "fervaline_WrapperNodeTestSupport.h"
#include "../../model/tracks/fervaline_RoutingTestSupport.h"

#include <fervaline_engine/playback/audionodes/fervaline_TrackMutingAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_SharedLevelMeasurer.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::StreamTimeNode;
using fervaline_test::countMarkers;

namespace
{
    constexpr double mutingTestRate = 1024.0;

    /** A track that a plug-in elsewhere listens to (the sidechain query has no plug-ins to ask yet). */
    struct SidechainSourceTrack  : public AudioTrack
    {
        using AudioTrack::AudioTrack;
        bool isSidechainSource() const override     { return true; }
    };

    /** An input that records into its track, and may be replacing the track's contents. */
    struct RecordingInput  : public InputDeviceInstance
    {
        using InputDeviceInstance::InputDeviceInstance;
        bool isRecording() const override                 { return recording; }
        // Reports the wish to replace without looking at recording, so it is up to the muting node
        // to ask isRecording as well; the notRecording instance below, which has replacing set but
        // does not record, relies on that.
        bool shouldTrackContentsBeMuted() const override  { return replacing.load(); }

        bool recording = true;
        std::atomic<bool> replacing { false };
    };

    // Shares one play head and one stream position among the nodes a test passes to render. The
    // play head starts out stopped, and a test that needs edit time to run calls play first.
    class TrackWrapperNodeTest  : public fervaline_test::RoutingTest
    {
    protected:
        PlayHead playHead;
        double streamTime = 0.0;

        struct Result
        {
            float firstSample = 0.0f;
            int numMidi = 0, numMarkers = 0;
        };

        /** Renders the next 64-sample block, over or adding. */
        Result render (AudioNode& node, bool adding)
        {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::Array<juce::MidiMessage> midi;

            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.streamTime = { streamTime, streamTime + 64 / mutingTestRate };
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = 64;
            rc.midiBuffer = &midi;
            streamTime += 64 / mutingTestRate;

            if (adding)
                node.renderAdding (rc);
            else
                node.renderOver (rc);

            return { buffer.getSample (1, 0), midi.size(), countMarkers (midi) };
        }

        // Changes the flag and then refreshes the cached audibility, in that order: the muting
        // node goes by the cached value, so without the second call a render would still see the
        // old state.
        void setMuted (AudioTrack& t, bool muted)
        {
            t.setMute (muted);
            edit->updateMuteSoloStatuses();
        }
    };
}

TEST_F (TrackWrapperNodeTest, MutingDuringPlaybackSendsOneMarker)
{
    openWith (audioTrackXml ("a") + audioTrackXml ("b"));
    auto* track = audio ("a");
    playHead.play (0.0, 100.0, false);

    // The last step unmutes the track, so the second pass, and the node made after the loop, start
    // from an audible track again.
    for (bool adding : { false, true })
    {
        SCOPED_TRACE (adding ? "adding" : "over");
        auto* source = new StreamTimeNode (mutingTestRate, 60, 0.5f);
        TrackMutingAudioNode node (*track, source, false);

        // mute is 1 to mute, 0 to unmute and -1 to leave the track as it was; notes leaves the
        // markers out, and renders is how often the input ran in this block.
        struct Step { const char* name; int mute; float sample; int markers; int notes; int renders; };
        const Step steps[] =
        {
            { "audible",        -1, 0.5f, 0, 1, 1 },
            { "muted now",       1, 0.0f, 1, 0, 1 },   // the input's last block still runs
            { "stays muted",    -1, 0.0f, 0, 0, 0 },
            { "unmuted",         0, 0.5f, 0, 1, 1 },
        };

        for (auto& s : steps)
        {
            SCOPED_TRACE (s.name);
            if (s.mute >= 0)
                setMuted (*track, s.mute == 1);

            const int rendersBefore = source->renderSizes.size();
            auto r = render (node, adding);
            EXPECT_EQ (r.numMarkers, s.markers);
            // In the block that mutes, the input still runs once more. Rendered over, its note is
            // gone and the marker stands alone: 1 - 1 = 0 notes. When adding, the note stays
            // beside the marker: 2 - 1 = 1.
            EXPECT_EQ (r.numMidi - r.numMarkers, adding && s.markers > 0 ? 1 : s.notes);
            EXPECT_EQ (source->renderSizes.size() - rendersBefore, s.renders);

            if (! adding || s.markers == 0)
                EXPECT_EQ (r.firstSample, s.sample);
        }
    }

    // Soloing another track silences this one, through the same cached flag.
    TrackMutingAudioNode node (*track, new StreamTimeNode (mutingTestRate, -1, 0.5f), false);
    audio ("b")->setSolo (true);
    edit->updateMuteSoloStatuses();
    EXPECT_EQ (render (node, false).firstSample, 0.0f);
}

TEST_F (TrackWrapperNodeTest, MutedSidechainSourceKeepsItsPluginsRunning)
{
    openWith (audioTrackXml ("a"));
    // The track is built from a bare tree with no parent and is not in the edit's track list, so
    // the test refreshes its cached flag by calling updateAudibility itself instead of going
    // through the edit.
    Track::Ptr track = new SidechainSourceTrack (*edit, juce::ValueTree (IDs::TRACK));
    track->setMute (true);
    track->updateAudibility (false);
    ASSERT_FALSE (track->isAudibleCached());

    auto* source = new StreamTimeNode (mutingTestRate, 60, 0.5f);
    TrackMutingAudioNode node (*track, source, false);

    // The input has a note and a level, yet neither may come out: the node must run it and then
    // discard the result, whether adding or not.
    for (bool adding : { false, true, false })
    {
        auto r = render (node, adding);
        EXPECT_EQ (r.firstSample, 0.0f);
        EXPECT_EQ (r.numMidi, 0);
    }

    EXPECT_EQ (source->renderSizes.size(), 3) << "the input must keep running while muted";

    // Muted while playing: no marker either, the input runs on.
    track->setMute (false);
    track->updateAudibility (false);
    EXPECT_EQ (render (node, false).firstSample, 0.5f);
    track->setMute (true);
    track->updateAudibility (false);
    auto r = render (node, false);
    EXPECT_EQ (r.numMarkers, 0);
    EXPECT_EQ (r.firstSample, 0.0f);
    EXPECT_EQ (source->renderSizes.size(), 5);
}

TEST_F (TrackWrapperNodeTest, ReplacingRecordingSilencesItsTarget)
{
    auto* mic = devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("mic", "Mic", InputDevice::waveDevice));
    mic->setEnabled (true);
    openWith (audioTrackXml ("a", {}, "inputDevice=\"Mic\"") + audioTrackXml ("b"));
    playHead.play (0.0, 100.0, false);

    // Declared in the order of use: the inputs refer to the context and the nodes point to the
    // inputs, so they are destroyed in reverse, nodes first.
    EditPlaybackContext context (edit->getViewState());
    RecordingInput intoA (*mic, context), notRecording (*mic, context);
    notRecording.recording = false;
    notRecording.replacing = true;
    ASSERT_EQ (intoA.findTargetTrack(), audio ("a"));

    // The second and third node differ from the first in one point that matters: notGathered has
    // the flag off, and otherTrack wraps b while the input's target is a. Only the first may go
    // silent when intoA replaces.
    TrackMutingAudioNode gathered (*audio ("a"), new StreamTimeNode (mutingTestRate, -1, 0.5f), true, { &intoA, &notRecording });
    TrackMutingAudioNode notGathered (*audio ("a"), new StreamTimeNode (mutingTestRate, -1, 0.5f), false, { &intoA });
    TrackMutingAudioNode otherTrack (*audio ("b"), new StreamTimeNode (mutingTestRate, -1, 0.5f), true, { &intoA });

    EXPECT_EQ (render (gathered, false).firstSample, 0.5f);

    intoA.replacing = true;
    EXPECT_EQ (render (gathered, false).firstSample, 0.0f);
    EXPECT_EQ (render (notGathered, false).firstSample, 0.5f);
    EXPECT_EQ (render (otherTrack, false).firstSample, 0.5f);

    intoA.replacing = false;
    EXPECT_EQ (render (gathered, false).firstSample, 0.5f);

    // A disabled device has no target track.
    mic->setEnabled (false);
    EXPECT_EQ (intoA.findTargetTrack(), nullptr);
}

TEST_F (TrackWrapperNodeTest, WithoutATrackItIsAudibleWhileNothingIsSoloed)
{
    openWith (audioTrackXml ("a"));
    TrackMutingAudioNode node (*edit, new StreamTimeNode (mutingTestRate, 60, 0.5f));

    EXPECT_EQ (render (node, false).firstSample, 0.5f);
    // No updateMuteSoloStatuses here, unlike in the track tests: the form of the node that takes
    // the edit must see the solo at the next block without it.
    audio ("a")->setSolo (true);
    auto r = render (node, false);
    EXPECT_EQ (r.firstSample, 0.0f);
    EXPECT_EQ (r.numMarkers, 1);
    audio ("a")->setSolo (false);
    EXPECT_EQ (render (node, true).firstSample, 0.5f);
}

//==============================================================================
TEST_F (TrackWrapperNodeTest, InjectedMidiReachesTheTracksLiveNode)
{
    openWith (audioTrackXml ("a") + audioTrackXml ("b"));
    auto& a = *audio ("a");
    auto& b = *audio ("b");

    EXPECT_FALSE (LiveMidiInjectingAudioNode::injectMessage (a, juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)))
        << "no live node yet: the message is dropped";

    NodePrepareInfo info;
    info.sampleRate = mutingTestRate;
    info.blockSizeSamples = 64;
    info.playHead = &playHead;

    auto oldNode = std::make_unique<LiveMidiInjectingAudioNode> (new StreamTimeNode (mutingTestRate, 60), a);
    oldNode->prepareAudioNodeToPlay (info);

    EXPECT_TRUE (LiveMidiInjectingAudioNode::injectMessage (a, juce::MidiMessage::noteOn (2, 70, (juce::uint8) 9).withTimeStamp (0.01)));
    EXPECT_FALSE (LiveMidiInjectingAudioNode::injectMessage (b, juce::MidiMessage::noteOn (2, 71, (juce::uint8) 9)));

    // A second graph takes the queue over; the first, still listed first, gets the next message.
    // A third graph must end up with both.
    auto middleNode = std::make_unique<LiveMidiInjectingAudioNode> (new StreamTimeNode (mutingTestRate, 60), a);
    middleNode->prepareAudioNodeToPlay (info);
    ASSERT_TRUE (LiveMidiInjectingAudioNode::injectMessage (a, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 9)));

    LiveMidiInjectingAudioNode newNode (new StreamTimeNode (mutingTestRate, 60), a);
    // Prepared while both older nodes are still alive, so that it can take over note 70, which
    // came by way of middleNode, and note 72, which went to oldNode. The release and deletion that
    // follow must then lose nothing.
    newNode.prepareAudioNodeToPlay (info);
    oldNode->releaseResources();
    oldNode.reset();
    middleNode->releaseResources();
    middleNode.reset();

    // Neither the buffer nor the list is cleared between the two renders below: renderOver has to
    // replace what is there, so the second one leaves 1 message and not 3 + 1.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::Array<juce::MidiMessage> midi;
    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.streamTime = { 0.0, 64 / mutingTestRate };
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = 64;
    rc.midiBuffer = &midi;

    newNode.renderOver (rc);
    ASSERT_EQ (midi.size(), 3) << "a queued message was lost between graphs";
    juce::Array<int> notes;
    for (auto& m : midi)
    {
        notes.add (m.getNoteNumber());

        if (m.getNoteNumber() == 70)
            EXPECT_EQ (m.getTimeStamp(), 0.01) << "the sender's timestamp is kept";
    }

    EXPECT_EQ (notes, juce::Array<int> ({ 72, 70, 60 })) << "injected first, then the input's own";

    newNode.renderOver (rc);
    EXPECT_EQ (midi.size(), 1) << "a message is played once";

    newNode.releaseResources();
    EXPECT_FALSE (LiveMidiInjectingAudioNode::injectMessage (a, juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)));
}

// Run under ThreadSanitizer: the message thread injects while the audio thread renders.
TEST_F (TrackWrapperNodeTest, InjectionWhileRenderingLosesNothing)
{
    openWith (audioTrackXml ("a"));
    auto& a = *audio ("a");

    NodePrepareInfo info;
    info.sampleRate = mutingTestRate;
    info.blockSizeSamples = 64;
    // No note is given, so the source adds no MIDI of its own and midi.size() counts injected
    // messages only.
    LiveMidiInjectingAudioNode node (new StreamTimeNode (mutingTestRate), a);
    node.prepareAudioNodeToPlay (info);

    std::atomic<bool> done { false };
    std::atomic<int> received { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (1024);
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = 64;
        rc.midiBuffer = &midi;

        // Renders on until every message came through, or 10 s after the last was sent.
        auto giveUpAt = std::numeric_limits<double>::max();

        // The loop must go on after done, as the messages sent last may still be queued then. The
        // deadline keeps a lost message from hanging the test; it shows as a count below 500
        // instead.
        while (! done || (received < 500 && juce::Time::getMillisecondCounterHiRes() < giveUpAt))
        {
            if (done && giveUpAt == std::numeric_limits<double>::max())
                giveUpAt = juce::Time::getMillisecondCounterHiRes() + 10000.0;

            node.renderOver (rc);
            received += midi.size();
        }
    });

    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE (LiveMidiInjectingAudioNode::injectMessage (a, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));

    // Set after the last injection, so the thread cannot stop early. The join comes before the
    // count is read and the node released, as the thread renders with that node until it ends.
    done = true;
    audioThread.join();
    EXPECT_EQ (received.load(), 500);
    node.releaseResources();
}

//==============================================================================
TEST_F (TrackWrapperNodeTest, EditFadesWrapTheMixerOnlyWhenSet)
{
    openWith ({});

    struct Case { double fadeIn, fadeOut; bool wrapped; };
    const Case cases[] = { { 0.0, 0.0, false }, { -1.0, -2.0, false }, { 1.0, 0.0, true }, { 0.0, 0.5, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fadeIn) + " " + juce::String (c.fadeOut));
        edit->masterFadeIn = c.fadeIn;
        edit->masterFadeOut = c.fadeOut;
        auto* input = new StreamTimeNode (mutingTestRate, -1, 1.0f);
        // Without a fade the function hands back the input itself, so the pointer owns either the
        // wrapper or the bare input; the comparison below tells which.
        std::unique_ptr<AudioNode> node (createEditFadeNode (*edit, input));
        EXPECT_EQ (node.get() != input, c.wrapped);
    }

    // A 1 s fade-in of the default curve (3, concave) over the first second.
    edit->masterFadeIn = 1.0;
    // Clears the 0.5 s left by the last case, so that the fade-in acts alone.
    edit->masterFadeOut = 0.0;
    std::unique_ptr<AudioNode> node (createEditFadeNode (*edit, new StreamTimeNode (mutingTestRate, -1, 1.0f)));
    playHead.play (0.0, 100.0, false);
    // Halfway through the 1 s fade-in: the first sample lies at 0.5 / 1.0 = 0.5 of the curve, and
    // with an input of 1.0 the output is the gain itself.
    streamTime = 0.5;
    EXPECT_NEAR (render (*node, false).firstSample, getFadeCurveGain (concaveFade, 0.5f), 1.0e-4f);
}

TEST_F (TrackWrapperNodeTest, EditLendsItsSharedMeasurerToPreviews)
{
    openWith ({});
    EXPECT_EQ (edit->getSharedLevelMeasurer(), nullptr);

    SharedLevelMeasurer::Ptr measurer = new SharedLevelMeasurer();
    edit->setSharedLevelMeasurer (measurer);
    EXPECT_EQ (edit->getSharedLevelMeasurer(), measurer);
    EXPECT_EQ (measurer->getReferenceCount(), 2);

    edit->setSharedLevelMeasurer (nullptr);
    EXPECT_EQ (measurer->getReferenceCount(), 1) << "the old measurer is released";
}
