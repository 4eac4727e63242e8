#include "support/fervaline_TestSupport.h"
#include "../support/fervaline_EffectTestFiles.h"

#include <effects/processors/fervaline_DelayDesignerAudioProcessor.h>
#include <effects/processors/fervaline_TapSyncGrid.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <thread>

namespace fervaline_test
{

using namespace fervaline;
using Echo = DelayDesignerAudioProcessor;

namespace
{
    /** A host position that says what the test wants. */
    struct FixedPlayHead  : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm.load());
            info.setTimeSignature (TimeSignature { numerator, denominator });
            return info;
        }

        std::atomic<double> bpm { 120.0 };
        int numerator = 4, denominator = 4;
    };

    juce::AudioBuffer<float> sine (double rate, double frequency, int numSamples, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> b (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }

        return b;
    }

    juce::AudioBuffer<float> noise (int numSamples, int seed = 7)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> b (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, random.nextFloat() - 0.5f);

        return b;
    }
}

//==============================================================================
struct EchoAtelier  : public ScratchAppDataTest
{
    std::unique_ptr<Echo> echo = std::make_unique<Echo>();

    void set (int index, float plain)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (echo->getParameters()[index]);
        ASSERT_NE (p, nullptr) << index;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void setTap (int tap, Echo::TapParameter role, float plain)     { set (Echo::getTapParameterIndex (tap, role), plain); }

    /** Only the wet sum, every ramp settled at its target. */
    void prepareWetOnly (double rate, int blockSize = 512)
    {
        set (Echo::dryIndex, 0.0f);
        set (Echo::wetIndex, 100.0f);
        echo->prepareToPlay (rate, blockSize);
    }

    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, out.getNumSamples() - start);
            float* channels[] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
            juce::AudioBuffer<float> view (channels, 2, n);
            echo->processBlock (view, midi);
        }

        return out;
    }
};

//==============================================================================
TEST_F (EchoAtelier, DescribesItselfAndHasTheTwoHundredSixtyEightParameters)
{
    EXPECT_EQ (echo->getName(), "#FEcho Atelier");
    ASSERT_EQ (echo->getParameters().size(), 268);
    EXPECT_EQ (echo->getParameterID (0), "Tap1tapEnable");
    EXPECT_EQ (echo->getParameterID (12), "Tap1level");
    EXPECT_EQ (echo->getParameterID (259), "Tap20level");
    EXPECT_EQ (echo->getParameterID (260), "sync");
    EXPECT_EQ (echo->getParameterID (267), "wet");
    EXPECT_EQ (echo->getParameterID (268), "");
    EXPECT_EQ (echo->getParameters()[14]->getName (100), "T2: Delay");
    EXPECT_EQ (echo->getNumPrograms(), 1);
    EXPECT_EQ (echo->getProgramName (0), "Factory Default");
}

TEST_F (EchoAtelier, AllTapsOffGivesSeventyPercentOfTheInput)
{
    echo->prepareToPlay (44100.0, 256);
    auto input = noise (4000);
    auto out = render (input, 256);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (c, i), 0.7f * input.getSample (c, i), 1.0e-6f) << c << " " << i;

    // The control: one tap on is heard.
    setTap (0, Echo::tapEnable, 1.0f);
    setTap (0, Echo::delayMS, 10.0f);
    echo->prepareToPlay (44100.0, 256);
    out = render (input, 256);
    EXPECT_GT (std::abs (out.getSample (0, 1000) - 0.7f * input.getSample (0, 1000)), 1.0e-3f);
}

TEST_F (EchoAtelier, AnImpulseComesBackWhereTheClosedFormPutsIt)
{
    // An impulse of 1 on the left and 0.5 on the right; a read at t lands at (fs - 1) x t, split
    // over two samples. At 44101 Hz (fs - 1) x t is a whole number for whole milliseconds.
    struct Echoed { int sample; float left, right; };
    struct Case
    {
        const char* name;
        double rate;
        std::function<void (EchoAtelier&)> configure;
        std::vector<Echoed> expected;
        int length;
    };

    auto tapAt = [] (int tap, float ms) {
        return [=] (EchoAtelier& t) { t.setTap (tap, Echo::tapEnable, 1.0f); t.setTap (tap, Echo::delayMS, ms); };
    };

    const Case cases[] = {
        { "250 ms at 44.1 kHz splits 0.25 / 0.75", 44100.0, tapAt (0, 250.0f),
          { { 11024, 0.25f, 0.125f }, { 11025, 0.75f, 0.375f } }, 12000 },
        { "1 ms reads as the 5 ms floor", 44100.0, tapAt (0, 1.0f),
          { { 220, 0.505f, 0.2525f }, { 221, 0.495f, 0.2475f } }, 1000 },
        { "10 s reaches the end of the line", 44101.0, tapAt (0, 10000.0f), { { 441000, 1.0f, 0.5f } }, 441100 },
        { "level -6 dB", 44101.0, [&] (EchoAtelier& t) { tapAt (3, 100.0f) (t); t.setTap (3, Echo::level, -6.0f); },
          { { 4410, 0.5012f, 0.2506f } }, 5000 },
        { "pan -1 puts the sum left", 44101.0, [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); t.setTap (0, Echo::pan, -1.0f); },
          { { 4410, 1.5f, 0.0f } }, 5000 },
        { "pan +1 puts the sum right", 44101.0, [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); t.setTap (0, Echo::pan, 1.0f); },
          { { 4410, 0.0f, 1.5f } }, 5000 },
        { "spread 0 is mono", 44101.0, [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); t.setTap (0, Echo::spread, 0.0f); },
          { { 4410, 0.75f, 0.75f } }, 5000 },
        { "spread 2 is wide", 44101.0, [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); t.setTap (0, Echo::spread, 2.0f); },
          { { 4410, 1.0f - 0.5f / 3.0f, 0.5f - 1.0f / 3.0f } }, 5000 },
        { "flip on tap 2 only", 44101.0,
          [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); tapAt (1, 200.0f) (t); t.setTap (1, Echo::flip, 1.0f); },
          { { 4410, 1.0f, 0.5f }, { 8820, 0.5f, 1.0f } }, 9000 },
        { "the feedback tap repeats at multiples of its delay", 44101.0,
          [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); t.set (Echo::feedbackEnableIndex, 1.0f);
                                 t.set (Echo::feedbackTapIndex, 1.0f); t.set (Echo::feedbackLevelIndex, -6.0f); },
          { { 4410, 1.0f, 0.5f }, { 8820, 0.5012f, 0.2506f }, { 13230, 0.2512f, 0.1256f } }, 14000 },
        { "feedback from a tap that is off gives none", 44101.0,
          [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); t.set (Echo::feedbackEnableIndex, 1.0f);
                                 t.set (Echo::feedbackTapIndex, 3.0f); t.set (Echo::feedbackLevelIndex, 0.0f); },
          { { 4410, 1.0f, 0.5f } }, 14000 },
        { "feedback switched off gives none", 44101.0,
          [&] (EchoAtelier& t) { tapAt (0, 100.0f) (t); t.set (Echo::feedbackTapIndex, 1.0f); t.set (Echo::feedbackLevelIndex, 0.0f); },
          { { 4410, 1.0f, 0.5f } }, 14000 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        echo = std::make_unique<Echo>();
        c.configure (*this);
        prepareWetOnly (c.rate);

        juce::AudioBuffer<float> impulse (2, c.length);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 0.5f);
        auto out = render (impulse, 512);

        // Everything not listed is silent.
        for (int i = 0; i < c.length; ++i)
        {
            float left = 0.0f, right = 0.0f;

            for (auto& e : c.expected)
                if (e.sample == i)
                {
                    left = e.left;
                    right = e.right;
                }

            // A delay parameter holds its milliseconds in single precision: a few 1e-8 s off.
            ASSERT_NEAR (out.getSample (0, i), left, 2.0e-3f) << "left at " << i;
            ASSERT_NEAR (out.getSample (1, i), right, 2.0e-3f) << "right at " << i;
        }
    }
}

TEST_F (EchoAtelier, AFilteredTapMatchesAFractionalDelayThroughScipysCookbookBiquads)
{
    constexpr double rate = 44100.0;
    setTap (0, Echo::tapEnable, 1.0f);
    setTap (0, Echo::delayMS, 12.345f);
    setTap (0, Echo::filterEnable, 1.0f);
    setTap (0, Echo::lowcut, 300.0f);
    setTap (0, Echo::highcut, 4000.0f);
    setTap (0, Echo::resonance, 0.8f);
    prepareWetOnly (rate);

    juce::TemporaryFile inFile (".wav"), oracleFile (".wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "32", "-e", "floating-point",
                           inFile.getFile().getFullPathName(), "synth", "1", "whitenoise", "vol", "0.5" }));
    auto input = readWav (inFile.getFile());
    ASSERT_EQ (input.getNumSamples(), 44100);
    input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());

    const auto position = (rate - 1.0) * (double) echo->getTapDelaySeconds (0);
    int exitCode = -1;
    auto output = runOracle ("tap_filter_delay.py", { inFile.getFile().getFullPathName(), oracleFile.getFile().getFullPathName(),
                                                      juce::String (position, 9), juce::String (rate), "4000", "300", "0.8" },
                             exitCode);
    ASSERT_EQ (exitCode, 0) << output;
    auto expected = readWav (oracleFile.getFile());
    ASSERT_EQ (expected.getNumSamples(), input.getNumSamples());

    auto ours = render (input, 512);
    EXPECT_LT (largestDifference (ours.getReadPointer (0), expected.getReadPointer (0), input.getNumSamples()), 1.0e-4f);
    EXPECT_LT (largestDifference (ours.getReadPointer (1), expected.getReadPointer (0), input.getNumSamples()), 1.0e-4f);

    // The control: the same tap unfiltered is told apart.
    echo = std::make_unique<Echo>();
    setTap (0, Echo::tapEnable, 1.0f);
    setTap (0, Echo::delayMS, 12.345f);
    prepareWetOnly (rate);
    auto unfiltered = render (input, 512);
    EXPECT_GT (largestDifference (unfiltered.getReadPointer (0), expected.getReadPointer (0), input.getNumSamples()), 1.0e-2f);
}

TEST_F (EchoAtelier, TranspositionMovesTheSpectralPeakAnOctaveAndRestsAsATwentyMillisecondDelay)
{
    constexpr double rate = 44100.0;
    juce::TemporaryFile outFile (".wav");
    const int fadeSamples = (int) (0.1 * rate) + 4410;   // the 100 ms fade and the tap's own 100 ms
    constexpr int count = 16384;
    const auto input = sine (rate, 1000.0, fadeSamples + count + 4410);

    struct Case { float semitones; double expectedHz; };

    for (auto c : { Case { 12.0f, 2000.0 }, Case { -12.0f, 500.0 }, Case { 5.0f, 1000.0 * std::pow (2.0, 5.0 / 12.0) } })
    {
        SCOPED_TRACE (c.semitones);
        echo = std::make_unique<Echo>();
        setTap (0, Echo::tapEnable, 1.0f);
        setTap (0, Echo::delayMS, 100.0f);
        setTap (0, Echo::transposeEnable, 1.0f);
        setTap (0, Echo::transpose, c.semitones);
        prepareWetOnly (rate);
        auto out = render (input, 512);
        ASSERT_TRUE (writeFloatWav (outFile.getFile(), out, rate));

        int exitCode = -1;
        auto text = runOracle ("spectrum_peak.py", { outFile.getFile().getFullPathName(), juce::String (fadeSamples), juce::String (count) },
                               exitCode);
        ASSERT_EQ (exitCode, 0) << text;
        auto numbers = juce::StringArray::fromTokens (text.trim(), " ", "");
        ASSERT_EQ (numbers.size(), 2) << text;
        EXPECT_LE (std::abs (numbers[0].getDoubleValue() - c.expectedHz), numbers[1].getDoubleValue()) << text;
    }

    // At 0 semitones the shifter is a plain 20 ms delay: an impulse comes back at 100 + 20 ms.
    echo = std::make_unique<Echo>();
    setTap (0, Echo::tapEnable, 1.0f);
    setTap (0, Echo::delayMS, 100.0f);
    setTap (0, Echo::transposeEnable, 1.0f);
    prepareWetOnly (44101.0);
    juce::AudioBuffer<float> impulse (2, 6000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    auto out = render (impulse, 512);

    for (int i = 0; i < impulse.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (0, i), i == 4410 + 882 ? 1.0f : 0.0f, 1.0e-4f) << i;
}

TEST_F (EchoAtelier, TheSyncGridGivesTheBarFractionsWithSwing)
{
    auto at = [] (double bpm, int numerator = 4)
    {
        juce::AudioPlayHead::CurrentPositionInfo p;
        p.resetToDefault();
        p.bpm = bpm;
        p.timeSigNumerator = numerator;
        p.timeSigDenominator = 4;
        return p;
    };

    struct Case { const char* name; int step, grid; float swing; double bpm; float seconds; };
    const Case cases[] = {
        { "quarter bar, step 2", 2, 0, 50.0f, 120.0, 1.0f },
        { "quarter bar, step 1", 1, 0, 50.0f, 120.0, 0.5f },
        { "swing 66 pushes an odd step", 1, 0, 66.0f, 120.0, 0.66f },
        { "swing leaves an even step", 2, 0, 66.0f, 120.0, 1.0f },
        { "step 3 with swing 66", 3, 0, 66.0f, 120.0, 1.66f },
        { "grid 10 is 1/128 of a bar", 2, 10, 50.0f, 120.0, 0.03125f },
        { "grid 1 is 1/6", 1, 1, 50.0f, 120.0, 2.0f / 6.0f },
        { "an unknown grid is 1/4", 1, 11, 50.0f, 120.0, 0.5f },
        { "clamped to 5 ms", 1, 10, 50.0f, 10000.0, 0.005f },
        { "clamped to 10 s", 2000, 0, 50.0f, 120.0, 10.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (TapSyncGrid::getSyncedDelaySeconds (c.step, c.grid, c.swing, at (c.bpm)), c.seconds, 1.0e-5f);
    }

    EXPECT_NEAR (TapSyncGrid::getSyncedDelaySeconds (1, 10, 50.0f, at (120.0)), 0.015625f, 1.0e-7f);

    // The search for a step: the tie goes to the first, and it ends at Note Delay's maximum.
    EXPECT_EQ (TapSyncGrid::findNearestStep (0.75f, 0, 50.0f, at (120.0)), 1);
    EXPECT_EQ (TapSyncGrid::findNearestStep (1.2f, 0, 50.0f, at (120.0)), 2);
    EXPECT_EQ (TapSyncGrid::findNearestStep (20.0f, 0, 50.0f, at (120.0)), 20);
    EXPECT_EQ (TapSyncGrid::findNearestStep (10.0f, 10, 50.0f, at (10000.0)), TapSyncGrid::maximumStep);
}

TEST_F (EchoAtelier, TapDelaysFollowTheHostTempoAndATempoOfZeroIsOneHundredTwenty)
{
    FixedPlayHead head;
    echo->setPlayHead (&head);
    set (Echo::syncIndex, 1.0f);
    setTap (0, Echo::delayIndex, 2.0f);
    echo->prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    struct Case { double bpm; float seconds; };

    for (auto c : { Case { 120.0, 1.0f }, Case { 60.0, 2.0f }, Case { 0.0, 1.0f }, Case { 240.0, 0.5f } })
    {
        SCOPED_TRACE (c.bpm);
        head.bpm = c.bpm;
        block.clear();
        echo->processBlock (block, midi);
        EXPECT_NEAR (echo->getTapDelaySeconds (0), c.seconds, 1.0e-6f);
    }

    // The change message reaches a listener on the message thread.
    struct Counter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++count; }
        int count = 0;
    } counter;

    echo->addChangeListener (&counter);
    head.bpm = 90.0;
    echo->processBlock (block, midi);
    EXPECT_TRUE (pumpUntil ([&] { return counter.count == 1; }));
    echo->processBlock (block, midi);
    deliverPendingMessages();
    EXPECT_EQ (counter.count, 1) << "an unchanged tempo sends nothing";

    head.numerator = 3;
    echo->processBlock (block, midi);
    EXPECT_TRUE (pumpUntil ([&] { return counter.count == 2; })) << "a new time signature sends one";
    EXPECT_NEAR (echo->getTapDelaySeconds (0), 2.0f * (60.0f / 90.0f) * 3.0f / 4.0f, 1.0e-6f);

    echo->prepareToPlay (48000.0, 64);
    EXPECT_TRUE (pumpUntil ([&] { return counter.count == 3; })) << "so does every prepare";
    EXPECT_EQ (echo->getLastPosition().bpm, 120.0);
    echo->removeChangeListener (&counter);
    echo->setPlayHead (nullptr);
}

TEST_F (EchoAtelier, SetTapDelaySecondsRoundTripsFreeAndOnTheGrid)
{
    struct Case { const char* name; bool sync; float seconds; float readBack; int step; };
    const Case cases[] = {
        { "free", false, 0.3217f, 0.3217f, 0 },
        { "free below the floor", false, 0.001f, 0.005f, 0 },
        { "free past the reach", false, 12.0f, 10.0f, 0 },
        { "synced tie goes to step 1", true, 0.75f, 0.5f, 1 },
        { "synced nearest", true, 1.2f, 1.0f, 2 },
        { "synced past the reach", true, 30.0f, 10.0f, 20 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        echo = std::make_unique<Echo>();
        set (Echo::syncIndex, c.sync ? 1.0f : 0.0f);
        echo->setTapDelaySeconds (4, c.seconds);
        EXPECT_NEAR (echo->getTapDelaySeconds (4), c.readBack, 1.0e-6f);

        if (c.sync)
            EXPECT_EQ (echo->getParameterValue (Echo::getTapParameterIndex (4, Echo::delayIndex))->load(), (float) c.step);
    }

    EXPECT_FALSE (echo->isTapEnabled (4));
    setTap (4, Echo::tapEnable, 1.0f);
    EXPECT_TRUE (echo->isTapEnabled (4));
    EXPECT_FALSE (echo->isTapEnabled (20));
}

TEST_F (EchoAtelier, ADelayChangeCrossfadesOverTenMilliseconds)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 64;
    setTap (0, Echo::tapEnable, 1.0f);
    setTap (0, Echo::delayMS, 100.0f);
    prepareWetOnly (rate, blockSize);

    const auto input = sine (rate, 440.0, 312 * blockSize);
    const int change = 12800;   // a block boundary
    juce::AudioBuffer<float> out;
    out.makeCopyOf (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        if (start == change)
            setTap (0, Echo::delayMS, 137.0f);

        float* channels[] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
        juce::AudioBuffer<float> view (channels, 2, blockSize);
        echo->processBlock (view, midi);
    }

    auto delayed = [&] (int i, double seconds)
    {
        const auto position = (rate - 1.0) * seconds;
        const auto whole = (int) std::floor (position);
        const auto frac = (float) (position - whole);
        return (1.0f - frac) * input.getSample (0, i - whole) + frac * input.getSample (0, i - whole - 1);
    };

    const int fade = (int) (rate * 0.01);
    float largestStep = 0.0f, sineStep = 0.0f;

    for (int i = 6000; i < input.getNumSamples(); ++i)
    {
        const auto y = out.getSample (0, i);
        largestStep = std::max (largestStep, std::abs (y - out.getSample (0, i - 1)));
        sineStep = std::max (sineStep, std::abs (input.getSample (0, i) - input.getSample (0, i - 1)));

        if (i < change)
            ASSERT_NEAR (y, delayed (i, 0.1), 5.0e-5f) << i;
        else if (i >= change + fade)
            ASSERT_NEAR (y, delayed (i, 0.137), 5.0e-5f) << i;
    }

    // Meanwhile both heads sound, and no sample jumps further than the sine itself moves.
    float largestMix = 0.0f;

    for (int i = change; i < change + fade; ++i)
        largestMix = std::max (largestMix, std::abs (out.getSample (0, i) - delayed (i, 0.137)));

    EXPECT_GT (largestMix, 0.05f);
    EXPECT_LT (largestStep, sineStep * 1.05f + 1.0f / (float) fade);
}

TEST_F (EchoAtelier, ABlockLongerThanTheShortestDelayRunsInPiecesAndEqualsSingleSamples)
{
    EXPECT_EQ (DelayTap::getPieceLength (44100.0, 0.005f, 1000), 210);
    EXPECT_EQ (DelayTap::getPieceLength (44100.0, 0.005f, 200), 200);
    EXPECT_EQ (DelayTap::getPieceLength (1000.0, 0.005f, 1000), 1);

    // A 5 ms tap feeding itself back hears, within one block, what the block wrote 5 ms before.
    auto configure = [this]
    {
        echo = std::make_unique<Echo>();
        setTap (0, Echo::tapEnable, 1.0f);
        setTap (0, Echo::delayMS, 5.0f);
        set (Echo::feedbackEnableIndex, 1.0f);
        set (Echo::feedbackLevelIndex, -3.0f);
        setTap (1, Echo::tapEnable, 1.0f);
        setTap (1, Echo::delayMS, 7.5f);
        echo->prepareToPlay (44100.0, 1000);
    };

    const auto input = noise (5000);
    configure();
    auto inBlocks = render (input, 1000);
    configure();
    auto inSingles = render (input, 1);

    for (int c = 0; c < 2; ++c)
        EXPECT_LT (largestDifference (inBlocks.getReadPointer (c), inSingles.getReadPointer (c), input.getNumSamples()), 1.0e-6f);
}

TEST_F (EchoAtelier, ReadersComeFromTheirPoolAndTheNewestAlwaysStays)
{
    setTap (0, Echo::tapEnable, 1.0f);
    echo->prepareToPlay (44100.0, 16);
    auto& tap = echo->getTapBank().getTap (0);
    ASSERT_EQ (tap.getNumReaders(), 1);

    juce::AudioBuffer<float> block (2, 16);
    juce::MidiBuffer midi;

    // A change every 16 samples outruns the 10 ms fades: the pool fills and the oldest go.
    for (int i = 0; i < 100; ++i)
    {
        setTap (0, Echo::delayMS, 100.0f + (float) i);
        block.clear();
        echo->processBlock (block, midi);
        ASSERT_LE (tap.getNumReaders(), DelayTap::readerPoolSize);
    }

    EXPECT_EQ (tap.getNumReaders(), DelayTap::readerPoolSize);

    // Once still, the faded readers go and the newest stays.
    for (int i = 0; i < 100; ++i)
        echo->processBlock (block, midi);

    EXPECT_EQ (tap.getNumReaders(), 1);
    EXPECT_NEAR (tap.getShortestDelay(), 0.199f, 1.0e-6f);
}

TEST_F (EchoAtelier, TheLastPositionIsReadSafelyWhileTheAudioThreadChangesTempo)
{
    // Meant for the ThreadSanitizer build: a reader on this thread, tempo changes on another.
    FixedPlayHead head;
    echo->setPlayHead (&head);
    set (Echo::syncIndex, 1.0f);
    echo->prepareToPlay (44100.0, 64);
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;

        for (int i = 0; i < 2000; ++i)
        {
            head.bpm = 60.0 + (i % 120);
            block.clear();
            echo->processBlock (block, midi);
        }

        done = true;
    });

    float lowest = 100.0f, highest = 0.0f;

    while (! done)
    {
        const auto s = echo->getTapDelaySeconds (0);
        lowest = std::min (lowest, s);
        highest = std::max (highest, s);
    }

    audio.join();
    EXPECT_GE (lowest, 60.0f / 179.0f - 1.0e-5f);
    EXPECT_LE (highest, 1.0f + 1.0e-5f);
    echo->setPlayHead (nullptr);
    deliverPendingMessages();
}

TEST_F (EchoAtelier, DraggingADelayAllocatesNothingOnTheAudioThread)
{
    int exitCode = -1;
    auto output = runProgram ({ getHelperProgram ("echo_atelier_allocations").getFullPathName() }, exitCode, 120000);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    EXPECT_EQ (counts["drag"], "0") << output;
    EXPECT_EQ (counts["readers"], juce::String (DelayTap::readerPoolSize)) << "the drag must fill the pool: " << output;
    EXPECT_GT (counts["control"].getIntValue(), 0) << "the probe must see a growing vector allocate";
}

//==============================================================================
TEST_F (EchoAtelier, BadInputNeitherHangsNorCrashes)
{
    {
        SCOPED_TRACE ("a rate of 1000 runs in pieces of a sample");
        setTap (0, Echo::tapEnable, 1.0f);
        setTap (0, Echo::delayMS, 5.0f);
        set (Echo::feedbackEnableIndex, 1.0f);
        echo->prepareToPlay (1000.0, 512);
        auto out = render (noise (2048), 512);

        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
    }

    {
        SCOPED_TRACE ("feedback tap 0 and 21 in a state are held to 1 and 20");
        for (auto stored : { 0.0f, 21.0f })
        {
            echo = std::make_unique<Echo>();
            auto state = echo->getParameterState().copyState();
            state.getChildWithProperty ("id", "feedbackTap").setProperty ("value", stored, nullptr);
            juce::MemoryOutputStream out;
            state.writeToStream (out);
            echo->setStateInformation (out.getData(), (int) out.getDataSize());
            set (Echo::feedbackEnableIndex, 1.0f);
            echo->prepareToPlay (44100.0, 64);
            EXPECT_EQ (echo->getTapBank().getFeedbackTapIndex(), stored < 1.0f ? 0 : 19);
        }
    }

    {
        SCOPED_TRACE ("NaN with feedback at +6 dB, finite again after prepare");
        echo = std::make_unique<Echo>();
        setTap (0, Echo::tapEnable, 1.0f);
        setTap (0, Echo::delayMS, 5.0f);
        setTap (0, Echo::filterEnable, 1.0f);
        setTap (0, Echo::transposeEnable, 1.0f);
        set (Echo::feedbackEnableIndex, 1.0f);
        set (Echo::feedbackLevelIndex, 6.0f);
        echo->prepareToPlay (44100.0, 256);
        auto input = noise (2048);
        input.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        render (input, 256);

        echo->prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> quiet (2, 4096);
        quiet.clear();
        auto out = render (quiet, 256);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << c << " " << i;
    }

    EXPECT_FALSE (echo->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
}

TEST_F (EchoAtelier, OpensTheGenericEditorOverItsParameters)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (echo->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (echo->getActiveEditor(), editor.get());
    EXPECT_GT (editor->getWidth(), 0);
    editor.reset();
    EXPECT_EQ (echo->getActiveEditor(), nullptr);
}

TEST_F (EchoAtelier, TheOutputCallbackSeesEveryProcessedBlockUntilCleared)
{
    int blocks = 0;
    float lastSample = 0.0f;
    echo->setOutputCallback ([&] (juce::AudioBuffer<float>& b) { ++blocks; lastSample = b.getSample (0, 0); });
    echo->prepareToPlay (44100.0, 32);

    juce::AudioBuffer<float> block (2, 32);
    block.clear();
    block.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    echo->processBlock (block, midi);
    EXPECT_EQ (blocks, 1);
    EXPECT_FLOAT_EQ (lastSample, 0.7f);

    echo->setOutputCallback ({});
    echo->processBlock (block, midi);
    EXPECT_EQ (blocks, 1);
}

} // namespace fervaline_test
