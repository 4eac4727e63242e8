#pragma once

#include <support/fervaline_TestSupport.h>

namespace fervaline_test
{

/** Runs an allocation probe (a helper that replaces its own allocation functions and prints a
    "mode count" line per case) and checks that every named mode counted nothing while the
    probe's control, which widens a buffer through AudioBuffer::setSize, was seen allocating. */
inline void expectTheProbeSeesNoAllocationsButItsControls (const char* helper, int timeoutMs,
                                                           std::initializer_list<const char*> modes,
                                                           const juce::StringArray& helperArguments = {})
{
    int exitCode = -1;
    juce::StringArray command { getHelperProgram (helper).getFullPathName() };
    command.addArray (helperArguments);
    auto output = runProgram (command, exitCode, timeoutMs);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    for (auto mode : modes)
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (counts.containsKey (mode)) << output;
        EXPECT_EQ (counts[mode], "0");
    }

    ASSERT_TRUE (counts.containsKey ("control")) << output;
    EXPECT_GT (counts["control"].getIntValue(), 0) << "the probe must see JUCE's growing setSize allocate";
}

} // namespace fervaline_test
