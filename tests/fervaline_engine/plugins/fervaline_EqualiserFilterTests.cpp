/*
 * Renders short blocks through a four-band equaliser and compares the result with an independent
 * answer: sox, the biquad formula, JUCE's own filters, or a second equaliser given the same values
 * by another route. A typical test makes the plugin, moves band values, calls prepare for a sample
 * rate, then lets process overwrite a buffer in place. Bands are addressed by index: 0 is the low
 * shelf, 1 and 2 are the peaks, 3 is the high shelf, and a band at 0 dB is expected to drop out of
 * the signal path. Filter state carries over from block to block, so equalisers compared sample by
 * sample must be fed matching blocks. Several tests also run an unmoved or still ringing control,
 * so that a comparison cannot pass merely because nothing happened.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_EqualiserFilter.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using fervaline_engine::EqualiserFilter;
using fervaline_engine::EQAutomatableParameter;
using EqKind = EQAutomatableParameter::Kind;
namespace eqids = fervaline_engine::IDs;

// Adds the equaliser's helpers to the shared effect fixture, from which the tests also take the
// edit and the scratch folder.
class EqualiserFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    // The properties become the plugin's stored values at creation; anything not named keeps its
    // default, so an empty set gives a flat equaliser.
    juce::ReferenceCountedObjectPtr<EqualiserFilter> makeEq (const juce::NamedValueSet& properties = {})
    {
        return makeEffect<EqualiserFilter> ("4bandEq", properties);
    }

    // One sample of the given height followed by silence: what a linear filter makes of it is its
    // impulse response scaled by that height, which holds the whole frequency response.
    static juce::AudioBuffer<float> impulse (int channels, int length, float height = 1.0f)
    {
        juce::AudioBuffer<float> b (channels, length);
        // A new AudioBuffer of this kind has undefined contents, so the samples after the impulse
        // must be zeroed explicitly.
        b.clear();

        for (int c = 0; c < channels; ++c)
            b.setSample (c, 0, height);

        return b;
    }

    /** |H| in dB of biquad coefficients at the frequency. */
    static double coefficientsDb (const juce::IIRCoefficients& c, double f, double rate)
    {
        // This is the unit delay, z to the power -1, on the unit circle. The five coefficients are
        // b0, b1, b2, a1, a2, already divided by a0, hence the plain 1.0 in the denominator. At 0
        // Hz z is 1, and the gain is simply (b0 + b1 + b2) / (1 + a1 + a2).
        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / rate);
        const auto num = (double) c.coefficients[0] + (double) c.coefficients[1] * z + (double) c.coefficients[2] * z * z;
        const auto den = 1.0 + (double) c.coefficients[3] * z + (double) c.coefficients[4] * z * z;
        return 20.0 * std::log10 (std::abs (num / den));
    }
};

// The shelves carry two sets of words: the IDs say low-pass and high-pass, the displayed names say
// shelf. Both are checked, so renaming an ID to match its display name fails here.
TEST_F (EqualiserFilterTest, ParametersShowShelfNamesKeepTheirIdsAndReadTheirTexts)
{
    auto eq = makeEq();
    ASSERT_NE (eq, nullptr) << "\"4bandEq\" must be registered";
    // Four bands times frequency, gain and Q. It is fatal on a mismatch because the loop below
    // indexes 0 to 11; with this order, a band's frequency sits at 3 * band, so 9 is the high
    // shelf's.
    ASSERT_EQ (eq->getNumAutomatableParameters(), 12);

    const juce::StringArray ids { "Low-pass freq", "Low-pass gain", "Low-pass Q", "Mid freq 1", "Mid gain 1", "Mid Q 1",
                                  "Mid freq 2", "Mid gain 2", "Mid Q 2", "High-pass freq", "High-pass gain", "High-pass Q" };

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (eq->getAutomatableParameter (i)->paramID, ids[i]);

    EXPECT_EQ (eq->getAutomatableParameter (0)->getParameterName(), "Low-shelf freq");
    EXPECT_EQ (eq->getAutomatableParameter (9)->getParameterName(), "High-shelf freq");

    auto* freq = eq->getParameter (1, EqKind::hertz);
    auto* gain = eq->getParameter (1, EqKind::decibel);
    auto* q = eq->getParameter (1, EqKind::q);

    EXPECT_EQ (eq->getParameter (0, EqKind::hertz)->getCurrentValueAsString(), "80 Hz");
    EXPECT_EQ (gain->valueToString (3.0f), "+3.00 dB");
    EXPECT_EQ (q->valueToString (0.5f), "0.500");
    EXPECT_EQ (freq->valueToString (149.6f), "150 Hz");

    // Text is parsed first and clamped afterwards. Losing the decimal point would turn "150.5 Hz"
    // into 1505. The sign is dropped for a frequency but kept for a gain: "-3000" gives 3000 Hz,
    // while "-45 dB" stays negative and stops at -20.
    struct Case { EQAutomatableParameter* parameter; const char* text; float expected; };
    const Case cases[] = {
        { freq, "150.5 Hz", 150.5f },     // the decimal point is kept
        { freq, "1.5", 20.0f },           // clamped to the range
        { freq, "-3000", 3000.0f },       // the minus sign is not a digit
        { freq, "99999", 20000.0f },
        { gain, "+3.00 dB", 3.0f },
        { gain, "-45 dB", -20.0f },
        { q, "2.5", 2.5f },
        { q, "0", 0.1f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (c.parameter->stringToValue (c.text), c.expected);
    }
}

TEST_F (EqualiserFilterTest, AllBandsAtZeroPassTheBlockWithOnlyTheOffsetAndAFlatCurve)
{
    for (bool invert : { false, true })
    {
        SCOPED_TRACE (invert ? "phase inverted" : "plain");
        auto eq = makeEq();
        eq->phaseInvert = invert;
        prepare (*eq, 48000.0);

        juce::AudioBuffer<float> b (2, 1000);
        // The fixed seed gives the same noise, between -0.5 and 0.5, on each run.
        juce::Random r (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1000; ++i)
                b.setSample (c, i, r.nextFloat() - 0.5f);

        // process works in place, so the input has to be copied beforehand.
        juce::AudioBuffer<float> in (b);
        process (*eq, b);

        // The offset is added before the inversion, so an inverted sample x leaves as -(x +
        // 4.5e-8). The comparison is exact, which leaves no room for rounding from a filter that
        // still runs at 0 dB.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (b.getSample (c, i), (in.getSample (c, i) + 4.5e-8f) * (invert ? -1.0f : 1.0f)) << c << " " << i;

        // From 0 Hz to just under half the rate (24000 Hz), the curve must be exactly zero, not
        // just close to it.
        for (float f : { 0.0f, 20.0f, 1000.0f, 23999.0f })
            EXPECT_EQ (eq->getResponseGainDb (f), 0.0f);
    }
}

// The same biquads as sox's: a unit impulse through one band, against sox's band on the same
// impulse (peaks as "equalizer", shelves as "bass" and "treble"), over 20 Hz - 20 kHz.
TEST_F (EqualiserFilterTest, EachBandMatchesSoxOnAnImpulse)
{
    if (! haveSox())
        FERVALINE_SKIP_UNLESS_PROMISED ("sox is not installed");

    constexpr double rate = 48000.0;
    // About 0.34 s at 48 kHz, long enough for the 80 Hz shelf to die away, so cutting the response
    // off does not distort its low end.
    constexpr int length = 16384;
    constexpr float height = 0.25f;     // room for the boost below full scale in sox
    auto folder = appDataFolder.getChildFile ("eqsox");
    folder.createDirectory();
    auto impulseFile = folder.getChildFile ("impulse.wav");
    ASSERT_TRUE (writeWave (impulseFile, impulse (1, length, height), rate));

    // sox orders its arguments by effect: equalizer takes frequency, width, gain, whereas bass and
    // treble take gain, frequency, width. The q suffix makes the width a Q value.
    struct Case { int band; float frequency, gain, q; juce::StringArray soxEffect; };
    const Case cases[] = {
        { 1, 3000.0f, 6.0f, 0.5f,   { "equalizer", "3000", "0.5q", "6" } },
        { 2, 440.0f, -9.0f, 2.0f,   { "equalizer", "440", "2q", "-9" } },
        { 0, 80.0f, 6.0f, 0.5f,     { "bass", "6", "80", "0.5q" } },
        { 0, 250.0f, -12.0f, 0.7f,  { "bass", "-12", "250", "0.7q" } },
        { 3, 8000.0f, 4.0f, 0.5f,   { "treble", "4", "8000", "0.5q" } },
        { 3, 12000.0f, -10.0f, 1.0f, { "treble", "-10", "12000", "1q" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.soxEffect.joinIntoString (" "));
        auto eq = makeEq();
        eq->getParameter (c.band, EqKind::hertz)->applyNewValue (c.frequency, false);
        eq->getParameter (c.band, EqKind::q)->applyNewValue (c.q, false);
        eq->getParameter (c.band, EqKind::decibel)->applyNewValue (c.gain, false);
        prepare (*eq, rate);

        // The height matches the one in the wave file, so it cancels when the two levels in dB are
        // subtracted.
        auto ours = impulse (1, length, height);
        process (*eq, ours);

        auto soxFile = folder.getChildFile ("sox.wav");
        // -D turns dither off, and the floating-point output avoids rounding to integers; either
        // would add an error that is not the filter's. sox expects effects after the output file
        // name, which is why they are appended last.
        juce::StringArray args { "-D", impulseFile.getFullPathName(), "-e", "floating-point", soxFile.getFullPathName() };
        args.addArray (c.soxEffect);
        juce::String output;
        ASSERT_TRUE (runSox (args, output)) << output;
        auto theirs = readWave (soxFile);
        ASSERT_EQ (theirs.getNumSamples(), length);

        double worst = 0.0, worstAt = 0.0;

        // Multiplying by 1.06 spaces the points evenly in pitch, about a semitone apart: some 119
        // points over the three decades, with the bass covered as densely as the treble.
        for (double f = 20.0; f <= 20000.0; f *= 1.06)
        {
            auto diff = std::abs (responseDb (ours.getReadPointer (0), length, f, rate)
                                  - responseDb (theirs.getReadPointer (0), length, f, rate));

            if (diff > worst)
                worst = diff, worstAt = f;
        }

        EXPECT_LT (worst, 0.1) << "at " << worstAt << " Hz";
    }
}

// The two equalisers start identical, but one gets an extra silent block with its band at 0 dB.
// That block must neither advance nor clear the filter's memory.
TEST_F (EqualiserFilterTest, ABandAtZeroStopsAtOnceAndLaterResumesItsKeptState)
{
    auto eq = makeEq(), reference = makeEq();

    for (auto* f : { eq.get(), reference.get() })
    {
        f->getParameter (1, EqKind::decibel)->applyNewValue (12.0f, false);
        f->getParameter (1, EqKind::q)->applyNewValue (4.0f, false);     // long ringing
        prepare (*f, 48000.0);
    }

    // Equal impulses leave both filters ringing in the same state.
    auto first = impulse (1, 256), firstRef = impulse (1, 256);
    process (*eq, first);
    process (*reference, firstRef);

    // Switched off: nothing but the offset, no ringing.
    eq->getParameter (1, EqKind::decibel)->applyNewValue (0.0f, false);
    // The input is silent, so any ringing from the band would show up on top of the offset.
    juce::AudioBuffer<float> off (1, 256);
    off.clear();
    process (*eq, off);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (off.getSample (0, i), 4.5e-8f) << i;

    // Back on: it carries on as if the quiet block had never been.
    eq->getParameter (1, EqKind::decibel)->applyNewValue (12.0f, false);
    // This is the third block for eq and the second for the reference. Exact equality therefore
    // means the state was frozen during the middle block, and that going back to 12 dB gives the
    // same coefficients as before.
    juce::AudioBuffer<float> resumed (1, 256), expected (1, 256);
    resumed.clear();
    expected.clear();
    process (*eq, resumed);
    process (*reference, expected);

    // Without this, two filters that had both fallen silent would also compare equal.
    EXPECT_GT (std::abs (expected.getSample (0, 0) - 4.5e-8f), 1.0e-4f) << "the control must still ring";

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (resumed.getSample (0, i), expected.getSample (0, i)) << i;
}

TEST_F (EqualiserFilterTest, ResponseCurveFollowsTheBandMagnitudes)
{
    constexpr double rate = 44100.0;
    auto eq = makeEq();
    eq->getParameter (1, EqKind::decibel)->applyNewValue (9.0f, false);
    eq->getParameter (1, EqKind::hertz)->applyNewValue (3000.0f, false);
    eq->getParameter (0, EqKind::decibel)->applyNewValue (-6.0f, false);
    eq->getParameter (0, EqKind::hertz)->applyNewValue (300.0f, false);
    prepare (*eq, rate);

    // Copies taken before the later gain change. The low band is not moved again, so its copy
    // still serves in the last check.
    auto low = eq->getBandCoefficients (0), mid = eq->getBandCoefficients (1);

    // Bin frequencies of the table, where no interpolation comes in.
    for (int b : { 4, 20, 60, 70, 100, 200, 305, 401 })
    {
        // The table divides half the rate into 512 bins of about 43 Hz. Bin 70 lies at 70 / 512 *
        // 22050, about 3015 Hz, close to the top of the 3000 Hz peak.
        const double f = b / 512.0 * rate * 0.5;
        SCOPED_TRACE (f);
        // Bands in series multiply their gains, which in dB is a sum; the other two bands are at 0
        // dB and add nothing.
        EXPECT_NEAR (eq->getResponseGainDb ((float) f), coefficientsDb (low, f, rate) + coefficientsDb (mid, f, rate), 0.1);
    }

    EXPECT_NEAR (eq->getResponseGainDb (0.0f), eq->getResponseGainDb (1.0f), 0.01) << "below the first bin: its level";
    // 21930 Hz is just above bin 509 (about 21921 Hz), so both queries fall on the flat end and
    // must match exactly.
    EXPECT_EQ (eq->getResponseGainDb (22050.0f), eq->getResponseGainDb (21930.0f)) << "past the last point (bin 509): its level";

    // A change is seen by the next query.
    eq->getParameter (1, EqKind::decibel)->applyNewValue (-9.0f, false);
    // No block is processed between the move and this query, so the curve has to refresh itself
    // without help from playback.
    EXPECT_NEAR (eq->getResponseGainDb ((float) (70 / 512.0 * rate * 0.5)),
                 coefficientsDb (low, 70 / 512.0 * rate * 0.5, rate) + coefficientsDb (eq->getBandCoefficients (1), 70 / 512.0 * rate * 0.5, rate), 0.1);
}

TEST_F (EqualiserFilterTest, ResetRestoresTheDefaultsWithUndo)
{
    auto eq = makeEq ({ { eqids::loGain, 5.0f }, { eqids::midFreq2, 700.0f }, { eqids::hiQ, 2.0f } });
    ASSERT_EQ (eq->loGain.get(), 5.0f);

    // Starts a separate undo step, so that the undo below takes back the reset and not what was
    // done earlier.
    edit->getUndoManager().beginNewTransaction();
    eq->resetToDefaults();

    EXPECT_EQ (eq->loGain.get(), 0.0f);
    EXPECT_EQ (eq->midFreq2.get(), 5000.0f);
    EXPECT_EQ (eq->hiQ.get(), 0.5f);
    EXPECT_EQ (eq->hiFreq.get(), 17000.0f);

    edit->getUndoManager().undo();
    EXPECT_EQ (eq->loGain.get(), 5.0f);
    EXPECT_EQ (eq->midFreq2.get(), 700.0f);
}

TEST_F (EqualiserFilterTest, RestoreCopiesOnlyTheStoredProperties)
{
    auto eq = makeEq ({ { eqids::midGain1, 3.0f }, { eqids::hiGain, -2.0f } });

    // Holds two properties and deliberately lacks the high shelf's gain, which the plugin already
    // has at -2.
    juce::ValueTree source (eqids::FILTER);
    source.setProperty (eqids::midGain1, 7.5f, nullptr);
    source.setProperty (eqids::phaseInvert, true, nullptr);
    eq->restorePluginStateFromValueTree (source);

    EXPECT_EQ (eq->midGain1.get(), 7.5f);
    EXPECT_TRUE (eq->phaseInvert.get());
    EXPECT_EQ (eq->hiGain.get(), -2.0f) << "missing from the source: left as it was";
    // The automatable parameter must follow the restored property; otherwise the stored and the
    // played gain would differ.
    EXPECT_EQ (eq->getParameter (1, EqKind::decibel)->getCurrentValue(), 7.5f);
}

TEST_F (EqualiserFilterTest, WideBlocksLeaveWithTwoChannels)
{
    auto eq = makeEq ({ { eqids::midGain1, 3.0f } });
    prepare (*eq, 48000.0);

    for (int channels : { 1, 2, 3, 4 })
    {
        SCOPED_TRACE (channels);
        auto b = impulse (channels, 512);
        // Mono stays mono, stereo stays stereo, and 3 or 4 channels come out as 2. The plugin's
        // own answer for its output count must agree with what processing produced.
        EXPECT_EQ (process (*eq, b), juce::jmin (channels, 2));
        EXPECT_EQ (eq->getNumOutputChannels (channels), juce::jmin (channels, 2));
    }
}

// Values from a damaged file, and low device rates where the default 17 kHz shelf lies above
// half the rate: the output stays finite and bounded.
TEST_F (EqualiserFilterTest, BadValuesAndLowRatesGiveFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* name; double rate; juce::NamedValueSet properties; };
    // Designing a biquad involves dividing by Q and relating the frequency to the rate, so a zero
    // Q, a NaN or a frequency above half the rate can spoil the coefficients. Half the rate is
    // 11025 Hz in the third case and 16000 Hz in the fourth. Non-zero gains keep the affected
    // bands switched on.
    const Case cases[] = {
        { "NaN everywhere", 48000.0, { { eqids::loFreq, nan }, { eqids::loGain, nan }, { eqids::loQ, nan },
                                       { eqids::midGain1, 6.0f }, { eqids::midQ1, nan }, { eqids::hiGain, nan } } },
        { "out of range", 48000.0, { { eqids::loFreq, -5.0f }, { eqids::loGain, 400.0f }, { eqids::loQ, 0.0f },
                                     { eqids::midFreq1, 1.0e9f }, { eqids::midGain1, 6.0f }, { eqids::midQ1, -1.0f } } },
        { "22.05 kHz", 22050.0, { { eqids::hiGain, 12.0f }, { eqids::midFreq2, 20000.0f }, { eqids::midGain2, 6.0f } } },
        { "32 kHz", 32000.0, { { eqids::hiGain, 12.0f }, { eqids::hiQ, 4.0f } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto eq = makeEq (c.properties);
        prepare (*eq, c.rate);

        // One second of noise gives an unstable filter time to grow visibly.
        juce::AudioBuffer<float> b (2, (int) c.rate);
        juce::Random r (3);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, r.nextFloat() * 2.0f - 1.0f);

        process (*eq, b);
        ASSERT_TRUE (allFinite (b));
        // The input stays within 1, and a 12 dB boost is a factor of about 4, so 50 leaves ample
        // room for legitimate gain while still catching a runaway.
        EXPECT_LT (b.getMagnitude (0, b.getNumSamples()), 50.0f);
        EXPECT_TRUE (std::isfinite (eq->getResponseGainDb (1000.0f)));
    }
}

// The coefficients are kept between blocks: every way a band's value moves must reach the next
// block. The reference moves the stored property, which marks the band for a new design
// whatever the parameters say; the control stays where it was.
TEST_F (EqualiserFilterTest, EveryWayABandMovesReachesTheNextBlock)
{
    using Move = std::function<void (EqualiserFilter&)>;

    // The move is applied to the equaliser under test; the property and value describe the same
    // change for the reference.
    struct Case
    {
        const char* name;
        Move move;
        juce::Identifier property;
        float value;
    };

    const Case cases[] = {
        { "the gain, live", [] (EqualiserFilter& e) { e.getParameter (1, EqKind::decibel)->applyNewValue (12.0f, false); }, eqids::midGain1, 12.0f },
        { "the gain, following a curve", [] (EqualiserFilter& e) { e.getParameter (1, EqKind::decibel)->applyNewValue (12.0f, true); }, eqids::midGain1, 12.0f },
        { "the frequency, following a curve", [] (EqualiserFilter& e) { e.getParameter (2, EqKind::hertz)->applyNewValue (900.0f, true); }, eqids::midFreq2, 900.0f },
        { "the low shelf's Q, following a curve", [] (EqualiserFilter& e) { e.getParameter (0, EqKind::q)->applyNewValue (2.0f, true); }, eqids::loQ, 2.0f },
    };

    // The three bands that get moved all start with a non-zero gain. With a gain of zero, a new
    // frequency or Q would have no audible effect.
    const juce::NamedValueSet initial { { eqids::loGain, 6.0f }, { eqids::midGain1, 3.0f }, { eqids::midGain2, -6.0f } };

    // The first block makes the equaliser use its original coefficients, so a change that goes
    // unnoticed would show as old coefficients in the second block. It also leaves all three
    // equalisers with the same filter state.
    auto runTwoBlocks = [this] (EqualiserFilter& e, const Move& betweenBlocks)
    {
        prepare (e, 48000.0);
        auto first = impulse (2, 256);
        process (e, first);
        betweenBlocks (e);
        auto second = impulse (2, 256);
        process (e, second);
        return second;
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto moved = makeEq (initial), reference = makeEq (initial), unmoved = makeEq (initial);

        const auto got = runTwoBlocks (*moved, c.move);
        // The state is written without an undo manager, since the change is not meant to be
        // undone.
        const auto wanted = runTwoBlocks (*reference, [&] (EqualiserFilter& e) { e.state.setProperty (c.property, c.value, nullptr); });
        const auto old = runTwoBlocks (*unmoved, [] (EqualiserFilter&) {});

        bool differsFromOld = false;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_EQ (got.getSample (ch, i), wanted.getSample (ch, i)) << ch << ", " << i;
                differsFromOld = differsFromOld || got.getSample (ch, i) != old.getSample (ch, i);
            }
        }

        EXPECT_TRUE (differsFromOld) << "the control: the new value must change the block";
    }
}

// The views design their coefficients apart from the filters that play: what they show must be
// what the next block plays, also when a band moved without a stored property (a curve) and no
// block has run since. Each block is checked, bit for bit, against one toolkit filter per band
// and channel set from the views' coefficients just before it.
TEST_F (EqualiserFilterTest, TheViewsCoefficientsAreThoseTheNextBlockPlays)
{
    auto eq = makeEq ({ { eqids::loGain, 6.0f }, { eqids::midGain1, 3.0f }, { eqids::midGain2, -6.0f } });
    prepare (*eq, 48000.0);

    // Mirrors the gains set on the plugin. It is used just to tell which bands are on, so a Q or
    // frequency change needs no entry here.
    float gains[] = { 6.0f, 3.0f, -6.0f, 0.0f };
    // These filters live across the calls of playAndCompare and keep their state, as the plugin's
    // do. Each block must therefore go through both sides, in the same order.
    juce::IIRFilter reference[EqualiserFilter::numBands][2];

    auto playAndCompare = [&] (const char* name)
    {
        SCOPED_TRACE (name);
        auto block = impulse (2, 256, 0.5f);
        auto expected = block;
        // The offset goes in ahead of the bands, so the filters act on it too; adding it
        // afterwards would break the exact match.
        fervaline_engine::addAntiDenormalNoise (expected, 0, 256);

        for (int band = 0; band < EqualiserFilter::numBands; ++band)
        {
            // A band that is off leaves its reference filter untouched, so band 3 starts from a
            // silent state when it is switched on later.
            if (gains[band] == 0.0f)
                continue;

            for (int ch = 0; ch < 2; ++ch)
            {
                // Read before process runs, so the view cannot borrow coefficients from the block
                // it is checked against. Setting new coefficients leaves the filter's state alone,
                // and the ringing continues across the change.
                reference[band][ch].setCoefficients (eq->getBandCoefficients (band));
                reference[band][ch].processSamples (expected.getWritePointer (ch), 256);
            }
        }

        process (*eq, block);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (block.getSample (ch, i), expected.getSample (ch, i)) << ch << ", " << i;
    };

    playAndCompare ("as loaded");

    // A copy, to show that the view changes before any further block has run.
    const auto before = eq->getBandCoefficients (1);
    eq->getParameter (1, EqKind::decibel)->applyNewValue (12.0f, true);
    gains[1] = 12.0f;
    EXPECT_NE (eq->getBandCoefficients (1).coefficients[0], before.coefficients[0]) << "the view before the next block";
    playAndCompare ("a gain moved by a curve");

    eq->getParameter (2, EqKind::hertz)->applyNewValue (900.0f, true);
    eq->getParameter (3, EqKind::decibel)->applyNewValue (-4.0f, true);
    gains[3] = -4.0f;
    playAndCompare ("a frequency moved and a band switched on by curves");

    eq->state.setProperty (eqids::loQ, 2.0f, nullptr);
    playAndCompare ("a stored Q");
}


// Blocks play on their own thread while the message thread moves every band (live, by curves and
// through the stored properties) and reads the views' coefficients and curve: the last moves
// reach the blocks that follow, and (under ThreadSanitizer) nothing but the flags, versions and
// parameter values is shared.
TEST_F (EqualiserFilterTest, BandsMovedWhileBlocksPlayReachTheBlocksAfter)
{
    using Clock = std::chrono::steady_clock;
    const juce::NamedValueSet initial { { eqids::loGain, 6.0f }, { eqids::midGain1, 3.0f } };
    auto eq = makeEq (initial);
    prepare (*eq, 48000.0);

    std::atomic<int> blocksPlayed { 0 };
    std::atomic<bool> stop { false };

    // Until the join below, this thread alone calls process. No fatal assertion stands in between:
    // returning early would destroy a joinable std::thread, which terminates the program.
    std::thread audio ([&]
    {
        while (! stop)
        {
            auto block = impulse (2, 256, 0.25f);
            process (*eq, block);
            ++blocksPlayed;
        }
    });

    // Until the audio thread has played n more blocks (or 10 s have passed).
    auto waitForBlocks = [&] (int n)
    {
        const auto target = blocksPlayed.load() + n;
        // The time limit keeps a stalled audio thread from hanging the test; the checks afterwards
        // then judge whatever was played.
        const auto giveUp = Clock::now() + std::chrono::seconds (10);

        while (blocksPlayed.load() < target && Clock::now() < giveUp)
            std::this_thread::yield();
    };

    // Each band's values at the end, reached through a different way of moving per band.
    struct Final { int band; EqKind kind; float value; };
    const Final finals[] = { { 0, EqKind::decibel, -9.0f }, { 1, EqKind::hertz, 2500.0f },
                             { 2, EqKind::decibel, 7.0f },  { 3, EqKind::q, 2.5f }, { 3, EqKind::decibel, -5.0f } };

    // Summing what the views return gives the reads a checkable result: one NaN or infinity would
    // carry through to the end.
    float curveSeen = 0.0f;

    for (int round = 0; round < 60; ++round)
    {
        // Runs through 0 to 6. Band 3's gain thus goes from -5 to 1 and hits exactly 0 at 5, so
        // the band also switches off and on during playback. Its gain alternates between live and
        // curve moves from round to round.
        const auto wobble = (float) (round % 7);
        eq->getParameter (0, EqKind::decibel)->applyNewValue (-9.0f + wobble, false);
        eq->getParameter (1, EqKind::hertz)->applyNewValue (2500.0f + 100.0f * wobble, true);
        eq->state.setProperty (eqids::midGain2, 7.0f - wobble, nullptr);
        eq->getParameter (3, EqKind::q)->applyNewValue (2.5f - 0.1f * wobble, true);
        eq->getParameter (3, EqKind::decibel)->applyNewValue (-5.0f + wobble, round % 2 == 0);

        for (int band = 0; band < EqualiserFilter::numBands; ++band)
            curveSeen += eq->getBandCoefficients (band).coefficients[0];

        curveSeen += eq->getResponseGainDb (1000.0f);
        waitForBlocks (1);
    }

    // Round 59 ends with a wobble of 3, for example -6 dB in band 0, so the final values have to
    // be set once more.
    eq->getParameter (0, EqKind::decibel)->applyNewValue (-9.0f, false);
    eq->getParameter (1, EqKind::hertz)->applyNewValue (2500.0f, true);
    eq->state.setProperty (eqids::midGain2, 7.0f, nullptr);
    eq->getParameter (3, EqKind::q)->applyNewValue (2.5f, true);
    eq->getParameter (3, EqKind::decibel)->applyNewValue (-5.0f, true);
    // Two, because the first block counted may have begun before the last move; the second must
    // have started after it.
    waitForBlocks (2);
    stop = true;
    // After the join, this thread may call process on the equaliser itself.
    audio.join();
    EXPECT_TRUE (std::isfinite (curveSeen));

    // The same final values on a fresh equaliser; the one that stayed put is the control.
    auto reference = makeEq (initial), unmoved = makeEq (initial);

    // The reference gets its values before it is prepared and has no earlier blocks behind it, so
    // it shows what the moved equaliser should have arrived at.
    for (auto& f : finals)
        reference->getParameter (f.band, f.kind)->applyNewValue (f.value, true);

    prepare (*reference, 48000.0);
    prepare (*unmoved, 48000.0);

    // A second of silence lets the earlier blocks' tails die away before the impulse.
    auto responseOf = [] (EqualiserFilter& e)
    {
        juce::AudioBuffer<float> silence (2, 48000);
        silence.clear();
        process (e, silence);
        auto block = impulse (2, 1024);
        process (e, block);
        return block;
    };

    const auto got = responseOf (*eq), wanted = responseOf (*reference), old = responseOf (*unmoved);
    float largestError = 0.0f, largestMove = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 1024; ++i)
        {
            largestError = juce::jmax (largestError, std::abs (got.getSample (ch, i) - wanted.getSample (ch, i)));
            largestMove = juce::jmax (largestMove, std::abs (old.getSample (ch, i) - wanted.getSample (ch, i)));
        }
    }

    // A small tolerance instead of equality, since the two equalisers have different histories and
    // a trace of that may remain in the filter state.
    EXPECT_LT (largestError, 1.0e-5f);
    EXPECT_GT (largestMove, 1.0e-2f) << "the control: the moves must change the response";
}
