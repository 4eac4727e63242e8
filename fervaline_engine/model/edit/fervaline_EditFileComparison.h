#pragma once

#include "../../utilities/fervaline_StateTreeChangeLog.h"

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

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

    /** Where the Edit's tree differs from a copy of an earlier version of it, and whether
        anything that counts does: found in one walk, so that a save can both decide and then
        bring its copy of what it wrote up to date by patching (no new copy of the whole tree). */
    struct Differences
    {
        bool significant = false;
        bool replaceWhole = false;      // no copy yet, another root, or more than maxNumPatches differences
        std::vector<std::pair<juce::ValueTree, juce::ValueTree>> differentValues, differentChildren;

        /** Makes the copy hold exactly what the Edit held when the differences were found. */
        void applyTo (const juce::ValueTree& edit, juce::ValueTree& copy) const;

        /** After applyTo: the Edit's nodes among those patched whose copy holds equal values
            that are not the same (binary data is copied, not shared), which every comparison
            looks at again. */
        std::vector<juce::ValueTree> findUnsharedNodes (const juce::ValueTree& edit, const juce::ValueTree& copy) const;
    };

    static Differences findDifferences (const juce::ValueTree& edit, const juce::ValueTree& copy);

    static constexpr size_t maxNumPatches = 4096;

    /** The same result, where the copy was exactly the Edit's tree until the logged changes
        (and the unshared nodes were logged too): only the changed nodes' values are compared.
        Walks the whole tree when the log is incomplete or the copy turns out not to match it. */
    static Differences findDifferences (const juce::ValueTree& edit, const juce::ValueTree& copy,
                                        const StateTreeChangeLog::Changes&);

    /** The text that counts of an attribute value: a number (other than 0) is rounded to 4
        decimal places, anything else is kept as it is. */
    static juce::String normaliseValue (const juce::String& value);
};

} // namespace fervaline_engine
