/*
 * Saves one groove template as an XML document and reads back as many as a document holds. Each
 * failure goes through one helper that logs the message and also returns it as the result.
 */
#include "fervaline_GrooveTemplateFile.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_OutsideXml.h"

namespace fervaline_engine
{

namespace
{
    const char* const rootTag = "GROOVETEMPLATES";

    juce::Result fail (const juce::String& what, const juce::File& file)
    {
        auto message = what + ": " + file.getFullPathName();
        logError (message);
        return juce::Result::fail (message);
    }
}

std::unique_ptr<juce::XmlElement> GrooveTemplateFile::createXml (const GrooveTemplate& t)
{
    auto xml = std::make_unique<juce::XmlElement> (rootTag);
    xml->addChildElement (t.createXml().release());
    return xml;
}

juce::Result GrooveTemplateFile::write (const GrooveTemplate& t, const juce::File& file)
{
    // UTF-8 without a byte order mark, with the same line ends on every platform.
    if (! file.replaceWithText (createXml (t)->toString(), false, false, "\n"))
        return fail ("Couldn't write the groove template file", file);

    return juce::Result::ok();
}

// Templates are appended, so entries already in the vector stay. None is added until the whole
// document has parsed, so a failure leaves the vector as it was.
juce::Result GrooveTemplateFile::read (const juce::File& file, std::vector<GrooveTemplate>& templates)
{
    // A missing file has size 0 and passes here; loading it fails below.
    if (file.getSize() > maxFileBytes)
        return fail ("The groove template file is too large", file);

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return fail ("Couldn't read the groove template file", file);

    juce::String error;
    auto xml = OutsideXml::parseXml (data.getData(), data.getSize(), error);

    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return fail ("Not a groove template file" + (error.isNotEmpty() ? " (" + error + ")" : juce::String()), file);

    // Every child element counts: one of another kind reads as the default template.
    for (auto* e : xml->getChildIterator())
        if (! e->isTextElement())
            templates.emplace_back (e);

    return juce::Result::ok();
}

} // namespace fervaline_engine
