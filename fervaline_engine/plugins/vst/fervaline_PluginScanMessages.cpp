/*
 * Turns XML elements into the UTF-8 bytes sent over the connection and back again.
 */
#include "fervaline_PluginScanMessages.h"

namespace fervaline_engine
{

juce::MemoryBlock PluginScanMessages::createScanMessage (const juce::XmlElement& xml)
{
    // The byte count leaves out the terminating null; the block's size alone marks the end.
    const auto text = xml.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

std::unique_ptr<juce::XmlElement> PluginScanMessages::parse (const juce::MemoryBlock& message)
{
    if (message.getSize() == 0 || message.getSize() > maxMessageSize)
        return {};

    return juce::parseXML (message.toString());
}

} // namespace fervaline_engine
