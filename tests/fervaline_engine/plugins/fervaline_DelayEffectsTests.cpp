#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_ChorusFilter.h"
#include "fervaline_engine/plugins/fervaline_DelayFilter.h"
#include "fervaline_engine/plugins/fervaline_PhaserFilter.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"

#include <xmmintrin.h>

using fervaline_engine::ChorusFilter;
using fervaline_engine::DelayFilter;
using fervaline_engine::PhaserFilter;
namespace fxids = fervaline_engine::IDs;

class DelayEffectsTest  : public fervaline_test::MixEffectTest
{
protected:
    static juce::AudioBuffer<float> impulseAt (int channels, int length, int position, float height = 1.0f)
    {
        juce::AudioBuffer<float> b (channels, length);
        b.clear();

        for (int c = 0; c < channels; ++c)
            b.setSample (c, position, height);

        return b;
    }

    /** The positions of the samples above the threshold in channel 0. */
    static juce::Array<int> peaks (const juce::AudioBuffer<float>& b, float threshold, int channel = 0)
    {
        juce::Array<int> found;

        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (channel, i)) > threshold)
                found.add (i);

        return found;
    }
};

//==============================================================================
TEST_F (DelayEffectsTest, DelayEchoesExactlyItsLengthLaterWithAnEqualPowerMix)
{
    struct Case { double rate; int lengthMs; float mix; int echoAt; float dry, wet; };
    const Case cases[] = {
        { 44100.0, 150, 0.3f, 6615, 0.8910065f, 0.4539905f },
        { 44100.0, 150, 0.0f, 6615, 1.0f, 0.0f },
        { 44100.0, 150, 0.5f, 6615, 0.7071068f, 0.7071068f },
        { 44100.0, 150, 1.0f, 6615, 0.0f, 1.0f },
        { 22050.0, 150, 0.5f, 3307, 0.7071068f, 0.7071068f },   // 3307.5 samples: the whole part
        { 32000.0, 150, 0.5f, 4800, 0.7071068f, 0.7071068f },
        { 48000.0, 0, 0.5f, 1, 0.7071068f, 0.7071068f },        // under a sample: one sample
        { 48000.0, -20, 0.5f, 1, 0.7071068f, 0.7071068f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.lengthMs) + " ms, mix " + juce::String (c.mix));
        auto delay = makeEffect<DelayFilter> ("delay", { { fxids::length, c.lengthMs }, { fxids::mix, c.mix },
                                                         { fxids::feedback, -30.0f } });
        ASSERT_NE (delay, nullptr) << "\"delay\" must be registered";
        prepare (*delay, c.rate);

        auto b = impulseAt (2, c.echoAt * 3 + 600, 100);
        EXPECT_EQ (process (*delay, b), 2);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_FLOAT_EQ (b.getSample (ch, 100), c.dry);
            EXPECT_FLOAT_EQ (b.getSample (ch, 100 + c.echoAt), c.wet);
        }

        // Feedback at -30 dB is off: one echo and no more.
        auto expected = juce::Array<int>();

        if (c.dry > 0.0f)     expected.add (100);
        if (c.wet > 0.0f)     expected.add (100 + c.echoAt);

        EXPECT_EQ (peaks (b, 1.0e-3f), expected);
    }
}

TEST_F (DelayEffectsTest, DelayFeedbackRepeatsAtItsLevelAndStopsAtMinusThirty)
{
    struct Case { float feedbackDb; int repeats; };
    const Case cases[] = { { -6.0f, 4 }, { -29.9f, 4 }, { -30.0f, 1 }, { -45.0f, 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.feedbackDb);
        auto delay = makeEffect<DelayFilter> ("delay", { { fxids::length, 10 }, { fxids::mix, 1.0f },
                                                         { fxids::feedback, c.feedbackDb } });
        prepare (*delay, 48000.0);
        auto b = impulseAt (1, 2400, 0);
        process (*delay, b);

        const float g = c.feedbackDb > -30.0f ? juce::Decibels::decibelsToGain (juce::jmax (-30.0f, c.feedbackDb)) : 0.0f;

        for (int k = 1; k <= 4; ++k)
            EXPECT_NEAR (b.getSample (0, 480 * k), k <= c.repeats ? std::pow (g, (float) (k - 1)) : 0.0f, 1.0e-6f) << k;
    }
}

TEST_F (DelayEffectsTest, DelayParametersReadAndShowTheirTexts)
{
    auto delay = makeEffect<DelayFilter> ("delay");
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (delay->getName(), "Delay");
    EXPECT_EQ (delay->getShortName (10), "Delay");
    EXPECT_EQ (delay->mixParam->valueToString (0.3f), "30% wet");
    EXPECT_EQ (delay->feedbackParam->valueToString (-6.0f), "-6.00 dB");
    EXPECT_FLOAT_EQ (delay->feedbackParam->stringToValue ("-12.5 dB"), -12.5f);
    EXPECT_FLOAT_EQ (delay->feedbackParam->stringToValue ("-INF"), -30.0f);
    EXPECT_FLOAT_EQ (delay->mixParam->stringToValue ("2"), 1.0f);

    // Restored from another plug-in's tree: all three.
    juce::ValueTree other (fxids::FILTER);
    other.setProperty (fxids::feedback, -12.0f, nullptr).setProperty (fxids::mix, 0.75f, nullptr).setProperty (fxids::length, 333, nullptr);
    delay->restorePluginStateFromValueTree (other);
    EXPECT_EQ (delay->feedbackDb.get(), -12.0f);
    EXPECT_EQ (delay->mix.get(), 0.75f);
    EXPECT_EQ (delay->lengthMs.get(), 333);
}

// Growing while playing: the longer line comes from the message thread, and the room it adds
// reads as silence; the old content stays. Values from a file that are NaN or huge give finite
// output at a bounded line.
TEST_F (DelayEffectsTest, LinesGrowWhilePlayingWithSilentNewRoom)
{
    {
        auto delay = makeEffect<DelayFilter> ("delay", { { fxids::length, 100 }, { fxids::mix, 1.0f }, { fxids::feedback, -30.0f } });
        prepare (*delay, 48000.0);

        juce::AudioBuffer<float> ones (1, 9600);
        ones.clear();
        juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 9600);
        process (*delay, ones);
        EXPECT_EQ (ones.getSample (0, 9599), 1.0f);

        delay->lengthMs = 300;
        juce::AudioBuffer<float> more (1, 14400);
        juce::FloatVectorOperations::fill (more.getWritePointer (0), 1.0f, 14400);
        process (*delay, more);

        int silent = 0, held = 0;

        for (int i = 0; i < 14400; ++i)
        {
            const float v = more.getSample (0, i);
            ASSERT_TRUE (v == 0.0f || v == 1.0f) << i << ": " << v;
            (v == 0.0f ? silent : held)++;
        }

        // 100 ms of the old line, 200 ms of new room, then the new input coming round.
        EXPECT_EQ (held, 14400 - 9600);
        EXPECT_EQ (silent, 9600);
    }

    {
        auto chorus = makeEffect<ChorusFilter> ("chorus", { { fxids::mixProportion, 1.0f } });
        ASSERT_NE (chorus, nullptr) << "\"chorus\" must be registered";
        prepare (*chorus, 48000.0);
        juce::AudioBuffer<float> b (2, 48000);
        b.clear();

        for (int i = 0; i < 48000; ++i)
            b.setSample (0, i, std::sin (i * 0.05f)), b.setSample (1, i, std::sin (i * 0.07f));

        process (*chorus, b);
        chorus->depthMs = 60.0f;      // three times the line's room
        process (*chorus, b);
        EXPECT_TRUE (allFinite (b));
        EXPECT_LE (b.getMagnitude (0, 48000), 1.01f);
    }

    struct Bad { const char* type; juce::Identifier id; juce::var value; };
    const Bad bad[] = {
        { "delay", fxids::length, 2000000000 },
        { "delay", fxids::feedback, std::numeric_limits<double>::quiet_NaN() },
        { "delay", fxids::mix, 1.0e30 },
        { "chorus", fxids::depthMs, 1.0e9 },
        { "chorus", fxids::speedHz, std::numeric_limits<double>::quiet_NaN() },
        { "chorus", fxids::width, std::numeric_limits<double>::infinity() },
        { "phaser", fxids::feedback, 5.0 },
        { "phaser", fxids::depth, 1000.0 },
        { "phaser", fxids::rate, std::numeric_limits<double>::quiet_NaN() },
    };

    for (auto& c : bad)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.id.toString() + " " + c.value.toString());
        juce::ValueTree v (fxids::FILTER);
        v.setProperty (fxids::type, c.type, nullptr).setProperty (c.id, c.value, nullptr);
        auto f = manager().createFilter (*edit, v);
        ASSERT_NE (f, nullptr);
        prepare (*f, 48000.0);

        juce::AudioBuffer<float> b (2, 48000);
        juce::Random r (3);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 48000; ++i)
                b.setSample (ch, i, r.nextFloat() - 0.5f);

        process (*f, b);
        EXPECT_TRUE (allFinite (b));
        EXPECT_LE (b.getMagnitude (0, 48000), 100.0f);
        f->baseClassDeinitialise();
    }
}

//==============================================================================
// The sweep's delay, found from impulses every 10 ms through the wet signal alone: the second
// channel runs a quarter period ahead with width 0.5 and with the first at width 0; and after
// minutes of play the sweep still moves over its whole depth.
TEST_F (DelayEffectsTest, ChorusChannelsSweepApartByTheWidth)
{
    constexpr double rate = 48000.0;
    constexpr int spacing = 480, length = 2 * 48000;

    auto delays = [&] (int channel, const juce::AudioBuffer<float>& out, int firstImpulse)
    {
        juce::Array<double> found;

        for (int start = firstImpulse; start + spacing * 4 < out.getNumSamples(); start += spacing)
        {
            double sum = 0.0, weighted = 0.0;

            for (int i = start + 900; i < start + 1200 && i < out.getNumSamples(); ++i)
            {
                const double v = out.getSample (channel, i);
                sum += v;
                weighted += v * (i - start);
            }

            found.add (sum > 0.5 ? weighted / sum : -1.0);
        }

        return found;
    };

    auto run = [&] (float width, int silentSeconds, juce::Array<double>& left, juce::Array<double>& right)
    {
        auto chorus = makeEffect<ChorusFilter> ("chorus", { { fxids::width, width }, { fxids::mixProportion, 1.0f },
                                                            { fxids::depthMs, 3.0f }, { fxids::speedHz, 1.0f } });
        prepare (*chorus, rate);

        // Minutes of play before the impulses: the phase has gone round many times.
        juce::AudioBuffer<float> quiet (2, 48000);

        for (int s = 0; s < silentSeconds; ++s)
        {
            quiet.clear();
            process (*chorus, quiet, 512);
        }

        juce::AudioBuffer<float> b (2, length);
        b.clear();

        for (int i = 0; i < length; i += spacing)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, 1.0f);

        process (*chorus, b, 512);
        left = delays (0, b, 0);
        right = delays (1, b, 0);
    };

    // low 960, high 1104 samples: the centre is 1032, the sweep +-72.
    juce::Array<double> l, r;
    run (0.5f, 0, l, r);
    ASSERT_GT (l.size(), 150);
    const int quarter = 48000 / 4 / spacing;   // impulses per quarter period

    for (int k = 0; k + quarter < l.size(); ++k)
        ASSERT_NEAR (r[k], l[k + quarter], 1.0) << k;

    EXPECT_NEAR (juce::findMinimum (l.getRawDataPointer(), l.size()), 960.0, 3.0);
    EXPECT_NEAR (juce::findMaximum (l.getRawDataPointer(), l.size()), 1104.0, 3.0);

    run (0.0f, 0, l, r);
    EXPECT_EQ (l, r);

    // After ten minutes the sweep still takes one second a turn over its whole depth (a phase
    // that only grows moves by whole rounding steps by then, here almost twice as fast).
    run (0.5f, 600, l, r);
    EXPECT_GT (juce::findMaximum (l.getRawDataPointer(), l.size()) - juce::findMinimum (l.getRawDataPointer(), l.size()), 140.0);

    for (int k = 0; k + 100 < l.size(); ++k)
        ASSERT_NEAR (l[k + 100], l[k], 1.0) << k;
}

//==============================================================================
// Held still (rate 0, depth 0) the phaser is time-invariant: its response must be that of four
// first-order all-passes at the lowest sweep point, mixed 1:1 with the dry signal, with the
// feedback loop around the four: H = 1 + A / (1 - fb z^-1 A), A = ((a - z^-1) / (1 - a z^-1))^4.
TEST_F (DelayEffectsTest, PhaserHeldStillIsFourAllPassesAndTheDrySignal)
{
    constexpr double rate = 48000.0;
    constexpr int length = 1 << 16;

    for (float fb : { 0.0f, 0.5f, -0.6f })
    {
        SCOPED_TRACE (fb);
        auto phaser = makeEffect<PhaserFilter> ("phaser", { { fxids::rate, 0.0f }, { fxids::depth, 0.0f }, { fxids::feedback, fb } });
        ASSERT_NE (phaser, nullptr) << "\"phaser\" must be registered";
        prepare (*phaser, rate);

        auto b = impulseAt (1, length, 0);
        process (*phaser, b);

        const double w = 100.0 * juce::MathConstants<double>::pi / rate;
        const double a = (1.0 - w) / (1.0 + w);
        double worst = 0.0;

        for (double f = 20.0; f < 20000.0; f *= 1.1)
        {
            const auto z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / rate);
            const auto ap = std::pow ((a - z1) / (1.0 - a * z1), 4);
            const auto h = 1.0 + ap / (1.0 - (double) fb * z1 * ap);
            const double expectedDb = 20.0 * std::log10 (std::max (1.0e-6, std::abs (h)));

            // Deep notches are left out: there the single-precision output rounds.
            if (expectedDb > -40.0)
                worst = std::max (worst, std::abs (responseDb (b.getReadPointer (0), length, f, rate) - expectedDb));
        }

        EXPECT_LT (worst, 0.05);
    }
}

// With feedback 0 and the real sweep, against a loop written here from the same description:
// the corner moves up from 100 pi / rate, reversing at 2^depth times that.
TEST_F (DelayEffectsTest, PhaserSweepsUpFromItsLowestPoint)
{
    constexpr double rate = 44100.0;
    constexpr int length = 3 * 44100 - 1000;
    auto phaser = makeEffect<PhaserFilter> ("phaser", { { fxids::feedback, 0.0f }, { fxids::rate, 2.0f }, { fxids::depth, 2.0f } });
    prepare (*phaser, rate);

    juce::AudioBuffer<float> b (1, length);
    juce::Random r (9);

    for (int i = 0; i < length; ++i)
        b.setSample (0, i, r.nextFloat() - 0.5f);

    juce::AudioBuffer<float> in (b);
    process (*phaser, b, 300);

    const double lowest = 100.0 * juce::MathConstants<double>::pi / rate;
    const double highest = (float) (4.0 * lowest);
    const double up = std::pow (2.0, 2.0 / (rate / 2.0));
    double w = lowest, factor = up, u[4] {}, v[4] {};
    int reversals = 0;

    for (int i = 0; i < length; ++i)
    {
        const double x = in.getSample (0, i);
        const double a = (1.0 - w) / (1.0 + w);
        w *= factor;
        double s = x;

        for (int k = 0; k < 4; ++k)
        {
            const double y = a * (s + v[k]) - u[k];
            u[k] = s;
            v[k] = y;
            s = y;
        }

        ASSERT_NEAR (b.getSample (0, i), s + x, 1.0e-5) << i;

        const double before = factor;
        factor = w > highest ? 1.0 / up : (w < lowest ? up : factor);
        reversals += factor != before;
    }

    // Two octaves at one octave per quarter second: it turns every half second, five times in
    // just under three seconds.
    EXPECT_EQ (reversals, 5);
}

//==============================================================================
// Denormals reaching the effects (here with the processor's flush modes off) raise its
// denormal flag: the effect then clears the flag and puts tiny samples to 0. The control block
// holds the same small values without a denormal, and keeps them.
TEST_F (DelayEffectsTest, ADenormalInTheBlockClearsTheFlagAndFlushesTinySamples)
{
    const auto savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr & ~0x8040u);    // flush-to-zero and denormals-are-zero off

    for (auto* type : { "delay", "chorus", "phaser" })
    {
        for (bool withDenormal : { true, false })
        {
            SCOPED_TRACE (juce::String (type) + (withDenormal ? " with a denormal" : " control"));
            juce::ValueTree v (fxids::FILTER);
            v.setProperty (fxids::type, type, nullptr);
            auto f = manager().createFilter (*edit, v);
            prepare (*f, 48000.0);

            juce::AudioBuffer<float> b (1, 256);
            juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0e-6f, 256);

            if (withDenormal)
                b.setSample (0, 128, 1.0e-40f);

            fervaline_engine::resetFloatingPoint();
            process (*f, b);

            EXPECT_EQ (fervaline_engine::getFloatingPointStatus() & 0x0002u, 0u);
            const float first = b.getSample (0, 0);

            if (withDenormal)
                EXPECT_EQ (first, 0.0f);
            else
                EXPECT_GT (first, 1.0e-7f);

            f->baseClassDeinitialise();
        }
    }

    _mm_setcsr (savedCsr);
}
