// The checks every effect of the suite passes by being registered: how it describes itself, that
// it renders finite audio at the usual rates and in awkward block sizes, and that its state comes
// back whole. The copy test effect runs them too, so that they run before any effect exists.

#include "support/fervaline_TestSupport.h"

#include "support/fervaline_CopyTestEffect.h"

#include <effects/framework/fervaline_PluginType.h>

#include <cmath>
#include <map>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Not in the registry, so the lookup in TypeUnderTest misses and that struct makes a type of
    // its own. The name list and the fallback must go on sharing this one string.
    const std::string copyTestEffectName = "#FCopy Test";

    // GoogleTest calls this while it expands the suites, after static initialisation, so types
    // registered by static objects are already in the list. The names are copies and don't depend
    // on the life of the type objects.
    std::vector<std::string> namesOfEffectsUnderTest()
    {
        std::vector<std::string> names;

        for (auto* type : PluginTypeBase::getAllTypes())
            names.push_back (type->getName().toStdString());

        names.push_back (copyTestEffectName);
        return names;
    }

    // GoogleTest accepts only letters, digits and underscores here, so "#FGate/Expander" becomes
    // "_FGate_Expander". Two effects whose names differ just in symbols would get the same test
    // name, which GoogleTest refuses.
    std::string testNameOf (const ::testing::TestParamInfo<std::string>& info)
    {
        std::string name;

        // Without the cast a negative char, as in a UTF-8 sequence, would be undefined behaviour
        // in isalnum.
        for (auto c : info.param)
            name += std::isalnum ((unsigned char) c) ? c : '_';

        return name;
    }

    /** The registered type of that name, or a type of the copy test effect made for the test. */
    struct TypeUnderTest
    {
        explicit TypeUnderTest (const std::string& name)
        {
            type = PluginTypeBase::findType (name);

            if (type == nullptr && name == copyTestEffectName)
            {
                own = std::make_unique<PluginType<CopyTestEffect>>();
                type = own.get();
            }
        }

        // Set just for the copy test effect, and type then points to it. For a registered effect
        // it stays null and type is borrowed from the registry.
        std::unique_ptr<PluginTypeBase> own;
        PluginTypeBase* type = nullptr;
    };

    /** Half a second of each test signal at a rate, made by sox. */
    struct Signals
    {
        // The rate is part of each file name, so signals of several rates can share one folder.
        // Failures are reported without ASSERT, which returns from the function and can't be used
        // in a constructor.
        Signals (const juce::File& folder, int rate)
        {
            const juce::String r (rate);
            // Each chain goes after the output file on sox's command line. In the third, 1s means
            // one sample, a 0 Hz sine is silent and the shift lifts it to 0.9; at 48000 Hz the
            // padding makes 24001 samples in all.
            const juce::StringArray synth[] = {
                { "synth", "0.5", "whitenoise", "vol", "0.9" },
                { "synth", "0.5", "sine", "20-20000" },
                { "synth", "1s", "sine", "0", "dcshift", "0.9", "pad", "0", "0.5" },   // one sample, then silence
            };
            const char* names[] = { "noise", "sweep", "impulse" };

            juce::AudioFormatManager formats;
            formats.registerBasicFormats();

            for (int i = 0; i < 3; ++i)
            {
                auto file = folder.getChildFile (juce::String (names[i]) + r + ".wav");
                juce::StringArray args { "-n", "-r", r, "-c", "2", "-b", "32", "-e", "floating-point", file.getFullPathName() };
                args.addArray (synth[i]);
                EXPECT_TRUE (runSox (args)) << names[i];

                std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

                // Skipping before either list grows keeps buffers and names in step, so one index
                // serves both.
                if (reader == nullptr)
                {
                    ADD_FAILURE() << "sox made no readable " << names[i];
                    continue;
                }

                auto& b = buffers.emplace_back ((int) reader->numChannels, (int) reader->lengthInSamples);
                reader->read (&b, 0, b.getNumSamples(), 0, true, true);
                this->names.add (names[i]);
            }
        }

        std::vector<juce::AudioBuffer<float>> buffers;
        juce::StringArray names;
    };

    /** Runs the signal through the effect in blocks of blockSize; the first non-finite output
        sample's place, or an empty text. */
    juce::String renderAndFindNonFinite (juce::AudioPluginInstance& effect, const juce::AudioBuffer<float>& signal,
                                         double rate, int blockSize)
    {
        effect.prepareToPlay (rate, blockSize);
        const int ins = effect.getTotalNumInputChannels(), outs = effect.getTotalNumOutputChannels();
        // Inputs and outputs share the buffer, so it needs the larger side: 2 channels for 1 in
        // and 2 out, 6 for 2 in and 6 out.
        juce::AudioBuffer<float> block (juce::jmax (ins, outs, 1), blockSize);
        juce::MidiBuffer midi;
        juce::String found;

        for (int start = 0; start < signal.getNumSamples() && found.isEmpty(); start += blockSize)
        {
            // The last block may be short: 24000 samples in blocks of 333 leave 24.
            const int n = juce::jmin (blockSize, signal.getNumSamples() - start);
            // Takes the true length without giving up the memory. Old samples may remain, so the
            // clear below is what silences channels that get no input.
            block.setSize (block.getNumChannels(), n, false, false, true);
            block.clear();

            // A third input wraps round to the first channel of the stereo signal, so it isn't
            // left silent.
            for (int c = 0; c < ins; ++c)
                block.copyFrom (c, 0, signal, c % signal.getNumChannels(), start, n);

            effect.processBlock (block, midi);
            midi.clear();

            for (int c = 0; c < outs && found.isEmpty(); ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                    {
                        // Counted from the start of the signal. A non-empty text also ends the two
                        // outer loops, so releaseResources is still reached.
                        found = "channel " + juce::String (c) + " sample " + juce::String (start + i);
                        break;
                    }
        }

        effect.releaseResources();
        return found;
    }

    // Values are normalised, 0 to 1. The notifying setter is used so that listeners of a parameter
    // hear of the change too.
    void setNormalised (juce::AudioPluginInstance& effect, const std::function<float (int)>& valueOfIndex)
    {
        auto& parameters = effect.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (valueOfIndex (i));
    }
}

//==============================================================================
struct SuiteConformance  : public ScratchAppDataTest,
                           public ::testing::WithParamInterface<std::string>
{
    // A fatal failure here makes GoogleTest skip the test body, so type() can dereference its
    // pointer unchecked.
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        ASSERT_NE (typeUnderTest.type, nullptr);
    }

    // Built with the fixture, once per test. The copy test type therefore joins the registry for
    // the length of one test and leaves with the fixture.
    TypeUnderTest typeUnderTest { GetParam() };
    PluginTypeBase& type() const     { return *typeUnderTest.type; }
};

TEST_P (SuiteConformance, DescribesItselfAsASuiteEffectWithItsOwnChannels)
{
    auto d = type().createPluginDescription();
    EXPECT_TRUE (d.name.startsWith ("#F"));
    EXPECT_EQ (d.name, type().getName());
    EXPECT_EQ (d.descriptiveName, d.name);
    EXPECT_EQ (d.fileOrIdentifier, d.name);
    EXPECT_EQ (d.pluginFormatName, "FervalineInternal");
    EXPECT_EQ (d.category, "Effect");
    EXPECT_EQ (d.manufacturerName, "Fervaline");
    EXPECT_EQ (d.version, "1.0.0");

    auto effect = type().createInstance();
    EXPECT_EQ (effect->getName(), type().getName());
    juce::PluginDescription filled;
    effect->fillInPluginDescription (filled);
    EXPECT_EQ (filled.name, d.name);

    // The buses carry what the description promises.
    EXPECT_EQ (effect->getTotalNumInputChannels(), d.numInputChannels);
    EXPECT_EQ (effect->getTotalNumOutputChannels(), d.numOutputChannels);

    // Parameter ids and the parameter state aren't part of JUCE's plug-in interface, so the rest
    // needs the suite's own class.
    auto* suiteEffect = dynamic_cast<FervalineAudioProcessor*> (effect.get());
    ASSERT_NE (suiteEffect, nullptr);

    for (int i = 0; i < effect->getParameters().size(); ++i)
    {
        auto id = suiteEffect->getParameterID (i);
        EXPECT_TRUE (id.isNotEmpty()) << i;
        EXPECT_EQ (suiteEffect->getParameterState().getParameter (id), effect->getParameters()[i]) << id;
    }
}

TEST_P (SuiteConformance, RendersFiniteAudioAtEveryRateAndInAwkwardBlockSizes)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        Signals signals (appDataFolder, rate);
        // One instance goes through all twelve runs of a rate, so whatever a run leaves behind
        // meets the next preparation.
        auto effect = type().createInstance();

        for (size_t s = 0; s < signals.buffers.size(); ++s)
            for (int blockSize : { 1, 64, 333, 512 })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, " + signals.names[(int) s] + ", blocks of " + juce::String (blockSize));
                EXPECT_EQ (renderAndFindNonFinite (*effect, signals.buffers[s], rate, blockSize), juce::String());
            }
    }
}

TEST_P (SuiteConformance, AnyNormalisedSettingIncludingTheEndsRendersFinite)
{
    Signals signals (appDataFolder, 48000);
    // The fixed seed makes a failing round repeatable. The generator runs on across the rounds, so
    // each random round gets other values.
    juce::Random random (0x5eed);

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round == 0 ? "all 0" : round == 1 ? "all 1" : "random " + juce::String (round));
        auto effect = type().createInstance();
        setNormalised (*effect, [&] (int) { return round == 0 ? 0.0f : round == 1 ? 1.0f : random.nextFloat(); });

        for (size_t s = 0; s < signals.buffers.size(); ++s)
        {
            SCOPED_TRACE (signals.names[(int) s]);
            EXPECT_EQ (renderAndFindNonFinite (*effect, signals.buffers[s], 48000.0, 512), juce::String());
        }
    }
}

TEST_P (SuiteConformance, StateComesBackWholeInAFreshInstance)
{
    auto effect = type().createInstance();
    juce::Random random (42);
    // Indexes 0, 3 and 6 go to the bottom, 1, 4 and 7 to the top, the rest anywhere, so a
    // parameter that isn't restored is likely to show up by its default.
    setNormalised (*effect, [&] (int i) { return i % 3 == 0 ? 0.0f : i % 3 == 1 ? 1.0f : random.nextFloat(); });

    juce::MemoryBlock saved;
    effect->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = type().createInstance();
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    auto& before = effect->getParameters();
    auto& after = restored->getParameters();
    ASSERT_EQ (before.size(), after.size());

    for (int i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (after[i]->getValue(), before[i]->getValue(), 1.0e-5f);
    }
}

// Each name runs through the four tests above, so a newly registered effect is covered without a
// change here.
INSTANTIATE_TEST_SUITE_P (Registered, SuiteConformance, ::testing::ValuesIn (namesOfEffectsUnderTest()), testNameOf);

} // namespace fervaline_test
