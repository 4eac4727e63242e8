#include "../../model/clips/fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h>
#include <fervaline_engine/playback/audionodes/fervaline_TimestretchingPreviewAudioNode.h>

#include <fstream>
#include <iostream>

using namespace fervaline_engine;

namespace
{
    /** How long the calling thread has waited for a CPU while it could run, in ms (the kernel's
        schedstat); 0 where the system does not say. */
    double runQueueWaitMsOfThisThread()
    {
        std::ifstream stat ("/proc/thread-self/schedstat");
        unsigned long long onCpu = 0, waiting = 0;
        return stat >> onCpu >> waiting ? (double) waiting / 1.0e6 : 0.0;
    }

    /** Previews of sox-made files in an Edit, as a file preview that follows the Edit would make them. */
    class PreviewNodeTest  : public fervaline_test::WaveClipEditTest
    {
    protected:
        /** A preview clip of the item, proxies off as previews have them. */
        std::unique_ptr<AudioNode> makePreviewNode (const ProjectItem::Ptr& item, const juce::String& attributes,
                                                    const juce::String& loopInfo)
        {
            auto* clip = open ("<TRACK mediaId=\"1/1\">" + clipOf (item, "start=\"0\" length=\"30\" " + attributes,
                                                                  "<LOOPINFO " + loopInfo + "/>") + "</TRACK>");

            if (clip == nullptr)
                return {};

            clip->setUsesProxy (false);
            clip->setUsePreviewNode (true);
            CreateAudioNodeParams params;
            return std::unique_ptr<AudioNode> (clip->createAudioNode (params));
        }

        /** Clicks of 10 ms at the tempo, mono 44.1 kHz. */
        ProjectItem::Ptr makeClickTrack (double bpm, double seconds)
        {
            auto gap = 60.0 / bpm - 0.01;
            auto repeats = (int) std::round (seconds * bpm / 60.0) - 1;
            return makeItem ("clicks", { "synth", "0.01", "sine", "1000", "pad", "0", juce::String (gap, 6),
                                         "repeat", juce::String (repeats) }, { "-c", "1" });
        }

        /** Sample positions where the signal rises above the level after a quiet stretch. */
        static juce::Array<int> findOnsets (const juce::AudioBuffer<float>& b, float level, int quietSamples)
        {
            juce::Array<int> onsets;
            int lastLoud = -quietSamples;

            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                if (std::abs (b.getSample (0, i)) > level)
                {
                    if (i - lastLoud >= quietSamples)
                        onsets.add (i);

                    lastLoud = i;
                }
            }

            return onsets;
        }
    };
}

//==============================================================================
TEST_F (PreviewNodeTest, LoopPlaysInTimeAtTheEditTempoAndMovesOnlyOnJumps)
{
    auto clicks = makeClickTrack (120.0, 4.0);
    auto node = makePreviewNode (clicks, "autoTempo=\"1\" elastiqueMode=\"6\"", "numBeats=\"8\"");
    auto* preview = dynamic_cast<TimestretchingPreviewAudioNode*> (node.get());
    ASSERT_NE (preview, nullptr);
    edit->getTempoSequence().getTempo (0)->setBpm (128.0);

    // Made again now that the tempo is set.
    node.reset();
    CreateAudioNodeParams params;
    node.reset (track->getClips()[0] != nullptr ? dynamic_cast<AudioClipBase*> (track->getClips()[0])->createAudioNode (params) : nullptr);
    preview = dynamic_cast<TimestretchingPreviewAudioNode*> (node.get());
    ASSERT_NE (preview, nullptr);
    EXPECT_NEAR (preview->getSpeedRatio(), 120.0 / 128.0, 1.0e-4);

    fervaline_test::ClipNodeRenderer renderer (*node);
    ASSERT_TRUE (preview->hasStretcher());
    const auto queuedBefore = runQueueWaitMsOfThisThread();
    auto out = renderer.render (3 * 44100);

    // Clicks every 60 / 128 s (20672 samples), not every 0.5 s (22050).
    auto onsets = findOnsets (out, 0.2f, 4410);
    ASSERT_GE (onsets.size(), 6);
    EXPECT_LT (onsets[0], 100);

    for (int i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR (onsets[i] - onsets[i - 1], 44100.0 * 60.0 / 128.0, 90.0) << "click " << i;

    EXPECT_EQ (preview->getNumRepositions(), 0) << "contiguous blocks keep the reader where it is";

    renderer.jumpTo (44100);
    renderer.next();
    EXPECT_EQ (preview->getNumRepositions(), 1);

    for (int i = 0; i < 20; ++i)
        renderer.next();

    EXPECT_EQ (preview->getNumRepositions(), 1);

    // How long the audio thread waited for the cache (the reads may wait up to 3 ms). A read's
    // time counts the machine's too: on a full one this ordinary thread waits for a CPU inside
    // it, for at most as long as it waited in the whole render.
    const auto queuedMs = runQueueWaitMsOfThisThread() - queuedBefore;
    std::cout << "[ preview ] longest cache wait " << preview->getLongestReadWaitMs() << " ms, "
              << preview->getNumMissedReads() << " missed reads, " << queuedMs << " ms waiting for a CPU" << std::endl;
    RecordProperty ("longestReadWaitMs", juce::String (preview->getLongestReadWaitMs(), 3).toStdString());
    EXPECT_LE (preview->getLongestReadWaitMs(), 3.0 + 2.0 + queuedMs);
}

TEST_F (PreviewNodeTest, PitchMakesUpForTheSourceRate)
{
    struct Case { const char* name; int fileRate; double outputRate; const char* pitch; double expectedPitch; };
    const Case cases[] =
    {
        { "48 kHz at 44.1 kHz, 2 up", 48000, 44100.0, "2", 12.0 * std::log2 (48000.0 / 44100.0) + 2.0 },
        { "44.1 kHz at 44.1 kHz",     44100, 44100.0, "0", 0.0 },
        { "44.1 kHz at 96 kHz, 3 down", 44100, 96000.0, "-3", 12.0 * std::log2 (44100.0 / 96000.0) - 3.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto item = makeItem (juce::String ("tone ") + juce::String (c.fileRate), { "synth", "1", "sine", "440" },
                              { "-r", juce::String (c.fileRate) });
        auto node = makePreviewNode (item, juce::String ("elastiqueMode=\"6\" pitchChange=\"") + c.pitch + "\"", "rootNote=\"0\"");
        auto* preview = dynamic_cast<TimestretchingPreviewAudioNode*> (node.get());
        ASSERT_NE (preview, nullptr);

        fervaline_test::ClipNodeRenderer renderer (*node, c.outputRate, 512);
        EXPECT_NEAR (preview->getStretchPitch(), c.expectedPitch, 1.0e-4);
        EXPECT_NEAR (preview->getStretchSpeed(), c.outputRate / c.fileRate, 1.0e-4);
        EXPECT_GE (preview->getFifoCapacity(), 512);
    }
}

TEST_F (PreviewNodeTest, WithoutAStretcherThePreviewIsSilentAndEveryBlockEnds)
{
    struct Case { const char* name; int fileRate; double outputRate; const char* mode; bool stretches; };
    const Case cases[] =
    {
        { "mode 0", 44100, 44100.0, "0", false },
        { "speed beyond the stretcher: 8 kHz at 96 kHz", 8000, 96000.0, "6", false },
        { "control: mode 6", 44100, 44100.0, "6", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto item = makeItem (juce::String ("tone ") + c.name, { "synth", "1", "sine", "440" }, { "-r", juce::String (c.fileRate) });
        auto node = makePreviewNode (item, juce::String ("elastiqueMode=\"") + c.mode + "\"", "rootNote=\"0\"");
        auto* preview = dynamic_cast<TimestretchingPreviewAudioNode*> (node.get());
        ASSERT_NE (preview, nullptr);

        fervaline_test::ClipNodeRenderer renderer (*node, c.outputRate, 512);
        EXPECT_EQ (preview->hasStretcher(), c.stretches);
        auto out = renderer.render ((int) c.outputRate / 2);
        EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()) > 0.1f, c.stretches);
    }
}
