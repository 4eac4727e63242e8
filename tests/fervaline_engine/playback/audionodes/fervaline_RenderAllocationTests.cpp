#include <support/fervaline_TestSupport.h>

// The helper replaces the allocation functions of its own process and renders a warmed-up tree of
// a mixer over combining nodes (constant sources, or clip nodes reading files through the cache)
// through loop wraps and jumps, printing "mode count" lines.
TEST (AudioRendering, SteadyStateRenderingAllocatesNothing)
{
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("audio_render_allocations").getFullPathName() },
                                              exitCode, 60000);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    for (auto mode : { "float", "double", "float-threads", "double-threads", "clips-float", "clips-double", "clips-threads" })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (counts.containsKey (mode)) << output;
        EXPECT_EQ (counts[mode], "0");
    }

    // The clip trees really played (audio and MIDI), the mixer threads really rendered, and an
    // allocating source is caught, on the rendering thread and on the mixer threads.
    for (auto check : { "clips-audible", "clips-midi", "control", "threads-used", "control-threads" })
    {
        SCOPED_TRACE (check);
        EXPECT_EQ (counts[check], "1") << output;
    }
}

TEST (AudioRendering, WrapperNodesAllocateNothingOncePrepared)
{
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("wrapper_node_allocations").getFullPathName() },
                                              exitCode, 60000);
    ASSERT_EQ (exitCode, 0) << output;

    auto lines = juce::StringArray::fromLines (output);

    for (auto mode : { "over", "adding" })
        EXPECT_TRUE (lines.contains (juce::String (mode) + " 0")) << output;

    EXPECT_TRUE (lines.contains ("control 1")) << "the counter must see an allocating source\n" << output;
}
