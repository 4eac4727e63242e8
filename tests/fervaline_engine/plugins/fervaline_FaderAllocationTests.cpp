#include <support/fervaline_TestSupport.h>

// The helper replaces the allocation functions of its own process and renders a track's
// warmed fader (following two parent VCAs, one automated, scaling MIDI) and meter for mono and
// stereo sources, printing "mode count" lines; its control widens through AudioBuffer::setSize.
TEST (FaderRendering, WarmedFadersAndMetersAllocateNothingPerBlock)
{
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("fader_allocations").getFullPathName() },
                                              exitCode, 60000);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    for (auto mode : { "mono", "stereo" })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (counts.containsKey (mode)) << output;
        EXPECT_EQ (counts[mode], "0");
    }

    ASSERT_TRUE (counts.containsKey ("control")) << output;
    EXPECT_GT (counts["control"].getIntValue(), 0) << "the probe must see JUCE's growing setSize allocate";
}
