#include "fervaline_EditFileReader.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

static bool startsWithUTF16ByteOrderMark (const juce::MemoryBlock& bytes)
{
    auto* b = static_cast<const juce::uint8*> (bytes.getData());
    return bytes.getSize() >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff));
}

std::unique_ptr<juce::XmlElement> EditFileReader::parse (const juce::MemoryBlock& bytes, juce::String& error)
{
    ++numParses;

    if (! startsWithUTF16ByteOrderMark (bytes)
         && ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
    {
        error = "not UTF-8 text";
        return {};
    }

    juce::XmlDocument doc (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
    auto xml = doc.getDocumentElement();
    error = doc.getLastParseError();

    // A document cut short can still give the part that was read: that is not the Edit.
    if (error.isNotEmpty())
        return {};

    if (xml == nullptr)
        error = "no XML element";

    return xml;
}

EditFileReader::Result EditFileReader::read (const juce::File& file)
{
    Result r;

    if (file == juce::File() || ! file.exists())
        return r;

    if (! file.existsAsFile())
    {
        r.outcome = Outcome::notAFile;
        r.error = "not a file";
        return r;
    }

    if (file.getSize() == 0)
        return r;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
    {
        r.outcome = Outcome::unreadable;
        r.error = "the file cannot be read";
        return r;
    }

    r.outcome = Outcome::unreadable;
    auto xml = parse (bytes, r.error);

    if (xml == nullptr)
        return r;

    if (xml->getTagName() != IDs::EDIT.toString())
    {
        r.error = "its root element is " + xml->getTagName() + ", not " + IDs::EDIT.toString();
        return r;
    }

    r.xml = std::move (xml);
    r.outcome = Outcome::read;
    return r;
}

} // namespace fervaline_engine
