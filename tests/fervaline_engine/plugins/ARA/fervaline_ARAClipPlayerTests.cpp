#include "../../model/clips/fervaline_WaveClipTestSupport.h"
#include "../fervaline_AllocationProbeCheck.h"
#include "fakes/fervaline_FakeAraPlugin.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h>
#include <fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h>
#include <fervaline_engine/plugins/ARA/fervaline_ARADocument.h>
#include <fervaline_engine/plugins/ARA/fervaline_MelodyneAudioNode.h>
#include <fervaline_engine/plugins/ARA/fervaline_MelodyneFileReader.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_ChannelRoom.h>

using namespace fervaline_engine;
using namespace fervaline_engine::ARA;

namespace
{
    using fervaline_test::FakeAraPlugin;
    using fervaline_test::LogCapture;

    /** Mode-5 clips of a sox tone, played through the fake ARA plug-in. */
    class ARAClipPlayerTest  : public fervaline_test::WaveClipTest
    {
    protected:
        void SetUp() override
        {
            WaveClipTest::SetUp();
            fake = std::make_unique<FakeAraPlugin>();
        }

        void TearDown() override
        {
            services.setMouseButtonDown (false);
            edit = nullptr;
            fake = nullptr;
            WaveClipTest::TearDown();
        }

        /** A mode-5 clip of the tone (from 1 s, 1.5 s long unless the attributes say otherwise). */
        WaveAudioClip* openAraClip (const juce::String& attributes = {})
        {
            return openClip ("elastiqueMode=\"5\" " + attributes);
        }

        ARAClipPlayer* playerOf (AudioClipBase& clip)
        {
            auto* reader = clip.getMelodyneFileReader();
            return reader != nullptr ? reader->getPlayer() : nullptr;
        }

        std::unique_ptr<FakeAraPlugin> fake;
    };
}

//==============================================================================
// A move or trim keeps the model and moves the region; a touched file rebuilds all three under
// a new key, which is the new modification's persistent id; the speed ratio scales the
// region's times in the source.
TEST_F (ARAClipPlayerTest, TheContentKeyDecidesBetweenMovingTheRegionAndRebuilding)
{
    auto* clip = openAraClip ("offset=\"0.25\"");
    ASSERT_NE (clip, nullptr);
    ASSERT_TRUE (clip->setupARA (*edit, false));
    auto* player = playerOf (*clip);
    ASSERT_NE (player, nullptr);
    ASSERT_TRUE (player->hasPlaybackRegion());
    EXPECT_EQ (fake->lastModificationPersistentID, std::to_string (player->getContentKey()));
    EXPECT_EQ (player->getContentKey(), player->computeContentKey());
    EXPECT_EQ (fake->lastSourceName, "tone.wav");
    EXPECT_EQ (fake->lastSourcePersistentID, (juce::String (clip->getAudioFile().getHash()) + "_" + clip->itemID.toString()).toStdString());
    EXPECT_EQ (fake->lastSourceProperties.sampleRate, 44100.0);
    EXPECT_EQ (fake->lastSourceProperties.channelCount, 2);
    EXPECT_EQ (fake->regionsOnRenderers, 1);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
        double playStart, playLength, sourceStart, sourceLength;
    };

    const Case cases[] =
    {
        { "move", [&] { clip->setStart (2.0, false, true); }, false, 2.0, 1.5, 0.25, 1.5 },
        { "trim", [&] { clip->setLength (1.0, true); }, false, 2.0, 1.0, 0.25, 1.0 },
        { "speed 2", [&] { clip->setSpeedRatio (2.0); }, false, 2.0, -1.0, -1.0, -1.0 },
        { "touch the file", [&] { clip->getAudioFile().getFile().setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1)); },
          true, 2.0, -1.0, -1.0, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto sourcesBefore = fake->countCalls ("createAudioSource");
        const auto keyBefore = player->getContentKey();
        c.change();
        clip->getMelodyneFileReader()->contentHasChanged();

        EXPECT_EQ (fake->countCalls ("createAudioSource") - sourcesBefore, c.rebuilds ? 1 : 0);
        EXPECT_EQ (player->getContentKey() != keyBefore, c.rebuilds);
        EXPECT_EQ (fake->liveSources, 1);
        EXPECT_EQ (fake->liveModifications, 1);
        EXPECT_EQ (fake->liveRegions, 1) << "the old objects go when the new ones are made";
        EXPECT_EQ (fake->regionsOnRenderers, 1);
        EXPECT_EQ (fake->lastModificationPersistentID, std::to_string (player->getContentKey()));

        const auto& r = fake->lastRegionProperties;
        const auto speed = clip->getSpeedRatio();
        EXPECT_DOUBLE_EQ (r.startInPlaybackTime, clip->getStart());
        EXPECT_DOUBLE_EQ (r.durationInPlaybackTime, clip->getLength());
        EXPECT_DOUBLE_EQ (r.startInModificationTime, clip->getOffset() * speed);
        EXPECT_DOUBLE_EQ (r.durationInModificationTime, clip->getLength() * speed);
        EXPECT_EQ (r.transformationFlags, 3);

        if (c.playLength > 0.0)
        {
            EXPECT_DOUBLE_EQ (r.startInPlaybackTime, c.playStart);
            EXPECT_DOUBLE_EQ (r.durationInPlaybackTime, c.playLength);
            EXPECT_DOUBLE_EQ (r.startInModificationTime, c.sourceStart);
            EXPECT_DOUBLE_EQ (r.durationInModificationTime, c.sourceLength);
        }
    }

    EXPECT_DOUBLE_EQ (fake->lastRegionProperties.durationInModificationTime, 2.0 * fake->lastRegionProperties.durationInPlaybackTime);
}

// While the user drags, an update changes nothing; the first tick after the drag carries it out.
TEST_F (ARAClipPlayerTest, UpdatesAskedDuringADragRunAtTheFirstTickAfterIt)
{
    auto* clip = openAraClip();
    ASSERT_TRUE (clip->setupARA (*edit, false));
    auto* player = playerOf (*clip);
    ASSERT_NE (player, nullptr);

    services.setMouseButtonDown (true);
    const auto updates = fake->countCalls ("updatePlaybackRegionProperties");
    clip->setStart (3.0, false, true);
    player->updateContent();
    fervaline_test::pumpFor (300);
    EXPECT_EQ (fake->countCalls ("updatePlaybackRegionProperties"), updates) << "nothing during the drag";
    EXPECT_DOUBLE_EQ (fake->lastRegionProperties.startInPlaybackTime, 1.0);

    services.setMouseButtonDown (false);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return fake->lastRegionProperties.startInPlaybackTime == 3.0; }, 2000));
}

// A plug-in that refuses the source or the modification leaves no region: the reader drops its
// player and the clip plays its stretched proxy as before.
TEST_F (ARAClipPlayerTest, ARefusedSourceOrModificationLeavesTheClipOnItsProxy)
{
    for (int refusal = 0; refusal < 2; ++refusal)
    {
        SCOPED_TRACE (refusal == 0 ? "source" : "modification");
        fake->refuseSource = refusal == 0;
        fake->refuseModification = refusal == 1;
        auto* clip = openAraClip();
        ASSERT_NE (clip, nullptr);
        LogCapture log;

        EXPECT_FALSE (clip->setupARA (*edit, false));
        EXPECT_EQ (clip->getMelodyneFileReader(), nullptr);
        EXPECT_TRUE (log.contains ("Failed setting up ARA for audio clip!"));
        EXPECT_FALSE (log.contains ("No ARA-compatible plugins were found!")) << "one is known";
        EXPECT_EQ (fake->liveSources, 0);
        EXPECT_EQ (fake->liveModifications, 0);

        CreateAudioNodeParams params;
        std::unique_ptr<AudioNode> node (clip->createAudioNode (params));
        EXPECT_NE (dynamic_cast<WaveAudioNode*> (node.get()), nullptr);
        edit = nullptr;
    }
}

// A file that cannot be read still gives a source: rate 0 and no channels, for the plug-in to judge.
TEST_F (ARAClipPlayerTest, AnUnreadableFileGivesASourceOfRateZeroAndNoChannels)
{
    auto broken = makeItem ("broken", { "synth", "1", "sine", "300" });
    broken->getSourceFile().replaceWithText ("not audio");
    auto* clip = open ("<TRACK mediaId=\"1/1\">" + clipOf (broken, "start=\"0\" length=\"1\" elastiqueMode=\"5\"") + "</TRACK>");
    ASSERT_NE (clip, nullptr);
    clip->setupARA (*edit, true);
    EXPECT_TRUE (fake->wasCalled ("createAudioSource"));
    EXPECT_EQ (fake->lastSourceProperties.sampleRate, 0.0);
    EXPECT_EQ (fake->lastSourceProperties.channelCount, 0);
}

//==============================================================================
// Rendered offline through the node, the clip is the plug-in's rendering of its region: here
// the tone at the fake's gain, judged against sox's own "vol".
TEST_F (ARAClipPlayerTest, AModeFiveClipRendersAsThePluginPlaysItsRegion)
{
    auto* clip = openAraClip ("start=\"0\" length=\"1\"");
    ASSERT_TRUE (clip->setupARA (*edit, false));

    auto expectedFile = project->getDirectory().getChildFile ("expected.wav");
    ASSERT_TRUE (fervaline_test::runSox ({ tone->getSourceFile().getFullPathName(), "-b", "32", "-e", "floating-point",
                                           expectedFile.getFullPathName(), "vol", juce::String (FakeAraPlugin::processingGain) }));
    auto expected = fervaline_test::readWaveFile (expectedFile);
    ASSERT_GT (expected.getNumSamples(), 44100);

    CreateAudioNodeParams params;
    std::unique_ptr<AudioNode> node (clip->createAudioNode (params));
    ASSERT_NE (dynamic_cast<MelodyneAudioNode*> (node.get()), nullptr);
    ASSERT_TRUE (node->isReadyToRender());

    fervaline_test::ClipNodeRenderer renderer (*node);
    auto out = renderer.render (44100 - 441);

    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (out.getSample (c, i) - expected.getSample (c, i)));

    EXPECT_LT (worst, 1.0e-4f);
    EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.3f) << "the control: the tone, not silence";

    // Muted, the node gives zeros.
    clip->setMuted (true);
    auto& muted = renderer.next();
    EXPECT_EQ (muted.getMagnitude (0, muted.getNumSamples()), 0.0f);
}

// A block that wraps at the loop end is two sections, the second from the loop start.
TEST_F (ARAClipPlayerTest, ALoopWrappedBlockIsRenderedAsTwoSections)
{
    auto* clip = openAraClip ("start=\"0\" length=\"2\"");
    ASSERT_TRUE (clip->setupARA (*edit, false));
    std::unique_ptr<AudioNode> node (clip->getMelodyneFileReader()->createAudioNode (clip->getLiveClipLevel()));
    ASSERT_NE (node, nullptr);

    PlayHead playHead;
    playHead.play (0.0, 1.0, true);
    NodePrepareInfo info;
    info.sampleRate = 44100.0;
    info.blockSizeSamples = 882;
    info.playHead = &playHead;
    node->prepareAudioNodeToPlay (info);

    juce::AudioBuffer<float> block (2, 882);
    block.clear();
    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.destBuffer = &block;
    rc.bufferNumSamples = 882;
    rc.streamTime = { 0.99, 0.99 + 882 / 44100.0 };
    ASSERT_TRUE (rc.getEditTime().isSplit);

    fake->processed.clear();
    node->renderOver (rc);

    ASSERT_EQ (fake->processed.size(), 2u);
    EXPECT_NEAR (fake->processed[0].time, 0.99, 1.0e-6);
    EXPECT_EQ (fake->processed[0].numSamples, 441);
    EXPECT_NEAR (fake->processed[1].time, 0.0, 1.0e-6);
    EXPECT_EQ (fake->processed[1].numSamples, 441);

    // The control: a block inside the loop is one section.
    fake->processed.clear();
    rc.streamTime = { 0.5, 0.5 + 882 / 44100.0 };
    node->renderOver (rc);
    EXPECT_EQ (fake->processed.size(), 1u);
    node->releaseResources();
}

TEST (MelodyneAudioNodeGains, PanMuteAndScrubGiveTheChannelGains)
{
    struct Case { const char* name; float gain, pan; bool muted, scrubbing; int channels; float even, odd; };

    for (auto c : { Case { "centre", 0.5f, 0.0f, false, false, 2, 0.5f, 0.5f },
                    Case { "hard left", 0.5f, -1.0f, false, false, 2, 1.0f, 0.0f },
                    Case { "hard right", 0.5f, 1.0f, false, false, 2, 0.0f, 1.0f },
                    Case { "muted", 0.5f, -1.0f, true, false, 2, 0.0f, 0.0f },
                    Case { "mono ignores pan", 0.5f, -1.0f, false, false, 1, 0.5f, 0.5f },
                    Case { "scrubbing", 1.0f, 0.0f, false, true, 2, 0.4f, 0.4f } })
    {
        float even = -1.0f, odd = -1.0f;
        MelodyneAudioNode::getChannelGains (c.gain, c.pan, c.muted, c.scrubbing, c.channels, even, odd);
        EXPECT_FLOAT_EQ (even, c.even) << c.name;
        EXPECT_FLOAT_EQ (odd, c.odd) << c.name;
    }
}

// While the plug-in analyses the source the node is not ready to render; once done, it is.
TEST_F (ARAClipPlayerTest, TheNodeWaitsWhileThePluginAnalyses)
{
    fake->analysisIncomplete = true;
    auto* clip = openAraClip();
    ASSERT_TRUE (clip->setupARA (*edit, false));
    std::unique_ptr<AudioNode> node (clip->getMelodyneFileReader()->createAudioNode (clip->getLiveClipLevel()));
    EXPECT_FALSE (node->isReadyToRender());

    fake->analysisIncomplete = false;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return node->isReadyToRender(); }, 2000));
}

//==============================================================================
// The plug-in's notes become MIDI on channel 1: the invalid pitch, pitches outside MIDI and
// negative times are left out; volume 1 is velocity 127. As a clip, they sit where the clip plays them.
TEST_F (ARAClipPlayerTest, AnalysedNotesBecomeAMidiSequenceAndAMidiClip)
{
    auto note = [] (int pitch, float volume, double start, double length)
    {
        ARAContentNote n {};
        n.pitchNumber = pitch;
        n.volume = volume;
        n.startPosition = start;
        n.noteDuration = length;
        return n;
    };

    fake->notes = { note (60, 1.0f, 0.5, 0.25), note (kARAInvalidPitchNumber, 1.0f, 0.1, 0.1), note (64, 0.5f, 1.0, 0.5),
                    note (200, 1.0f, 0.2, 0.1), note (62, 1.0f, -1.0, 0.1) };

    auto* clip = openAraClip ("start=\"2\" length=\"1.5\"");
    ASSERT_TRUE (clip->setupARA (*edit, false));
    auto sequence = clip->getMelodyneFileReader()->getAnalysedMIDISequence();

    ASSERT_EQ (sequence.getNumEvents(), 4);
    auto* first = sequence.getEventPointer (0);
    EXPECT_TRUE (first->message.isNoteOn());
    EXPECT_EQ (first->message.getChannel(), 1);
    EXPECT_EQ (first->message.getNoteNumber(), 60);
    EXPECT_EQ (first->message.getVelocity(), 127);
    EXPECT_DOUBLE_EQ (first->message.getTimeStamp(), 0.5);
    ASSERT_NE (first->noteOffObject, nullptr);
    EXPECT_DOUBLE_EQ (first->noteOffObject->message.getTimeStamp(), 0.75);
    EXPECT_EQ (sequence.getEventPointer (2)->message.getVelocity(), 64);

    auto* made = dynamic_cast<MidiClip*> (clip->createMidiClipFromAraNotes());
    ASSERT_NE (made, nullptr);
    EXPECT_DOUBLE_EQ (made->getStart(), 2.0);
    auto& notes = made->getCurrentTakeList().getNotes();
    ASSERT_EQ (notes.size(), 2);
    EXPECT_EQ (notes[0]->getNoteNumber(), 60);
    EXPECT_EQ (notes[1]->getNoteNumber(), 64);

    // Played from the clip's start, the first note sounds where the source has it.
    auto played = made->createPlaybackSequence();
    played.updateMatchedPairs();
    ASSERT_GE (played.getNumEvents(), 1);
    EXPECT_NEAR (played.getEventPointer (0)->message.getTimeStamp(), 0.5, 1.0e-3);
}

// A clip deleted while its model-update timer is pending takes its objects with it.
TEST_F (ARAClipPlayerTest, ADeletedClipTakesItsModelObjectsAndTimersWithIt)
{
    auto* clip = openAraClip();
    ASSERT_TRUE (clip->setupARA (*edit, false));
    EXPECT_EQ (fake->liveRegions, 1);

    clip->removeFromParentTrack();
    fervaline_test::pumpFor (200);
    EXPECT_EQ (fake->liveRegions, 0);
    EXPECT_EQ (fake->liveSources, 0);
    EXPECT_EQ (fake->regionsOnRenderers, 0);
}

// Warmed, the node renders without allocating: stereo, a mono destination the plug-in widens,
// blocks wrapping at a loop end, and blocks with MIDI.
TEST (MelodyneAudioNodeAllocations, RenderingAllocatesNothing)
{
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("ara_node_allocations", 60000, { "stereo", "mono", "loop", "midi" });
}

// Before the plug-in runs, the block takes its channel layout: a stereo block to a mono-input
// plug-in is summed into channel 0 at half gain, a mono block to a stereo plug-in has channel 0
// copied into channel 1. (The fake here only applies its gain to what it is given.)
TEST_F (ARAClipPlayerTest, TheBlockIsAdaptedToThePluginsInputs)
{
    struct Case { const char* name; int pluginInputs, blockChannels; float in0, in1; float out0, out1; };

    const Case cases[] =
    {
        { "mono block, stereo plug-in", 2, 1, 1.0f, 0.0f, 0.5f, 0.5f },
        { "stereo block, mono plug-in", 1, 2, 1.0f, 0.5f, 0.375f, 0.25f },
        { "stereo block, stereo plug-in", 2, 2, 1.0f, 0.5f, 0.5f, 0.25f },
    };

    auto& known = FilterManager::getInstance()->getKnownPluginList();
    fake->keepsTrackOfBlocks = false;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        known.removeType (FakeAraPlugin::describe());
        auto description = FakeAraPlugin::describe();
        description.numInputChannels = c.pluginInputs;
        known.addType (description);

        auto* clip = openAraClip ("start=\"0\"");
        ASSERT_TRUE (clip->setupARA (*edit, false));
        std::unique_ptr<AudioNode> node (clip->getMelodyneFileReader()->createAudioNode (clip->getLiveClipLevel()));

        PlayHead playHead;
        playHead.play (0.0, 100.0, false);
        NodePrepareInfo info;
        info.sampleRate = 44100.0;
        info.blockSizeSamples = 256;
        info.playHead = &playHead;
        node->prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> outside (c.blockChannels, 256);
        outside.clear();
        juce::FloatVectorOperations::fill (outside.getWritePointer (0), c.in0, 256);

        if (c.blockChannels > 1)
            juce::FloatVectorOperations::fill (outside.getWritePointer (1), c.in1, 256);

        ChannelRoom room;
        room.prepare (4, 256);
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &room.referTo (outside, 0, 256);
        rc.channelRoom = &room;
        rc.bufferNumSamples = 256;
        rc.streamTime = { 0.5, 0.5 + 256 / 44100.0 };
        node->renderOver (rc);

        ASSERT_EQ (rc.destBuffer->getNumChannels(), 2);
        EXPECT_FLOAT_EQ (rc.destBuffer->getSample (0, 100), c.out0);
        EXPECT_FLOAT_EQ (rc.destBuffer->getSample (1, 100), c.out1);
        node->releaseResources();
        node = nullptr;
        edit = nullptr;
    }
}

// Set up during a drag, the player finds no region yet and is dropped; asked again after the
// drag, the clip gets its player. A refusal (the control) is not retried.
TEST_F (ARAClipPlayerTest, ASetUpDuringADragIsTriedAgainAfterIt)
{
    services.setMouseButtonDown (true);
    auto* clip = openAraClip();         // set up as the Edit loads
    EXPECT_FALSE (clip->setupARA (*edit, true));
    EXPECT_EQ (clip->getMelodyneFileReader(), nullptr);

    services.setMouseButtonDown (false);
    EXPECT_TRUE (clip->setupARA (*edit, true));
    EXPECT_NE (clip->getMelodyneFileReader(), nullptr);

    fake->refuseSource = true;
    auto* refused = openAraClip();
    EXPECT_FALSE (refused->setupARA (*edit, true));
    const auto sources = fake->countCalls ("createAudioSource");
    fake->refuseSource = false;
    EXPECT_FALSE (refused->setupARA (*edit, true));
    EXPECT_EQ (fake->countCalls ("createAudioSource"), sources) << "not asked again";
}
