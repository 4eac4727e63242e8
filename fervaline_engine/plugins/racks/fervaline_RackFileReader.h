#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Reads a rack file (".fvlnrack": one RACKFILTER tree as UTF-8 XML) that comes from outside:
    a file dropped on a window, chosen for an import. Larger files are refused before they are
    read, and the text goes through OutsideXml, so that a file nested 100,000 deep or cut short
    gives a reason instead of a crash.

    Static functions; any thread.
*/
struct RackFileReader
{
    /** Larger rack files are refused before they are read. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 64 * 1024 * 1024;

    /** The file's RACKFILTER tree, or a failure whose message names the file and says why
        (missing or unreadable, too large, not XML, another root). */
    static juce::Result read (const juce::File&, juce::ValueTree& rackTree);
};

} // namespace fervaline_engine
