/*
 * Copies data that was not read whole before it can be overwritten. wasReadInPart() looks through
 * the raw text for signs that the reader dropped something. PendingCopy then remembers the damaged
 * file or bytes until a writer calls keepBeforeWriting(), which goes on only once a copy exists or
 * nothing is left to copy. keepFile() loads the file and hands its contents to keepBytes(), so
 * both sources share one path for naming, writing, logging and telling the user.
 */
#include "fervaline_UnreadableFiles.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_ErrorLog.h"
#include "fervaline_OutsideText.h"
#include "fervaline_OutsideXml.h"
#include "../model/edit/fervaline_EditFileWriter.h"

#include <algorithm>
#include <cstring>

namespace fervaline_engine::UnreadableFiles
{

namespace
{
    void tellUser (const juce::String& text)
    {
        ApplicationServices::Notice notice;
        notice.kind = ApplicationServices::Notice::Kind::warningBox;
        notice.title = TRANS ("Unreadable file");
        notice.text = text;
        ApplicationServices::get().showNotice (notice);
    }
}

juce::File getCopyName (const juce::File& original)
{
    auto copy = original.getSiblingFile (original.getFileNameWithoutExtension() + " (unreadable)" + original.getFileExtension());
    return copy.exists() ? copy.getNonexistentSibling (true) : copy;
}

juce::File keepBytes (const juce::File& original, const void* data, size_t numBytes, const juce::String& what, bool showFailure)
{
    auto copy = getCopyName (original);
    auto written = EditFileWriter::writeAtomically (copy, data, numBytes);

    // An empty File is the failure sign that callers test for. showFailure holds back only the
    // box: the error is logged either way, and a copy that succeeds is always announced.
    if (written.failed())
    {
        logError ("Can't keep a copy of " + what + " that could not be read (" + original.getFullPathName() + "): "
                  + written.getErrorMessage() + "; nothing is written over it");
        if (showFailure)
            tellUser (TRANS ("XWHATX could not be read whole, and no copy of it could be kept: XERRX")
                          .replace ("XWHATX", what).replace ("XERRX", written.getErrorMessage())
                      + "\n\n" + TRANS ("Nothing will be written over it until a copy can be kept."));
        return {};
    }

    juce::Logger::writeToLog ("Kept " + what + " that could not be read as " + copy.getFullPathName());
    tellUser (TRANS ("XWHATX could not be read whole, so a copy of it was kept as: XFILEX")
                  .replace ("XWHATX", what).replace ("XFILEX", copy.getFullPathName()));
    return copy;
}

juce::File keepFile (const juce::File& original, const juce::String& what, bool showFailure)
{
    juce::MemoryBlock contents;

    if (! original.existsAsFile() || ! original.loadFileAsData (contents))
    {
        logError ("Can't read " + original.getFullPathName() + " to keep a copy of " + what);
        if (showFailure)
            tellUser (TRANS ("XWHATX could not be read whole, and no copy of it could be kept: XERRX")
                          .replace ("XWHATX", what).replace ("XERRX", original.getFullPathName()));
        return {};
    }

    return keepBytes (original, contents.getData(), contents.getSize(), what, showFailure);
}

namespace
{
    /** The name before the '=' at text[i] (blanks allowed between), up to a blank, a quote, an
        earlier '=' or the tag's start: each walk back ends where the last one began, so the scan
        stays linear. */
    juce::String getNameBefore (const char* text, size_t i)
    {
        auto isBlank = [] (char c)  { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        auto end = i;

        // In <a b = "1"> the scan stands on the '='; this loop skips the blank before it, and the
        // next one walks back over "b" to the blank in front, giving "b".
        while (end > 0 && isBlank (text[end - 1]))
            --end;

        auto start = end;

        while (start > 0 && ! isBlank (text[start - 1]) && text[start - 1] != '"' && text[start - 1] != '\''
                 && text[start - 1] != '<' && text[start - 1] != '=')
            --start;

        return juce::String::fromUTF8 (text + start, (int) (end - start));
    }

    /** An attribute whose value has no quotes ends its element where the toolkit's reading
        (and ours) stops, and the rest of that element is dropped; one whose name is not an XML
        name is left out: a linear scan of the tags. */
    bool hasAttributeTheReaderLeavesOut (const char* text, size_t numBytes)
    {
        auto isBlank = [] (char c)  { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

        for (size_t i = 0; i < numBytes; ++i)
        {
            if (text[i] != '<')
                continue;

            if (numBytes - i >= 4 && std::memcmp (text + i, "<!--", 4) == 0)
            {
                // Without a closing "-->" the search returns the end of the text, which ends the
                // outer loop. Otherwise i lands on the first '-' of the closing mark, and the
                // search for the next '<' passes over the rest.
                auto* close = std::search (text + i + 4, text + numBytes, "-->", "-->" + 3);
                i = (size_t) (close - text);
                continue;
            }

            for (++i; i < numBytes && text[i] != '>' && text[i] != '<'; ++i)
            {
                if (text[i] == '"' || text[i] == '\'')
                {
                    // Jumps to the matching quote, so that '=', '<' or '>' inside a value is not
                    // taken for markup. The loop's own step then moves past the quote.
                    auto* close = static_cast<const char*> (std::memchr (text + i + 1, text[i], numBytes - i - 1));

                    if (close == nullptr)
                        return false;   // cut short: told apart by the end of the text

                    i = (size_t) (close - text);
                }
                else if (text[i] == '=')
                {
                    if (! OutsideXml::isXmlName (getNameBefore (text, i)))
                        return true;

                    auto j = i + 1;

                    while (j < numBytes && isBlank (text[j]))
                        ++j;

                    // A text that stops right after the '=' is not reported here: wasReadInPart()
                    // finds it by the missing '>' at the end.
                    if (j < numBytes && text[j] != '"' && text[j] != '\'')
                        return true;
                }
            }

            // The inner loop also stops at a '<' that comes before any '>'. Stepping back lets the
            // outer loop's increment land on it again; otherwise the tag it opens would go
            // unchecked.
            if (i < numBytes && text[i] == '<')
                --i;
        }

        return false;
    }
}

bool wasReadInPart (const void* data, size_t numBytes, const juce::String& rootTag, bool rootHasContent)
{
    auto* text = static_cast<const char*> (data);
    auto end = numBytes;

    if (! OutsideText::isValidUTF8 (data, numBytes) || hasAttributeTheReaderLeavesOut (text, numBytes))
        return true;

    // The cast through unsigned char keeps bytes from 0x80 up from becoming negative where char is
    // signed.
    while (end > 0 && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) text[end - 1]))
        --end;

    // The minimum of two characters also keeps text[end - 2] below inside the buffer.
    if (end < 2 || text[end - 1] != '>')
        return true;

    // An ending of "/>" is whole only for a root without content, such as <ROOT/>. If the root has
    // content, the same ending belongs to a child, and the root's closing tag is missing.
    if (! rootHasContent && text[end - 2] == '/')
        return false;

    // "</ROOT>", with blanks allowed before the '>'.
    auto pos = end - 1;

    while (pos > 0 && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) text[pos - 1]))
        --pos;

    // For "<A><B/></A >" end is 12 and pos moves back from 11 to 10; the three characters before
    // it are "</A", so the text counts as whole. The size test comes first because a shorter text
    // would be compared from before its start.
    const std::string closing = "</" + rootTag.toStdString();
    return pos < closing.size() || std::memcmp (text + pos - closing.size(), closing.data(), closing.size()) != 0;
}

//==============================================================================
void PendingCopy::fileWasDamaged (const juce::File& f, const juce::String& what)
{
    // A new note replaces the one before it, so one copy at most is pending; bytes from an earlier
    // bytesWereDamaged() are dropped here.
    file = f;
    description = what;
    bytes.reset();
    fromBytes = false;
    waiting = true;
}

void PendingCopy::bytesWereDamaged (const juce::File& namedLike, juce::MemoryBlock b, const juce::String& what)
{
    file = namedLike;
    description = what;
    bytes = std::move (b);
    fromBytes = true;
    waiting = true;
}

bool PendingCopy::keepBeforeWriting()
{
    if (! waiting)
        return true;

    // A damaged file that went meanwhile leaves nothing to keep.
    if (! fromBytes && ! file.existsAsFile())
    {
        waiting = false;
        return true;
    }

    // The file is read only now, at the first write, while damaged bytes were held in memory since
    // they were noted.
    kept = fromBytes ? keepBytes (file, bytes.getData(), bytes.getSize(), description, ! failureShown)
                     : keepFile (file, description, ! failureShown);

    if (kept == juce::File())
    {
        // waiting stays true, so the next write tries the copy again, this time without the box.
        failureShown = true;    // logged each time, shown once
        return false;
    }

    waiting = false;
    bytes.reset();
    return true;
}

} // namespace fervaline_engine::UnreadableFiles
