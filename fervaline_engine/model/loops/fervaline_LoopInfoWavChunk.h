#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class LoopInfo;

//==============================================================================
/**
    Keeps a loop info inside a WAV file. The toolkit's WAV writer drops metadata keys it has no
    chunk for, so the "fervaline loop info" text (the LOOPINFO as one line of XML with its
    declaration) travels in a RIFF chunk of its own, id "fvli", that other readers skip.

    Static functions; any thread (they only touch the file named).
*/
struct LoopInfoWavChunk
{
    static constexpr const char* chunkId = "fvli";

    /** Adds (or replaces) the chunk holding the loop info; the file is rewritten through a
        temporary file and moved over the old one. False when the file is no RIFF WAVE file
        or cannot be written. */
    static bool write (const juce::File& wavFile, const LoopInfo&);

    /** The chunk's text, or empty when the file has none (or a truncated or oversized one). */
    static juce::String read (const juce::File& wavFile);

    /** Puts the chunk's text under the "fervaline loop info" key, unless the metadata has it. */
    static void addToMetadata (const juce::File& wavFile, juce::StringPairArray& metadata);
};

} // namespace fervaline_engine
