/*
 * Defines the names that trees are written and searched with. The macro makes each text from the
 * variable's own name, so renaming a variable changes the stored format and existing files no
 * longer match.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace fervaline
{

/** The node types and property names of the suite's state trees, programs and presets. */
namespace SuiteIDs
{
    // Each including source file gets its own copy; juce::Identifier pools its text, so the copies
    // still compare equal.
    #define FERVALINE_SUITE_ID(name)  static const juce::Identifier name (#name);

    FERVALINE_SUITE_ID (PROGRAMS)
    FERVALINE_SUITE_ID (PROGRAM)
    FERVALINE_SUITE_ID (PARAM)

    FERVALINE_SUITE_ID (pluginID)
    FERVALINE_SUITE_ID (id)
    FERVALINE_SUITE_ID (value)
    FERVALINE_SUITE_ID (altValue)
    FERVALINE_SUITE_ID (currentProgram)
    FERVALINE_SUITE_ID (programDirty)
    FERVALINE_SUITE_ID (state)
    FERVALINE_SUITE_ID (altCurrentProgram)
    FERVALINE_SUITE_ID (altProgramDirty)
    FERVALINE_SUITE_ID (uiWidth)
    FERVALINE_SUITE_ID (uiHeight)
    FERVALINE_SUITE_ID (name)
    FERVALINE_SUITE_ID (programVersion)
    FERVALINE_SUITE_ID (userProgram)

    #undef FERVALINE_SUITE_ID
}

} // namespace fervaline
