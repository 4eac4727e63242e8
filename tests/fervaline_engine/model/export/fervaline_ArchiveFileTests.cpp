#include "../../../support/fervaline_ServicesTest.h"
#include "../../../support/fervaline_LogCapture.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/model/export/fervaline_ExtractionTask.h>
#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** Reads an archive on its own: "offset <index offset>", one line per entry
        ("name|stored|offset|length" and, for ".gz" entries, the inflated bytes in hex) and
        "end <bytes after the index>". */
    constexpr const char* pythonIndexReader = R"PY(
import struct, sys, zlib
d = open(sys.argv[1], 'rb').read()
assert d[:4] == b'FVLA'
off, = struct.unpack('<i', d[4:8])
print('offset', off)
n, = struct.unpack('<i', d[off:off + 4])
p = off + 4
def text():
    global p
    e = d.index(b'\0', p)
    s = d[p:e].decode()
    p = e + 1
    return s
for i in range(n):
    o, l = struct.unpack('<ii', d[p:p + 8])
    p += 8
    name = text()
    stored = text()
    m, = struct.unpack('<h', d[p:p + 2])
    p += 2
    for k in range(2 * m):
        text()
    line = '%s|%s|%d|%d' % (name, stored, o, l)
    if stored.endswith('.gz'):
        line += '|' + zlib.decompress(d[o:o + l]).hex()
    print(line)
print('end', len(d) - p)
)PY";

    class ArchiveFileTest  : public fervaline_test::ServicesTest
    {
    protected:
        void SetUp() override
        {
            ServicesTest::SetUp();
            folder = appDataFolder.getChildFile ("archives");
            source = folder.getChildFile ("source");
            source.createDirectory();
        }

        void TearDown() override
        {
            AudioFileManager::getInstance().releaseAllFiles();
            ServicesTest::TearDown();
        }

        static juce::String run (const juce::StringArray& args, int& exitCode)
        {
            return fervaline_test::runProgram (args, exitCode);
        }

        static bool runOk (const juce::StringArray& args)
        {
            int exitCode = -1;
            run (args, exitCode);
            return exitCode == 0;
        }

        static bool haveTool (const juce::String& name)
        {
            return juce::File ("/usr/bin/" + name).existsAsFile();
        }

        juce::StringArray readIndexWithPython (const juce::File& archive)
        {
            auto script = folder.getChildFile ("index.py");
            script.replaceWithText (pythonIndexReader);
            int exitCode = -1;
            auto output = run ({ "/usr/bin/python3", script.getFullPathName(), archive.getFullPathName() }, exitCode);
            EXPECT_EQ (exitCode, 0) << output;
            return juce::StringArray::fromLines (output.trim());
        }

        juce::File makeTone (const juce::String& name, const juce::StringArray& soxFormat, double seconds = 1.0)
        {
            auto f = source.getChildFile (name);
            juce::StringArray args { "sox", "-n" };
            args.addArray (soxFormat);
            args.addArray ({ f.getFullPathName(), "synth", juce::String (seconds), "sine", "440" });
            EXPECT_TRUE (runOk (args));
            return f;
        }

        /** The entry's stored bytes in a file of its own. */
        juce::File saveEntry (ArchiveFile& a, int index, const juce::String& name)
        {
            auto out = folder.getChildFile (name);
            out.deleteFile();
            auto in = a.createInputStream (index);
            EXPECT_NE (in, nullptr);

            if (in != nullptr)
            {
                juce::FileOutputStream fos (out);
                fos.writeFromInputStream (*in, -1);
            }

            return out;
        }

        static juce::String soxi (const juce::String& flag, const juce::File& f)
        {
            int exitCode = -1;
            return fervaline_test::runProgram ({ "soxi", flag, f.getFullPathName() }, exitCode).trim();
        }

        /** An archive file written byte by byte (for damaged and forged ones). */
        juce::File writeRaw (const juce::String& name, const std::function<void (juce::MemoryOutputStream&)>& fill)
        {
            juce::MemoryOutputStream m;
            fill (m);
            auto f = folder.getChildFile (name);
            f.replaceWithData (m.getData(), m.getDataSize());
            return f;
        }

        static void writeRecord (juce::MemoryOutputStream& m, int offset, int length, const juce::String& name,
                                 const juce::String& stored)
        {
            m.writeInt (offset);
            m.writeInt (length);
            m.writeString (name);
            m.writeString (stored);
            m.writeShort (0);
        }

        juce::File folder, source;
    };
}

//==============================================================================
TEST_F (ArchiveFileTest, SmallFilesAreZlibStreamsThatAnIndependentReaderAgreesWith)
{
    auto text = source.getChildFile ("notes.txt");
    text.replaceWithText ("0123456789");
    auto sub = source.getChildFile ("sub/deeper/readme.md");
    sub.getParentDirectory().createDirectory();
    sub.replaceWithText ("hello");
    auto outside = folder.getChildFile ("outside.txt");
    outside.replaceWithText ("out");

    auto archiveFile = folder.getChildFile ("a.fvlnarch");

    {
        ArchiveFile a (archiveFile);
        EXPECT_FALSE (a.isValid());
        EXPECT_TRUE (a.addFile (text, source, ArchiveFile::oggBest));     // small: becomes zlib
        EXPECT_TRUE (a.addFile (sub, source, ArchiveFile::stored));
        EXPECT_TRUE (a.addFile (outside, source, ArchiveFile::zlib));
        EXPECT_TRUE (a.flush());
    }

    auto lines = readIndexWithPython (archiveFile);
    ASSERT_EQ (lines.size(), 5) << lines.joinIntoString ("\n").toStdString();

    auto first = juce::StringArray::fromTokens (lines[1], "|", {});
    EXPECT_EQ (first[0], "notes.txt");
    EXPECT_EQ (first[1], "notes.gz");
    EXPECT_EQ (first[2], "8");
    EXPECT_EQ (first[4], juce::String::toHexString ("0123456789", 10, 0));

    EXPECT_TRUE (lines[2].startsWith ("sub/deeper/readme.md|sub/deeper/readme.md|"));
    EXPECT_TRUE (lines[3].startsWith ("outside.txt|outside.gz|"));
    EXPECT_EQ (lines[4], "end 0");

    // The index follows the data of the three entries, which lie back to back from offset 8.
    ArchiveFile reread (archiveFile);
    ASSERT_TRUE (reread.isValid());
    ASSERT_EQ (reread.getNumFiles(), 3);
    juce::int64 expectedOffset = 8;

    for (int i = 0; i < 3; ++i)
    {
        auto fields = juce::StringArray::fromTokens (lines[i + 1], "|", {});
        EXPECT_EQ (fields[0], reread.getEntryName (i));
        EXPECT_EQ (fields[1], reread.getStoredName (i));
        EXPECT_EQ (fields[2].getLargeIntValue(), expectedOffset);
        expectedOffset += fields[3].getLargeIntValue();
    }

    EXPECT_EQ (lines[0], "offset " + juce::String (expectedOffset));

    // Entries unpack flat into the folder, whatever sub-folder they were named with.
    auto dest = folder.getChildFile ("out");
    juce::Array<juce::File> created;
    ASSERT_TRUE (reread.extractAll (dest, created));
    EXPECT_EQ (created.size(), 3);
    EXPECT_EQ (dest.getChildFile ("notes.txt").loadFileAsString(), "0123456789");
    EXPECT_EQ (dest.getChildFile ("readme.md").loadFileAsString(), "hello");
    EXPECT_EQ (dest.getChildFile ("outside.txt").loadFileAsString(), "out");
    EXPECT_FALSE (dest.getChildFile ("sub").exists());
}

TEST_F (ArchiveFileTest, AudioIsStoredByTypeAndUnpacksAsTheFileItWas)
{
    if (! haveTool ("flac") || ! haveTool ("ogginfo") || ! haveTool ("lame"))
        FERVALINE_SKIP_UNLESS_PROMISED ("flac, vorbis-tools and lame are needed");

    auto mp3Source = makeTone ("plain.wav", { "-r", "44100", "-c", "2", "-b", "16" }, 2.0);
    auto mp3 = source.getChildFile ("song.mp3");
    ASSERT_TRUE (runOk ({ "lame", "--quiet", mp3Source.getFullPathName(), mp3.getFullPathName() }));

    struct Case
    {
        juce::File file;
        int type;
        const char* entryName;
        const char* storedName;
        const char* extractedName;
        bool byteIdentical;
        const char* checker;    // run on the stored bytes, or empty
    };

    const Case cases[] =
    {
        { makeTone ("deep.wav",  { "-r", "48000", "-c", "2", "-b", "24" }), ArchiveFile::lossless,
          "deep.wav", "deep.flac", "deep.wav", false, "flac" },
        { makeTone ("float.wav", { "-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32" }), ArchiveFile::lossless,
          "float.wav", "float.gz", "float.wav", true, "" },
        { mp3, ArchiveFile::lossless, "song.mp3", "song.mp3", "song.mp3", true, "" },
        { makeTone ("lossy.wav", { "-r", "44100", "-c", "2", "-b", "16" }), ArchiveFile::oggMedium,
          "lossy.ogg", "lossy.ogg", "lossy.ogg", false, "ogginfo" },
        { makeTone ("kept.wav",  { "-r", "44100", "-c", "1", "-b", "16" }), ArchiveFile::stored,
          "kept.wav", "kept.wav", "kept.wav", true, "" },
    };

    auto archiveFile = folder.getChildFile ("audio.fvlnarch");

    {
        ArchiveFile a (archiveFile);

        for (auto& c : cases)
            EXPECT_TRUE (a.addFile (c.file, source, c.type)) << c.entryName;
    }

    ArchiveFile a (archiveFile);
    ASSERT_EQ (a.getNumFiles(), (int) std::size (cases));
    auto dest = folder.getChildFile ("unpacked");

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto& c = cases[i];
        SCOPED_TRACE (c.entryName);
        EXPECT_EQ (a.getEntryName (i), c.entryName);
        EXPECT_EQ (a.getStoredName (i), c.storedName);

        if (juce::String (c.checker) == "flac")
        {
            auto stored = saveEntry (a, i, "entry.flac");
            EXPECT_TRUE (runOk ({ "flac", "-t", "--silent", stored.getFullPathName() }));
        }
        else if (juce::String (c.checker) == "ogginfo")
        {
            auto stored = saveEntry (a, i, "entry.ogg");
            EXPECT_TRUE (runOk ({ "ogginfo", stored.getFullPathName() }));
        }

        juce::File created;
        ASSERT_TRUE (a.extractFile (i, dest, created, false));
        EXPECT_EQ (created, dest.getChildFile (c.extractedName));

        if (c.byteIdentical)
        {
            juce::MemoryBlock original, unpacked;
            c.file.loadFileAsData (original);
            created.loadFileAsData (unpacked);
            EXPECT_TRUE (original == unpacked);
        }
        else if (created.hasFileExtension ("wav"))
        {
            for (auto* flag : { "-r", "-c", "-b", "-s" })
                EXPECT_EQ (soxi (flag, created), soxi (flag, c.file)) << flag;
        }
    }
}

TEST_F (ArchiveFileTest, DamagedAndForgedIndexesGiveNoEntries)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryOutputStream&)> fill;
    };

    const Case cases[] =
    {
        { "truncated magic",         [] (auto& m) { m.write ("FVL", 3); } },
        { "no offset",               [] (auto& m) { m.write ("FVLA", 4); } },
        { "wrong magic",             [] (auto& m) { m.write ("FVLB", 4); m.writeInt (8); m.writeInt (0); } },
        { "offset at the file size", [] (auto& m) { m.write ("FVLA", 4); m.writeInt (12); m.writeInt (0); } },
        { "offset into the header",  [] (auto& m) { m.write ("FVLA", 4); m.writeInt (4); m.writeInt (0); } },
        { "huge entry count",        [] (auto& m) { m.write ("FVLA", 4); m.writeInt (8); m.writeInt (0x7fffffff); m.writeInt (0); } },
        { "negative entry count",    [] (auto& m) { m.write ("FVLA", 4); m.writeInt (8); m.writeInt (-1); m.writeInt (0); } },
        { "entry past the index",    [] (auto& m) { m.write ("FVLA", 4); m.writeInt (12); m.write ("abcd", 4);
                                                    m.writeInt (1); writeRecord (m, 8, 5000, "a.txt", "a.txt"); } },
        { "negative length",         [] (auto& m) { m.write ("FVLA", 4); m.writeInt (12); m.write ("abcd", 4);
                                                    m.writeInt (1); writeRecord (m, 8, -4, "a.txt", "a.txt"); } },
        { "huge pair count",         [] (auto& m) { m.write ("FVLA", 4); m.writeInt (12); m.write ("abcd", 4);
                                                    m.writeInt (1); m.writeInt (8); m.writeInt (4); m.writeString ("a");
                                                    m.writeString ("a"); m.writeShort (30000); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArchiveFile a (writeRaw ("bad.fvlnarch", c.fill));
        EXPECT_FALSE (a.isValid());
        EXPECT_EQ (a.getNumFiles(), 0);
        EXPECT_EQ (a.createInputStream (0), nullptr);
    }

    // The control: the same shape with honest numbers reads.
    ArchiveFile good (writeRaw ("good.fvlnarch", [] (auto& m)
    {
        m.write ("FVLA", 4); m.writeInt (12); m.write ("abcd", 4);
        m.writeInt (1); writeRecord (m, 8, 4, "a.txt", "a.txt");
    }));

    EXPECT_TRUE (good.isValid());
    ASSERT_EQ (good.getNumFiles(), 1);
    EXPECT_EQ (good.createInputStream (0)->readEntireStreamAsString(), "abcd");
}

TEST_F (ArchiveFileTest, EntryNamesNeverReachOutsideTheDestination)
{
    const juce::StringArray names { "..", "a\\..\\..\\evil.txt", ".", "dir/", "../../escape.txt", "/etc/absolute.txt" };

    auto archiveFile = writeRaw ("names.fvlnarch", [&] (auto& m)
    {
        m.write ("FVLA", 4);
        m.writeInt (8 + 4);
        m.write ("data", 4);
        m.writeInt (names.size());

        for (auto& n : names)
            writeRecord (m, 8, 4, n, n);
    });

    ArchiveFile a (archiveFile);
    ASSERT_EQ (a.getNumFiles(), names.size());

    auto dest = folder.getChildFile ("deep/inside");
    auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();
    fervaline_test::LogCapture log;

    const bool expected[] = { false, false, false, false, true, true };

    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        juce::File created;
        EXPECT_EQ (a.extractFile (i, dest, created, false), expected[i]);

        if (expected[i])
            EXPECT_EQ (created.getParentDirectory(), dest);
        else
            EXPECT_EQ (created, juce::File());
    }

    // Only the destination folders and the two plain names came into being.
    EXPECT_TRUE (dest.getChildFile ("escape.txt").existsAsFile());
    EXPECT_TRUE (dest.getChildFile ("absolute.txt").existsAsFile());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before + 4);
    EXPECT_FALSE (folder.getChildFile ("escape.txt").exists());
    EXPECT_TRUE (log.contains ("unsafe name"));
}

TEST_F (ArchiveFileTest, AnInterruptedAppendLeavesTheLastFlushedArchive)
{
    auto one = source.getChildFile ("one.txt");
    one.replaceWithText (juce::String::repeatedString ("one ", 10000));
    auto two = source.getChildFile ("two.txt");
    two.replaceWithText (juce::String::repeatedString ("two ", 10000));
    auto archiveFile = folder.getChildFile ("grow.fvlnarch");
    auto snapshot = folder.getChildFile ("snapshot.fvlnarch");

    {
        ArchiveFile a (archiveFile);
        ASSERT_TRUE (a.addFile (one, source, ArchiveFile::stored));

        // A fresh archive that was never flushed reads as no archive, never as a wrong one.
        ASSERT_TRUE (archiveFile.copyFileTo (snapshot));
        EXPECT_FALSE (ArchiveFile (snapshot).isValid());
        ASSERT_TRUE (a.flush());
    }

    auto firstIndexOffset = (juce::int64) 0;

    {
        ArchiveFile a (archiveFile);
        ASSERT_EQ (a.getNumFiles(), 1);
        firstIndexOffset = archiveFile.getSize() - 4 - (4 + 4 + 8 + 8 + 2);
        ASSERT_TRUE (a.addFile (two, source, ArchiveFile::zlib));

        // The process dies here: what is on disk is the first archive plus data after its index.
        snapshot.deleteFile();
        ASSERT_TRUE (archiveFile.copyFileTo (snapshot));
        ArchiveFile interrupted (snapshot);
        ASSERT_TRUE (interrupted.isValid());
        ASSERT_EQ (interrupted.getNumFiles(), 1);
        EXPECT_EQ (interrupted.createInputStream (0)->readEntireStreamAsString(), one.loadFileAsString());

        // A flush that cannot write is reported (here a folder stands where the file was; the
        // tests run as root, so read-only modes would not stop the write).
        auto aside = folder.getChildFile ("aside.fvlnarch");
        ASSERT_TRUE (archiveFile.moveFileTo (aside));
        ASSERT_TRUE (archiveFile.createDirectory());

        {
            fervaline_test::LogCapture log;
            EXPECT_FALSE (a.flush());
            EXPECT_TRUE (log.hasError());
        }

        ASSERT_TRUE (archiveFile.deleteRecursively());
        ASSERT_TRUE (aside.moveFileTo (archiveFile));
        EXPECT_EQ (ArchiveFile (archiveFile).getNumFiles(), 1);
    }

    ArchiveFile both (archiveFile);
    ASSERT_EQ (both.getNumFiles(), 2);
    juce::Array<juce::File> created;
    ASSERT_TRUE (both.extractAll (folder.getChildFile ("out"), created));
    EXPECT_EQ (folder.getChildFile ("out/two.txt").loadFileAsString(), two.loadFileAsString());

    // The second entry's data went after the first index, which was left as it was.
    auto lines = readIndexWithPython (archiveFile);
    ASSERT_EQ (lines.size(), 4);
    EXPECT_GT (juce::StringArray::fromTokens (lines[2], "|", {})[2].getLargeIntValue(), firstIndexOffset);
}

TEST_F (ArchiveFileTest, ArchivesStayBelowTwoGigabytes)
{
    // A sparse file whose index sits just below the 32-bit limit takes no disk space.
    auto archiveFile = folder.getChildFile ("big.fvlnarch");
    const juce::int64 indexOffset = ArchiveFile::maxArchiveSize - 100;

    {
        juce::FileOutputStream out (archiveFile);
        out.write ("FVLA", 4);
        out.writeInt ((int) indexOffset);
        out.setPosition (indexOffset);
        out.writeInt (0);
    }

    auto small = source.getChildFile ("small.bin");
    small.replaceWithText (juce::String::repeatedString ("x", 1000));

    ArchiveFile a (archiveFile);
    ASSERT_TRUE (a.isValid());
    fervaline_test::LogCapture log;
    EXPECT_FALSE (a.addFile (small, source, ArchiveFile::stored));
    EXPECT_TRUE (log.contains ("2 GB"));
    EXPECT_EQ (a.getNumFiles(), 0);
    EXPECT_EQ (archiveFile.getSize(), indexOffset + 4);
}

TEST_F (ArchiveFileTest, ZlibEntriesStopBeforeTheDiskFills)
{
    // 40 MB of zeros is a small entry that unpacks big.
    auto zeros = source.getChildFile ("zeros.bin");

    {
        juce::FileOutputStream out (zeros);
        juce::HeapBlock<char> block (1 << 20, true);

        for (int i = 0; i < 40; ++i)
            out.write (block, 1 << 20);
    }

    auto archiveFile = folder.getChildFile ("bomb.fvlnarch");

    {
        ArchiveFile a (archiveFile);
        ASSERT_TRUE (a.addFile (zeros, source, ArchiveFile::zlib));
    }

    EXPECT_LT (archiveFile.getSize(), 100000);
    auto dest = folder.getChildFile ("out");

    struct Case { juce::int64 free; bool expectedOk; };

    for (auto c : { Case { 30 << 20, false }, Case { (juce::int64) 10 << 30, true } })
    {
        SCOPED_TRACE (c.free);
        ArchiveFile a (archiveFile);
        // The volume's free space shrinks as the entry is written.
        a.setFreeSpaceFunction ([c] (const juce::File& f) { return c.free - juce::jmax ((juce::int64) 0, f.getSize()); });
        fervaline_test::LogCapture log;
        juce::File created;
        EXPECT_EQ (a.extractFile (0, dest, created, false), c.expectedOk);
        EXPECT_EQ (dest.getChildFile ("zeros.bin").existsAsFile(), c.expectedOk);
        EXPECT_EQ (log.contains ("Not enough disk space"), ! c.expectedOk);
    }

    EXPECT_EQ (dest.getChildFile ("zeros.bin").getSize(), zeros.getSize());
}

namespace
{
    /** Answers every overwrite question with "Leave existing", pressing the progress window's
        cancel button while it asks. */
    struct CancellingServices  : public HeadlessApplicationServices
    {
        int questions = 0;
        bool askedOffTheMessageThread = false;

        int showYesNoCancelBox (const juce::String&, const juce::String&, const juce::String&,
                                const juce::String&, const juce::String&) override
        {
            ++questions;
            askedOffTheMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
            stopRunningTasks();
            return 2;
        }
    };
}

TEST_F (ArchiveFileTest, CancellingRemovesOnlyWhatTheRunWrote)
{
    auto archiveFile = folder.getChildFile ("three.fvlnarch");

    {
        ArchiveFile a (archiveFile);

        for (auto* name : { "a.txt", "b.txt", "c.txt" })
        {
            auto f = source.getChildFile (name);
            f.replaceWithText (name);
            ASSERT_TRUE (a.addFile (f, source, ArchiveFile::stored));
        }
    }

    auto dest = folder.getChildFile ("dest");
    dest.createDirectory();
    dest.getChildFile ("b.txt").replaceWithText ("the user's own");

    CancellingServices cancelling;
    auto* previous = ApplicationServices::setInstance (&cancelling);

    ArchiveFile a (archiveFile);
    juce::Array<juce::File> created { folder.getChildFile ("older.txt") };
    folder.getChildFile ("older.txt").replaceWithText ("listed before");
    bool aborted = false;
    auto finished = a.extractAllWithProgress (dest, true, created, aborted);

    ApplicationServices::setInstance (previous);

    EXPECT_TRUE (finished);
    EXPECT_TRUE (aborted);
    EXPECT_EQ (cancelling.questions, 1);
    EXPECT_FALSE (cancelling.askedOffTheMessageThread);     // the job runs on a thread of its own
    EXPECT_FALSE (dest.getChildFile ("a.txt").exists());                          // written, then removed
    EXPECT_EQ (dest.getChildFile ("b.txt").loadFileAsString(), "the user's own");  // left as it was
    EXPECT_FALSE (dest.getChildFile ("c.txt").exists());                          // never reached
    EXPECT_TRUE (folder.getChildFile ("older.txt").existsAsFile());               // not this run's

    // Without a cancel the same run writes everything, asking once.
    HeadlessApplicationServices answering;
    answering.addAnswer (1);
    previous = ApplicationServices::setInstance (&answering);
    juce::Array<juce::File> second;
    aborted = false;
    EXPECT_TRUE (a.extractAllWithProgress (dest, true, second, aborted));
    ApplicationServices::setInstance (previous);

    EXPECT_FALSE (aborted);
    EXPECT_EQ (second.size(), 3);
    EXPECT_EQ (dest.getChildFile ("b.txt").loadFileAsString(), "b.txt");
}
