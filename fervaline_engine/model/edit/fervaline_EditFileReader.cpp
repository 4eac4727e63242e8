#include "fervaline_EditFileReader.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_OutsideXml.h"

namespace fervaline_engine
{

static OutsideXml::Limits getEditFileLimits()
{
    OutsideXml::Limits limits;
    limits.maxDepth = EditFileReader::maxNestingDepth;
    limits.maxBytes = EditFileReader::maxFileSize;
    return limits;
}

juce::ValueTree EditFileReader::parse (const juce::MemoryBlock& bytes, juce::String& error)
{
    ++numParses;
    return OutsideXml::parseTree (bytes.getData(), bytes.getSize(), error, getEditFileLimits());
}

std::unique_ptr<juce::XmlElement> EditFileReader::parseXml (const juce::MemoryBlock& bytes, juce::String& error)
{
    ++numParses;
    return OutsideXml::parseXml (bytes.getData(), bytes.getSize(), error, getEditFileLimits());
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
    auto state = parse (bytes, r.error);

    if (! state.isValid())
        return r;

    if (! state.hasType (IDs::EDIT))
    {
        r.error = "its root element is " + state.getType().toString() + ", not " + IDs::EDIT.toString();
        return r;
    }

    r.state = std::move (state);
    r.bytes = std::move (bytes);
    r.outcome = Outcome::read;
    return r;
}

} // namespace fervaline_engine
