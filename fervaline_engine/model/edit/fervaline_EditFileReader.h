#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Reads an Edit file into its state tree: one parse (by OutsideXml, straight into the tree),
    and a verdict on what was found, so that the Edit can start afresh from a missing or empty
    file and keep the user's bytes of a file it cannot read.

    Static functions; any thread (loading runs on a pool thread).
*/
class EditFileReader
{
public:
    enum class Outcome
    {
        read,           // an EDIT element
        missing,        // no file, or no bytes yet (a new Edit's file)
        unreadable,     // bytes that are not an Edit: not XML, cut short, another root
        notAFile        // a folder, or something else that is no regular file
    };

    struct Result
    {
        juce::ValueTree state;                  // set only for Outcome::read
        juce::MemoryBlock bytes;                // what the file held, for Outcome::read
        Outcome outcome = Outcome::missing;
        juce::String error;                     // what was wrong, for the log
    };

    /** Reads and parses the file once. */
    static Result read (const juce::File&);

    /** Parses the bytes of a file already in memory; an invalid tree when they are not XML in
        UTF-8 (or UTF-16 with its byte-order mark) that the toolkit's reader accepts, too large,
        or nested too deep. */
    static juce::ValueTree parse (const juce::MemoryBlock& bytes, juce::String& error);

    /** The same reading into an XmlElement (for summaries that work on the element). */
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::MemoryBlock& bytes, juce::String& error);

    /** The parser, the state tree and the comparison of versions each recurse once per level of
        elements: a file nested deeper than this is refused before it can exhaust the stack. Real
        Edits nest a few dozen levels deep. */
    static constexpr int maxNestingDepth = 256;

    /** Larger files are no Edit (and the text sizes of the toolkit are ints). */
    static constexpr juce::int64 maxFileSize = (juce::int64) 1 << 30;

    /** How many times a whole Edit file has been parsed in this process (it shows when loading
        or saving parses more often than it should). */
    static int getNumParses() noexcept              { return numParses.load(); }

private:
    static inline std::atomic<int> numParses { 0 };     // counted by every thread that parses
};

} // namespace fervaline_engine
