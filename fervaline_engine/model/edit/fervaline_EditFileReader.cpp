#include "fervaline_EditFileReader.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <cstring>

namespace fervaline_engine
{

static bool startsWithUTF16ByteOrderMark (const juce::MemoryBlock& bytes)
{
    auto* b = static_cast<const juce::uint8*> (bytes.getData());
    return bytes.getSize() >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff));
}

/** Whether the elements of a null-terminated XML text nest deeper than the limit. A '<' never
    stands inside text or attribute values, so only comments, CDATA sections, declarations and
    processing instructions need skipping, and quoted values inside a tag (they may hold "/>"). */
static bool nestsDeeperThan (const char* p, int limit)
{
    auto skipPast = [&p] (const char* terminator)
    {
        auto* found = std::strstr (p, terminator);
        p = found != nullptr ? found + std::strlen (terminator) : p + std::strlen (p);
    };

    int depth = 0;

    while ((p = std::strchr (p, '<')) != nullptr)
    {
        ++p;

        if (*p == '/')                                  { --depth; continue; }
        if (std::strncmp (p, "!--", 3) == 0)            { skipPast ("-->"); continue; }
        if (std::strncmp (p, "![CDATA[", 8) == 0)       { skipPast ("]]>"); continue; }
        if (*p == '?')                                  { skipPast ("?>"); continue; }
        if (*p == '!')                                  { skipPast (">"); continue; }

        // A start tag: find its end outside quoted values.
        for (;;)
        {
            p += std::strcspn (p, "\"'>");

            if (*p == 0)
                return false;

            if (*p == '>')
                break;

            auto* closingQuote = std::strchr (p + 1, *p);

            if (closingQuote == nullptr)
                return false;

            p = closingQuote + 1;
        }

        if (p[-1] != '/' && ++depth > limit)
            return true;

        ++p;
    }

    return false;
}

std::unique_ptr<juce::XmlElement> EditFileReader::parse (const juce::MemoryBlock& bytes, juce::String& error)
{
    ++numParses;

    if ((juce::int64) bytes.getSize() > maxFileSize)
    {
        error = "too large";
        return {};
    }

    if (! startsWithUTF16ByteOrderMark (bytes)
         && ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
    {
        error = "not UTF-8 text";
        return {};
    }

    auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

    if (nestsDeeperThan (text.toRawUTF8(), maxNestingDepth))
    {
        error = "elements nested more than " + juce::String (maxNestingDepth) + " deep";
        return {};
    }

    juce::XmlDocument doc (text);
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

    if (file.getSize() > maxFileSize)
    {
        r.outcome = Outcome::unreadable;
        r.error = "too large";
        return r;
    }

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
