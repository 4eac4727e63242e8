#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Writes a state tree as XML text, byte for byte what `tree.createXml()->writeTo (out)` writes
    with the toolkit's default format (its header, CR LF line ends, two-space indents, attributes
    wrapped past 60 characters, everything but printable ASCII as character references, binary
    values as "base64:" attributes), without building the XmlElement first.

    Static functions; any thread, on a tree no other thread changes meanwhile.
*/
class StateTreeXmlWriter
{
public:
    static void write (const juce::ValueTree&, juce::OutputStream&);

private:
    StateTreeXmlWriter() = delete;
};

} // namespace fervaline_engine
