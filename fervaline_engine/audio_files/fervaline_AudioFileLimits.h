#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

//==============================================================================
/**
    What an audio file's header may claim before the engine believes it. Headers come from
    outside: a channel count of 65535, a rate of 0, a length of 2^62 frames or a cue count of 2^31
    would size buffers, divide, or keep a whole-file loop busy for ever. Every reader the engine
    opens (AudioFileUtils::createReaderFor, createMemoryMappedReader) passes through
    checkBeforeReading and checkReader,
    and metadata is checked on its way in (readMetadata) and out (metadataForWriting).

    Static functions; any thread.
*/
struct AudioFileLimits
{
    static constexpr int maxChannels = 64;
    static constexpr double minSampleRate = 1000.0, maxSampleRate = 768000.0;

    /** A compressed stream cannot hold more frames per byte than this (a FLAC block of silence
        stores 65535 frames in a few bytes); a length above it is a lie. */
    static constexpr juce::int64 maxFramesPerCompressedByte = 8192;

    /** At most this many metadata values are taken from a file. */
    static constexpr int maxMetadataValues = 100000;

    /** What must hold before the toolkit's reader of the format may look at the file (the chunk
        layout of WAV and AIFF files: its readers divide by zero, allocate gigabytes or walk for ever
        on some). False, logged, when the file must not be opened. */
    static bool checkBeforeReading (juce::AudioFormat&, const juce::File&);

    /** True when the reader's header is usable; its length is cut down to what a file of this
        size can hold. A refused header is logged with the file's name and the reason.
        The length checked here is the file's for good: whole-file loops take it once, since the
        toolkit's FLAC reader takes any stream header it meets while decoding as the new length
        (a 200-byte file can claim 2^32 frames there). */
    static bool checkReader (juce::AudioFormatReader&, juce::AudioFormat&, juce::int64 fileSize,
                             const juce::File& fileForLog);

    /** The reader's metadata as the engine keeps it: texts checked as UTF-8 (else Latin-1), copied
        in one pass (a key-by-key copy into a case-insensitive array is quadratic). */
    static juce::StringPairArray readMetadata (const juce::StringPairArray&);

    /** Metadata to hand to a writer: readMetadata, and every count of cues, labels, notes,
        regions and loops held to the entries actually present (the writers size their chunks from
        these counts). */
    static juce::StringPairArray metadataForWriting (const juce::StringPairArray&);
};

} // namespace fervaline_engine
