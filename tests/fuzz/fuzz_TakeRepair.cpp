// The repair of a take whose header claims less audio than the file holds (a recording killed
// before its header was written again): a file with nothing unclaimed is never changed; a
// repaired one keeps every whole frame it held, byte for byte, claims all of them, and needs
// no second repair.

#include "fervaline_FuzzTarget.h"
#include "fervaline_FuzzAudioSeeds.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileHeaderRepair.h>

using namespace fervaline_engine;
using fervaline_fuzz::fileBytes;

namespace
{
    /** Finds a chunk's size field (the first chunk of that id after the 12-byte file header). */
    size_t findChunk (const juce::MemoryBlock& b, const char* id)
    {
        auto* d = static_cast<const char*> (b.getData());

        for (size_t i = 12; i + 8 <= b.getSize(); ++i)
            if (std::memcmp (d + i, id, 4) == 0)
                return i + 4;

        return 0;
    }

    /** The file as a kill leaves it: the header states the length of its first frames only. */
    juce::MemoryBlock withStaleHeader (juce::MemoryBlock b, bool bigEndian, const char* dataId, juce::uint32 claimed)
    {
        if (auto at = findChunk (b, dataId))
        {
            auto v = bigEndian ? juce::ByteOrder::swapIfLittleEndian (claimed) : juce::ByteOrder::swapIfBigEndian (claimed);
            std::memcpy (static_cast<char*> (b.getData()) + at, &v, 4);
        }

        return b;
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        auto wav16 = fervaline_fuzz::makeAudioFile (wav, 2, 44100.0, 16);
        auto wav24 = fervaline_fuzz::makeAudioFile (wav, 1, 48000.0, 24, {}, 333);
        auto aiff16 = fervaline_fuzz::makeAudioFile (aiff, 2, 44100.0, 16);

        // A finished file with a chunk after its audio: nothing to repair.
        auto withList = wav16;
        withList.append ("LIST\x04\x00\x00\x00INFO", 12);

        return { withStaleHeader (wav16, false, "data", 4 * 50),
                 withStaleHeader (wav24, false, "data", 0),
                 withStaleHeader (aiff16, true, "SSND", 8 + 4 * 20),
                 withList, wav16, aiff16 };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        auto f = fervaline_fuzz::writeInput ("take.wav", data, size);
        auto claim = AudioFileHeaderRepair::examine (f);
        auto before = fileBytes (f);
        auto result = AudioFileHeaderRepair::repairInPlace (f);
        auto after = fileBytes (f);

        if (! claim.hasUnclaimedAudio() || result.failed())
        {
            fervaline_fuzz::require (after == before, "a file with nothing to repair (or a failed repair) was changed");
            return;
        }

        auto pad = (size_t) (claim.heldBytes & 1);
        auto audioEnd = (size_t) (claim.dataStart + claim.heldBytes);
        fervaline_fuzz::require (claim.bytesPerFrame > 0 && claim.heldBytes % claim.bytesPerFrame == 0, "the repair claimed a cut frame");
        fervaline_fuzz::require (after.getSize() == audioEnd + pad, "the repaired file is not its audio and the header");
        fervaline_fuzz::require (before.getSize() < audioEnd + (size_t) claim.bytesPerFrame, "the repair dropped more than a cut frame");
        fervaline_fuzz::require (std::memcmp (static_cast<const char*> (before.getData()) + claim.dataStart,
                                              static_cast<const char*> (after.getData()) + claim.dataStart,
                                              (size_t) claim.heldBytes) == 0,
                                 "the repair changed the audio");

        auto again = AudioFileHeaderRepair::examine (f);
        fervaline_fuzz::require (again.isWaveOrAiff && ! again.hasUnclaimedAudio() && again.claimedBytes == claim.heldBytes,
                                 "the repaired header does not claim every frame");
        fervaline_fuzz::require (AudioFileHeaderRepair::repairInPlace (f).wasOk() && fileBytes (f) == after,
                                 "a repaired file was repaired again");
    }
}

FERVALINE_FUZZ_TARGET ("TakeRepair", makeSeeds, runOne)
