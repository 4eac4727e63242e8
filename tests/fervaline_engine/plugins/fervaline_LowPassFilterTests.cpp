#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_LowPassFilter.h"

using fervaline_engine::LowPassFilter;
namespace lpids = fervaline_engine::IDs;

class LowPassFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    juce::ReferenceCountedObjectPtr<LowPassFilter> makeFilter (float frequency, const juce::String& mode, double rate)
    {
        auto f = makeEffect<LowPassFilter> ("lowpass", { { lpids::frequency, frequency }, { lpids::mode, mode } });
        prepare (*f, rate);
        return f;
    }

    static juce::AudioBuffer<float> sine (int channels, int length, double frequency, double rate, float amplitude)
    {
        juce::AudioBuffer<float> b (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

        return b;
    }

    /** The level in dB of the second half of a channel against the amplitude given. */
    static double levelDb (const juce::AudioBuffer<float>& b, int channel, float amplitude)
    {
        const int half = b.getNumSamples() / 2;
        const double rms = b.getRMSLevel (channel, half, b.getNumSamples() - half);
        return juce::Decibels::gainToDecibels (rms * std::sqrt (2.0) / amplitude, -200.0);
    }
};

// The same Butterworth biquads as sox's "lowpass -2" and "highpass -2": a unit impulse through
// both, compared bin by bin from 20 Hz to 0.45 x the rate. The control compares a response with
// sox's at a frequency 5 % off, which the bound must catch.
TEST_F (LowPassFilterTest, ResponsesMatchSoxOnAnImpulse)
{
    if (! haveSox())
        FERVALINE_SKIP_UNLESS_PROMISED ("sox is not installed");

    constexpr double rate = 48000.0;
    constexpr int length = 16384;
    constexpr float height = 0.5f;
    auto folder = appDataFolder.getChildFile ("lpsox");
    folder.createDirectory();

    auto impulse = [] { juce::AudioBuffer<float> b (1, length); b.clear(); b.setSample (0, 0, height); return b; };
    auto impulseFile = folder.getChildFile ("impulse.wav");
    ASSERT_TRUE (writeWave (impulseFile, impulse(), rate));

    auto worstDifference = [&] (const juce::AudioBuffer<float>& ours, const juce::StringArray& soxEffect)
    {
        auto soxFile = folder.getChildFile ("sox.wav");
        juce::StringArray args { "-D", impulseFile.getFullPathName(), "-e", "floating-point", soxFile.getFullPathName() };
        args.addArray (soxEffect);
        juce::String output;

        if (! runSox (args, output))
        {
            ADD_FAILURE() << output;
            return 1000.0;
        }

        auto theirs = readWave (soxFile);
        EXPECT_EQ (theirs.getNumSamples(), length);
        double worst = 0.0;

        // Deep in the stop band (below -60 dB) both sides are at the end of single precision.
        const double passDb = 20.0 * std::log10 (height);

        for (double f = 20.0; f <= 0.45 * rate; f *= 1.05)
        {
            const double ourDb = responseDb (ours.getReadPointer (0), length, f, rate);
            const double theirDb = responseDb (theirs.getReadPointer (0), juce::jmin (length, theirs.getNumSamples()), f, rate);

            if (theirDb > passDb - 60.0)
                worst = juce::jmax (worst, std::abs (ourDb - theirDb));
        }

        return worst;
    };

    struct Case { const char* mode; float frequency; juce::StringArray soxEffect; };
    const Case cases[] = {
        { "lowpass",  1000.0f,  { "lowpass", "-2", "1000" } },
        { "lowpass",  12000.0f, { "lowpass", "-2", "12000" } },
        { "highpass", 150.0f,   { "highpass", "-2", "150" } },
        { "highpass", 5000.0f,  { "highpass", "-2", "5000" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.soxEffect.joinIntoString (" "));
        auto f = makeFilter (c.frequency, c.mode, rate);
        auto ours = impulse();
        process (*f, ours);
        EXPECT_LT (worstDifference (ours, c.soxEffect), 0.1);
    }

    auto control = makeFilter (1050.0f, "lowpass", rate);
    auto ours = impulse();
    process (*control, ours);
    EXPECT_GT (worstDifference (ours, { "lowpass", "-2", "1000" }), 0.1) << "the comparison must see a 5 % shift";
}

// A tone two octaves past the cut-off loses about 24 dB, one two octaves on the passing side
// keeps its level (the control); only the exact "highpass" turns the response round.
TEST_F (LowPassFilterTest, TonesBeyondTheCutOffAreAttenuatedAndOnlyHighpassSpelledSoTurnsItRound)
{
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.5f;

    struct Case { const char* mode; double tone; double lowestDb, highestDb; };
    const Case cases[] = {
        { "lowpass",  250.0,  -0.1, 0.01 },
        { "lowpass",  4000.0, -25.0, -23.0 },
        { "highpass", 4000.0, -0.1, 0.01 },
        { "highpass", 250.0,  -25.0, -23.0 },
        { "HighPass", 4000.0, -25.0, -23.0 },   // another spelling: low-pass
        { "bandpass", 250.0,  -0.1, 0.01 },
        { "",         4000.0, -25.0, -23.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.mode + "\" at " + juce::String (c.tone) + " Hz");
        auto f = makeFilter (1000.0f, c.mode, rate);
        auto b = sine (2, 48000, c.tone, rate, amplitude);
        EXPECT_EQ (process (*f, b), 2);

        for (int ch = 0; ch < 2; ++ch)
        {
            const double db = levelDb (b, ch, amplitude);
            EXPECT_GE (db, c.lowestDb) << "channel " << ch;
            EXPECT_LE (db, c.highestDb) << "channel " << ch;
        }
    }

    // A change of mode while playing turns the next block round.
    auto f = makeFilter (1000.0f, "lowpass", rate);
    auto b = sine (1, 48000, 4000.0, rate, amplitude);
    process (*f, b);
    EXPECT_LT (levelDb (b, 0, amplitude), -20.0);
    f->mode = "highpass";
    b = sine (1, 48000, 4000.0, rate, amplitude);
    process (*f, b);
    EXPECT_GT (levelDb (b, 0, amplitude), -0.1);
}

// The top of the range (22 kHz) lies above half of 22.05 and 32 kHz: the design frequency is
// held below 0.49 x the rate, so the filter stays stable and still passes a low tone unchanged.
TEST_F (LowPassFilterTest, TheTopFrequencyStaysStableAtLowRates)
{
    struct Case { double rate; float expectedDesign; };
    const Case cases[] = {
        { 22050.0, 0.49f * 22050.0f },
        { 32000.0, 0.49f * 32000.0f },
        { 48000.0, 22000.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        EXPECT_FLOAT_EQ (LowPassFilter::getDesignFrequency (22000.0f, c.rate), c.expectedDesign);

        for (auto mode : { "lowpass", "highpass" })
        {
            auto f = makeFilter (22000.0f, mode, c.rate);
            auto b = sine (1, (int) c.rate, juce::String (mode) == "lowpass" ? 100.0 : c.rate * 0.45, c.rate, 0.5f);
            process (*f, b);

            EXPECT_TRUE (allFinite (b));
            EXPECT_LT (b.getMagnitude (0, 0, b.getNumSamples()), 1.0f) << mode;

            if (juce::String (mode) == "lowpass")
                EXPECT_NEAR (levelDb (b, 0, 0.5f), 0.0, 0.1);
        }
    }
}

// Whatever comes in, what leaves lies within +-3; NaN and infinity leave as silence, and the
// filter does not stay broken for the blocks after.
TEST_F (LowPassFilterTest, OutputStaysWithinThreeAndBrokenInputLeavesAsSilence)
{
    auto f = makeFilter (4000.0f, "lowpass", 48000.0);

    juce::AudioBuffer<float> loud (3, 2048);     // 3 channels in: 2 out
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (c, i, (i / 64) % 2 == 0 ? 50.0f : -50.0f);

    EXPECT_EQ (process (*f, loud), 2);

    for (int c = 0; c < 2; ++c)
        EXPECT_LE (loud.getMagnitude (c, 0, loud.getNumSamples()), 3.0f);

    EXPECT_FLOAT_EQ (loud.getSample (0, 40), 3.0f);    // the clamp, not a smaller level

    auto broken = sine (2, 1024, 440.0, 48000.0, 0.5f);
    broken.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    broken.setSample (1, 20, std::numeric_limits<float>::infinity());
    process (*f, broken);
    EXPECT_TRUE (allFinite (broken));

    auto after = sine (2, 4096, 440.0, 48000.0, 0.5f);
    process (*f, after);
    EXPECT_TRUE (allFinite (after));
    EXPECT_NEAR (levelDb (after, 0, 0.5f), 0.0, 0.1);
    EXPECT_NEAR (levelDb (after, 1, 0.5f), 0.0, 0.1);
}

TEST_F (LowPassFilterTest, FrequencyTextsRoundAndParsesStayInTheRange)
{
    auto f = makeFilter (4000.0f, "lowpass", 48000.0);
    auto& p = *f->frequencyParam;

    struct Text { float value; const char* text; };
    for (auto& t : { Text { 4000.0f, "4000 Hz" }, Text { 150.6f, "151 Hz" }, Text { 10.0f, "10 Hz" } })
        EXPECT_EQ (p.valueToStringFunction (t.value), t.text);

    struct Parse { const char* text; float value; };
    for (auto& t : { Parse { "250 Hz", 250.0f }, Parse { "99999", 22000.0f }, Parse { "2", 10.0f }, Parse { "nan", 10.0f } })
        EXPECT_FLOAT_EQ (p.stringToValueFunction (t.text), t.value) << t.text;
}
