#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Decides whether a newly written version of an Edit differs from the saved file in anything
    the user would miss: the save stamps, input-device assignments, the view, clip ids, marker
    colours and number rounding below the 4th decimal place do not count; everything else does,
    plug-in state and ARA documents included, so that a save never throws real work away.

    The comparison works on the elements as they are, without copying or changing them.
    Static functions; any thread.
*/
class EditFileComparison
{
public:
    /** False when the two files hold the same bytes or equivalent Edits; true when either does
        not parse. */
    static bool hasSignificantChanges (const juce::File& newFile, const juce::File& oldFile);

    /** The same test for elements in memory. */
    static bool hasSignificantChanges (const juce::XmlElement& newEdit, const juce::XmlElement& oldEdit);

    /** The same test for state trees (the Edit's tree against what its last save wrote). */
    static bool hasSignificantChanges (const juce::ValueTree& newEdit, const juce::ValueTree& oldEdit);

    /** Makes a copy of an earlier version hold exactly what the Edit holds now, patched where it
        differs (cheaper than a new copy and the release of the old): what a save just wrote,
        for the next comparison. An invalid copy becomes a new one. */
    static void updateCopy (const juce::ValueTree& edit, juce::ValueTree& copy);

    /** The text that counts of an attribute value: a number (other than 0) is rounded to 4
        decimal places, anything else is kept as it is. */
    static juce::String normaliseValue (const juce::String& value);
};

} // namespace fervaline_engine
