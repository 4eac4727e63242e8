// The multitrack recorder's text project: every file imports or is refused without touching the
// Edit or its item's name; an import makes items only for files directly in "Audio Files".

#include "fervaline_FuzzRecorderImport.h"

#include "import/TextRecorderProjectFile.h"

using namespace fervaline_engine;

namespace
{
    juce::File rootFolder()     { return fervaline_fuzz::getScratchFolder().getChildFile ("text-recorder"); }
    juce::File audioFolder()    { return rootFolder().getChildFile ("Audio Files"); }

    // The first text has two region lists, with counts 2 and 0, and a FileID that ends in a space.
    // The second has lower-case keys, CRLF line ends, a slash in the song name and a region list
    // that is never closed. Read as hexadecimal, AC44 is 44100 and 5622 is half of it, 22050.
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        auto text = [] (const char* s) { return juce::MemoryBlock (s, std::strlen (s)); };

        return {
            text ("BEGIN=Song\nSongName=Live\nSampleRate=0000AC44\nTrackName00=Kick\nTrackName01=Snare\nEND=Song\n"
                  "BEGIN=RegionList\nRegionCount=2\nEND=RegionList\n"
                  "BEGIN=RegionList\nRegionCount=0\nEND=RegionList\n"
                  "BEGIN=Region\nFileID=F1\nStartSample=AC44\nFileOffset=10\nRegionLength=5622\nEND=Region\n"
                  "BEGIN=Region\nFileID=F2 \nStartSample=0\nFileOffset=0\nRegionLength=AC44\nEND=Region\n"),
            text ("begin=song\r\nsongname=a/b\r\nsamplerate=3E8\r\nend=SONG\r\nBEGIN=regionlist\r\nregioncount=1\r\n"),
        };
    }

    // Lays out a small recorder folder around the input, imports it into an Edit and hands the
    // outcome, imported or refused, to the scene's check.
    void runOne (const std::uint8_t* data, size_t size)
    {
        auto& scene = fervaline_fuzz::RecorderImportScene::get();
        audioFolder().createDirectory();

        // The names match the FileIDs of the first seed, including the space before the dot in the
        // second one. Their content is plain text, so a file can be found by name and still not
        // open as audio.
        for (auto name : { "F1.wav", "F2 .wav" })
            audioFolder().getChildFile (name).replaceWithText ("not audio");

        // The song lies in a folder beside "Audio Files". The importer is given only this file and
        // the Edit, so the folder layout is part of the test.
        auto songFile = rootFolder().getChildFile ("Songs").getChildFile ("song.txt");
        songFile.getParentDirectory().createDirectory();
        songFile.replaceWithData (data, size);

        auto edit = scene.openEdit();
        const bool imported = TextRecorderProjectFile::import (songFile, *edit);
        scene.check (*edit, imported, audioFolder(), true);
    }
}

FERVALINE_FUZZ_TARGET ("TextRecorderProjectFile", makeSeeds, runOne)
