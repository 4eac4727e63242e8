#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Whole-file jobs on top of the registered formats: opening readers and writers and stamping a
    start position into a Broadcast Wave file.

    Free functions, callable from any thread; each returns null or false on failure and releases
    what it opened on every path.
*/
struct AudioFileUtils
{
    /** A reader from the first read format (in registration order, the MP3 encoder skipped) that
        can handle the file and opens it; format receives that format. */
    static juce::AudioFormatReader* createReaderFor (const juce::File&, juce::AudioFormat*& format);

    /** A memory-mapped reader from the first read format that gives one (WAV, AIFF, raw float). */
    static juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&, juce::AudioFormat*& format);

    /** A writer of the format on a new file stream with a 32 KiB buffer; null when the stream or
        the format refuses. */
    static juce::AudioFormatWriter* createWriterFor (const juce::File&, juce::AudioFormat*, int numChannels,
                                                     double sampleRate, int bitsPerSample,
                                                     const juce::StringPairArray& metadata, int qualityIndex);

    /** True when a WAV format alone can open a reader on the file. */
    static bool isWavFile (const juce::File&);

    /** Broadcast Wave metadata with originator "fervaline", the current date and time and the
        given time reference in samples. */
    static juce::StringPairArray createBroadcastWaveMetadata (juce::int64 timeReference);

    /** Writes a start position (in samples) into the time-reference field of the "bext" chunk of a
        WAV file, when one starts in its first 2048 bytes. */
    static void setBWAVStartSamplePosition (const juce::File&, juce::uint32 low, juce::uint32 high);
};

} // namespace fervaline_engine
