#include "fervaline_DeviceTestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_WaveOutputDeviceInstance.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/playback/fervaline_LevelMeasurer.h"
#include "fervaline_engine/playback/devices/fervaline_EngineOutputDither.h"

using namespace fervaline_engine;

namespace
{
    /** Writes (channel + 1) x the level into every sample of each channel. */
    struct WaveOutputTestNode  : public AudioNode
    {
        explicit WaveOutputTestNode (float l)  : level (l) {}

        void getNodeProperties (NodeProperties& p) override         { p.hasAudio = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool keepAudio, bool) override          { return keepAudio; }
        void releaseResources() override                            {}
        void visitNodes (Visitor& v) override                       { v.visit (this); }
        bool isReadyToRender() override                             { return true; }

        // At level 0.25 channel 0 holds 0.25 and channel 1 holds 0.5, so swapped, copied and mixed
        // channels can be told apart by value.
        void renderOver (const NodeRenderContext& rc) override
        {
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample),
                                                   level * (float) (c + 1), rc.bufferNumSamples);
        }

        void renderAdding (const NodeRenderContext& rc) override    { renderOver (rc); }

        float level;
    };

    struct WaveOutputTestDither  : public OutputDither
    {
        void setLevels (float a, float o) noexcept override     { amplitude = a; offset = o; }
        // Adds a fixed 0.001 where a real dither would add noise, so one pass shows up as an exact
        // shift.
        void apply (float* samples, int n) noexcept override    { for (int i = 0; i < n; ++i) samples[i] += 0.001f; ++calls; }

        float amplitude = 0, offset = 0;
        int calls = 0;
    };

    struct WaveOutputTestMeter  : public OutputLevelMeter
    {
        void processBuffer (const juce::AudioBuffer<float>& b, int, int n) noexcept override
        {
            // Takes the largest absolute sample over all channels of the first n frames.
            lastPeak = b.getMagnitude (0, n);
            ++blocks;
        }

        float lastPeak = 0;
        int blocks = 0;
    };

    /** The outputs of one block: the device's channels as the instance left them. */
    std::vector<float> renderWaveOutputBlock (WaveOutputDeviceInstance& instance, int numOutputChannels)
    {
        constexpr int n = 16;
        juce::AudioBuffer<float> outputs (numOutputChannels, n);
        outputs.clear();
        PlayHead playHead;
        // The block covers 0 to 16 / 48000 s, about 0.33 ms, well inside the section being played.
        playHead.playSection (0.0, 10.0);
        instance.fillNextAudioBlock (playHead, { 0.0, n / 48000.0 }, outputs.getArrayOfWritePointers(), numOutputChannels, n);

        std::vector<float> firstSamples;

        // Reads the last frame, n - 1, of each channel, which is right only if the block was
        // filled to its end.
        for (int c = 0; c < numOutputChannels; ++c)
            firstSamples.push_back (outputs.getSample (c, n - 1));

        return firstSamples;
    }
}

class WaveOutputInstanceTest  : public fervaline_test::DeviceManagerTest {};

TEST_F (WaveOutputInstanceTest, ChannelsAreCopiedSwappedOrMixedDown)
{
    struct Case
    {
        const char* what;
        int left, right, deviceChannels;
        bool reversed;
        float level;
        std::vector<float> expected;
    };

    // A side of -1 is not used, and a channel past the device's end is treated the same way. With
    // one side left, that channel gets the mean of both: (0.25 + 0.5) / 2 = 0.375. In the last
    // case the node produces 2.5 and 5.0, and only the second is cut to 3.
    const Case cases[] = {
        { "stereo pair",                     0,  1, 2, false, 0.25f, { 0.25f, 0.5f } },
        { "reversed: channel 0 goes right",  0,  1, 2, true,  0.25f, { 0.5f, 0.25f } },
        { "mono output: half of each",       1, -1, 2, false, 0.25f, { 0.0f, 0.375f } },
        { "only a right channel",           -1,  0, 2, false, 0.25f, { 0.375f, 0.0f } },
        { "a pair past an odd device's end", 2,  3, 3, false, 0.25f, { 0.0f, 0.0f, 0.375f } },
        { "clamped to +-3",                  0,  1, 2, false, 2.5f,  { 2.5f, 3.0f } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WaveOutputDevice device ("Out", "JACK", c.left, c.right);
        device.setReversed (c.reversed);
        WaveOutputDeviceInstance instance (device, nullptr, nullptr);
        instance.replaceAudioNode (std::make_unique<WaveOutputTestNode> (c.level));
        instance.prepareToPlay (16, 24);
        // Exact comparison works here because 0.25, 0.375, 0.5, 2.5 and 3 all have exact float
        // values.
        EXPECT_EQ (renderWaveOutputBlock (instance, c.deviceChannels), c.expected);
    }

    WaveOutputDevice device ("Out", "JACK", 0, 1);
    // No node is ever set, so the cleared output buffer must come back as zeros.
    WaveOutputDeviceInstance silent (device, nullptr, nullptr);
    silent.prepareToPlay (16, 24);
    EXPECT_EQ (renderWaveOutputBlock (silent, 2), (std::vector<float> { 0.0f, 0.0f })) << "no node: silence";
}

TEST_F (WaveOutputInstanceTest, DitherLevelsFollowTheBitDepthAndRunPerChannelParity)
{
    struct Case { int bitDepth; double expectedAmplitude, expectedOffset; };

    // For a depth of b bits the amplitude is 2^-(b - 1) / 32767 and the offset 2^-b. A depth of 0
    // gets the 16-bit levels, and 40 gets those of 32 bits.
    for (auto c : { Case { 24, std::pow (2.0, -23) / 32767.0, std::pow (2.0, -24) },
                    Case { 16, std::pow (2.0, -15) / 32767.0, std::pow (2.0, -16) },
                    Case { 0,  std::pow (2.0, -15) / 32767.0, std::pow (2.0, -16) },
                    Case { 40, std::pow (2.0, -31) / 32767.0, std::pow (2.0, -32) } })
    {
        SCOPED_TRACE (c.bitDepth);
        auto [amplitude, offset] = WaveOutputDeviceInstance::getDitherLevels (c.bitDepth);
        EXPECT_FLOAT_EQ (amplitude, (float) c.expectedAmplitude);
        EXPECT_FLOAT_EQ (offset, (float) c.expectedOffset);
    }

    WaveOutputDevice device ("Out", "JACK", 0, 1);
    auto even = std::make_unique<WaveOutputTestDither>();
    auto odd = std::make_unique<WaveOutputTestDither>();
    // Both dithers are moved into the instance below, so plain pointers are kept to read their
    // counters. They stay valid only while the instance owns the objects.
    auto* evenPtr = even.get();
    auto* oddPtr = odd.get();
    // Handed over as a plain pointer, so it is declared before the instance and outlives it.
    WaveOutputTestMeter meter;
    auto made = device.createInstance (nullptr, nullptr, &meter, std::move (even), std::move (odd));
    auto& instance = *made;
    instance.replaceAudioNode (std::make_unique<WaveOutputTestNode> (0.25f));
    instance.prepareToPlay (16, 24);
    // Shows that the depth given to prepareToPlay() reached the dither, although dithering is
    // still switched off.
    EXPECT_FLOAT_EQ (evenPtr->offset, (float) std::pow (2.0, -24));

    renderWaveOutputBlock (instance, 2);
    EXPECT_EQ (evenPtr->calls + oddPtr->calls, 0) << "dithering is off";
    EXPECT_EQ (meter.blocks, 1);
    // The louder channel sets the peak: channel 1 carries 2 x 0.25.
    EXPECT_FLOAT_EQ (meter.lastPeak, 0.5f);

    // Set after prepareToPlay(), yet it takes effect from the next block without preparing again.
    device.setDitheringEnabled (true);
    auto out = renderWaveOutputBlock (instance, 2);
    // Each dither runs once for the block: channel 0 uses the even one and channel 1 the odd one.
    EXPECT_EQ (evenPtr->calls, 1);
    EXPECT_EQ (oddPtr->calls, 1);
    EXPECT_FLOAT_EQ (out[0], 0.251f);
}

TEST_F (WaveOutputInstanceTest, TheEngineDitherAndMeasurerServeAWaveOutput)
{
    WaveOutputDevice device ("Out", "JACK", 0, 1);
    LevelMeasurer measurer;
    LevelMeasurer::Client client;
    measurer.addClient (client);

    auto made = device.createInstance (nullptr, nullptr, &measurer, std::make_unique<EngineOutputDither>(),
                                       std::make_unique<EngineOutputDither>());
    // Prepared for 16 bits, where one step is 1 / 32768; the tolerance below allows four such
    // steps, about 0.00012.
    made->prepareToPlay (16, 16);
    device.setDitheringEnabled (true);

    // Silence stays exactly silent (control: the dither does move a signal, by about one step).
    made->replaceAudioNode (std::make_unique<WaveOutputTestNode> (0.0f));
    EXPECT_EQ (renderWaveOutputBlock (*made, 2), (std::vector<float> { 0.0f, 0.0f }));

    made->replaceAudioNode (std::make_unique<WaveOutputTestNode> (0.25f));
    auto out = renderWaveOutputBlock (*made, 2);
    EXPECT_NE (out[0], 0.25f);
    EXPECT_NEAR (out[0], 0.25f, 4.0 / 32768.0);

    // The measurer saw the block through the output's meter.
    EXPECT_NEAR (client.levels[0].levelDb.load(), juce::Decibels::gainToDecibels (0.25f), 0.1);
    // Removed while both objects still exist. The client is declared after the measurer, so it
    // would be destroyed first and leave the measurer holding a dead client.
    measurer.removeClient (client);
}
