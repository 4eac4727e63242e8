#include "support/fervaline_TestSupport.h"

#include <effects/framework/fervaline_PluginType.h>

namespace fervaline_test
{

// The helper replaces the allocation functions of its own process and runs every registered
// effect and the copy test effect, prepared, at three rates with their parameters moving; its
// control grows a buffer in each block and must be seen allocating. The editors' analyser (a
// generator with two scopes listening) is counted there too.
struct SuiteAllocations  : public ScratchAppDataTest {};

TEST_F (SuiteAllocations, NoEffectAllocatesInItsBlockOncePrepared)
{
    int exitCode = -1;
    auto output = runProgram ({ getHelperProgram ("effect_suite_allocations").getFullPathName() }, exitCode, 240000);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToLastOccurrenceOf (" ", false, false), line.fromLastOccurrenceOf (" ", false, false).trim());

    juce::StringArray expected { "_FCopy_Test", "analyser" };

    for (auto* type : fervaline::PluginTypeBase::getAllTypes())
    {
        juce::String name;

        for (auto c : type->getName())
            name << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : "_");

        expected.add (name);
    }

    for (auto& name : expected)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (counts.containsKey (name)) << output;
        EXPECT_EQ (counts[name], "0");
    }

    ASSERT_TRUE (counts.containsKey ("control")) << output;
    EXPECT_GT (counts["control"].getIntValue(), 0) << "the probe must see a growing buffer allocate";
}

} // namespace fervaline_test
