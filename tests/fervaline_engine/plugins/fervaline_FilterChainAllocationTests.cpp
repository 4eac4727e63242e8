#include <support/fervaline_TestSupport.h>

// The helper replaces the allocation functions of its own process and renders warmed plug-in
// chains (plain and fine-grain, mono widened to stereo and stereo, with MIDI and jumps; the
// equaliser and compressor with new band settings mid-way; a compressor keyed from another
// track through the side-chain wires, -1 when its receive node found no send),
// printing "mode count" lines; its control widens through AudioBuffer::setSize.
TEST (FilterChainRendering, WarmedChainsAllocateNothingPerBlock)
{
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("filter_chain_allocations").getFullPathName() },
                                              exitCode, 60000);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    for (auto mode : { "plain-mono", "plain-stereo", "fine-mono", "fine-stereo", "mix-mono", "mix-stereo", "sidechain-mono", "sidechain-stereo" })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (counts.containsKey (mode)) << output;
        EXPECT_EQ (counts[mode], "0");
    }

    ASSERT_TRUE (counts.containsKey ("control")) << output;
    EXPECT_GT (counts["control"].getIntValue(), 0) << "the probe must see JUCE's growing setSize allocate";
}
