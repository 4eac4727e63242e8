/*
 * Reads and writes a container of interleaved 32-bit float audio: a header with the data offset,
 * rate, frame count, channels and byte order, then the frames. FloatAudioFormat creates a stream
 * reader, a memory-mapped reader or a writer for it. Both readers decode samples with readFloat
 * and so agree on their values; the mapped one takes its format from a temporary stream reader.
 * The writer first puts out a header with no frames, counts the frames as they come and writes the
 * header again when it is deleted, so the file is complete only then.
 */
#include "fervaline_FloatAudioFormat.h"

namespace fervaline_engine
{

namespace
{
    const char* const floatFormatName = "Fervaline audio file";

    struct Header
    {
        juce::uint32 magic = 0;
        int dataOffset = 0;
        int sampleRate = 0;
        int numFrames = 0;
        int numChannels = 0;
        bool bigEndian = false;

        // 20 is the size of the fields that read takes: four ints and two shorts, 4 x 4 + 2 x 2. A
        // lower offset would place audio inside the header.
        bool isReadable() const noexcept
        {
            return magic == FloatAudioFormat::magic
                && sampleRate >= FloatAudioFormat::minReadableRate && sampleRate <= FloatAudioFormat::maxReadableRate
                && numChannels >= 1 && numChannels <= FloatAudioFormat::maxChannels
                && dataOffset >= 20 && numFrames >= 0;
        }

        // Reads from where the stream stands, while dataOffset is later used as an absolute
        // position, so the stream has to stand at its start.
        static Header read (juce::InputStream& in)
        {
            Header h;
            h.magic = (juce::uint32) in.readInt();

            if (h.magic != FloatAudioFormat::magic)
                return h;

            h.dataOffset = in.readInt();
            h.sampleRate = in.readInt();
            h.numFrames = in.readInt();
            h.numChannels = in.readShort();
            h.bigEndian = in.readShort() != 0;
            return h;
        }

        void write (juce::OutputStream& out) const
        {
            out.writeInt ((int) FloatAudioFormat::magic);
            out.writeInt (FloatAudioFormat::headerSize);
            out.writeInt (sampleRate);
            out.writeInt (numFrames);
            out.writeShort ((short) numChannels);
            out.writeShort (0);

            // Pads by the stream's own position, so the header has to begin at position 0. When
            // the writer writes it again, the padding ends just before the first frame.
            while (out.getPosition() < FloatAudioFormat::headerSize)
                out.writeByte (0);
        }
    };

    // Takes the bits as an integer in the machine's order, then copies them into a float, so p
    // needs no alignment. 1.0f is stored as 00 00 80 3f in a little-endian file and as 3f 80 00 00
    // in a big-endian one.
    inline float readFloat (const char* p, bool bigEndian) noexcept
    {
        auto bits = bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p);
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    /** Deinterleaves frames of the file's byte order into float destination channels; a destination
        without a source channel is cleared. */
    void copyFrames (const char* src, int numFileChannels, bool bigEndian, int* const* dest, int numDestChannels,
                     int destOffset, int numFrames) noexcept
    {
        for (int c = 0; c < numDestChannels; ++c)
        {
            auto* d = reinterpret_cast<float*> (dest[c]);

            // A null destination is a channel that the caller does not want.
            if (d == nullptr)
                continue;

            d += destOffset;

            if (c >= numFileChannels)
            {
                juce::FloatVectorOperations::clear (d, numFrames);
                continue;
            }

            const auto stride = (size_t) numFileChannels * 4;
            auto* s = src + c * 4;

            for (int i = 0; i < numFrames; ++i, s += stride)
                d[i] = readFloat (s, bigEndian);
        }
    }

    //==============================================================================
    class FloatAudioFormatReader  : public juce::AudioFormatReader
    {
    public:
        // A constructor cannot return a failure: an unreadable header leaves sampleRate at 0,
        // which the creating functions test.
        explicit FloatAudioFormatReader (juce::InputStream* in)
            : juce::AudioFormatReader (in, floatFormatName)
        {
            header = Header::read (*in);
            bitsPerSample = 32;
            // Without this flag the toolkit would take the sample bits for integers and convert
            // them.
            usesFloatingPointData = true;

            if (! header.isReadable())
                return;

            sampleRate = header.sampleRate;
            numChannels = (unsigned int) header.numChannels;
            // The header's count is limited below by the stream's length, unless the stream does
            // not know it (a total below 0).
            lengthInSamples = header.numFrames;

            // A header that promises more frames than the stream holds reads only what is there.
            if (auto total = in->getTotalLength(); total >= 0)
                lengthInSamples = juce::jlimit ((juce::int64) 0,
                                                juce::jmax ((juce::int64) 0, total - header.dataOffset) / (header.numChannels * 4),
                                                lengthInSamples);
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // Clears the whole request and shortens numSamples when it reaches past the end: in a
            // file of 1000 frames, 256 from frame 900 on become 100. A start at or after the end
            // leaves 0 or less, hence the next test.
            clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);

            if (numSamples <= 0)
                return true;

            const int frameBytes = (int) numChannels * 4;
            // Whole frames per chunk: stereo gives 5760 / 8 = 720, so a request for 1000 frames is
            // read as 720 and then 280.
            const int framesPerChunk = juce::jmax (1, chunkBytes / frameBytes);

            if (! input->setPosition (header.dataOffset + startSampleInFile * frameBytes))
            {
                clearDestination (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                return true;
            }

            while (numSamples > 0)
            {
                const int n = juce::jmin (numSamples, framesPerChunk);
                const int bytes = n * frameBytes;
                auto got = input->read (chunk, bytes);

                // A truncated file reads as silence where its data is missing.
                if (got < bytes)
                    std::memset (chunk + juce::jmax (0, got), 0, (size_t) (bytes - juce::jmax (0, got)));

                copyFrames (chunk, (int) numChannels, header.bigEndian, destChannels, numDestChannels,
                            startOffsetInDestBuffer, n);
                startOffsetInDestBuffer += n;
                numSamples -= n;
            }

            return true;
        }

        static void clearDestination (int* const* dest, int numDest, int offset, int numSamples)
        {
            for (int c = 0; c < numDest; ++c)
                if (dest[c] != nullptr)
                    juce::FloatVectorOperations::clear (reinterpret_cast<float*> (dest[c]) + offset, numSamples);
        }

        Header header;

    private:
        static constexpr int chunkBytes = 5760;
        // The calls of readSamples share this buffer and the stream's position, so a reader serves
        // one thread at a time.
        char chunk[chunkBytes];

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatAudioFormatReader)
    };

    //==============================================================================
    class FloatAudioFormatWriter  : public juce::AudioFormatWriter
    {
    public:
        // This first header states 0 frames and keeps the place in front of the audio. The rate is
        // stored as a whole number: 44099.6 becomes 44100.
        FloatAudioFormatWriter (juce::OutputStream* out, double rate, unsigned int channels)
            : juce::AudioFormatWriter (out, floatFormatName, rate, channels, 32)
        {
            usesFloatingPointData = true;
            header.magic = FloatAudioFormat::magic;
            header.sampleRate = juce::roundToInt (rate);
            header.numChannels = (int) channels;
            header.write (*output);
        }

        ~FloatAudioFormatWriter() override
        {
            // The base class deletes the stream after this body, so it can still be used here. If
            // it cannot go back to the start, the stored count stays 0.
            if (output->setPosition (0))
                header.write (*output);

            output->flush();
        }

        bool write (const int** data, int numSamples) override
        {
            if (numSamples <= 0)
                return true;

            // The frame count is a signed 32-bit field; a longer file cannot be described.
            if ((juce::int64) header.numFrames + numSamples > std::numeric_limits<int>::max())
                return false;

            header.numFrames += numSamples;

            for (int i = 0; i < numSamples; ++i)
            {
                // data needs an entry for each of the writer's channels; a null one is written as
                // silence.
                for (unsigned int c = 0; c < numChannels; ++c)
                {
                    auto* channel = reinterpret_cast<const float*> (data[c]);
                    auto x = channel != nullptr ? channel[i] : 0.0f;

                    // Denormals are stored as zero; every other value is kept bit for bit (adding
                    // and taking away an offset would round the quiet samples of the mix).
                    if (std::fpclassify (x) == FP_SUBNORMAL)
                        x = 0.0f;

                    output->writeFloat (x);
                }
            }

            return true;
        }

    private:
        Header header;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatAudioFormatWriter)
    };

    //==============================================================================
    class MemoryMappedFloatReader  : public juce::MemoryMappedAudioFormatReader
    {
    public:
        MemoryMappedFloatReader (const juce::File& f, const juce::AudioFormatReader& details,
                                 juce::int64 start, juce::int64 length, int frameBytes, bool isBigEndian)
            : juce::MemoryMappedAudioFormatReader (f, details, start, length, frameBytes),
              bigEndian (isBigEndian)
        {
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);

            // Nothing is mapped until the caller asks for it, and the request has to lie wholly
            // within the mapped frames; otherwise it fails instead of reading outside the map.
            if (map == nullptr || ! mappedSection.contains ({ startSampleInFile, startSampleInFile + numSamples }))
                return false;

            copyFrames (static_cast<const char*> (sampleToPointer (startSampleInFile)), (int) numChannels, bigEndian,
                        destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
            return true;
        }

        void getSample (juce::int64 sample, float* result) const noexcept override
        {
            // result needs room for all the channels. With no failure to return, a frame outside
            // the map gives zeros.
            if (map == nullptr || ! mappedSection.contains (sample))
            {
                juce::FloatVectorOperations::clear (result, (int) numChannels);
                return;
            }

            auto* p = static_cast<const char*> (sampleToPointer (sample));

            for (unsigned int c = 0; c < numChannels; ++c)
                result[c] = readFloat (p + c * 4, bigEndian);
        }

        void readMaxLevels (juce::int64 startSampleInFile, juce::int64 numSamples,
                            juce::Range<float>* results, int numChannelsToRead) override
        {
            // A range that is not wholly mapped gives the same zeros as silence, so the caller has
            // to map it first.
            if (numSamples <= 0 || map == nullptr
                 || ! mappedSection.contains ({ startSampleInFile, startSampleInFile + numSamples }))
            {
                for (int c = 0; c < numChannelsToRead; ++c)
                    results[c] = {};

                return;
            }

            for (int c = 0; c < numChannelsToRead; ++c)
            {
                if (c >= (int) numChannels)
                {
                    results[c] = {};
                    continue;
                }

                auto* p = static_cast<const char*> (sampleToPointer (startSampleInFile)) + c * 4;
                // Starts from the first sample, not from 0: samples of 0.2, 0.5 and 0.3 give the
                // range 0.2 to 0.5.
                auto lo = readFloat (p, bigEndian), hi = lo;

                for (juce::int64 i = 1; i < numSamples; ++i)
                {
                    p += bytesPerFrame;
                    auto v = readFloat (p, bigEndian);
                    lo = juce::jmin (lo, v);
                    hi = juce::jmax (hi, v);
                }

                results[c] = { lo, hi };
            }
        }

    private:
        const bool bigEndian;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoryMappedFloatReader)
    };
}

//==============================================================================
FloatAudioFormat::FloatAudioFormat()  : juce::AudioFormat (floatFormatName, ".fvlnaudio") {}
FloatAudioFormat::~FloatAudioFormat() = default;

// createWriterFor does not hold a rate to this list, and reading goes by minReadableRate and
// maxReadableRate.
juce::Array<int> FloatAudioFormat::getPossibleSampleRates()
{
    return { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
}

juce::Array<int> FloatAudioFormat::getPossibleBitDepths()
{
    return { 32 };
}

// Goes by the name alone, and one without an extension passes; the header decides when a reader is
// made.
bool FloatAudioFormat::canHandleFile (const juce::File& f)
{
    return f.hasFileExtension (".fvlnaudio") || f.getFileExtension().isEmpty() || f.hasFileExtension (".freeze");
}

juce::AudioFormatReader* FloatAudioFormat::createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails)
{
    if (in == nullptr)
        return nullptr;

    auto reader = std::make_unique<FloatAudioFormatReader> (in);

    if (reader->sampleRate > 0)
        return reader.release();

    // The reader's destructor deletes its stream, so the stream is taken away first when the
    // caller is to keep it.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::MemoryMappedAudioFormatReader* FloatAudioFormat::createMemoryMappedReader (const juce::File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* FloatAudioFormat::createMemoryMappedReader (juce::FileInputStream* fin)
{
    if (fin == nullptr)
        return nullptr;

    auto file = fin->getFile();
    // Takes fin over and deletes it on each way out, so the caller's stream is gone even when null
    // is returned.
    FloatAudioFormatReader reader (fin);

    if (reader.sampleRate <= 0 || reader.lengthInSamples <= 0)
        return nullptr;

    // A header that promises more frames than the file holds maps only what is there.
    const auto frameBytes = (int) reader.numChannels * 4;
    // Counts whole frames after the header: a stereo file of 8020 bytes with an offset of 20 gives
    // 8000 / 8 = 1000. Part of a frame at the end is dropped.
    const auto framesInFile = juce::jmax ((juce::int64) 0, (file.getSize() - reader.header.dataOffset) / frameBytes);
    reader.lengthInSamples = juce::jmin (reader.lengthInSamples, framesInFile);

    if (reader.lengthInSamples <= 0)
        return nullptr;

    return new MemoryMappedFloatReader (file, reader, reader.header.dataOffset,
                                        reader.lengthInSamples * frameBytes, frameBytes, reader.header.bigEndian);
}

juce::AudioFormatWriter* FloatAudioFormat::createWriterFor (juce::OutputStream* out, double sampleRate,
                                                            unsigned int numChannels, int, const juce::StringPairArray&, int)
{
    // When null is returned the stream stays the caller's; otherwise the writer owns it. The
    // negated comparison also refuses a rate that is not a number. The bit depth argument is
    // ignored, as samples are stored as 32-bit floats.
    if (out == nullptr || numChannels < 1 || numChannels > (unsigned int) maxChannels || ! (sampleRate > 0))
        return nullptr;

    return new FloatAudioFormatWriter (out, sampleRate, numChannels);
}

} // namespace fervaline_engine
