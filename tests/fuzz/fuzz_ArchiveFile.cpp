// The ".fvlnarch" Edit archive: every file opens or is refused; every entry of an opened archive
// reads and unpacks directly into the destination folder (or is refused); an unpack that fails
// changes no file of the folder, one that succeeds changes only its own, and neither leaves a
// temporary behind; a file added to an opened archive makes an archive that opens again with one
// entry more.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

#include <map>

using namespace fervaline_engine;

namespace
{
    // Both paths are built anew on each call, since getScratchFolder() reads FERVALINE_APPDATA,
    // which initialiseOnce() has to set first. runOne() writes its input to the same name, so
    // seeds and inputs take turns in one file.
    juce::File archiveFile()    { return fervaline_fuzz::getScratchFolder().getChildFile ("fuzz.fvlnarch"); }
    juce::File sourceFolder()   { return fervaline_fuzz::getScratchFolder().getChildFile ("archived"); }

    // Makes the parent folders first, so a nested path such as "sub/big.txt" works. Text left by
    // an earlier variant is replaced.
    juce::File makeSourceFile (const juce::String& relativePath, const juce::String& content)
    {
        auto f = sourceFolder().getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (content);
        return f;
    }

    // Each variant adds to the one before: variant 0 holds one zlib entry, variant 1 adds a stored
    // entry in a subfolder, and variant 2 packs that entry with zlib and adds a lossless one,
    // giving three.
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        std::vector<juce::MemoryBlock> seeds;

        for (int variant = 0; variant < 3; ++variant)
        {
            // An archive left in place would be opened and extended, as runOne() does on purpose,
            // and the variants would no longer hold one, two and three entries.
            archiveFile().deleteFile();

            {
                // The inner block destroys the archive object before the file's bytes are loaded
                // below, as nothing here calls flush().
                ArchiveFile a (archiveFile());
                a.addFile (makeSourceFile ("notes.txt", "0123456789"), sourceFolder(), ArchiveFile::zlib);

                if (variant > 0)
                    a.addFile (makeSourceFile ("sub/big.txt", juce::String::repeatedString ("abc ", 5000)),
                               sourceFolder(), variant == 1 ? ArchiveFile::stored : ArchiveFile::zlib);

                if (variant > 1)
                    a.addFile (makeSourceFile ("Song.fervaline", "project"), sourceFolder(), ArchiveFile::lossless);
            }

            juce::MemoryBlock b;
            archiveFile().loadFileAsData (b);
            seeds.push_back (b);
        }

        archiveFile().deleteFile();
        sourceFolder().deleteRecursively();
        return seeds;
    }

    /** Every file of the folder and its bytes. */
    std::map<juce::String, juce::MemoryBlock> folderContents (const juce::File& folder)
    {
        // Keys are relative paths, subfolders included. A directory can't be loaded, but
        // operator[] has already made its entry, so it appears with an empty block and a stray new
        // folder still changes the map.
        std::map<juce::String, juce::MemoryBlock> contents;

        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            f.loadFileAsData (contents[f.getRelativePathFrom (folder)]);

        return contents;
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        auto f = fervaline_fuzz::writeInput ("fuzz.fvlnarch", data, size);
        auto destination = fervaline_fuzz::getScratchFolder().getChildFile ("unpacked");
        // The early return for an invalid archive leaves this folder behind, so it is emptied at
        // the start and not only at the end.
        destination.deleteRecursively();
        destination.createDirectory();

        // The user's own files, named like the seeds' entries.
        destination.getChildFile ("notes.txt").replaceWithText ("the user's notes");
        destination.getChildFile ("Song.fervaline").replaceWithText ("the user's song");
        // Declared outside the block because the count is compared after the first archive object
        // is gone and the file has been opened again.
        int numFiles = 0;

        {
            ArchiveFile a (f);

            if (! a.isValid())
            {
                fervaline_fuzz::require (a.getNumFiles() == 0, "an invalid archive lists entries");
                return;
            }

            numFiles = a.getNumFiles();

            for (int i = 0; i < numFiles; ++i)
            {
                // A null stream is an accepted refusal. The bytes are not compared with anything;
                // reading to the end is there to run the unpacking code.
                if (auto in = a.createInputStream (i))
                {
                    juce::MemoryBlock bytes;
                    in->readIntoMemoryBlock (bytes);
                }

                juce::File created;
                // Taken again for each entry, so files unpacked by earlier entries must survive
                // just like the two written above.
                auto before = folderContents (destination);

                if (a.extractFile (i, destination, created, false))
                {
                    // A success may leave the file unset. Otherwise only the direct parent counts:
                    // an entry "sub/big.txt" unpacked to a "sub" folder would fail here.
                    fervaline_fuzz::require (created == juce::File() || created.getParentDirectory() == destination,
                                             "an entry was unpacked outside the destination folder");
                    AudioFileManager::getInstance().releaseAllFiles();
                    auto after = folderContents (destination);

                    // The created file may replace one of the same name, so it is exempt. For a
                    // name that has vanished, after[name] gives an empty block, which differs from
                    // any file that had bytes.
                    for (auto& [name, bytes] : before)
                        fervaline_fuzz::require (destination.getChildFile (name) == created || after[name] == bytes,
                                                 "unpacking one entry changed another file: " + name);

                    // With the two planted files, the first unpack may leave at most three
                    // entries; a temporary left beside the new file would make four.
                    fervaline_fuzz::require (after.size() <= before.size() + 1, "unpacking one entry made more than one file");
                }
                else
                {
                    AudioFileManager::getInstance().releaseAllFiles();
                    // Map equality covers names as well as bytes, so a leftover temporary fails
                    // this too.
                    fervaline_fuzz::require (folderContents (destination) == before, "a failed unpack changed the folder");
                }
            }

            AudioFileManager::getInstance().releaseAllFiles();

            // Directories are listed as well, so that existsAsFile() catches an empty subfolder
            // that holds no file to give it away.
            for (auto& written : destination.findChildFiles (juce::File::findFilesAndDirectories, true))
                fervaline_fuzz::require (written.getParentDirectory() == destination && written.existsAsFile(),
                                         "unpacking made something besides files directly in the folder: " + written.getFullPathName());

            auto extra = fervaline_fuzz::getScratchFolder().getChildFile ("extra.txt");
            extra.replaceWithText ("one more");
            fervaline_fuzz::require (a.addFile (extra, extra.getParentDirectory(), ArchiveFile::zlib)
                                       || f.getSize() >= ArchiveFile::maxArchiveSize,
                                     "a file could not be added to an opened archive");
            // Called while the object is alive, so a failed write shows up as a return value here
            // and not later as an archive that won't open.
            fervaline_fuzz::require (a.flush(), "the index of an opened archive could not be written");
        }

        destination.deleteRecursively();
        // A second object has to read the entries from disk, which proves the written index and
        // not the first object's memory. The three-entry seed must come back with four.
        ArchiveFile again (f);
        fervaline_fuzz::require (again.isValid(), "an archive does not open again after a file was added");
        fervaline_fuzz::require (again.getNumFiles() == numFiles + 1, "an archive lost entries when a file was added");
    }
}

// The name given here also names the scratch folder, "fuzz_ArchiveFile", through
// getScratchFolder().
FERVALINE_FUZZ_TARGET ("ArchiveFile", makeSeeds, runOne)
