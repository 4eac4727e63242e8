/*
 * Loads an Edit file into memory in one block and parses it into a state tree under fixed depth
 * and size limits. Reading goes through cheap checks first (presence, kind, size), then the bytes,
 * the parse and the root type, and stops at the first that fails. State and bytes are filled in
 * only when every step succeeds; other results carry just an outcome and, for real failures, an
 * error text.
 */
#include "fervaline_EditFileReader.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_OutsideXml.h"

#include <limits>

namespace fervaline_engine
{

static OutsideXml::Limits getEditFileLimits()
{
    OutsideXml::Limits limits;
    limits.maxDepth = EditFileReader::maxNestingDepth;
    limits.maxBytes = EditFileReader::maxFileSize;
    return limits;
}

/** The whole file in one read into a block of its size (the toolkit's loading copies it through
    a small buffer and grows the block as it goes); false when it cannot be opened or read, or
    no longer holds the bytes its size promised. */
static bool readWholeFile (const juce::File& file, juce::int64 size, juce::MemoryBlock& bytes)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    bytes.setSize ((size_t) size, false);
    auto* dest = static_cast<char*> (bytes.getData());

    for (juce::int64 done = 0; done < size;)
    {
        // The stream takes an int count, so a longer remainder is asked for in pieces; a short
        // read merely advances done.
        auto n = in.read (dest + done, (int) juce::jmin (size - done, (juce::int64) std::numeric_limits<int>::max()));

        if (n <= 0)
            return false;

        done += n;
    }

    // A file that grew after its size was taken still has bytes left here; one that shrank has
    // already failed in the loop.
    return in.isExhausted();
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

    auto size = file.getSize();

    // An empty file gives the same untouched result as a missing one, with no error set.
    if (size == 0)
        return r;

    if (size > maxFileSize)
    {
        r.outcome = Outcome::unreadable;
        r.error = "too large";
        return r;
    }

    juce::MemoryBlock bytes;

    if (! readWholeFile (file, size, bytes))
    {
        r.outcome = Outcome::unreadable;
        r.error = "the file cannot be read";
        return r;
    }

    // Set before parsing, so that a failed parse and a wrong root both return as unreadable.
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
