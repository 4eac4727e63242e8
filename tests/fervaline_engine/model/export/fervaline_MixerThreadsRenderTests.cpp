// The mixer threads on the graphs that Edits build: the mix with threads equals the one-thread mix
// bit for bit, whatever shape the graph has.

#include "fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cstring>

namespace fervaline_test
{

namespace fe = fervaline_engine;

// Each call to `render` builds a new graph from the Edit that is open, so a test opens an Edit
// once and compares the audio of several calls with different processor counts.
class MixerThreadsRenderTest  : public RenderTest
{
protected:
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;

    // The processor count and the 64-bit flag are global settings that outlive a test. Without
    // this reset a later test in the same process would start with four processors, or with 64-bit
    // track mixers.
    void TearDown() override
    {
        fe::GlobalFunctions::setSettingValue (fe::SettingKeys::cpu, 1);
        fe::GlobalFunctions::setSettingValue (fe::SettingKeys::use64Bit, false);
        fe::MixerAudioNode::updateNumCPUs (1);
        RenderTest::TearDown();
    }

    // The two counts are taken after the graph is prepared and before its first block.
    // `threadedMixers` can't exceed `mixers`, as both come from the same visit.
    struct Rendered
    {
        juce::AudioBuffer<float> audio;
        int mixers = 0, threadedMixers = 0;
    };

    /** The Edit's render graph with that many processors allowed, every mixer handing every
        block to the threads, rendered block by block from 0. */
    Rendered render (int processors, int numBlocks, const std::function<void()>& afterOpening = {})
    {
        // The count is set before the graph is created and prepared, because the mixers are asked
        // further down whether they use several CPUs.
        fe::GlobalFunctions::setSettingValue (fe::SettingKeys::cpu, processors);
        fe::MixerAudioNode::updateNumCPUs (processors);

        Rendered result;
        fe::CreateAudioNodeParams params;
        std::unique_ptr<fe::AudioNode> graph (fe::createRenderingAudioNode (params, *edit, true));

        if (graph == nullptr)
        {
            // A fatal gtest assertion works only in a function that returns void, so the failure
            // is recorded here and an empty result is returned by hand.
            ADD_FAILURE() << "no graph";
            return result;
        }

        fe::PlayHead playHead;
        playHead.playSection (0.0, 1000.0);
        // `info` receives the addresses of `roots` and `playHead`, so both are locals that last
        // until `render` returns, past the last block and `releaseResources`.
        const juce::Array<fe::AudioNode*> roots { graph.get() };
        fe::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.rootNodes = &roots;
        info.playHead = &playHead;
        graph->prepareAudioNodeToPlay (info);

        struct Mixers  : public fe::AudioNode::Visitor
        {
            void visit (fe::AudioNode* n) override
            {
                if (auto* m = dynamic_cast<fe::MixerAudioNode*> (n))
                {
                    // Set before the first block, so the forced hand-off applies from block 0.
                    // Other node types give a null cast and are left out of both counts.
                    m->getHandOffDecision().setAlwaysHandOff (true);
                    ++all;
                    threaded += m->isUsingMultipleCPUs() ? 1 : 0;
                }
            }

            int all = 0, threaded = 0;
        };

        Mixers mixers;
        graph->visitNodes (mixers);
        result.mixers = mixers.all;
        result.threadedMixers = mixers.threaded;

        juce::AudioBuffer<float> block (2, blockSize);
        juce::Array<juce::MidiMessage> midi;
        result.audio.setSize (2, numBlocks * blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            fe::NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &block;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &midi;
            // The int product is divided by a double, so no fraction is lost: block 2 runs from
            // 1024 / 44100 = 0.0232 s to 1536 / 44100 = 0.0348 s. A block's end and the next
            // block's start come from the same sum, so they are exactly equal.
            rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };
            rc.continuity = b == 0 ? fe::NodeRenderContext::positionJumped : fe::NodeRenderContext::blockContinuous;
            rc.isRendering = true;

            // Brings the buffer back to 2 x 512 whatever the graph did to it, without reallocating
            // if it still fits. These flags leave old samples in place, so the clear must follow,
            // or the previous block could leak into this one.
            block.setSize (2, blockSize, false, false, true);
            block.clear();
            midi.clearQuick();
            graph->prepareForNextBlock (rc);
            graph->renderOver (rc);

            for (int c = 0; c < 2; ++c)
                result.audio.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        graph->releaseResources();
        return result;
    }

    // Compares bytes, not values: 0.0 and -0.0 count as different, which a float comparison would
    // miss. Both buffers need two channels, as `render` makes them.
    static bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    fe::ProjectItemID tone (const juce::String& name, const juce::StringArray& synth)
    {
        juce::StringArray effects { "synth", "2" };
        effects.addArray (synth);
        return makeSource (name, { "-r", "44100", "-c", "2", "-b", "24" }, effects);
    }

    // The body and the attributes go in as raw XML. `track (3, "x")` gives a TRACK with mediaId
    // 1234/3 around x; the hand-written loop refers to such ids in destTrackId.
    static juce::String track (int id, const juce::String& body, const juce::String& attributes = {})
    {
        return "<TRACK mediaId=\"1234/" + juce::String (id) + "\" " + attributes + ">" + body + "</TRACK>";
    }

    // Only a submix folder gets the volume filter. The callers number folders from 20 up, so that
    // their ids don't meet those of tracks 1 to 8 in the same Edit.
    static juce::String folder (int id, bool submix, const juce::String& children)
    {
        return "<FOLDERTRACK mediaId=\"1234/" + juce::String (id) + "\">"
                 + juce::String (submix ? "<FILTER type=\"volume\" volume=\"0.6\"/>" : "") + children + "</FOLDERTRACK>";
    }

    // An EQ and a compressor carry state from one block to the next, so a block processed twice or
    // out of order would also show in the blocks after it.
    static juce::String effects()
    {
        return "<FILTER type=\"4bandEq\" loFreq=\"80\" loGain=\"3\" midFreq1=\"500\" midGain1=\"-4\" midFreq2=\"2500\""
               " midGain2=\"2\" hiFreq=\"9000\" hiGain=\"-3\"/><FILTER type=\"compressor\" threshold=\"0.1\" attack=\"5\"/>";
    }

    // Routes by the name "track N" alone, while the hand-written loop in the test also gives a
    // destTrackId.
    static juce::String feeds (int trackNumber)
    {
        return "<OUTPUTDEVICES><DEVICE name=\"track " + juce::String (trackNumber) + "\"/></OUTPUTDEVICES>";
    }
};

TEST_F (MixerThreadsRenderTest, ThreadsMixEveryGraphShapeBitForBitAsOneThread)
{
    juce::Array<fe::ProjectItemID> tones;

    // Each source has its own pair of sines, from 110 and 660 for the first to 595 and 1315 for
    // the last, so a track that is lost or mixed twice changes the sum.
    for (int i = 0; i < 6; ++i)
        tones.add (tone ("t" + juce::String (i) + ".wav", { "sine", juce::String (110 + 97 * i), "sine", juce::String (660 + 131 * i),
                                                            "vol", "0.3" }));

    // Eight clips share six tones, but clips with the same tone differ in gain. The remainder
    // keeps the sign of -i: clip 1 has tone 1 at gain -1, clip 7 has tone 1 at -7 % 5 = -2.
    auto clip = [&] (int i) { return waveClip (tones[i % tones.size()], 0.0, 2.0, "gain=\"" + juce::String (-i % 5) + "\""); };

    struct Case
    {
        const char* name;
        juce::String body;
        bool doublePrecisionTracks = false;
        bool keyedByTrack2 = false;     // track 1's compressor listens to track 2
    };

    juce::String flat, nested, fed, keyed;

    for (int i = 0; i < 8; ++i)
        flat << track (i + 1, clip (i) + effects());

    // The volume filter comes first, so the compressor sits at index 1, where the loop over the
    // cases looks it up.
    keyed << track (1, clip (0) + "<FILTER type=\"volume\"/><FILTER type=\"compressor\" threshold=\"0.1\" sidechainTrigger=\"1\"/>");

    for (int i = 1; i < 6; ++i)
        keyed << track (i + 1, clip (i) + effects());

    nested << folder (20, true, track (1, clip (0) + effects())
                                  + folder (21, true, track (2, clip (1)) + track (3, clip (2) + effects())
                                                       + folder (22, false, track (4, clip (3)) + track (5, clip (4)))))
           << folder (23, false, track (6, clip (5)) + track (7, clip (6) + effects()))
           << track (8, clip (7));

    // Tracks 1 and 2 play through track 3, which plays through track 4.
    fed << track (1, clip (0) + effects() + feeds (3)) << track (2, clip (1) + feeds (3))
        << track (3, clip (2) + effects() + feeds (4)) << track (4, clip (3)) << track (5, clip (4) + effects());

    // A loop written by hand: 1 -> 2 -> 3 -> 1. Loading breaks it; what is left plays once.
    const juce::String loop = "<TRACK mediaId=\"1234/1\">" + clip (0) + "<OUTPUTDEVICES><DEVICE name=\"track 2\" destTrackId=\"1234/2\"/></OUTPUTDEVICES></TRACK>"
                              "<TRACK mediaId=\"1234/2\">" + clip (1) + "<OUTPUTDEVICES><DEVICE name=\"track 3\" destTrackId=\"1234/3\"/></OUTPUTDEVICES></TRACK>"
                              "<TRACK mediaId=\"1234/3\">" + clip (2) + "<OUTPUTDEVICES><DEVICE name=\"track 1\" destTrackId=\"1234/1\"/></OUTPUTDEVICES></TRACK>"
                              + track (4, clip (3));

    const Case cases[] =
    {
        { "eight tracks with EQ and compressor", flat },
        { "submix folders in submix folders, plain folders", nested },
        { "the same with 64-bit track mixers", nested, true },
        { "tracks feeding tracks that feed a track", fed },
        { "a compressor keyed by another track", keyed, false, true },
        { "a routing loop written by hand", loop },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set in every pass and before the Edit opens, so the 64-bit case doesn't carry over into
        // the cases after it.
        fe::GlobalFunctions::setSettingValue (fe::SettingKeys::use64Bit, c.doublePrecisionTracks);
        openEditWith (c.body);

        if (c.keyedByTrack2)
        {
            // The source is chosen by a name that includes track 2's own, which is read from the
            // loaded Edit. Without the wire check the case could pass with a compressor that
            // listens to nothing.
            auto tracks = collectAudioTracks (*edit);
            auto* comp = dynamic_cast<fe::CompressorFilter*> (tracks[0]->getPluginList().getFilters()[1]);
            ASSERT_NE (comp, nullptr);
            comp->setSidechainSourceByName ("2. " + tracks[1]->getName());
            ASSERT_GT (comp->countWires(), 0);
        }

        // The reference for this shape. 120 blocks are 61440 samples, about 1.39 s, so the render
        // ends inside the 2 s clips. The level check matters because two silent renders would also
        // match bit for bit.
        const auto alone = render (1, 120);
        EXPECT_EQ (alone.threadedMixers, 0);
        ASSERT_GT (alone.audio.getMagnitude (0, 0, alone.audio.getNumSamples()), 0.01f);

        // Thread timing differs from run to run, so a wrong order may not show the first time. The
        // count of threaded mixers proves that this isn't one thread compared with one thread.
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            const auto threaded = render (4, 120);
            EXPECT_GT (threaded.threadedMixers, 0) << "of " << threaded.mixers << " mixers";
            EXPECT_TRUE (sameBits (alone.audio, threaded.audio));
        }
    }
}

} // namespace fervaline_test
