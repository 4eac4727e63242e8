// The hard-disk recorder's ".prj": every file imports or is refused without touching the Edit;
// an import makes items only for files directly beside the ".prj" and clips only of them.

#include "fervaline_FuzzRecorderImport.h"

#include "import/HDRProjectFile.h"

using namespace fervaline_engine;

namespace
{
    // A folder of its own, so that what lies directly beside the ".prj" is known.
    juce::File recorderFolder()     { return fervaline_fuzz::getScratchFolder().getChildFile ("recorder"); }

    /** The chunks of a small session, little-endian, as the recorder writes them. */
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        // A chunk is a four-byte tag, the body's size as a 32-bit integer, then the body without
        // padding. The digc body of 5 bytes therefore becomes 13 bytes in the file.
        auto chunk = [] (juce::MemoryOutputStream& file, const char* tag, const juce::MemoryOutputStream& body)
        {
            file.write (tag, 4);
            file.writeInt ((int) body.getDataSize());
            file.write (body.getData(), body.getDataSize());
        };

        // A name is one length byte and then its characters, with no terminator: "Drums" takes 6
        // bytes and an empty name a single zero byte. Text for a seed must stay within 255 bytes.
        auto name = [] (juce::MemoryOutputStream& out, const char* text)
        {
            out.writeByte ((char) std::strlen (text));
            out.write (text, std::strlen (text));
        };

        // Each body gets its own stream because its size has to be written ahead of it.
        juce::MemoryOutputStream digc, trkl, srcl, plyl, file;
        digc.writeInt (48000);
        digc.writeByte (0);

        // This count must match the number of records the loop below writes.
        trkl.writeInt (2);

        for (int id : { 1, 2 })
        {
            trkl.writeInt (id);
            trkl.writeInt (0);
            trkl.writeByte (2);
            trkl.writeByte (0);
            name (trkl, id == 1 ? "Drums" : "Bass");
            name (trkl, "");

            for (int v = 0; v < 8; ++v)
                name (trkl, "take");
        }

        srcl.writeInt (0);
        srcl.writeInt (1);
        srcl.writeInt (7);
        srcl.writeRepeatedByte (0, 10);
        // runOne puts a file of this name beside the ".prj", so the seed refers to something that
        // exists.
        name (srcl, "a.wav");
        name (srcl, "");

        plyl.writeInt (1);
        plyl.writeRepeatedByte (0, 8);
        plyl.writeInt (7);
        plyl.writeInt (1);
        plyl.writeByte (2);
        plyl.writeByte (0);
        plyl.writeShort (0);
        plyl.writeInt (48000);
        plyl.writeInt64 (96000);
        plyl.writeInt (0);
        plyl.writeRepeatedByte (0, 30);
        name (plyl, "kick");

        chunk (file, "digc", digc);
        // plyl goes in ahead of trkl and srcl, so a reader going from front to back meets "kick"
        // before the track names and "a.wav".
        chunk (file, "plyl", plyl);
        chunk (file, "trkl", trkl);
        chunk (file, "srcl", srcl);
        return { file.getMemoryBlock() };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        auto& scene = fervaline_fuzz::RecorderImportScene::get();
        recorderFolder().createDirectory();
        auto prj = recorderFolder().getChildFile ("session.prj");
        prj.replaceWithData (data, size);
        // The file exists but holds no audio, so an import has to cope with a source it can find
        // but not decode. It is written afresh for every input.
        recorderFolder().getChildFile ("a.wav").replaceWithText ("not audio");

        auto edit = scene.openEdit();
        const bool imported = HDRProjectFile::import (prj, *edit);
        // The check gets the import's answer together with the Edit, since a refusal and an import
        // have different rules to meet.
        scene.check (*edit, imported, recorderFolder(), false);
    }
}

FERVALINE_FUZZ_TARGET ("HDRProjectFile", makeSeeds, runOne)
