/*
 * Runs the effect_host helper as a separate process and judges it by its exit code, its printed
 * lines and the file it writes. The inputs are generated with SoX in the scratch folder from the
 * ScratchAppDataTest fixture. The render test reads input and output back and compares samples,
 * using a test effect that is registered only when the command line asks for it.
 */
#include "support/fervaline_TestSupport.h"

#include <effects/framework/fervaline_PluginType.h>

namespace fervaline_test
{

namespace
{
    // The exit code comes back through the reference, so a caller must read it before the next run
    // overwrites it.
    juce::String runHost (const juce::StringArray& args, int& exitCode)
    {
        juce::StringArray command { getHelperProgram ("effect_host").getFullPathName() };
        command.addArray (args);
        return runProgram (command, exitCode, 60000);
    }

    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& f)
    {
        // The stream passes to the reader. The true argument makes the format delete it even when
        // no reader can be opened, so nothing leaks on a bad file.
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (f.createInputStream().release(), true));
    }
}

struct EffectHost  : public ScratchAppDataTest {};

TEST_F (EffectHost, ListsTheRegisteredEffects)
{
    int exitCode = -1;
    // The toolkit's banner comes on stderr too; the list's lines are those with tabs.
    auto listed = [&] (const juce::StringArray& args)
    {
        juce::StringArray lines;

        for (auto& line : juce::StringArray::fromLines (runHost (args, exitCode)))
            if (line.containsChar ('\t'))
                lines.add (line);

        return lines;
    };

    auto plain = listed ({ "--list" });
    ASSERT_EQ (exitCode, 0);
    ASSERT_EQ (plain.size(), fervaline::PluginTypeBase::getAllTypes().size());

    // The tab after the name makes the whole name count: a listed name that merely starts with the
    // expected one would fail. The lines must also come in registration order.
    for (int i = 0; i < plain.size(); ++i)
        EXPECT_TRUE (plain[i].startsWith (fervaline::PluginTypeBase::getAllTypes()[i]->getName() + "\t")) << plain[i];

    auto withTest = listed ({ "--with-test-effect", "--list" });
    ASSERT_EQ (exitCode, 0);
    // The test effect adds one line at the end and leaves the others as they were.
    ASSERT_EQ (withTest.size(), plain.size() + 1);
    EXPECT_EQ (withTest[withTest.size() - 1], "#FCopy Test\t2\t2");
}

TEST_F (EffectHost, RendersAFileThroughAnEffectWithItsParametersSet)
{
    auto in = appDataFolder.getChildFile ("in.wav");
    auto monoIn = appDataFolder.getChildFile ("mono.wav");
    auto out = appDataFolder.getChildFile ("out.wav");
    // Written as floating point with a volume of 0.4, so the case with gain 2.0 peaks at 0.8 and
    // stays below full scale.
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", in.getFullPathName(),
                           "synth", "0.1", "sine", "1000", "sine", "300", "vol", "0.4" }));
    ASSERT_TRUE (runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "16", monoIn.getFullPathName(), "synth", "0.05", "sine", "440" }));

    // The expected gain is the whole step divided by 5: 10 gives 2.0 and 5 gives 1.0. A setting of
    // 2.6 gives 0.6 and not 0.52, so it must be rounded to 3 first.
    struct Case { juce::File input; juce::String setting; float gain; };
    const Case cases[] = { { in, "steps=10", 2.0f }, { in, "steps=2.6", 0.6f }, { monoIn, "steps=5", 1.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.input.getFileName() + " " + c.setting);
        int exitCode = -1;
        auto output = runHost ({ "--with-test-effect", "--render", "#FCopy Test", c.input.getFullPathName(),
                                 out.getFullPathName(), c.setting, "tone=300" }, exitCode);
        ASSERT_EQ (exitCode, 0) << output;

        auto source = readWav (c.input);
        auto rendered = readWav (out);
        ASSERT_NE (rendered, nullptr);
        EXPECT_EQ (rendered->numChannels, 2u);
        EXPECT_EQ (rendered->sampleRate, source->sampleRate);
        // An ASSERT, because the loop below takes its count from the rendered file and would
        // otherwise read past the end of a shorter source.
        ASSERT_EQ (rendered->lengthInSamples, source->lengthInSamples);

        juce::AudioBuffer<float> a ((int) source->numChannels, (int) source->lengthInSamples), b (2, (int) rendered->lengthInSamples);
        source->read (&a, 0, a.getNumSamples(), 0, true, true);
        rendered->read (&b, 0, b.getNumSamples(), 0, true, true);

        // The output has two channels even for mono input, so the modulo compares both with source
        // channel 0. The tolerance of 1e-6 is finer than a 16-bit step, about 3e-5, so the output
        // must keep more precision than that.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); i += 7)
                ASSERT_NEAR (b.getSample (ch, i), a.getSample (ch % a.getNumChannels(), i) * c.gain, 1.0e-6f) << ch << " " << i;
    }
}

TEST_F (EffectHost, BadArgumentsEndWithAnErrorLineAndTheirCode)
{
    auto in = appDataFolder.getChildFile ("in.wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "2", in.getFullPathName(), "synth", "0.01", "sine", "1000" }));
    auto out = appDataFolder.getChildFile ("out.wav").getFullPathName();

    struct Case { juce::StringArray args; int code; };
    // The two codes are kept apart: too few arguments or a value that is not a number give 1,
    // while an unknown effect, file or parameter, a setting without "=" and an output that cannot
    // be created give 2.
    const Case cases[] = {
        { {}, 1 },
        { { "--render" }, 1 },
        { { "--with-test-effect", "--render", "#FNothing", in.getFullPathName(), out }, 2 },
        { { "--with-test-effect", "--render", "#FCopy Test", in.getFullPathName() + ".missing", out }, 2 },
        { { "--with-test-effect", "--render", "#FCopy Test", in.getFullPathName(), out, "depth=3" }, 2 },
        { { "--with-test-effect", "--render", "#FCopy Test", in.getFullPathName(), out, "steps=loud" }, 1 },
        { { "--with-test-effect", "--render", "#FCopy Test", in.getFullPathName(), out, "steps" }, 2 },
        { { "--with-test-effect", "--render", "#FCopy Test", in.getFullPathName(), appDataFolder.getChildFile ("none/out.wav").getFullPathName() }, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        int exitCode = -1;
        auto output = runHost (c.args, exitCode);
        EXPECT_EQ (exitCode, c.code) << output;
        EXPECT_TRUE (output.contains ("*** ERROR: ")) << output;
    }
}

} // namespace fervaline_test
