/*
 * Opens, writes, converts and trims audio files, with the formats taken from
 * AudioFileFormatManager. Several methods build on createReaderFor, which tries the formats in
 * turn and applies the checks of AudioFileLimits; the copying methods then move the audio in
 * blocks to an AudioFileWriter. The silence trimmers combine the range search with the section
 * copy. AudioFileManager is told to release a file before it is replaced and, after trimming in
 * place, to read it again. Unpacking a stream and encoding through a temporary file both read
 * their result back before they report success.
 */
#include "fervaline_AudioFileUtils.h"
#include "fervaline_AudioFileFormatManager.h"
#include "fervaline_AudioFileLimits.h"
#include "fervaline_AudioFileManager.h"
#include "fervaline_AudioFileWriter.h"
#include "fervaline_FlacStreamDecoder.h"
#include <algorithm>
#include <bit>
#include <vector>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

// Returns the first reader that opens, which the caller must delete. The format is set only
// together with a reader, so it is null whenever the result is. A file that fails a limit check
// ends the search and is not offered to the next format.
juce::AudioFormatReader* AudioFileUtils::createReaderFor (const juce::File& file, juce::AudioFormat*& format)
{
    FERVALINE_CRASH_TRACER
    format = nullptr;
    auto& manager = AudioFileFormatManager::getInstance();
    auto& readFormats = manager.getReadFormats();

    if (! file.existsAsFile())
        return nullptr;

    const auto fileSize = file.getSize();

    for (int i = 0; i < readFormats.getNumKnownFormats(); ++i)
    {
        auto* f = readFormats.getKnownFormat (i);

        if (manager.isLameFormat (f) || ! f->canHandleFile (file))
            continue;

        if (! AudioFileLimits::checkBeforeReading (*f, file))
            return nullptr;

        auto in = file.createInputStream();

        if (in == nullptr)
            continue;

        // The flag makes the format delete the stream if it cannot read it, so ownership can be
        // given up here whether or not a reader comes back.
        if (std::unique_ptr<juce::AudioFormatReader> reader { f->createReaderFor (in.release(), true) })
        {
            if (! AudioFileLimits::checkReader (*reader, *f, fileSize, file))
                return nullptr;

            format = f;
            return reader.release();
        }
    }

    return nullptr;
}

// Hands the file itself to the format instead of a stream. The returned reader has nothing mapped
// yet: the caller has to map the whole file or a section before reading samples, and deletes the
// reader when done.
juce::MemoryMappedAudioFormatReader* AudioFileUtils::createMemoryMappedReader (const juce::File& file, juce::AudioFormat*& format)
{
    FERVALINE_CRASH_TRACER
    format = nullptr;
    auto& readFormats = AudioFileFormatManager::getInstance().getReadFormats();

    if (! file.existsAsFile())
        return nullptr;

    const auto fileSize = file.getSize();

    for (int i = 0; i < readFormats.getNumKnownFormats(); ++i)
    {
        auto* f = readFormats.getKnownFormat (i);

        if (! f->canHandleFile (file))
            continue;

        if (! AudioFileLimits::checkBeforeReading (*f, file))
            return nullptr;

        // The toolkit's mapped AIFF reader takes any header with a length, and reads a byte-order
        // flag it never set when the rest is broken: its stream reader must accept the file first.
        if (dynamic_cast<juce::AiffAudioFormat*> (f) != nullptr
             && std::unique_ptr<juce::AudioFormatReader> (f->createReaderFor (file.createInputStream().release(), true)) == nullptr)
            return nullptr;

        if (std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader { f->createMemoryMappedReader (file) })
        {
            if (! AudioFileLimits::checkReader (*reader, *f, fileSize, file))
                return nullptr;

            format = f;
            return reader.release();
        }
    }

    return nullptr;
}

// Returns a writer that owns its file stream, or null with the stream closed. The file is emptied
// before the format is asked, so its old content is gone even if the format then refuses the
// settings.
juce::AudioFormatWriter* AudioFileUtils::createWriterFor (const juce::File& file, juce::AudioFormat* format,
                                                          int numChannels, double sampleRate, int bitsPerSample,
                                                          const juce::StringPairArray& metadata, int qualityIndex)
{
    FERVALINE_CRASH_TRACER

    if (format == nullptr || numChannels <= 0)
        return nullptr;

    auto out = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (out->failedToOpen())
        return nullptr;

    // A writer appends to what the stream holds: start from an empty file.
    if (! out->setPosition (0) || out->truncate().failed())
        return nullptr;

    // Metadata read from another file: its counts size the writer's chunks.
    if (auto* writer = format->createWriterFor (out.get(), sampleRate, (unsigned int) numChannels,
                                                bitsPerSample, AudioFileLimits::metadataForWriting (metadata),
                                                qualityIndex))
    {
        // Only a created writer takes over the stream. When the format returns null the unique_ptr
        // still has to close it, so the release must stay inside this branch.
        out.release();
        return writer;
    }

    return nullptr;
}

// Judges by content and not by extension: a renamed MP3 fails, and a WAV file under another name
// passes.
bool AudioFileUtils::isWavFile (const juce::File& file)
{
    juce::WavAudioFormat wav;
    auto in = file.createInputStream();

    if (in == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (in.release(), true));
    return reader != nullptr;
}

// The time reference counts samples, not seconds: a start at 2 s in a 48000 Hz file is 96000.
juce::StringPairArray AudioFileUtils::createBroadcastWaveMetadata (juce::int64 timeReference)
{
    return juce::WavAudioFormat::createBWAVMetadata ({}, "fervaline", {}, juce::Time::getCurrentTime(),
                                                     timeReference, {});
}

// Patches the 64-bit start position inside an existing bext chunk and leaves the rest of the file
// alone. A file that is not WAV, or has no such chunk near its start, stays unchanged. The
// position comes as two 32-bit halves because the chunk stores it that way.
void AudioFileUtils::setBWAVStartSamplePosition (const juce::File& file, juce::uint32 low, juce::uint32 high)
{
    FERVALINE_CRASH_TRACER

    if (! isWavFile (file))
        return;

    juce::int64 dataStart = -1;

    {
        juce::MemoryBlock head;

        // The three extra bytes let a tag at the last offset searched, 2047, be compared whole, as
        // it takes up bytes 2047 to 2050.
        if (auto in = file.createInputStream())
            in->readIntoMemoryBlock (head, 2048 + 3);

        auto* d = static_cast<const char*> (head.getData());

        for (size_t i = 0; i + 4 <= head.getSize() && i < 2048; ++i)
        {
            char tag[4];

            for (int k = 0; k < 4; ++k)
                tag[k] = (char) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (d[i + (size_t) k] & 0x7f));

            // A chunk's data follows its four-letter tag and a four-byte size, hence the 8: a tag
            // at byte 12 gives a dataStart of 20.
            if (std::memcmp (tag, "bext", 4) == 0)
                dataStart = (juce::int64) i + 8;
        }
    }

    if (dataStart < 0)
        return;

    // FileOutputStream keeps the content of an existing file, so only the eight bytes written
    // below change. The input stream above is closed by now.
    juce::FileOutputStream out (file, 16384);

    // In the chunk the time reference comes after text fields of 256, 32, 32, 10 and 8 bytes, 338
    // together. With dataStart at 20, the low half goes to byte 358 and the high half to byte 362.
    // writeInt stores the low byte first, as WAV requires.
    if (out.failedToOpen() || ! out.setPosition (dataStart + 338))
        return;

    out.writeInt ((int) low);
    out.writeInt ((int) high);
}

//==============================================================================
namespace
{
    using ReaderPtr = std::unique_ptr<juce::AudioFormatReader>;

    ReaderPtr openReader (const juce::File& f)
    {
        juce::AudioFormat* format = nullptr;
        return ReaderPtr (AudioFileUtils::createReaderFor (f, format));
    }

    /** Decodes a whole file into a 16-bit (or deeper) WAV file. */
    bool writeAsWav (juce::AudioFormatReader& reader, const juce::File& wavFile)
    {
        // The depth is held between 16 and 32 bits: 8-bit audio becomes 16-bit, and 24-bit stays
        // as it is. The writer leaves scope on return, before reverse opens the file again.
        AudioFileWriter writer (AudioFile (wavFile), AudioFileFormatManager::getInstance().getWavFormat(),
                                (int) reader.numChannels, reader.sampleRate,
                                juce::jlimit (16, 32, (int) reader.bitsPerSample), {}, 0);

        if (! writer.isOpen())
            return false;

        juce::AudioBuffer<float> buffer ((int) reader.numChannels, 65536);
        const auto length = reader.lengthInSamples;   // as checked (AudioFileLimits::checkReader)

        for (juce::int64 pos = 0; pos < length; pos += 65536)
        {
            // The last block is cut to what is left: 100000 frames go through as 65536 and then
            // 34464.
            auto n = (int) juce::jmin ((juce::int64) 65536, length - pos);

            if (! reader.read (&buffer, 0, n, pos, true, true) || ! writer.appendBuffer (buffer, n))
                return false;
        }

        return true;
    }
}

// Reads the source in blocks from its end, reverses each block and appends it, so the destination
// is written front to back. A compressed source would need a seek backwards for each block; if
// allowed, it is first decoded to a temporary WAV file, on which the method calls itself. A stop
// request from the job returns false just as a failed read or write does, so the result does not
// tell them apart.
bool AudioFileUtils::reverse (const juce::File& source, const AudioFile& destination, float& progress,
                              juce::ThreadPoolJob* job, bool allowConvertingCompressed)
{
    FERVALINE_CRASH_TRACER
    auto& manager = AudioFileFormatManager::getInstance();
    juce::AudioFormat* format = nullptr;
    ReaderPtr reader (createReaderFor (source, format));

    if (reader == nullptr || format == nullptr || reader->numChannels == 0)
        return false;

    if ((manager.isLameFormat (format) || format->isCompressed()) && allowConvertingCompressed)
    {
        juce::TemporaryFile temp (".wav");

        if (! writeAsWav (*reader, temp.getFile()))
            return false;

        // Passing false keeps the second call from converting again. The temporary file object has
        // to outlive that call, because its destructor deletes the file being read.
        reader.reset();
        return reverse (temp.getFile(), destination, progress, job, false);
    }

    auto metadata = reader->metadataValues;

    if (metadata.getValue ("MetaDataSource", "None") == "AIFF")
        metadata.clear();   // AIFF metadata does not belong in a WAV file

    AudioFileWriter writer (destination, manager.getWavFormat(), (int) reader->numChannels, reader->sampleRate,
                            juce::jmax (16, (int) reader->bitsPerSample), metadata, 0);

    if (! writer.isOpen())
        return false;

    constexpr int blockSize = 65536;
    const auto numChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    auto remaining = length;

    // Integer samples go through as integers: the toolkit's float conversion scales reading and
    // writing differently, so a 16-bit sample above half scale would come back one step lower.
    const bool asIntegers = ! reader->usesFloatingPointData && reader->bitsPerSample <= 24;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    std::vector<std::vector<int>> integers (asIntegers ? (size_t) numChannels : 0, std::vector<int> ((size_t) blockSize));
    std::vector<int*> integerChannels;

    // These pointers stay valid only as long as the vectors are not resized, so the buffers keep
    // their full size even for a short last block. The null added after them marks the end of the
    // list for the writer, which gets no channel count.
    for (auto& channel : integers)
        integerChannels.push_back (channel.data());

    integerChannels.push_back (nullptr);

    while (remaining > 0)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, remaining);
        // Taking n off first makes remaining the start of the block to read. With 150000 frames
        // the blocks start at 84464, 18928 and 0, and the last is 18928 frames long; progress goes
        // to about 0.44, 0.87 and 1.
        remaining -= n;

        if (asIntegers)
        {
            // Integer samples arrive shifted to the top of 32 bits, and the writer takes them in
            // the same form, so no scaling touches them.
            if (! reader->read (integerChannels.data(), numChannels, remaining, n, true))
                return false;

            for (int c = 0; c < numChannels; ++c)
                std::reverse (integerChannels[(size_t) c], integerChannels[(size_t) c] + n);

            if (! writer.appendBuffer (const_cast<const int**> (integerChannels.data()), n))
                return false;
        }
        else
        {
            if (! reader->read (&buffer, 0, n, remaining, true, true))
                return false;

            for (int c = 0; c < numChannels; ++c)
                std::reverse (buffer.getWritePointer (c), buffer.getWritePointer (c) + n);

            if (! writer.appendBuffer (buffer, n))
                return false;
        }

        // A source without frames never enters the loop, so length is above zero in this division.
        progress = juce::jlimit (0.0f, 1.0f, (float) ((double) (length - remaining) / (double) length));

        if (job != nullptr && job->shouldExit())
            return false;
    }

    return true;
}

// Scans the whole file in blocks and notes the first and last positions at which some channel is
// louder than the threshold. An unreadable or silent file gives an empty range, which the section
// copy refuses in turn.
juce::Range<juce::int64> AudioFileUtils::findNonSilentRange (const juce::File& file, float thresholdDb)
{
    FERVALINE_CRASH_TRACER
    auto reader = openReader (file);

    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return {};

    const auto threshold = 2.0 * std::pow (10.0, thresholdDb * 0.05);
    // Integer readers deliver samples scaled to the full 32-bit range, so the threshold needs a
    // counterpart in those units: 0.02 becomes 42949673.
    const auto intThreshold = (juce::int64) 1 + (juce::int64) (threshold * 2147483647.0);
    const bool isFloat = reader->usesFloatingPointData;
    const int numChannels = (int) reader->numChannels;
    constexpr int blockSize = 32768;

    // One allocation holds the channels one after another, so channel 1 begins at element 32768
    // and channel 2 at 65536.
    juce::HeapBlock<int> data ((size_t) numChannels * blockSize);
    juce::HeapBlock<int*> channels ((size_t) numChannels + 1);

    for (int c = 0; c < numChannels; ++c)
        channels[c] = data + c * blockSize;

    channels[numChannels] = nullptr;

    juce::int64 first = -1, last = -1;
    const auto length = reader->lengthInSamples;   // as checked (AudioFileLimits::checkReader)

    for (juce::int64 pos = 0; pos < length; pos += blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, length - pos);
        // Cleared for each block, so that whatever the reader leaves unfilled counts as silence
        // and not as sound from the block before.
        std::fill (data.get(), data.get() + (size_t) numChannels * blockSize, 0);

        // A failed read ends the scan, and the range then rests on the blocks read so far.
        if (! reader->read (channels.get(), numChannels, pos, n, false))
            break;

        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < n; ++i)
            {
                // A floating-point reader stores the bits of each float in the int buffer, hence
                // the bit_cast. The integer is widened before abs because -2147483648 has no
                // positive counterpart in 32 bits.
                const auto v = channels[c][i];
                const bool loud = isFloat ? std::abs ((double) std::bit_cast<float> (v)) > threshold
                                          : std::abs ((juce::int64) v) > intThreshold;

                if (loud)
                {
                    // Within a block the channels are scanned one after another, so a later
                    // channel can hold an earlier sample: with channel 0 loud from 500 and channel
                    // 1 from 200, first goes back from 500 to 200. The maximum for last is needed
                    // for the same reason.
                    if (first < 0 || pos + i < first)
                        first = pos + i;

                    last = juce::jmax (last, pos + i);
                }
            }
        }
    }

    if (first < 0)
        return {};

    return { first, last };
}

// Returns the length of the range asked for, or -1 if the range is empty or a step fails. The
// source is opened even for a plain file copy, because its length decides whether the range covers
// all of it.
juce::int64 AudioFileUtils::copySectionToNewFile (const juce::File& source, const juce::File& destination,
                                                  juce::Range<juce::int64> range)
{
    FERVALINE_CRASH_TRACER

    if (range.isEmpty())
        return -1;

    auto reader = openReader (source);

    if (reader == nullptr)
        return -1;

    // A range over the whole file with an unchanged extension needs no decoding: the file is
    // copied byte for byte, which also spares it a second encoding.
    if (range.getStart() <= 0 && range.getEnd() >= reader->lengthInSamples
         && source.getFileExtension() == destination.getFileExtension())
    {
        if (destination == source)
            return range.getLength();

        // Clients that still hold readers of an existing destination must let go of them before it
        // is overwritten.
        AudioFileManager::getInstance().releaseFile (AudioFile (destination));
        return source.copyFileTo (destination) ? range.getLength() : -1;
    }

    auto* format = AudioFileFormatManager::getInstance().findFormatFor (destination);

    if (format == nullptr)
        return -1;

    AudioFileWriter writer (AudioFile (destination), format, (int) reader->numChannels, reader->sampleRate,
                            (int) reader->bitsPerSample, reader->metadataValues, 0);

    if (! writer.isOpen())
        return -1;

    // The range is read from the reader block by block, so a range past the end reads silence.
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, 32768);

    for (auto pos = range.getStart(); pos < range.getEnd(); pos += 32768)
    {
        auto n = (int) juce::jmin ((juce::int64) 32768, range.getEnd() - pos);

        if (! reader->read (&buffer, 0, n, pos, true, true) || ! writer.appendBuffer (buffer, n))
            return -1;
    }

    return range.getLength();
}

// Converts seconds to frames at the source's own rate and drops the fraction: at 44100 Hz, 1.5 s
// is frame 66150. Times less than a frame apart can meet on one frame, as 1 s and 1.00001 s both
// give 44100. That range is empty, as is one whose end lies before its start, and the frame
// version answers it with -1.
juce::int64 AudioFileUtils::copySectionToNewFile (const juce::File& source, const juce::File& destination,
                                                  double startSeconds, double endSeconds)
{
    if (startSeconds == endSeconds)
        return -1;

    auto reader = openReader (source);

    if (reader == nullptr)
        return -1;

    auto toFrames = [&] (double t) { return (juce::int64) (t * reader->sampleRate); };
    auto range = juce::Range<juce::int64> (toFrames (startSeconds), toFrames (endSeconds));
    // The frame version opens a reader of its own, so this one is closed first. toFrames uses it
    // and must not be called after this.
    reader.reset();
    return copySectionToNewFile (source, destination, range);
}

// An empty range from the search needs no test here, since the copy answers it with -1. An empty
// result therefore covers a silent source, an unreadable one and a failed copy alike.
juce::Range<juce::int64> AudioFileUtils::trimSilence (const juce::File& source, float thresholdDb,
                                                      const juce::File& destination)
{
    auto range = findNonSilentRange (source, thresholdDb);

    if (copySectionToNewFile (source, destination, range) < 0)
        return {};

    return range;
}

// The trimmed audio goes to a temporary file because the section copy still reads the source while
// it writes, and the original is replaced only once that copy has succeeded. The returned range
// counts frames of the file before trimming, so its start tells how far the kept audio has moved
// towards the beginning.
juce::Range<juce::int64> AudioFileUtils::trimSilenceInPlace (const juce::File& file, float thresholdDb)
{
    FERVALINE_CRASH_TRACER

    if (! file.hasWriteAccess())
        return {};

    // Built from the target, the temporary file gets the same extension, so the copy writes the
    // same kind of file. Its destructor removes it on the early returns.
    juce::TemporaryFile temp (file);
    auto range = trimSilence (file, thresholdDb, temp.getFile());

    if (range.isEmpty())
        return {};

    AudioFile audioFile (file);
    // Readers and mappings are dropped first, as they could block the replacement or go on using
    // the old content. The forced update has to come after the replacement, or it would read the
    // old file again.
    AudioFileManager::getInstance().releaseFile (audioFile);

    if (! temp.overwriteTargetFileWithTemporary())
        return {};

    AudioFileManager::getInstance().forceFileUpdate (audioFile);
    return range;
}

// Unpacks encoded audio from a stream into a file: it chooses the output format, decodes along one
// of two paths, then opens the result again and compares the frame count. maxOutputBytes bounds
// the size of the decoded audio. A failure can come after the destination was created, so the
// returned result, not the file's existence, tells whether it is complete.
juce::Result AudioFileUtils::readFromFormat (juce::AudioFormat& format, juce::InputStream& source, const juce::File& destination,
                                             juce::AudioFormat* destinationFormat, juce::int64 maxOutputBytes)
{
    FERVALINE_CRASH_TRACER
    auto& formats = AudioFileFormatManager::getInstance();

    if (destinationFormat == nullptr)
        destinationFormat = formats.getWriteFormats().findFormatForFileExtension (destination.getFileExtension());

    // WAV is the fallback both for an extension without a format and for a LAME format. The
    // destination keeps the name it was given, whatever its extension.
    if (destinationFormat == nullptr || formats.isLameFormat (destinationFormat))
        destinationFormat = formats.getWriteFormats().findFormatForFileExtension ("wav");

    if (destinationFormat == nullptr)
        return juce::Result::fail ("no format to write");

    // Bits are rounded up to whole bytes: stereo at 20 bits takes 2 * ((20 + 7) / 8) = 6 bytes per
    // frame.
    auto bytesPerFrame = [] (int numChannels, int bits) { return (juce::int64) numChannels * ((bits + 7) / 8); };
    juce::int64 framesWritten = 0;

    // FLAC is decoded strictly: the toolkit's reader fills what it cannot decode with silence.
    if (&format == formats.getFlacFormat())
    {
        FlacStreamDecoder decoder (source);
        auto header = decoder.readHeader();

        if (header.failed())
            return header;

        if (decoder.getBitsPerSample() > 24)
            return juce::Result::fail ("FLAC of more than 24 bits");

        // The header must have been read by now, as it supplies the channels, rate and depth.
        // Depths are raised to 16 or 24 bits: 12 becomes 16, and 20 becomes 24.
        AudioFileWriter writer (AudioFile (destination), destinationFormat, decoder.getNumChannels(), decoder.getSampleRate(),
                                decoder.getBitsPerSample() <= 16 ? 16 : 24, {}, 0);

        if (! writer.isOpen())
            return juce::Result::fail ("the file could not be created");

        auto decoded = decoder.decodeInto (writer, maxOutputBytes);

        if (decoded.failed())
            return decoded;

        writer.closeForWriting();
        framesWritten = decoder.getLengthInFrames();
    }
    else
    {
        auto sourceLength = source.getTotalLength();

        // The reader owns what it reads from; this stream forwards to the archive's stream without
        // owning it, so that deleting the reader leaves the caller's stream alone.
        auto* forwarding = new juce::SubregionStream (&source, 0, -1, false);
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (forwarding, true));

        if (reader == nullptr || reader->sampleRate <= 0.0
             || ! AudioFileLimits::checkReader (*reader, format, sourceLength, destination))
            return juce::Result::fail ("not readable audio");

        // Worked out from the reader's frame count before any output is created: ten minutes of
        // 16-bit stereo at 44100 Hz are 26460000 frames of 4 bytes, or 105840000 bytes.
        if (reader->lengthInSamples * bytesPerFrame ((int) reader->numChannels, (int) reader->bitsPerSample) > maxOutputBytes)
            return juce::Result::fail ("audio far larger than its archive");

        AudioFileWriter writer (AudioFile (destination), destinationFormat, (int) reader->numChannels, reader->sampleRate,
                                (int) reader->bitsPerSample, AudioFileLimits::metadataForWriting (reader->metadataValues), 0);

        if (! writer.isOpen())
            return juce::Result::fail ("the file could not be created");

        constexpr int blockSize = 65536;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, blockSize);
        const auto length = reader->lengthInSamples;   // as checked (AudioFileLimits::checkReader)

        for (juce::int64 position = 0; position < length;)
        {
            auto numThisTime = (int) juce::jmin ((juce::int64) blockSize, length - position);

            if (! reader->read (&buffer, 0, numThisTime, position, true, true) || ! writer.appendBuffer (buffer, numThisTime))
                return juce::Result::fail ("the audio could not be decoded or written");

            position += numThisTime;
        }

        writer.closeForWriting();
        framesWritten = length;
    }

    // The writer finishes the file when it closes and cannot say whether that worked (a full
    // disk): the file is read back, as its next reader will, and must hold every frame.
    std::unique_ptr<juce::AudioFormatReader> check (destinationFormat->createReaderFor (new juce::FileInputStream (destination), true));

    if (check == nullptr || ! AudioFileLimits::checkReader (*check, *destinationFormat, destination.getSize(), destination)
         || check->lengthInSamples != framesWritten)
        return juce::Result::fail ("the unpacked file was not written whole");

    return juce::Result::ok();
}

//==============================================================================
bool AudioFileUtils::writeReaderThroughTemporaryFile (juce::AudioFormatReader& reader, juce::OutputStream& out,
                                                      juce::AudioFormat& format, int qualityIndex,
                                                      const juce::StringPairArray& metadata)
{
    // The audio is encoded to a temporary file, and only a file that reads back whole is copied to
    // the output stream, so a failed encoding leaves that stream untouched. The reader stays with
    // the caller.
    FERVALINE_CRASH_TRACER

    if (reader.sampleRate <= 0 || reader.numChannels == 0)
        return false;

    juce::TemporaryFile temp (format.getFileExtensions()[0]);

    {
        // The writer is confined to this block because its destructor finishes and closes the
        // file, which must happen before the check opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (createWriterFor (temp.getFile(), &format, (int) reader.numChannels,
                                                                          reader.sampleRate, (int) reader.bitsPerSample,
                                                                          metadata, qualityIndex));

        if (writer == nullptr || ! writer->writeFromAudioReader (reader, 0, reader.lengthInSamples))
            return false;
    }

    // The writer finishes the file as it goes and cannot say whether that worked: the encoded
    // file must read back with every frame, or the copy would be cut short.
    std::unique_ptr<juce::AudioFormatReader> check (format.createReaderFor (new juce::FileInputStream (temp.getFile()), true));

    if (check == nullptr || check->lengthInSamples != reader.lengthInSamples)
        return false;

    check.reset();
    juce::FileInputStream encoded (temp.getFile());
    // The -1 copies up to the end of the file. A count below the file's length means that the
    // output stream did not take everything, and gives false.
    return encoded.openedOk() && out.writeFromInputStream (encoded, -1) == encoded.getTotalLength();
}

// Without an Ogg Vorbis format the result is false and nothing is written.
bool AudioFileUtils::writeReaderAsOggVorbis (juce::AudioFormatReader& reader, juce::OutputStream& out, int qualityIndex,
                                             const juce::StringPairArray& metadata)
{
    auto* ogg = AudioFileFormatManager::getInstance().getOggFormat();
    return ogg != nullptr && writeReaderThroughTemporaryFile (reader, out, *ogg, qualityIndex, metadata);
}

// The file is only read here: the Ogg Vorbis data goes to the output stream, and putting it in the
// file's place is left to the caller. A file that createReaderFor refuses gives false before
// anything is written.
bool AudioFileUtils::overwriteWithOggVorbis (const juce::File& file, juce::OutputStream& out, int qualityIndex,
                                             const juce::StringPairArray& metadata)
{
    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (file, format));
    return reader != nullptr && writeReaderAsOggVorbis (*reader, out, qualityIndex, metadata);
}

} // namespace fervaline_engine
