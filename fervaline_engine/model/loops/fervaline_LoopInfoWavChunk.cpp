#include "fervaline_LoopInfoWavChunk.h"
#include "fervaline_LoopInfo.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_OutsideText.h"

#include <cstring>

namespace fervaline_engine
{

namespace
{
    constexpr juce::int64 maximumRiffSize = 0xffffffffLL;

    enum class Walk
    {
        notWave,        // no RIFF WAVE stream
        stopped,        // the visitor stopped it
        cutShort,       // a chunk runs past the end, or bytes are left that make no chunk
        whole           // every byte belongs to a chunk (a last chunk may lack its pad byte)
    };

    /** Walks the chunks of a RIFF WAVE stream; the visitor gets each chunk's id as its four bytes
        (a text of them would turn bytes above 127 into others when written back). */
    template <typename Visitor>
    Walk forEachChunk (juce::InputStream& in, Visitor&& visit)
    {
        char header[12] = {};

        if (in.read (header, 12) != 12 || memcmp (header, "RIFF", 4) != 0 || memcmp (header + 8, "WAVE", 4) != 0)
            return Walk::notWave;

        auto total = in.getTotalLength();
        auto position = (juce::int64) 12;

        while (position + 8 <= total)
        {
            char id[4];
            in.setPosition (position);
            in.read (id, 4);
            auto size = (juce::int64) (juce::uint32) in.readInt();
            auto dataStart = position + 8;

            // A chunk said to run past the end of the file is cut off.
            if (dataStart + size > total)
                return Walk::cutShort;

            if (! visit (static_cast<const char*> (id), dataStart, size))
                return Walk::stopped;

            position = dataStart + size + (size & 1);
        }

        return position >= total ? Walk::whole : Walk::cutShort;
    }
}

juce::String LoopInfoWavChunk::read (const juce::File& wavFile)
{
    juce::FileInputStream in (wavFile);

    if (! in.openedOk())
        return {};

    juce::String text;

    forEachChunk (in, [&] (const char* id, juce::int64 start, juce::int64 size)
    {
        if (std::memcmp (id, chunkId, 4) != 0)
            return true;

        if (size <= LoopInfo::maximumMetadataTextLength)
        {
            // Outside bytes: checked as UTF-8 (else read as Latin-1); the text ends at a zero.
            juce::MemoryBlock data;
            in.setPosition (start);
            in.readIntoMemoryBlock (data, (ssize_t) size);
            text = OutsideText::fromBytes (data.getData(), data.getSize());
        }

        return false;
    });

    return text;
}

void LoopInfoWavChunk::addToMetadata (const juce::File& wavFile, juce::StringPairArray& metadata)
{
    if (metadata.getValue (LoopInfo::metadataKey, {}).isNotEmpty())
        return;

    auto text = read (wavFile);

    if (text.isNotEmpty())
        metadata.set (LoopInfo::metadataKey, text);
}

bool LoopInfoWavChunk::write (const juce::File& wavFile, const LoopInfo& loopInfo)
{
    juce::FileInputStream in (wavFile);

    if (! in.openedOk())
        return false;

    juce::TemporaryFile temp (wavFile);
    bool copiedAll = true;

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        out.write ("RIFF\0\0\0\0WAVE", 12);

        auto walk = forEachChunk (in, [&] (const char* id, juce::int64 start, juce::int64 size)
        {
            if (std::memcmp (id, chunkId, 4) == 0)
                return true;

            out.write (id, 4);
            out.writeInt ((int) (juce::uint32) size);
            in.setPosition (start);
            copiedAll = out.writeFromInputStream (in, size) == size;

            if (size & 1)
                out.writeByte (0);

            return copiedAll;
        });

        // A file whose chunks do not reach its end (a recording cut short, bytes the header does
        // not describe) would come back shorter: it is left as it is.
        if (walk == Walk::cutShort)
        {
            logError ("The loop info was not written: the file's chunks do not account for all of it: "
                        + wavFile.getFullPathName());
            return false;
        }

        if (walk != Walk::whole || ! copiedAll)
            return false;

        juce::MemoryOutputStream text;
        text << loopInfo.toMetadataText();
        auto size = (juce::int64) text.getDataSize();

        out.write (chunkId, 4);
        out.writeInt ((int) size);
        out.write (text.getData(), text.getDataSize());

        if (size & 1)
            out.writeByte (0);

        auto riffSize = out.getPosition() - 8;

        if (riffSize > maximumRiffSize)
            return false;

        out.setPosition (4);
        out.writeInt ((int) (juce::uint32) riffSize);
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

} // namespace fervaline_engine
