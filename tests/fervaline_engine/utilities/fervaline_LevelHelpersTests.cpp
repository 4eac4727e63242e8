#include <gtest/gtest.h>

#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"

#include <cmath>
#include <cstring>
#include <xmmintrin.h>

using namespace fervaline_engine;

namespace
{
    juce::AudioBuffer<float> makeBuffer (int numChannels, std::initializer_list<float> samples)
    {
        juce::AudioBuffer<float> buffer (numChannels, (int) samples.size());

        for (int channel = 0; channel < numChannels; ++channel)
        {
            int i = 0;

            for (auto s : samples)
                buffer.setSample (channel, i++, s);
        }

        return buffer;
    }

    juce::AudioBuffer<float> makeConstant (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

        return buffer;
    }
}

//==============================================================================
TEST (LevelHelpers, FaderPositionsAndDecibelsFollowTheFaderLaw)
{
    struct Case { float position, decibels; };

    const Case cases[] = {
        { 1.0f, 6.0f },
        { 0.5f, 20.0f * std::log (0.5f) + 6.0f },
        { std::exp (-0.3f), 0.0f },     // 0 dB sits at e^-0.3
        { 2.0f, 20.0f * std::log (2.0f) + 6.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_NEAR (faderPositionToDecibels (c.position), c.decibels, 1.0e-4f);
        EXPECT_NEAR (decibelsToFaderPosition (c.decibels), c.position, 1.0e-5f);
        EXPECT_NEAR (faderPositionToGain (c.position), std::pow (10.0f, c.decibels / 20.0f), 1.0e-4f);
        EXPECT_NEAR (gainToFaderPosition (std::pow (10.0f, c.decibels / 20.0f)), c.position, 1.0e-5f);
    }

    EXPECT_EQ (faderPositionToDecibels (0.0f), -100.0f);
    EXPECT_EQ (faderPositionToDecibels (-1.0f), -100.0f);
    EXPECT_EQ (decibelsToFaderPosition (-100.0f), 0.0f);
    EXPECT_EQ (decibelsToFaderPosition (-300.0f), 0.0f);
    EXPECT_EQ (faderPositionToGain (0.0f), 0.0f);
    EXPECT_EQ (gainToFaderPosition (0.0f), 0.0f);
    EXPECT_EQ (gainToDecibels (0.0f), -100.0f);
    EXPECT_EQ (gainToDecibels (-0.5f), -100.0f);
    EXPECT_NEAR (gainToDecibels (0.5f), -6.0206f, 1.0e-3f);
    EXPECT_NEAR (decibelsToGain (-6.0206f), 0.5f, 1.0e-4f);
}

TEST (LevelHelpers, DecibelTextsReadAndWriteMinusInfinity)
{
    // The toolkit's decibel text: a sign on every number, "-INF" for minus infinity.
    EXPECT_EQ (gainToDecibelString (1.0f), "+0.00 dB");
    EXPECT_EQ (gainToDecibelString (0.5f), "-6.02 dB");
    EXPECT_EQ (gainToDecibelString (2.0f), "+6.02 dB");
    EXPECT_EQ (gainToDecibelString (0.0f), "-INF dB");
    EXPECT_EQ (gainToDecibelString (-1.0f), "-INF dB");
    EXPECT_EQ (gainToDecibelString (1.0e-6f), "-INF dB");      // -120 dB is below the floor
    EXPECT_EQ (gainToDecibelString (0.0f, "off", false), "off");
    EXPECT_EQ (gainToDecibelString (0.5f, {}, false), "-6.02");

    struct Case { const char* text; float decibels; };

    const Case cases[] = {
        { "-3.5dB", -3.5f },
        { "-INF", -100.0f },
        { "INF dB", -100.0f },
        { " 6 dB", 6.0f },
        { "+2.25 dB", 2.25f },
        { "", 0.0f },
        { "loud", 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (parseDecibelString (c.text), c.decibels);
    }

    EXPECT_EQ (decibelStringToGain ("-INF"), 0.0f);
    EXPECT_NEAR (decibelStringToGain ("-6.0206 dB"), 0.5f, 1.0e-4f);
    EXPECT_NEAR (decibelStringToGain (gainToDecibelString (0.25f)), 0.25f, 1.0e-3f);
}

TEST (LevelHelpers, PanTextsNameTheSide)
{
    struct Case { float pan; const char* text; };

    const Case cases[] = {
        { 0.0f, "Centre" },
        { 0.0004f, "Centre" },
        { -0.0009f, "Centre" },
        { -0.5f, "-0.500 Left" },
        { 0.25f, "+0.250 Right" },
        { 1.0f, "+1.000 Right" },
        { -1.0f, "-1.000 Left" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.pan);
        EXPECT_EQ (getPanString (c.pan), c.text);
    }
}

TEST (LevelHelpers, PanLawChoicesAreInNumberOrder)
{
    const juce::StringArray laws { "Linear", "-2.5 dB Center", "-3.0 dB Center", "-4.5 dB Center", "-6.0 dB Center" };

    EXPECT_EQ (getPanLawChoices (false), laws);

    auto withDefault = getPanLawChoices (true);
    ASSERT_EQ (withDefault.size(), 6);
    EXPECT_EQ (withDefault[0], "(Use Default)");
    withDefault.remove (0);
    EXPECT_EQ (withDefault, laws);

    auto old = getDefaultPanLaw();
    setDefaultPanLaw (3);
    EXPECT_EQ (getDefaultPanLaw(), 3);
    setDefaultPanLaw (old);
}

TEST (LevelHelpers, PanLawsGiveTheirCentreAttenuation)
{
    struct Case { int law; float centreDb; };

    const Case cases[] = { { 1, -2.5f }, { 2, -3.0103f }, { 3, -4.515f }, { 4, -6.0206f }, { 17, -3.0103f } };

    auto unity = decibelsToFaderPosition (0.0f);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.law);
        float left = 0, right = 0;
        getGainsFromVolumeAndPan (c.law, unity, 0.0f, left, right);
        EXPECT_NEAR (gainToDecibels (left), c.centreDb, 0.02f);
        EXPECT_NEAR (left, right, 1.0e-6f);

        getGainsFromVolumeAndPan (c.law, unity, -1.0f, left, right);
        EXPECT_NEAR (left, 1.0f, 1.0e-5f);
        EXPECT_NEAR (right, 0.0f, 1.0e-5f);
    }

    float left = 0, right = 0;
    getGainsFromVolumeAndPan (2, 1.0f, 0.0f, left, right);
    EXPECT_NEAR (left, 0.7071f * faderPositionToGain (1.0f), 1.0e-4f);

    getGainsFromVolumeAndPan (0, 1.0f, 0.0f, left, right);
    EXPECT_FLOAT_EQ (left, faderPositionToGain (1.0f));
    EXPECT_FLOAT_EQ (right, faderPositionToGain (1.0f));

    getGainsFromVolumeAndPan (0, unity, 0.5f, left, right);
    EXPECT_NEAR (left, 0.5f, 1.0e-5f);
    EXPECT_NEAR (right, 1.5f, 1.0e-5f);

    getGainsFromVolumeAndPan (2, 0.0f, 0.3f, left, right);
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);
}

TEST (LevelHelpers, SemitoneTextsShowSignAndPlural)
{
    struct Case { double semitones; const char* text; };

    const Case cases[] = {
        { 3.0, "+3 semitones" },
        { 1.0, "+1 semitone" },
        { -1.0, "-1 semitone" },
        { 0.0, "0 semitones" },
        { 0.5, "+0.50 semitones" },
        { -2.25, "-2.25 semitones" },
        { 12.004, "+12 semitones" },
        { -7.001, "-7 semitones" },
        { 1.004, "+1 semitones" },      // not exactly one
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        EXPECT_EQ (getSemitonesString (c.semitones), c.text);
    }
}

//==============================================================================
TEST (LevelHelpers, ClampLimitsPeaksAndZeroesTheNoiseFloor)
{
    auto buffer = makeBuffer (2, { 0.5f, 4.0f, -4.0f, 3.0f, -0.001f, 0.001f, 0.0f });
    clampBufferSamples (buffer, 0, 3.0f, buffer.getNumSamples(), 0.0f);

    const float expectedNoThreshold[] = { 0.5f, 3.0f, -3.0f, 3.0f, -0.001f, 0.001f, 0.0f };

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            EXPECT_FLOAT_EQ (buffer.getSample (ch, i), expectedNoThreshold[i]) << ch << "/" << i;

    auto noisy = makeBuffer (1, { 0.01f, -0.01f, 0.1f, -0.1f, std::nanf (""), 0.05f });
    clampBufferSamples (noisy, 1, 1.0f, 4, 0.05f);

    EXPECT_FLOAT_EQ (noisy.getSample (0, 0), 0.01f);    // before the range
    EXPECT_FLOAT_EQ (noisy.getSample (0, 1), 0.0f);
    EXPECT_FLOAT_EQ (noisy.getSample (0, 2), 0.1f);
    EXPECT_FLOAT_EQ (noisy.getSample (0, 3), -0.1f);
    EXPECT_FLOAT_EQ (noisy.getSample (0, 4), 0.0f);     // NaN falls into the zero band
    EXPECT_FLOAT_EQ (noisy.getSample (0, 5), 0.05f);    // after the range
}

TEST (LevelHelpers, BufferOperationsIgnoreRangesOutsideTheBuffer)
{
    juce::AudioBuffer<float> empty (2, 0);
    clampBufferSamples (empty, 0, 1.0f, 10, 0.0f);
    addAntiDenormalNoise (empty, 0, 10);
    applyGainRamp (empty, 0, 10, 4, 0.0f, 1.0f);
    convertFloatToInt (empty);
    convertIntToFloat (empty);
    sanitiseAfterDenormals (empty);

    auto buffer = makeConstant (1, 4, 2.0f);
    clampBufferSamples (buffer, 2, 1.0f, 100, 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1), 2.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 1.0f);

    applyGainRamp (buffer, -5, 0, 1, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 2.0f);
}

TEST (LevelHelpers, DenormalFlagIsSeenOnceAndSanitisesTheBuffer)
{
    // Make sure denormals are not flushed here, then provoke a denormal operand.
    auto savedCsr = getFloatingPointStatus();
    _mm_setcsr (savedCsr & ~0x8040u);
    resetFloatingPoint();
    EXPECT_FALSE (checkAndClearDenormalFlag());

    volatile float tiny = 1.0e-39f;
    volatile float product = tiny * 2.0f;
    juce::ignoreUnused (product);

    auto buffer = makeBuffer (1, { 150.0f, 1.0e-6f, -0.5f });
    sanitiseAfterDenormals (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 100.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 2), -0.5f);
    EXPECT_FALSE (checkAndClearDenormalFlag());

    auto untouched = makeBuffer (1, { 150.0f });
    sanitiseAfterDenormals (untouched);    // no new flag: nothing happens
    EXPECT_FLOAT_EQ (untouched.getSample (0, 0), 150.0f);

    _mm_setcsr (savedCsr);
}

TEST (LevelHelpers, AntiDenormalNoiseReplacesSilenceAndAddsToSignal)
{
    auto signal = makeConstant (2, 8, 0.25f);
    addAntiDenormalNoise (signal, 0, 8);
    EXPECT_FLOAT_EQ (signal.getSample (1, 7), 0.25f + 4.5e-8f);

    juce::AudioBuffer<float> silent (2, 8);
    silent.clear();
    silent.getWritePointer (0)[0] = 0.7f;      // stale data behind a clear flag
    silent.clear();
    ASSERT_TRUE (silent.hasBeenCleared());
    addAntiDenormalNoise (silent, 0, 8);
    EXPECT_FALSE (silent.hasBeenCleared());
    EXPECT_FLOAT_EQ (silent.getSample (0, 0), 4.5e-8f);
    EXPECT_FLOAT_EQ (silent.getSample (1, 7), 4.5e-8f);
}

TEST (LevelHelpers, SilenceTestSeesThePeakAnywhere)
{
    struct Case { const char* name; std::vector<float> samples; bool silent; };

    std::vector<float> lastLoud (64, 0.0f);
    lastLoud.back() = 0.5f;

    std::vector<float> quiet (64, 0.0001f);
    std::vector<float> withNaN (64, 0.0f);
    withNaN[10] = std::nanf ("");

    const Case cases[] = {
        { "only the last sample is loud", lastLoud, false },
        { "all below the threshold", quiet, true },
        { "a NaN", withNaN, false },
        { "first loud", { 0.2f, 0.0f, 0.0f }, false },
        { "middle loud", { 0.0f, -0.2f, 0.0f }, false },
        { "exactly the threshold", { 0.000125f, -0.000125f }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isSilent (c.samples.data(), (int) c.samples.size()), c.silent);
    }

    EXPECT_TRUE (isSilent (nullptr, 0));
    EXPECT_TRUE (isSilent (quiet.data(), 0));
    EXPECT_TRUE (isAudible (0.00013f));
    EXPECT_TRUE (isAudible (-0.00013f));
    EXPECT_FALSE (isAudible (0.000125f));
}

TEST (LevelHelpers, IntegerConversionSaturatesAndRoundTrips)
{
    auto buffer = makeBuffer (1, { -1.5f, -1.0f, 1.0f, 2.0f, 0.5f, -0.25f, 0.0f, std::nanf ("") });
    convertFloatToInt (buffer);

    const juce::int32 expected[] = { std::numeric_limits<juce::int32>::min(), std::numeric_limits<juce::int32>::min(),
                                     2147483647, 2147483647, 1073741824, -536870912, 0, 0 };

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        juce::int32 value;
        std::memcpy (&value, buffer.getReadPointer (0) + i, sizeof (value));
        EXPECT_EQ (value, expected[i]) << i;
    }

    convertIntToFloat (buffer);
    const float back[] = { -1.0f, -1.0f, 1.0f, 1.0f, 0.5f, -0.25f, 0.0f, 0.0f };

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        EXPECT_NEAR (buffer.getSample (0, i), back[i], 1.0e-6f) << i;
}

TEST (LevelHelpers, AddWithRampStepsTheGain)
{
    auto source = makeConstant (1, 4, 1.0f);
    auto dest = makeConstant (1, 4, 1.0f);

    addFromWithRamp (dest, 0, 0, source, 0, 0, 4, 0.0f, 1.0f);
    const float expected[] = { 1.0f, 1.25f, 1.5f, 1.75f };

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (dest.getSample (0, i), expected[i]) << i;

    addFromWithRamp (dest, 0, 0, source, 0, 0, 4, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (dest.getSample (0, 0), 1.5f);

    juce::AudioBuffer<float> silent (1, 4);
    silent.clear();
    addFromWithRamp (dest, 0, 0, silent, 0, 0, 4, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (dest.getSample (0, 3), 2.25f);
}

TEST (LevelHelpers, FadeCurvesHaveTheirShapes)
{
    struct Case { int curve; float atQuarter; };

    const Case cases[] = {
        { 1, 0.25f },
        { 2, std::sin (0.25f * juce::MathConstants<float>::halfPi) },
        { 3, 1.0f - std::cos (0.25f * juce::MathConstants<float>::halfPi) },
        { 4, (1.0f - std::cos (0.25f * juce::MathConstants<float>::halfPi)) * 0.75f
                + std::sin (0.25f * juce::MathConstants<float>::halfPi) * 0.25f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.curve);
        for (int channels : { 1, 2, 3 })
        {
            SCOPED_TRACE (channels);
            auto buffer = makeConstant (channels, 8, 1.0f);
            applyGainRamp (buffer, 0, 8, c.curve, 0.0f, 1.0f);

            for (int ch = 0; ch < channels; ++ch)
            {
                EXPECT_NEAR (buffer.getSample (ch, 0), 0.0f, 1.0e-6f);
                EXPECT_NEAR (buffer.getSample (ch, 2), c.atQuarter, 1.0e-5f);
                EXPECT_NEAR (buffer.getSample (ch, 4), getFadeCurveGain (c.curve, 0.5f), 1.0e-5f);
                EXPECT_NEAR (buffer.getSample (ch, 7), getFadeCurveGain (c.curve, 0.875f), 1.0e-5f);
            }
        }
    }

    EXPECT_NEAR (getFadeCurveGain (4, 0.5f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (getFadeCurveGain (4, 1.0f), 1.0f, 1.0e-6f);

    auto fadeOut = makeConstant (2, 4, 1.0f);
    applyGainRamp (fadeOut, 0, 4, 2, 1.0f, 0.0f);
    EXPECT_NEAR (fadeOut.getSample (1, 0), 1.0f, 1.0e-6f);
    EXPECT_NEAR (fadeOut.getSample (1, 2), std::sin (0.5f * juce::MathConstants<float>::halfPi), 1.0e-6f);

    juce::AudioBuffer<float> silent (2, 4);
    silent.clear();
    applyGainRamp (silent, 0, 4, 3, 0.0f, 1.0f);
    EXPECT_TRUE (silent.hasBeenCleared());
}

TEST (LevelHelpers, FadeCurveDrawingFillsUnderTheCurve)
{
    for (int curve : { 1, 2, 3, 4 })
    {
        SCOPED_TRACE (curve);
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            drawFadeCurve (g, curve, image.getBounds().toFloat(), true);
        }

        EXPECT_GT (image.getPixelAt (58, 28).getAlpha(), 200);     // under the end of a fade-in
        EXPECT_LT (image.getPixelAt (1, 1).getAlpha(), 50);        // above its start
    }
}

TEST (LevelHelpers, RangeMappingsAndBands)
{
    EXPECT_FLOAT_EQ (mapRange (5.0f, 0.0f, 10.0f, 100.0f, 200.0f), 150.0f);
    EXPECT_FLOAT_EQ (mapFromProportion (0.25f, 2.0f, 10.0f), 4.0f);
    EXPECT_FLOAT_EQ (mapFromProportionLog (0.5f, 10.0f, 1000.0f), 100.0f);
    EXPECT_FLOAT_EQ (proportionOf (4.0f, 2.0f, 10.0f), 0.25f);
    EXPECT_FLOAT_EQ (proportionOfLog (100.0f, 10.0f, 1000.0f), 0.5f);

    auto band = getBandRange (1000.0f, 1.0f);     // one octave around 1 kHz
    EXPECT_NEAR (band.getStart(), 1000.0f / std::sqrt (2.0f), 0.01f);
    EXPECT_NEAR (band.getEnd(), 1000.0f * std::sqrt (2.0f), 0.01f);

    auto [middle, span] = getBandCentreAndSpan (1000.0f, 1.0f);
    EXPECT_NEAR (middle, (band.getStart() + band.getEnd()) / 2, 0.01f);
    EXPECT_NEAR (span, band.getLength(), 0.01f);
}
