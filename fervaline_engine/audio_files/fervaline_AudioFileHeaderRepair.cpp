/*
 * Finds WAV, RF64 and AIFF files whose headers state less sample data than the file holds, and
 * corrects the sizes in place. readLayout checks the outer ids and hands the stream to readWave or
 * readAiff, which walk the chunks and record in a Layout both the claimed size and the offsets of
 * the fields to rewrite. measureHeld then works out from the file's length how much audio is
 * there. examine returns just the claim, while repairInPlace uses the offsets to write, after the
 * reading stream has closed.
 */
#include "fervaline_AudioFileHeaderRepair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fervaline_engine
{

namespace
{
    constexpr juce::int64 maxRiffSize = 0xffffffffLL;

    /** Where each field of the header lies, for the repair. */
    struct Layout
    {
        // none stands for whatever cannot be measured; a default Layout carries it, so the readers
        // return {} to refuse a file.
        enum class Kind { none, riff, rf64, aiff };

        Kind kind = Kind::none;
        AudioFileHeaderRepair::Claim claim;
        juce::int64 dataSizeField = 0;      // the data (or SSND) chunk's size field
        juce::int64 ds64 = 0;               // RF64: the ds64 chunk's data
        juce::int64 frameCountField = 0;    // AIFF: COMM's frame count
        juce::int64 ssndPrefix = 0;         // AIFF: SSND's offset and block size, and the offset's bytes
    };

    // Accepts printable ASCII only, so zero bytes of silence fail. A byte above 0x7f fails whether
    // char is signed (negative, so below 0x20) or unsigned.
    bool isChunkId (const char* id) noexcept
    {
        for (int i = 0; i < 4; ++i)
            if (id[i] < 0x20 || id[i] > 0x7e)
                return false;

        return true;
    }

    /** True when well-formed chunks follow one another from 'from' to the end of the file, so
        that what lies after the sample data is chunks, not audio the header left out. */
    bool chunksRunToTheEnd (juce::InputStream& in, juce::int64 from, juce::int64 fileSize, bool bigEndian)
    {
        auto pos = from;
        int numChunks = 0;

        while (fileSize - pos >= 8 && numChunks++ < 100000)
        {
            char header[8];

            if (! in.setPosition (pos) || in.read (header, 8) != 8 || ! isChunkId (header))
                return false;

            auto size = (juce::int64) (bigEndian ? juce::ByteOrder::bigEndianInt (header + 4)
                                                 : juce::ByteOrder::littleEndianInt (header + 4));
            // An odd size is followed by a pad byte. A last chunk at 100 with 5 bytes in a file of
            // 113 moves pos to 114, one past the end, which still passes.
            pos += 8 + size + (size & 1);

            // A last chunk may lack its pad byte.
            if (pos > fileSize + 1)
                return false;
        }

        // One to seven bytes left over are too few for a chunk header and make the answer false.
        return numChunks > 0 && pos >= fileSize;
    }

    /** Fills in what the file holds once the claimed data and its start are known. */
    void measureHeld (juce::InputStream& in, Layout& layout, juce::int64 fileSize, bool bigEndian)
    {
        auto& c = layout.claim;
        c.isWaveOrAiff = c.bytesPerFrame > 0;
        // Starts equal to the claim, so each early return below reports nothing extra.
        c.heldBytes = c.claimedBytes;

        if (! c.isWaveOrAiff)
            return;

        auto claimedEnd = c.dataStart + c.claimedBytes;
        auto beyond = fileSize - claimedEnd;

        // Less than one frame past the claimed end, not counting its pad byte, is not taken for
        // audio. A cut-off file makes beyond negative and leaves here too.
        if (beyond < c.bytesPerFrame + (c.claimedBytes & 1))
            return;

        if (chunksRunToTheEnd (in, claimedEnd + (c.claimedBytes & 1), fileSize, bigEndian))
            return;

        auto held = fileSize - c.dataStart;
        // Rounded down to whole frames: with data at 44, a claim of 0, 4-byte frames and a
        // 1047-byte file, held is 1003 and heldBytes 1000.
        c.heldBytes = held - held % c.bytesPerFrame;
    }

    // Walks the chunks and stops at the sample data, so fmt and ds64 count only when they come
    // before it.
    Layout readWave (juce::InputStream& in, juce::int64 fileSize, bool isRF64)
    {
        Layout layout;
        juce::int64 ds64DataSize = -1;
        auto pos = (juce::int64) 12;

        for (int numChunks = 0; fileSize - pos >= 8 && numChunks < 100000; ++numChunks)
        {
            char header[8];

            if (! in.setPosition (pos) || in.read (header, 8) != 8)
                break;

            auto size = (juce::int64) juce::ByteOrder::littleEndianInt (header + 4);
            auto body = pos + 8;

            // Tested ahead of the bounds check, because this chunk's size may be wrong and run
            // past the end of the file.
            if (std::memcmp (header, "data", 4) == 0)
            {
                layout.kind = isRF64 ? Layout::Kind::rf64 : Layout::Kind::riff;
                layout.dataSizeField = pos + 4;
                layout.claim.dataStart = body;
                // An RF64 file states the length in its ds64 chunk (as its readers take it, whatever the 32-bit field says).
                layout.claim.claimedBytes = (isRF64 && ds64DataSize > 0) ? ds64DataSize : size;

                // Without a ds64 chunk there is no place to write the 64-bit sizes. An offset of 0
                // can mean absent, since chunk bodies start at 20 or later.
                if (isRF64 && layout.ds64 == 0)
                    layout.kind = Layout::Kind::none;

                break;
            }

            // Every chunk before the sample data lies whole inside the file.
            if (body + size > fileSize)
                break;

            if (std::memcmp (header, "fmt ", 4) == 0 && size >= 16)
            {
                char format[16];

                // Reading goes on at the chunk's body, where the header read left the stream.
                // Bytes 12 and 13 hold the size of one frame over all channels.
                if (in.read (format, 16) == 16)
                    layout.claim.bytesPerFrame = (int) juce::ByteOrder::littleEndianShort (format + 12);
            }
            else if (std::memcmp (header, "ds64", 4) == 0 && size >= 24)
            {
                char sizes[24];

                if (in.read (sizes, 24) == 24)
                {
                    layout.ds64 = body;
                    // The second of three 64-bit values: RIFF size, data size, frame count. A
                    // value too large for int64 turns negative and is passed over in favour of the
                    // 32-bit size.
                    ds64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8);
                }
            }

            pos = body + size + (size & 1);
        }

        if (layout.kind == Layout::Kind::none || layout.claim.claimedBytes < 0)
            return {};

        measureHeld (in, layout, fileSize, false);
        return layout;
    }

    // The same walk with big-endian sizes, but the frame size has to be worked out from COMM's
    // channels and bits.
    Layout readAiff (juce::InputStream& in, juce::int64 fileSize, bool isAifc)
    {
        Layout layout;
        auto pos = (juce::int64) 12;
        bool plainSamples = true;

        for (int numChunks = 0; fileSize - pos >= 8 && numChunks < 100000; ++numChunks)
        {
            char header[8];

            if (! in.setPosition (pos) || in.read (header, 8) != 8)
                break;

            auto size = (juce::int64) juce::ByteOrder::bigEndianInt (header + 4);
            auto body = pos + 8;

            if (std::memcmp (header, "SSND", 4) == 0)
            {
                char prefix[8];

                if (size < 8 || in.read (prefix, 8) != 8)
                    break;

                // SSND begins with an offset and a block size of 4 bytes each, then as many filler
                // bytes as the offset says, and its size counts them all. A size of 1008 with
                // offset 0 claims 1000 bytes.
                auto offset = (juce::int64) juce::ByteOrder::bigEndianInt (prefix);
                layout.kind = Layout::Kind::aiff;
                layout.dataSizeField = pos + 4;
                layout.ssndPrefix = 8 + offset;
                layout.claim.dataStart = body + 8 + offset;
                layout.claim.claimedBytes = size - 8 - offset;
                break;
            }

            if (body + size > fileSize)
                break;

            if (std::memcmp (header, "COMM", 4) == 0 && size >= 18)
            {
                char comm[22] = {};

                if (in.read (comm, (int) juce::jmin ((juce::int64) 22, size)) >= 18)
                {
                    auto channels = (int) juce::ByteOrder::bigEndianShort (comm);
                    auto bits = (int) juce::ByteOrder::bigEndianShort (comm + 6);
                    // Samples take whole bytes: 20-bit stereo gives 2 * ((20 + 7) / 8) = 6.
                    layout.claim.bytesPerFrame = channels * ((bits + 7) / 8);
                    layout.frameCountField = body + 2;

                    // Compressed sample data has no fixed frame size.
                    if (isAifc && size >= 22)
                        plainSamples = std::memcmp (comm + 18, "NONE", 4) == 0 || std::memcmp (comm + 18, "sowt", 4) == 0
                                        || std::memcmp (comm + 18, "fl32", 4) == 0 || std::memcmp (comm + 18, "FL32", 4) == 0;
                }
            }

            pos = body + size + (size & 1);
        }

        // An offset larger than the chunk leaves a negative claim: size 108 and offset 200 give
        // -100. A frameCountField of 0 means no COMM came before the sound data.
        if (layout.kind == Layout::Kind::none || ! plainSamples || layout.frameCountField == 0 || layout.claim.claimedBytes < 0)
            return {};

        measureHeld (in, layout, fileSize, true);
        return layout;
    }

    Layout readLayout (const juce::File& file)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return {};

        char header[12];

        if (in.read (header, 12) != 12)
            return {};

        auto fileSize = in.getTotalLength();

        // The second letter tells RF64 from RIFF. The outer size in bytes 4 to 7 is not consulted;
        // the walks go by the file's real length.
        if ((std::memcmp (header, "RIFF", 4) == 0 || std::memcmp (header, "RF64", 4) == 0) && std::memcmp (header + 8, "WAVE", 4) == 0)
            return readWave (in, fileSize, header[1] == 'F');

        if (std::memcmp (header, "FORM", 4) == 0 && (std::memcmp (header + 8, "AIFF", 4) == 0 || std::memcmp (header + 8, "AIFC", 4) == 0))
            return readAiff (in, fileSize, header[11] == 'C');

        return {};
    }

    //==============================================================================
    bool writeAt (int fd, juce::int64 position, const void* data, size_t size)
    {
        // A short write counts as a failure.
        return ::pwrite (fd, data, size, (off_t) position) == (ssize_t) size;
    }

    bool writeInt32 (int fd, juce::int64 position, juce::uint32 value, bool bigEndian)
    {
        auto bytes = bigEndian ? juce::ByteOrder::swapIfLittleEndian (value) : juce::ByteOrder::swapIfBigEndian (value);
        return writeAt (fd, position, &bytes, 4);
    }

    bool writeInt64 (int fd, juce::int64 position, juce::uint64 value)
    {
        auto bytes = juce::ByteOrder::swapIfBigEndian (value);
        return writeAt (fd, position, &bytes, 8);
    }
}

//==============================================================================
AudioFileHeaderRepair::Claim AudioFileHeaderRepair::examine (const juce::File& file)
{
    return readLayout (file).claim;
}

juce::Result AudioFileHeaderRepair::repairInPlace (const juce::File& file)
{
    auto layout = readLayout (file);
    auto& c = layout.claim;

    if (layout.kind == Layout::Kind::none)
        return juce::Result::fail ("not a WAV or AIFF file whose sample data can be measured: " + file.getFullPathName());

    if (! c.hasUnclaimedAudio())
        return juce::Result::ok();

    auto pad = c.heldBytes & 1;
    // The outer size leaves out its own id and size field, hence the - 8 below. Data at 44 with
    // 1001 held bytes needs a pad byte: newSize is 1046 and the outer size 1038.
    auto newSize = c.dataStart + c.heldBytes + pad;

    // Checked before the file is opened for writing, so a refusal leaves it untouched. The chunk
    // sizes written below are no larger than this one, so they fit in 32 bits too.
    if (layout.kind != Layout::Kind::rf64 && newSize - 8 > maxRiffSize)
        return juce::Result::fail ("the audio runs past what its header can state: " + file.getFullPathName());

    auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);

    if (fd < 0)
        return juce::Result::fail ("can't open " + file.getFullPathName() + ": " + juce::String (std::strerror (errno)));

    // Only a cut frame goes; the pad byte a chunk of odd length needs is added.
    bool ok = ::ftruncate (fd, (off_t) (c.dataStart + c.heldBytes)) == 0
               && (pad == 0 || writeAt (fd, c.dataStart + c.heldBytes, "", 1));

    switch (layout.kind)
    {
        // The chunk's own size leaves out the pad byte, the outer size includes it.
        case Layout::Kind::riff:
            ok = ok && writeInt32 (fd, layout.dataSizeField, (juce::uint32) c.heldBytes, false)
                    && writeInt32 (fd, 4, (juce::uint32) (newSize - 8), false);
            break;

        // Only the ds64 values change; the 32-bit size fields stay as they are.
        case Layout::Kind::rf64:
            ok = ok && writeInt64 (fd, layout.ds64, (juce::uint64) (newSize - 8))
                    && writeInt64 (fd, layout.ds64 + 8, (juce::uint64) c.heldBytes)
                    && writeInt64 (fd, layout.ds64 + 16, (juce::uint64) (c.heldBytes / c.bytesPerFrame));
            break;

        // The SSND size also counts the bytes in front of the first frame, and COMM's frame count
        // must agree with the new length.
        case Layout::Kind::aiff:
            ok = ok && writeInt32 (fd, layout.dataSizeField, (juce::uint32) (layout.ssndPrefix + c.heldBytes), true)
                    && writeInt32 (fd, layout.frameCountField, (juce::uint32) (c.heldBytes / c.bytesPerFrame), true)
                    && writeInt32 (fd, 4, (juce::uint32) (newSize - 8), true);
            break;

        case Layout::Kind::none:
        default:
            ok = false;
            break;
    }

    auto error = errno;
    // fsync stands first so that it runs even when a write has failed.
    ok = ::fsync (fd) == 0 && ok;
    ::close (fd);

    if (! ok)
        return juce::Result::fail ("can't write the header of " + file.getFullPathName() + ": " + juce::String (std::strerror (error)));

    return juce::Result::ok();
}

} // namespace fervaline_engine
