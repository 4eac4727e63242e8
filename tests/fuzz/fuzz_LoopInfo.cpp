// The loop info of a WAV file (its own chunk, and the metadata the readers take it from): every
// file reads or is refused; writing the loop info either leaves the file exactly as it was or
// keeps every other chunk of it, byte for byte and in order, and the chunk then reads back.

#include "fervaline_FuzzTarget.h"
#include "fervaline_FuzzAudioSeeds.h"

#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfoWavChunk.h>

using namespace fervaline_engine;
using fervaline_fuzz::fileBytes;

namespace
{
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        juce::WavAudioFormat wav;
        juce::StringPairArray acid;
        acid.set ("acid beats", "4");
        acid.set ("acid root note", "60");
        acid.set ("acid denominator", "4");
        acid.set ("acid numerator", "4");

        std::vector<juce::MemoryBlock> seeds { fervaline_fuzz::makeAudioFile (wav, 1, 44100.0, 16),
                                               fervaline_fuzz::makeAudioFile (wav, 2, 48000.0, 24, acid, 101) };

        // With the chunk written by the engine.
        auto f = fervaline_fuzz::writeInput ("seed.wav", seeds[1].getData(), seeds[1].getSize());
        LoopInfo info;
        info.setBpm (120.0, 48000.0, 101);
        info.setIntProperty (LoopInfo::rootNoteID, 62);
        info.setInMarker (10);
        info.setOutMarker (90);
        LoopInfoWavChunk::write (f, info);
        seeds.push_back (fileBytes (f));
        f.deleteFile();
        return seeds;
    }

    struct Chunk
    {
        juce::String id;
        const char* data;
        size_t size;
    };

    /** The chunks of a RIFF WAVE file that are not the loop info, as far as they go whole. */
    std::vector<Chunk> otherChunks (const juce::MemoryBlock& b, bool& whole)
    {
        std::vector<Chunk> chunks;
        auto* d = static_cast<const char*> (b.getData());
        size_t total = b.getSize(), pos = 12;
        whole = total >= 12 && memcmp (d, "RIFF", 4) == 0 && memcmp (d + 8, "WAVE", 4) == 0;

        while (whole && pos + 8 <= total)
        {
            juce::uint32 size;
            std::memcpy (&size, d + pos + 4, 4);
            size = juce::ByteOrder::swapIfBigEndian (size);

            if (pos + 8 + size > total)
            {
                whole = false;
                break;
            }

            juce::String id (d + pos, 4);

            if (id != LoopInfoWavChunk::chunkId)
                chunks.push_back ({ id, d + pos + 8, size });

            pos += 8 + (size_t) size + (size & 1);
        }

        whole = whole && pos >= total;
        return chunks;
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        auto f = fervaline_fuzz::writeInput ("input.wav", data, size);

        LoopInfo info (f);
        auto chunkText = LoopInfoWavChunk::read (f);
        juce::ignoreUnused (info.toMetadataText(), chunkText);

        auto before = fileBytes (f);
        info.setIntProperty (LoopInfo::rootNoteID, 61);
        info.setDoubleProperty (LoopInfo::numBeatsID, 8.0);
        auto written = LoopInfoWavChunk::write (f, info);
        auto after = fileBytes (f);

        if (! written)
        {
            fervaline_fuzz::require (after == before, "a loop info that was not written changed the file");
            return;
        }

        bool wholeBefore = false, wholeAfter = false;
        auto chunksBefore = otherChunks (before, wholeBefore);
        auto chunksAfter = otherChunks (after, wholeAfter);

        fervaline_fuzz::require (wholeBefore, "the loop info was written into a file whose chunks do not account for all of it");
        fervaline_fuzz::require (wholeAfter, "the loop info was written as a file whose chunks do not account for all of it");
        fervaline_fuzz::require (chunksBefore.size() == chunksAfter.size(), "writing the loop info lost or added a chunk");

        for (size_t i = 0; i < chunksBefore.size(); ++i)
            fervaline_fuzz::require (chunksBefore[i].id == chunksAfter[i].id && chunksBefore[i].size == chunksAfter[i].size
                                       && std::memcmp (chunksBefore[i].data, chunksAfter[i].data, chunksBefore[i].size) == 0,
                                     "writing the loop info changed the chunk " + chunksBefore[i].id.quoted());

        fervaline_fuzz::require (LoopInfoWavChunk::read (f) == info.toMetadataText(), "the loop info written does not read back");
    }
}

FERVALINE_FUZZ_TARGET ("LoopInfo", makeSeeds, runOne)
