#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include "fervaline_AudioFile.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Whole-file jobs on top of the registered formats: opening readers and writers, reversing a
    file, finding and trimming silence, copying a section into a new file and stamping a start
    position into a Broadcast Wave file.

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

    //==============================================================================
    /** Writes the source backwards into a WAV file, in blocks of 65536 frames, updating progress
        and stopping (false) when the job is asked to exit. A compressed source is first decoded
        into a temporary WAV file when allowed. */
    static bool reverse (const juce::File& source, const AudioFile& destination, float& progress,
                         juce::ThreadPoolJob* job, bool allowConvertingCompressed);

    /** From the first to the last sample above twice the linear gain of the threshold (the end is
        the index of the last loud sample itself); [0, 0) when there is none. */
    static juce::Range<juce::int64> findNonSilentRange (const juce::File&, float thresholdDb);

    /** Copies a range of frames into a new file of the destination's format (the file itself when
        the whole of it goes to the same extension); the length copied, or -1. */
    static juce::int64 copySectionToNewFile (const juce::File& source, const juce::File& destination,
                                             juce::Range<juce::int64> range);
    static juce::int64 copySectionToNewFile (const juce::File& source, const juce::File& destination,
                                             double startSeconds, double endSeconds);

    /** The non-silent range of the source copied into the destination; empty when the copy fails. */
    static juce::Range<juce::int64> trimSilence (const juce::File& source, float thresholdDb, const juce::File& destination);

    /** Trims a file through a temporary file moved over it; empty when anything failed. */
    static juce::Range<juce::int64> trimSilenceInPlace (const juce::File&, float thresholdDb);

    /** Decodes a stream of the format (an archive's FLAC or Ogg Vorbis entry) into the destination,
        written in the given format, else the one registered for the destination's extension (WAV
        otherwise). Fails, with the reason, when the stream cannot be decoded whole (a FLAC stream
        is checked frame by frame and against its checksum), when its audio would take more than
        maxOutputBytes, or when the written file does not read back whole. The stream stays the
        caller's. */
    static juce::Result readFromFormat (juce::AudioFormat&, juce::InputStream& source, const juce::File& destination,
                                        juce::AudioFormat* destinationFormat = nullptr,
                                        juce::int64 maxOutputBytes = std::numeric_limits<juce::int64>::max());

    //==============================================================================
    /** Encodes the whole reader in the format into a temporary file, checks that the file reads
        back with every frame, and only then copies it into the stream: false, with nothing of
        the encoding in the stream, when the writer or the encoding failed. The one routine of
        the archive writer and the Ogg Vorbis re-encoding. */
    static bool writeReaderThroughTemporaryFile (juce::AudioFormatReader&, juce::OutputStream&, juce::AudioFormat&,
                                                 int qualityIndex, const juce::StringPairArray& metadata);

    /** The reader's audio as Ogg Vorbis at the quality index into the stream. */
    static bool writeReaderAsOggVorbis (juce::AudioFormatReader&, juce::OutputStream&, int qualityIndex,
                                        const juce::StringPairArray& metadata);

    /** The file's audio re-encoded as Ogg Vorbis into the stream; false when it cannot be read. */
    static bool overwriteWithOggVorbis (const juce::File&, juce::OutputStream&, int qualityIndex,
                                        const juce::StringPairArray& metadata);
};

} // namespace fervaline_engine
