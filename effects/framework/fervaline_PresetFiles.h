#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline
{

//==============================================================================
/**
    The user's preset files: one `PROGRAM` tree per "*.preset" file, as the toolkit's value-tree
    XML in UTF-8 without a byte-order mark.

    Files come from the user's disk, so a file is taken only when it is a `PROGRAM` of the
    effect's pluginID with finite values; what it holds is always a user preset (`userProgram`
    true), whatever the file says, so that a refresh removes it again. Writing goes to a
    temporary file renamed over the old one: a failed write leaves the old preset as it was.

    Static functions; message thread.
*/
struct PresetFiles
{
    /** The tree of a preset file, or an invalid tree when it is no preset of that effect (the
        reason in error). */
    static juce::ValueTree read (const juce::File&, const juce::String& pluginID, juce::String& error);

    /** Writes the program's XML over the file by way of a temporary file. */
    static juce::Result write (const juce::File&, const juce::ValueTree& program);

    /** The legal file name of a preset name: "a/b:c" gives "abc.preset". */
    static juce::String fileNameFor (const juce::String& presetName);

    /** The first file of the name in the folder that does not exist yet: "name.preset", then
        "name 2.preset", "name 3.preset"... */
    static juce::File findFreeFile (const juce::File& folder, const juce::String& presetName);

    /** Every "*.preset" file in the folder and its sub-folders, in the file system's order. */
    static juce::Array<juce::File> findAll (const juce::File& folder);
};

} // namespace fervaline
