/*
 * Loads a rack file in stages, from existence and size through reading and parsing to the root
 * type, and returns at the first stage that fails with a message naming the file.
 */
#include "fervaline_RackFileReader.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_OutsideXml.h"

namespace fervaline_engine
{

juce::Result RackFileReader::read (const juce::File& file, juce::ValueTree& rackTree)
{
    // Cleared first, so after any failure the caller holds an invalid tree and not an earlier
    // result.
    rackTree = {};
    const auto path = file.getFullPathName();
    const auto unreadable = juce::Result::fail (TRANS ("The file XYYX could not be read").replace ("XYYX", path));
    const auto notARack = TRANS ("The file XYYX is not a rack file").replace ("XYYX", path);

    if (! file.existsAsFile())
        return unreadable;

    // Checked before loading, so an oversized file is not read into memory.
    if (file.getSize() > maxFileBytes)
        return juce::Result::fail (notARack + " (" + TRANS ("it is larger than 64 MB") + ")");

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return unreadable;

    juce::String error;
    auto tree = OutsideXml::parseTree (data.getData(), data.getSize(), error);

    if (! tree.isValid())
        return juce::Result::fail (notARack + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));

    // XML that parses well but has another root type is refused here, and the message names the
    // root found.
    if (! tree.hasType (IDs::RACKFILTER))
        return juce::Result::fail (notARack + " (" + TRANS ("its root is XYYX").replace ("XYYX", tree.getType().toString()) + ")");

    rackTree = tree;
    return juce::Result::ok();
}

} // namespace fervaline_engine
