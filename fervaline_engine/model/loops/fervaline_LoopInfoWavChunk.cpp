#include "fervaline_LoopInfoWavChunk.h"
#include "fervaline_LoopInfo.h"

namespace fervaline_engine
{

namespace
{
    constexpr juce::int64 maximumRiffSize = 0xffffffffLL;

    /** Walks the chunks of a RIFF WAVE stream; false when it is no such stream. */
    template <typename Visitor>
    bool forEachChunk (juce::InputStream& in, Visitor&& visit)
    {
        char header[12] = {};

        if (in.read (header, 12) != 12 || memcmp (header, "RIFF", 4) != 0 || memcmp (header + 8, "WAVE", 4) != 0)
            return false;

        auto total = in.getTotalLength();

        while (in.getPosition() + 8 <= total)
        {
            char id[4];
            in.read (id, 4);
            auto size = (juce::int64) (juce::uint32) in.readInt();
            auto dataStart = in.getPosition();

            // A chunk said to run past the end of the file is cut off: stop there.
            if (dataStart + size > total)
                break;

            if (! visit (juce::String (id, 4), dataStart, size))
                break;

            in.setPosition (dataStart + size + (size & 1));
        }

        return true;
    }
}

juce::String LoopInfoWavChunk::read (const juce::File& wavFile)
{
    juce::FileInputStream in (wavFile);

    if (! in.openedOk())
        return {};

    juce::String text;

    forEachChunk (in, [&] (const juce::String& id, juce::int64 start, juce::int64 size)
    {
        if (id != chunkId)
            return true;

        if (size <= LoopInfo::maximumMetadataTextLength)
        {
            juce::MemoryBlock data;
            in.setPosition (start);
            in.readIntoMemoryBlock (data, (ssize_t) size);
            text = juce::String::fromUTF8 ((const char*) data.getData(), (int) data.getSize()).trimCharactersAtEnd (juce::String::charToString (0));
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

        auto isWave = forEachChunk (in, [&] (const juce::String& id, juce::int64 start, juce::int64 size)
        {
            if (id == chunkId)
                return true;

            auto resume = in.getPosition();
            out.write (id.toRawUTF8(), 4);
            out.writeInt ((int) (juce::uint32) size);
            in.setPosition (start);
            copiedAll = out.writeFromInputStream (in, size) == size;

            if (size & 1)
                out.writeByte (0);

            in.setPosition (resume);
            return copiedAll;
        });

        if (! isWave || ! copiedAll)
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
