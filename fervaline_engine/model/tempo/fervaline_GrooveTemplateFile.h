#pragma once

#include "fervaline_GrooveTemplate.h"

#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Groove template files (".fvlngroove"): a GROOVETEMPLATES document of GROOVETEMPLATE
    elements, the form the manager keeps its list in. The groove window exports one template
    and imports as many as a file holds.

    Static functions; any thread.
*/
class GrooveTemplateFile
{
public:
    static inline const juce::String fileExtension { ".fvlngroove" };

    /** The document of one template. */
    static std::unique_ptr<juce::XmlElement> createXml (const GrooveTemplate&);

    /** Writes the document of one template (through a temporary file beside it, so a failed
        write keeps the old file); a failure is logged as an error line. */
    static juce::Result write (const GrooveTemplate&, const juce::File&);

    /** The templates of a document's GROOVETEMPLATE children, in order, their values limited as
        the template's reader limits them. Fails, logged as an error line, when the file cannot be
        read, is not XML (or too large to be a groove file) or has another root. */
    static juce::Result read (const juce::File&, std::vector<GrooveTemplate>& templates);

    /** Files larger than this are refused unread: 1024 notes a template make a few kilobytes. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

private:
    GrooveTemplateFile() = delete;
};

} // namespace fervaline_engine
