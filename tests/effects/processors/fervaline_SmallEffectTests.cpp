/*
 * Checks five small effects against references made elsewhere: files rendered by sox, a model
 * script that returns the error as a number, and formulas written out in the tests. Parameters are
 * set first, then renderInPlace prepares the processor and overwrites the buffer block by block,
 * so a test that needs its input afterwards copies it beforehand. The tests of modes and gains run
 * the effect in a separate host program, the others in this process. Several tests also read the
 * engines directly, for ramps and for the lengths of delay lines.
 */
#include "support/fervaline_TestSupport.h"
#include "../support/fervaline_EffectTestFiles.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_SuiteIdentifiers.h>
#include <effects/processors/fervaline_BitCrusherAudioProcessor.h>
#include <effects/processors/fervaline_ChorusAudioProcessor.h>
#include <effects/processors/fervaline_FlangerAudioProcessor.h>
#include <effects/processors/fervaline_MonoStereoAudioProcessor.h>
#include <effects/processors/fervaline_StereoMonoAudioProcessor.h>

#include <gtest/gtest.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Used both for preparing the processors and for working out expected values, so the two stay
    // in step. The checks of line lengths, and the sox inputs, write 48000 out and would have to
    // change with it.
    constexpr double rate = 48000.0;

    // Takes plain values, such as dB or ms. An unknown ID ends this helper at once, leaving the
    // later values unset, but the calling test goes on.
    void setValues (FervalineAudioProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
    {
        for (auto& [id, v] : values)
        {
            ParameterBinding binding (p.getParameterState(), id);
            ASSERT_NE (binding.parameter, nullptr) << id;
            binding.setValue (v);
        }
    }

    float valueOf (FervalineAudioProcessor& p, const char* id)
    {
        // Gives the value as the parameter holds it, after any clamping or rounding to its range,
        // which is what a model has to be fed. The ID must exist, because the pointer is
        // dereferenced directly.
        return p.getParameterState().getRawParameterValue (id)->load();
    }

    /** Runs the buffer through the processor in place, in blocks. */
    void renderInPlace (juce::AudioProcessor& p, juce::AudioBuffer<float>& b, int blockSize = 512)
    {
        // Each call prepares again, so a ramp or delay left over from an earlier call does not run
        // on into this one.
        p.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            // The block points into b's own samples, so processing it changes b without copying.
            // The last one may be shorter: 9600 samples in blocks of 333 give 28 full blocks and
            // one of 276.
            juce::AudioBuffer<float> block (b.getArrayOfWritePointers(), b.getNumChannels(), start,
                                            std::min (blockSize, b.getNumSamples() - start));
            p.processBlock (block, midi);
        }
    }

    // The fixed seed gives the same samples on every run. The second channel continues the same
    // sequence, so the two channels differ, and values lie between -level and +level.
    juce::AudioBuffer<float> noise (int numSamples, float level, int seed = 7)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> b (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));

        return b;
    }

    juce::String text (float v)   { return juce::String (v, 9); }

    // Looks only at the length both buffers share, so a caller that cares about a missing tail has
    // to compare the sizes itself.
    float largestDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
    {
        float worst = 0.0f;

        for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
            worst = std::max (worst, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));

        return worst;
    }

    //==============================================================================
    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& f)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The caller owns the reader. It is null if the file is missing or is in none of the basic
        // formats.
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (f));
    }

    juce::AudioBuffer<float> readAll (const juce::File& f)
    {
        auto reader = readWav (f);

        // An unreadable file becomes a buffer without channels, which the callers' comparison of
        // channel counts then reports.
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }
}

//==============================================================================
struct StereoMonoAndMonoStereo  : public ScratchAppDataTest {};

TEST_F (StereoMonoAndMonoStereo, RenderAsSoxRemixesAndGains)
{
    auto stereoIn = appDataFolder.getChildFile ("stereo.wav");
    auto monoIn = appDataFolder.getChildFile ("mono.wav");
    // Each channel gets its own tone, 440 Hz left and 1230 Hz right, so a swapped or dropped
    // channel shows. At -12 dB the largest gain used below, +6 dB, still stays under full scale.
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", stereoIn.getFullPathName(),
                           "synth", "0.5", "sine", "440", "sine", "1230", "gain", "-12" }));
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "1", "-b", "32", "-e", "floating-point", monoIn.getFullPathName(),
                           "synth", "0.5", "sine", "700", "gain", "-12" }));

    struct Case { const char* effect; juce::File input; juce::StringArray settings; juce::StringArray sox; };
    // Mode 0 is half of each channel added together, mode 1 the left channel alone and mode 2 the
    // right. Mono Stereo is the one channel written twice. A gain follows the remix in sox as a
    // separate effect.
    const Case cases[] = {
        { "#FStereo Mono", stereoIn, { "mode=0" }, { "remix", "1v0.5,2v0.5" } },
        { "#FStereo Mono", stereoIn, { "mode=1" }, { "remix", "1" } },
        { "#FStereo Mono", stereoIn, { "mode=2" }, { "remix", "2" } },
        { "#FStereo Mono", stereoIn, { "mode=0", "gain=6" }, { "remix", "1v0.5,2v0.5", "gain", "6" } },
        { "#FStereo Mono", stereoIn, { "mode=2", "gain=-20" }, { "remix", "2", "gain", "-20" } },
        { "#FMono Stereo", monoIn, {}, { "remix", "1", "1" } },
        { "#FMono Stereo", monoIn, { "gain=-20" }, { "remix", "1", "1", "gain", "-20" } },
        { "#FMono Stereo", monoIn, { "gain=6" }, { "remix", "1", "1", "gain", "6" } },
    };

    auto out = appDataFolder.getChildFile ("out.wav");
    auto expected = appDataFolder.getChildFile ("expected.wav");
    // The cases all write to the same two files, so the references are kept in memory for the
    // comparison at the end.
    std::vector<juce::AudioBuffer<float>> references;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.effect) + " " + c.settings.joinIntoString (" "));
        juce::StringArray args { getHelperProgram ("effect_host").getFullPathName(), "--render", c.effect,
                                 c.input.getFullPathName(), out.getFullPathName() };
        args.addArray (c.settings);
        // Starts at a failing value, so a host that never ran is not taken for a success.
        int exitCode = -1;
        const auto output = runProgram (args, exitCode);
        ASSERT_EQ (exitCode, 0) << output;

        juce::StringArray soxArgs { c.input.getFullPathName(), "-b", "32", "-e", "floating-point", expected.getFullPathName() };
        soxArgs.addArray (c.sox);
        ASSERT_TRUE (runSox (soxArgs));

        const auto rendered = readAll (out), reference = readAll (expected);
        // Both sizes are asserted before the samples, since largestDifference would quietly ignore
        // a shorter render.
        ASSERT_EQ (rendered.getNumChannels(), reference.getNumChannels());
        ASSERT_EQ (rendered.getNumSamples(), reference.getNumSamples());

        for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
            EXPECT_LT (largestDifference (rendered, ch, reference, ch), 1e-6f) << "channel " << ch;

        references.push_back (reference);
    }

    // The control: the comparison tells the modes and gains apart.
    ASSERT_EQ (references.size(), std::size (cases));
    // Cases 0 and 1 differ only in mode, 0 and 3 as well as 5 and 6 only in gain. If such
    // references were alike, a match within 1e-6 would say nothing about the setting.
    EXPECT_GT (largestDifference (references[0], 0, references[1], 0), 1e-3f);
    EXPECT_GT (largestDifference (references[0], 0, references[3], 0), 1e-3f);
    EXPECT_GT (largestDifference (references[5], 1, references[6], 1), 1e-3f);
}

TEST_F (StereoMonoAndMonoStereo, GainAtItsFloorSilencesAndMetersFollow)
{
    StereoMonoAudioProcessor stereoMono;
    MonoStereoAudioProcessor monoStereo;
    EXPECT_EQ (stereoMono.getTotalNumInputChannels(), 2);
    EXPECT_EQ (stereoMono.getTotalNumOutputChannels(), 1);
    EXPECT_EQ (monoStereo.getTotalNumInputChannels(), 1);
    EXPECT_EQ (monoStereo.getTotalNumOutputChannels(), 2);

    // The casts give both pointers one type, without which the braces could not form a list to
    // loop over.
    for (auto* p : { (FervalineAudioProcessor*) &stereoMono, (FervalineAudioProcessor*) &monoStereo })
    {
        SCOPED_TRACE (p->getName());
        setValues (*p, { { "gain", -100.0f } });
        // Two channels for both effects: Mono Stereo reads one but writes two, so the buffer needs
        // the larger of the two counts.
        auto b = noise (2048, 0.5f);
        renderInPlace (*p, b, 256);
        // Exactly zero, not just quiet: -100 dB taken as a factor would be 0.00001 and leave
        // samples of up to 0.000005.
        EXPECT_EQ (b.getMagnitude (0, 0, b.getNumSamples()), 0.0f);
    }

    EXPECT_EQ (stereoMono.output.getLevel(), -100.0f);
    // The input meter reads the level before the gain. Noise of 0.5 peaks near -6 dB, so it must
    // show more than -7 while the output shows the floor.
    EXPECT_GT (stereoMono.inputLeft.getLevel(), -7.0f);
    EXPECT_EQ (monoStereo.outputRight.getLevel(), -100.0f);

    // Mono Stereo's second channel is overwritten by the first, whatever it held.
    setValues (monoStereo, { { "gain", 0.0f } });
    auto b = noise (512, 0.5f);
    const auto first = juce::AudioBuffer<float> (b);
    renderInPlace (monoStereo, b, 512);
    // No tolerance is needed, since 0 dB is a factor of 1. It also means that the gain starts at
    // its new value, with no ramp up from the -100 dB used before.
    EXPECT_EQ (largestDifference (b, 1, first, 0), 0.0f);
    EXPECT_EQ (largestDifference (b, 0, first, 0), 0.0f);
}

//==============================================================================
struct Crusher  : public ScratchAppDataTest {};

TEST_F (Crusher, HoldGridAndClipperAreTheModels)
{
    struct Case { float drive, resolution, downsample, clip, mode; };
    const Case cases[] = {
        { 12.0f, 1.0f, 1.0f, 0.0f, 0.0f },     // one level: signs and zeros, clipped
        { 12.0f, 24.0f, 1.0f, -6.0f, 1.0f },   // the finest grid, folded
        { 20.0f, 8.0f, 40.0f, -3.0f, 2.0f },   // long holds, wrapped
        { 3.0f, 4.0f, 7.0f, -10.0f, 1.0f },
        { 30.0f, 12.0f, 3.0f, -1.0f, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.resolution) + " bits, x" + juce::String (c.downsample) + ", mode " + juce::String (c.mode));
        BitCrusherAudioProcessor p;
        setValues (p, { { "drive", c.drive }, { "resolution", c.resolution }, { "downsample", c.downsample },
                        { "clip", c.clip }, { "clipMode", c.mode } });

        juce::AudioBuffer<float> input (2, 9600);

        // The channels differ in frequency and phase, so an engine that shared its hold between
        // them would not match the model.
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            input.setSample (0, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
            input.setSample (1, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1370.0 * i / rate + 1.0));
        }

        auto output = input;
        // 333 is a multiple of neither 40 nor 7, so those holds run across block ends and must be
        // carried from one block to the next: 333 = 8 * 40 + 13.
        renderInPlace (p, output, 333);
        const auto& e = p.getEngine();
        // The script gets the input, the output and the settings, and the number it returns is the
        // error. Drive and clip are passed as the engine's own linear targets, so this checks
        // hold, grid and clipper but not the conversion from dB.
        const auto error = oracleNumber ("small_effects_model.py", { "crusher", writeInterleaved (input, "fervaline_crusher_in.raw").getFullPathName(),
                                    writeInterleaved (output, "fervaline_crusher_out.raw").getFullPathName(),
                                    text (e.driveGain.target), text (valueOf (p, "resolution")), text (valueOf (p, "downsample")),
                                    text (e.clipThreshold.target), text (valueOf (p, "clipMode")) });
        EXPECT_LT (error, 1e-6);
    }
}

TEST_F (Crusher, FoldAndWrapInClosedForm)
{
    struct Case { float x; int mode; float expected; };
    // With a threshold of 1, fold (mode 1) reflects the magnitude between 0 and 1 and keeps the
    // sign: 1.5 gives 2 - 1.5 = 0.5, and 2.5 has turned at 0 and is back up at 0.5. Wrap (mode 2)
    // takes off whole thresholds, so 1.5 gives 0.5, but 2 ends on 1 and not on 0. Mode 0 holds the
    // value at the threshold. The infinities and the NaN listed here give 0.
    const Case cases[] = { { 1.5f, 1, 0.5f }, { 2.5f, 1, 0.5f }, { -1.5f, 1, -0.5f }, { 3.5f, 1, 0.5f }, { 1.0f, 1, 1.0f },
                           { 1.5f, 2, 0.5f }, { -1.5f, 2, -0.5f }, { 2.0f, 2, 1.0f }, { 0.7f, 2, 0.7f },
                           { 1.5f, 0, 1.0f }, { -7.0f, 0, -1.0f },
                           { std::numeric_limits<float>::infinity(), 1, 0.0f }, { -std::numeric_limits<float>::infinity(), 2, 0.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 0, 0.0f }, { 1e30f, 1, -1.0f } };   // 1e30: checked below

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + " mode " + juce::String (c.mode));
        const float y = BitCrusherEngine::clipSample (c.x, 1.0f, c.mode);

        // Neighbouring floats near 1e30 are more than 1e22 apart, so where the fold ends up has no
        // meaning. It only has to be finite and within the threshold, and the -1 in the table is
        // not used.
        if (c.x == 1e30f)
            EXPECT_TRUE (std::isfinite (y) && std::abs (y) <= 1.0f);
        else
            EXPECT_FLOAT_EQ (y, c.expected);
    }
}

TEST_F (Crusher, ProgramsGoThroughTheParametersAndDriveRampsOverTenMilliseconds)
{
    BitCrusherAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 5);
    EXPECT_EQ (p.getProgramName (4), "Bit Crusher Prog 5");
    p.setCurrentProgram (2);
    EXPECT_EQ (valueOf (p, "drive"), 0.0f);     // stored as -3 dB
    p.setCurrentProgram (4);
    EXPECT_EQ (valueOf (p, "downsample"), 2.0f); // stored as 2.4

    // The program just chosen is not shown as modified once the parameters flush into the state.
    p.getParameterState().copyState();
    EXPECT_FALSE ((bool) p.getParameterState().state[SuiteIDs::programDirty]);

    setValues (p, { { "drive", 3.0f } });
    // Prepared with the drive at 3 dB, so that the ramp starts there when the drive jumps to 50.
    // Blocks of one sample let the loop stop at any point of the ramp.
    p.prepareToPlay (rate, 1);
    setValues (p, { { "drive", 50.0f } });
    juce::AudioBuffer<float> one (2, 1);
    juce::MidiBuffer midi;
    // 480 samples at 48 kHz. The loop runs 479 of them and the ramp must still be moving; the
    // block after it is the 480th and must end it.
    const int length = (int) std::floor (0.01 * rate);

    for (int i = 0; i < length - 1; ++i)
        one.clear(), p.processBlock (one, midi);

    EXPECT_TRUE (p.getEngine().driveGain.isMoving());
    one.clear();
    p.processBlock (one, midi);
    EXPECT_FALSE (p.getEngine().driveGain.isMoving());
    // 50 dB as a factor is 10 to the power 50 / 20 = 2.5, about 316.2.
    EXPECT_NEAR (p.getEngine().driveGain.current, std::pow (10.0f, 2.5f), 0.01f);
}

TEST_F (Crusher, BadInputsAndBlocksGiveFiniteOutput)
{
    BitCrusherAudioProcessor p;
    juce::MidiBuffer midi;

    // The two ends of the ranges: one bit without holding, then 24 bits with holds of 40 samples.
    for (auto settings : { std::pair<float, float> { 1.0f, 1.0f }, { 24.0f, 40.0f } })
    {
        setValues (p, { { "drive", 50.0f }, { "resolution", settings.first }, { "downsample", settings.second }, { "clipMode", 2.0f } });
        p.prepareToPlay (0.0, 64);   // rate 0: ramps of no length

        juce::AudioBuffer<float> block (3, 64);   // a third channel gets the drive only
        const float inputs[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.5f };

        // Four blocks of 64 make 256 samples, enough for several holds of 40 that cross from one
        // block into the next.
        for (int round = 0; round < 4; ++round)
        {
            // Each channel starts one place further along the list, so at any sample the three
            // channels hold different inputs.
            for (int i = 0; i < 64; ++i)
                for (int c = 0; c < 3; ++c)
                    block.setSample (c, i, inputs[(size_t) (i + c) % std::size (inputs)]);

            p.processBlock (block, midi);

            // The third channel is left out: it passes through the drive alone, so the infinities
            // and NaNs put in are still there.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << c << " " << i;
        }

        juce::AudioBuffer<float> empty (2, 0), single (2, 1);
        // A new AudioBuffer's samples are not initialised, so it is cleared before use. Neither of
        // these two blocks has its output checked; they only have to get through.
        single.clear();
        p.processBlock (empty, midi);
        p.processBlock (single, midi);
    }
}

//==============================================================================
struct ChorusAndFlanger  : public ScratchAppDataTest {};

TEST_F (ChorusAndFlanger, ChorusAtDepthZeroIsTheFractionalDelayMixed)
{
    ChorusAudioProcessor p;
    setValues (p, { { "delay", 12.5f }, { "depth", 0.0f }, { "mix", 30.0f } });
    const auto input = noise (4800, 0.5f);
    auto output = input;
    renderInPlace (p, output, 128);

    // The engine counts the delay from the rate less one: 47999 * 0.0125 = 599.9875 samples. So k
    // is 599 and f is 0.9875, and the output lies almost wholly on the sample 600 back.
    const double d = (double) ((float) rate - 1.0f) * (double) (12.5f / 1000.0f);
    const int k = (int) d;
    const float f = (float) (d - k);
    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = k + 1; i < input.getNumSamples(); ++i)
        {
            const float y = (1.0f - f) * input.getSample (c, i - k) + f * input.getSample (c, i - k - 1);
            worst = std::max (worst, std::abs (output.getSample (c, i) - (0.7f * input.getSample (c, i) + 0.3f * y)));
        }

    EXPECT_LT (worst, 1e-6f);
}

TEST_F (ChorusAndFlanger, ChorusReachesFiftyMillisecondsInsideItsLines)
{
    // A rising line in, nothing but the delayed signal out: each output sample tells its delay.
    ChorusAudioProcessor p;
    // The delay sweeps from 30 ms up to 30 + 20 = 50 ms. At 5 Hz one second holds five full
    // sweeps, so both ends are reached.
    setValues (p, { { "delay", 30.0f }, { "depth", 20.0f }, { "rate", 5.0f }, { "mix", 100.0f } });
    juce::AudioBuffer<float> b (2, 48000);

    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, (float) i), b.setSample (1, i, (float) i);

    renderInPlace (p, b, 256);
    float longest = 0.0f, shortest = 1e9f;

    // The first 4800 samples are skipped. The longest delay is about 2400, so from here on the
    // output comes from the rising line and not from the silence before it.
    for (int i = 4800; i < b.getNumSamples(); ++i)
    {
        const float delay = (float) i - b.getSample (0, i);
        longest = std::max (longest, delay);
        shortest = std::min (shortest, delay);
    }

    // The ends are 47999 * 0.05 = 2399.95 and 47999 * 0.03 = 1439.97 samples. Interpolating
    // between points of a straight line is exact, so the fraction shows too.
    EXPECT_NEAR (longest, (rate - 1.0) * 0.05, 0.1);
    EXPECT_NEAR (shortest, (rate - 1.0) * 0.03, 0.1);
    EXPECT_LT (p.getEngine().left.read (0.05f), 1e30f);
    // 48000 * 0.0501 = 2404.8, rounded up to 2405 samples, a few more than the 2400 of a full 50
    // ms.
    EXPECT_EQ (p.getEngine().left.length, (int) std::ceil (48000.0f * 0.0501f));
}

TEST_F (ChorusAndFlanger, MonoBlocksTouchChannelZeroOnly)
{
    ChorusAudioProcessor chorus;
    FlangerAudioProcessor flanger;
    auto layout = chorus.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (chorus.setBusesLayout (layout));

    // The buffer is wider than the mono layout on purpose: channel 1 must come back bit for bit,
    // while the change on channel 0 shows that the chorus ran at all.
    auto b = noise (2048, 0.5f);
    const auto before = b;
    renderInPlace (chorus, b, 256);
    EXPECT_EQ (largestDifference (b, 1, before, 1), 0.0f);
    EXPECT_GT (largestDifference (b, 0, before, 0), 0.01f);

    // The flanger takes a one-channel buffer as mono.
    juce::AudioBuffer<float> mono (1, 2048);
    mono.copyFrom (0, 0, before, 0, 0, 2048);
    renderInPlace (flanger, mono, 256);
    EXPECT_GT (largestDifference (mono, 0, before, 0), 0.01f);
}

TEST_F (ChorusAndFlanger, FlangerAtDepthZeroIsTheCombOfTheModel)
{
    FlangerAudioProcessor p;
    EXPECT_EQ (valueOf (p, "rate"), 20.0f);   // the program's 50 Hz, held to the range
    p.getParameterState().copyState();
    EXPECT_FALSE ((bool) p.getParameterState().state[SuiteIDs::programDirty]);
    setValues (p, { { "gain", -6.0f }, { "delay", 5.3f }, { "depth", 0.0f }, { "mix", 50.0f }, { "feedback", 60.0f } });
    // Quiet noise keeps the loop far from 1, the level at which the next test expects the output
    // to be held. A feedback of 60 % can build up to at most 1 / (1 - 0.6) = 2.5 times its input,
    // here 0.125.
    const auto input = noise (9600, 0.05f);
    auto output = input;
    renderInPlace (p, output, 128);

    // The model takes seconds and fractions, so milliseconds are divided by 1000 and percentages
    // by 100. The gain goes over in dB, unlike the crusher's drive, which is passed as a factor.
    const auto error = oracleNumber ("small_effects_model.py", { "flanger", juce::String (rate), writeInterleaved (input, "fervaline_flanger_in.raw").getFullPathName(),
                                writeInterleaved (output, "fervaline_flanger_out.raw").getFullPathName(),
                                text (valueOf (p, "delay") / 1000.0f), text (valueOf (p, "gain")),
                                text (valueOf (p, "feedback") / 100.0f), text (valueOf (p, "mix") / 100.0f) });
    EXPECT_LT (error, 1e-5);
}

TEST_F (ChorusAndFlanger, FlangerWithFullFeedbackStaysWithinOne)
{
    FlangerAudioProcessor p;
    setValues (p, { { "gain", 20.0f }, { "feedback", 100.0f }, { "mix", 100.0f }, { "rate", 3.0f }, { "depth", 100.0f } });
    // Noise of up to 4 raised by 20 dB drives the line with values of up to 40, and a feedback of
    // 100 % does not let them die away by itself.
    auto b = noise (48000, 4.0f);
    renderInPlace (p, b, 512);
    // The bound includes 1 itself, since an output held at the limit sits exactly on it.
    EXPECT_LE (b.getMagnitude (0, 0, b.getNumSamples()), 1.0f);
    EXPECT_LE (b.getMagnitude (1, 0, b.getNumSamples()), 1.0f);

    // Delay 10 ms at depth 100 % sweeps up to the whole 20 ms line.
    EXPECT_EQ (p.getEngine().left.length, (int) std::ceil (48000.0f * 0.02f));
}

} // namespace fervaline_test
