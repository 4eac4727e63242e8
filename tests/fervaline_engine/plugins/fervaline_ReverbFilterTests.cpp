#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_ReverbFilter.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"

#include <xmmintrin.h>

using fervaline_engine::ReverbFilter;
namespace rvids = fervaline_engine::IDs;

class ReverbFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    juce::ReferenceCountedObjectPtr<ReverbFilter> makeReverb (const juce::NamedValueSet& properties = {})
    {
        return makeEffect<ReverbFilter> ("reverb", properties);
    }
};

TEST_F (ReverbFilterTest, ParametersShowAndReadTheirTexts)
{
    auto reverb = makeReverb();
    ASSERT_NE (reverb, nullptr) << "\"reverb\" must be registered";
    ASSERT_EQ (reverb->getNumAutomatableParameters(), 6);
    EXPECT_EQ (reverb->getName(), "Reverb");
    EXPECT_EQ (reverb->getShortName (5), "Reverb");
    EXPECT_EQ (reverb->getDescription(), "Reverb Plugin");

    const juce::StringArray ids { "room size", "damping", "wet level", "dry level", "width", "mode" };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (reverb->getAutomatableParameter (i)->paramID, ids[i]);

    struct Text { fervaline_engine::AutomatableParameter* p; float value; const char* text; };
    const Text texts[] = {
        { reverb->roomSizeParam.get(), 0.3f, "4" },
        { reverb->roomSizeParam.get(), 0.0f, "1" },
        { reverb->roomSizeParam.get(), 0.099f, "1" },
        { reverb->roomSizeParam.get(), 1.0f, "11" },
        { reverb->dampParam.get(), 0.5f, "50%" },
        { reverb->widthParam.get(), 0.999f, "99%" },
        { reverb->wetParam.get(), 0.33333334f, "+0.00 dB" },
        { reverb->dryParam.get(), 0.5f, "+0.00 dB" },
        { reverb->dryParam.get(), 0.0f, "-INF dB" },
        { reverb->modeParam.get(), 0.5f, "Freeze" },
        { reverb->modeParam.get(), 0.49f, "Normal" },
    };

    for (auto& t : texts)
    {
        SCOPED_TRACE (t.p->paramID + " " + juce::String (t.value));
        EXPECT_EQ (t.p->valueToString (t.value), t.text);
    }

    // Typed values are on the 0 .. 1 scale: "4" is not room size 4 of the text but 1.0.
    EXPECT_FLOAT_EQ (reverb->roomSizeParam->stringToValue ("4"), 1.0f);
    EXPECT_FLOAT_EQ (reverb->roomSizeParam->stringToValue ("0.4"), 0.4f);
    EXPECT_FLOAT_EQ (reverb->dampParam->stringToValue ("-3"), 0.0f);

    reverb->setRoomSize (7.0f);
    EXPECT_EQ (reverb->roomSize.get(), 1.0f);
    reverb->setWet (-1.0f);
    EXPECT_EQ (reverb->wet.get(), 0.0f);

    juce::ValueTree other (rvids::FILTER);
    other.setProperty (rvids::roomSize, 0.8f, nullptr).setProperty (rvids::mode, 1.0f, nullptr);
    reverb->restorePluginStateFromValueTree (other);
    EXPECT_EQ (reverb->roomSize.get(), 0.8f);
    EXPECT_EQ (reverb->mode.get(), 1.0f);
    EXPECT_EQ (reverb->damp.get(), 0.0f + 0.5f);   // absent from the source: kept
}

// Silence right after initialisation is not touched; an impulse keeps the reverb working until
// its tail is below the bound at the first, middle, lowest and highest samples of both channels,
// and from then on silent blocks are left as they are.
TEST_F (ReverbFilterTest, SilentBlocksAreSkippedOnceTheTailHasDied)
{
    auto reverb = makeReverb ({ { rvids::dry, 0.25f } });    // dry gain 0.5: processing shows
    prepare (*reverb, 48000.0);
    ASSERT_TRUE (reverb->isSkippingSilence());

    auto block = [] (float value, int loudAt = -1)
    {
        juce::AudioBuffer<float> b (2, 512);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, 512);

        if (loudAt >= 0)
            b.setSample (0, loudAt, 1.0f);

        return b;
    };

    // Below the bound: left as it came.
    auto quiet = block (0.0001f);
    process (*reverb, quiet, 512);
    EXPECT_EQ (quiet.getSample (0, 10), 0.0001f);
    EXPECT_TRUE (reverb->isSkippingSilence());

    // One loud sample away from the first and middle samples is seen by the lowest and highest.
    auto impulse = block (0.0f, 400);
    process (*reverb, impulse, 512);
    EXPECT_FALSE (reverb->isSkippingSilence());
    EXPECT_LT (impulse.getSample (0, 400), 0.65f) << "the dry signal must be (nearly, while the gain glides) halved";

    int blocksOfTail = 0;

    while (! reverb->isSkippingSilence() && blocksOfTail < 2000)
    {
        auto tail = block (0.0f);
        process (*reverb, tail, 512);
        ++blocksOfTail;
    }

    EXPECT_TRUE (reverb->isSkippingSilence());
    EXPECT_GT (blocksOfTail, 10) << "a tail lasts";
    EXPECT_LT (blocksOfTail, 2000);

    auto after = block (0.0001f);
    process (*reverb, after, 512);
    EXPECT_EQ (after.getSample (1, 300), 0.0001f);

    // The bound itself, and what lies just outside it.
    struct Case { int position; float value; bool silent; };
    const Case cases[] = { { 0, 0.000125f, true }, { 0, 0.00013f, false }, { 256, -0.00013f, false },
                           { 77, 0.00013f, false }, { 77, -0.000125f, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + " " + juce::String (c.value, 6));
        std::vector<float> samples (512, 0.0f);
        samples[(size_t) c.position] = c.value;
        EXPECT_EQ (ReverbFilter::isSilent (samples.data(), 512), c.silent);
    }
}

TEST_F (ReverbFilterTest, FreezeHoldsTheTailAndIgnoresNewInput)
{
    auto reverb = makeReverb ({ { rvids::dry, 0.0f }, { rvids::roomSize, 0.9f } });
    prepare (*reverb, 44100.0);

    juce::AudioBuffer<float> noise (2, 4410);
    juce::Random r (5);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4410; ++i)
            noise.setSample (c, i, r.nextFloat() - 0.5f);

    process (*reverb, noise);
    reverb->setMode (1.0f);

    // Frozen, ten seconds of silence later the tail still sounds; a new loud input is not added.
    juce::AudioBuffer<float> later (2, 441000);
    later.clear();
    process (*reverb, later);
    const float held = later.getRMSLevel (0, 440000, 1000);
    EXPECT_GT (held, 0.01f);

    juce::AudioBuffer<float> loud (2, 44100);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (loud.getWritePointer (c), 0.9f, 44100);

    process (*reverb, loud);
    EXPECT_LT (loud.getRMSLevel (0, 43000, 1000), held * 2.0f);

    // Normal again: the tail decays.
    reverb->setMode (0.0f);
    juce::AudioBuffer<float> decay (2, 441000);
    decay.clear();
    process (*reverb, decay);
    EXPECT_LT (decay.getRMSLevel (0, 440000, 1000), held * 0.01f);
}

// Against sox's reverb (the same comb-and-all-pass design, with its own scaling of the settings)
// on one impulse: both tails fall, and a larger room makes both last longer. The decay time is
// where the tail's energy, summed from the end, falls 30 dB below its start (a Schroeder curve).
TEST_F (ReverbFilterTest, TailsLengthenWithTheRoomAsSoxsDo)
{
    if (! haveSox())
        FERVALINE_SKIP_UNLESS_PROMISED ("sox is not installed");

    constexpr double rate = 48000.0;
    constexpr int length = 4 * 48000;
    auto folder = appDataFolder.getChildFile ("reverbsox");
    folder.createDirectory();

    juce::AudioBuffer<float> impulse (1, length);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    auto impulseFile = folder.getChildFile ("impulse.wav");
    ASSERT_TRUE (writeWave (impulseFile, impulse, rate));

    auto decaySeconds = [] (const float* samples, int num, double fs)
    {
        std::vector<double> energy ((size_t) num + 1, 0.0);

        for (int i = num; --i >= 0;)
            energy[(size_t) i] = energy[(size_t) i + 1] + (double) samples[i] * samples[i];

        for (int i = 0; i < num; ++i)
            if (energy[(size_t) i] < energy[0] * 0.001)
                return i / fs;

        return num / fs;
    };

    double ourTimes[2] {}, soxTimes[2] {};
    const float rooms[] = { 0.3f, 0.8f };

    for (int k = 0; k < 2; ++k)
    {
        auto reverb = makeReverb ({ { rvids::dry, 0.0f }, { rvids::roomSize, rooms[k] }, { rvids::damp, 0.5f } });
        prepare (*reverb, rate);
        juce::AudioBuffer<float> ours (2, length);
        ours.clear();
        ours.setSample (0, 0, 0.5f);
        ours.setSample (1, 0, 0.5f);
        process (*reverb, ours);
        ourTimes[k] = decaySeconds (ours.getReadPointer (0), length, rate);

        auto soxFile = folder.getChildFile ("sox.wav");
        juce::String output;
        ASSERT_TRUE (runSox ({ "-D", impulseFile.getFullPathName(), "-e", "floating-point", soxFile.getFullPathName(),
                               "reverb", "-w", juce::String (juce::roundToInt (rooms[k] * 100)), "50", "100" }, output)) << output;
        auto theirs = readWave (soxFile);
        ASSERT_GT (theirs.getNumSamples(), 0);
        soxTimes[k] = decaySeconds (theirs.getReadPointer (0), theirs.getNumSamples(), rate);
    }

    SCOPED_TRACE (juce::String::formatted ("ours %.3f / %.3f s, sox %.3f / %.3f s", ourTimes[0], ourTimes[1], soxTimes[0], soxTimes[1]));
    EXPECT_GT (ourTimes[0], 0.05);
    EXPECT_GT (ourTimes[1], ourTimes[0] * 1.5);
    EXPECT_GT (soxTimes[1], soxTimes[0] * 1.5);

    // The same order of length as sox's for the same room.
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_GT (ourTimes[k], soxTimes[k] / 4.0) << k;
        EXPECT_LT (ourTimes[k], soxTimes[k] * 4.0) << k;
    }
}

// Three channels in leave as two, a single one is reverberated on its own; a denormal reaching
// the reverberator (flush modes off) leaves the processor's flag cleared after the block.
TEST_F (ReverbFilterTest, AtMostTwoChannelsLeaveAndTheDenormalFlagIsCleared)
{
    for (int channels : { 3, 2, 1 })
    {
        SCOPED_TRACE (channels);
        auto reverb = makeReverb();
        prepare (*reverb, 44100.0);

        juce::AudioBuffer<float> b (channels, 4096);
        b.clear();
        for (int c = 0; c < channels; ++c)
            b.setSample (c, 0, 0.8f);

        EXPECT_EQ (process (*reverb, b, 512), juce::jmin (channels, 2));
        EXPECT_GT (b.getRMSLevel (0, 2048, 2048), 1.0e-4f) << "the tail sounds on channel 0";
    }

    const auto savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr & ~0x8040u);    // flush-to-zero and denormals-are-zero off

    auto reverb = makeReverb();
    prepare (*reverb, 44100.0);
    juce::AudioBuffer<float> loud (2, 512);
    loud.clear();
    loud.setSample (0, 0, 1.0f);
    process (*reverb, loud, 512);

    juce::AudioBuffer<float> b (2, 512);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0e-3f, 512);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 1.0e-3f, 512);
    b.setSample (0, 128, 1.0e-40f);
    fervaline_engine::resetFloatingPoint();
    process (*reverb, b, 512);
    EXPECT_EQ (fervaline_engine::getFloatingPointStatus() & 0x0002u, 0u);
    EXPECT_TRUE (allFinite (b));

    _mm_setcsr (savedCsr);
}
