#include "support/fervaline_TestSupport.h"
#include "Source/ui/support/EndToEndRunner.h"

#include <gtest/gtest.h>

namespace fervaline_test
{

namespace
{
    /** The host helper showing an effect's editor, the file looping through it on JACK. */
    EndToEndRunner::Options hostWindow (const juce::String& effect, const juce::File& input)
    {
        EndToEndRunner::Options o;
        o.program = getHelperProgram ("effect_host");
        o.arguments = { "--window", effect, "--input", input.getFullPathName() };
        return o;
    }

    /** The id=value lines the host printed on exit. */
    juce::StringPairArray printedValues (const juce::String& output)
    {
        juce::StringPairArray values;

        for (auto& line : juce::StringArray::fromLines (output))
            if (line.containsChar ('=') && ! line.containsChar (' '))
                values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        return values;
    }
}

struct EffectHostWindowEndToEnd  : public ScratchAppDataTest {};

TEST_F (EffectHostWindowEndToEnd, ShowsTheEditorAndPrintsTheValuesOnExit)
{
    auto sweep = appDataFolder.getChildFile ("sweep.wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", sweep.getFullPathName(),
                           "synth", "2", "sine", "100-4000", "gain", "-6" }));

    EndToEndRunner host (hostWindow ("#FStereo Mono", sweep));
    const auto started = host.start();

    if (started.failed())
        FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage().toStdString());

    const auto window = host.waitForWindow ("#FStereo Mono");
    ASSERT_TRUE (window.isNotEmpty()) << host.getProgramOutput();
    EXPECT_TRUE (host.takeScreenshot ("stereo-mono-window").existsAsFile());

    EXPECT_EQ (host.quit(), 0) << host.getProgramOutput();
    const auto values = printedValues (host.getProgramOutput());
    EXPECT_EQ (values["mode"], "0.000000");
    EXPECT_EQ (values["gain"], "0.000000");
}

TEST_F (EffectHostWindowEndToEnd, AMissingEffectOrFileEndsWithAnErrorLine)
{
    int exitCode = -1;
    auto output = runProgram ({ getHelperProgram ("effect_host").getFullPathName(), "--window", "#FNothing" }, exitCode);
    EXPECT_EQ (exitCode, 2);
    EXPECT_TRUE (output.contains ("*** ERROR: ")) << output;

    output = runProgram ({ getHelperProgram ("effect_host").getFullPathName(), "--window", "#FStereo Mono", "--input",
                           appDataFolder.getChildFile ("none.wav").getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 2);

    output = runProgram ({ getHelperProgram ("effect_host").getFullPathName(), "--window", "#FStereo Mono", "--input" }, exitCode);
    EXPECT_EQ (exitCode, 1);
}

} // namespace fervaline_test
