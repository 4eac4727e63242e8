/*
 * Exercises ArchiveFile by writing archives and reading them back, both with the class itself and
 * with independent tools: a small Python index reader, flac, ogginfo and soxi. Archives come
 * either from addFile and flush or, where the bytes must be exact or wrong, from writeRaw and
 * writeRecord. The layout they share is the magic "FVLA", a 32-bit index offset, the entries'
 * data, then the index: a count and, for each entry, its offset, length, two zero-terminated names
 * and a 16-bit number of metadata pairs. Many tests end an ArchiveFile's scope before reopening
 * the path, because its destructor writes an index that is still pending. The later tests turn to
 * limits and failures: damaged input, a full disk, cancelling, and work that must not grow too
 * fast.
 */
#include "../../../support/fervaline_ServicesTest.h"
#include "../../../support/fervaline_LogCapture.h"
#include "../../../support/fervaline_TestSupport.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/model/export/fervaline_ExtractionTask.h>
#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <csignal>
#include <sys/resource.h>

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

    // Gives each test a work folder with a source folder inside it; entry names are made relative
    // to the latter. The helpers run external programs, make audio files and build archives by
    // hand.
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
            // Audio files that are still open are let go before the base class clears up.
            AudioFileManager::getInstance().releaseAllFiles();
            ServicesTest::TearDown();
        }

        static juce::String run (const juce::StringArray& args, int& exitCode)
        {
            return fervaline_test::runProgram (args, exitCode);
        }

        static bool runOk (const juce::StringArray& args)
        {
            // Starts at a failing value, so a program that sets no exit code does not pass for a
            // success.
            int exitCode = -1;
            run (args, exitCode);
            return exitCode == 0;
        }

        // Looks in /usr/bin alone, not along the search path.
        static bool haveTool (const juce::String& name)
        {
            return juce::File ("/usr/bin/" + name).existsAsFile();
        }

        // Gives one line for the index offset, one for each entry and one for the end, so an
        // archive of n entries gives n + 2 lines. A failed assertion or an unpacking error in the
        // script ends it with a nonzero code, and its output is shown with the failure.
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
            // With -n sox has no input file and the synth effect makes the sound. The format
            // options must come before the output name, because sox applies them to the file that
            // follows.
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
            // A JUCE file output stream appends to an existing file, so an entry saved earlier
            // under this name would stay in front of the new one.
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

        // Prints a single header field, chosen by the flag, so that two files can be compared
        // field by field as text.
        static juce::String soxi (const juce::String& flag, const juce::File& f)
        {
            int exitCode = -1;
            return fervaline_test::runProgram ({ "soxi", flag, f.getFullPathName() }, exitCode).trim();
        }

        /** An archive file written byte by byte (for damaged and forged ones). */
        juce::File writeRaw (const juce::String& name, const std::function<void (juce::MemoryOutputStream&)>& fill)
        {
            // JUCE streams write integers in little-endian order, as the archive holds them. The
            // file is replaced as a whole, so a loop can use one name for all its cases.
            juce::MemoryOutputStream m;
            fill (m);
            auto f = folder.getChildFile (name);
            f.replaceWithData (m.getData(), m.getDataSize());
            return f;
        }

        // Writes one index record without metadata. With "a.txt" for both names it takes 4 + 4 + 6
        // + 6 + 2 = 22 bytes, as each name ends in a zero byte.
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
        // A new archive is not valid before its first index has been written.
        EXPECT_FALSE (a.isValid());
        EXPECT_TRUE (a.addFile (text, source, ArchiveFile::oggBest));     // small: becomes zlib
        EXPECT_TRUE (a.addFile (sub, source, ArchiveFile::stored));
        EXPECT_TRUE (a.addFile (outside, source, ArchiveFile::zlib));
        EXPECT_TRUE (a.flush());
    }

    auto lines = readIndexWithPython (archiveFile);
    // The offset line, three entries and the end line.
    ASSERT_EQ (lines.size(), 5) << lines.joinIntoString ("\n").toStdString();

    auto first = juce::StringArray::fromTokens (lines[1], "|", {});
    EXPECT_EQ (first[0], "notes.txt");
    // A compressed entry swaps its extension for .gz in the stored name, while the entry name
    // keeps the one to unpack to.
    EXPECT_EQ (first[1], "notes.gz");
    // The first data starts right behind the header, 4 bytes of magic and 4 of index offset.
    EXPECT_EQ (first[2], "8");
    // A group size of 0 gives hex digits without spaces, the form Python's hex() prints.
    EXPECT_EQ (first[4], juce::String::toHexString ("0123456789", 10, 0));

    // A stored entry has the same name twice, with its path below the source folder. The next one
    // lies outside that folder and is named by its file name alone.
    EXPECT_TRUE (lines[2].startsWith ("sub/deeper/readme.md|sub/deeper/readme.md|"));
    EXPECT_TRUE (lines[3].startsWith ("outside.txt|outside.gz|"));
    // Nothing follows the index.
    EXPECT_EQ (lines[4], "end 0");

    // The index follows the data of the three entries, which lie back to back from offset 8.
    ArchiveFile reread (archiveFile);
    ASSERT_TRUE (reread.isValid());
    ASSERT_EQ (reread.getNumFiles(), 3);
    // Adds up the lengths the Python reader found. Each entry must start where the one before it
    // ended, and after the last one the sum must be the index offset.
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

    // One way of storing audio: the file, the type asked for, and the names expected in the index
    // and on disk afterwards.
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

    // The type asked for is not always what is used. The 24-bit WAV becomes FLAC, but the
    // floating-point one is deflated, as FLAC holds integer samples, and the MP3 goes in unchanged
    // although lossless was asked for. The Ogg entry changes its entry name as well, so it unpacks
    // as an Ogg file and not as a WAV.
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
        // No flush is called: the index is written when this object goes, and the archive reopened
        // below relies on that.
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
            // With -t flac decodes the whole stream without writing a file, which proves that the
            // entry is a complete FLAC file in its own right.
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

        // Stored and deflated entries must come back byte for byte. A WAV rebuilt from FLAC may
        // have a different header, so its sample rate, channels, bit depth and sample count are
        // compared instead. The Ogg file falls in neither branch.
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

    // Each case breaks a single rule about the header or index. In "offset at the file size" the
    // file is 4 + 4 + 4 = 12 bytes long, so an index at 12 would start where the file ends; an
    // offset of 4 would lie inside the 8-byte header. The two bad counts have just 4 bytes behind
    // them.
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
                                                    // The data lies from 8 to 12 and the index starts at
                                                    // 12, so a length of 5000 from offset 8 runs far
                                                    // past it.
                                                    m.writeInt (1); writeRecord (m, 8, 5000, "a.txt", "a.txt"); } },
        { "negative length",         [] (auto& m) { m.write ("FVLA", 4); m.writeInt (12); m.write ("abcd", 4);
                                                    // The offset is fine here; the length alone is below
                                                    // zero.
                                                    m.writeInt (1); writeRecord (m, 8, -4, "a.txt", "a.txt"); } },
        { "huge pair count",         [] (auto& m) { m.write ("FVLA", 4); m.writeInt (12); m.write ("abcd", 4);
                                                    // The record promises 30000 metadata pairs and then
                                                    // the file ends.
                                                    m.writeInt (1); m.writeInt (8); m.writeInt (4); m.writeString ("a");
                                                    m.writeString ("a"); m.writeShort (30000); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArchiveFile a (writeRaw ("bad.fvlnarch", c.fill));
        // One bad value makes the whole archive invalid. Asking for entry 0 of an archive without
        // entries gives null.
        EXPECT_FALSE (a.isValid());
        EXPECT_EQ (a.getNumFiles(), 0);
        EXPECT_EQ (a.createInputStream (0), nullptr);
    }

    // The control: the same shape with honest numbers reads.
    ArchiveFile good (writeRaw ("good.fvlnarch", [] (auto& m)
    {
        // Data from 8 to 12, the index at 12, and one record whose 4 bytes end exactly where the
        // index begins.
        m.write ("FVLA", 4); m.writeInt (12); m.write ("abcd", 4);
        m.writeInt (1); writeRecord (m, 8, 4, "a.txt", "a.txt");
    }));

    EXPECT_TRUE (good.isValid());
    ASSERT_EQ (good.getNumFiles(), 1);
    EXPECT_EQ (good.createInputStream (0)->readEntireStreamAsString(), "abcd");
}

TEST_F (ArchiveFileTest, EntryNamesNeverReachOutsideTheDestination)
{
    // An entry's folders are dropped and what follows the last slash must be a plain file name. So
    // "../../escape.txt" becomes escape.txt, while "dir/" leaves nothing, and "..", "." and the
    // name with backslashes are refused.
    const juce::StringArray names { "..", "a\\..\\..\\evil.txt", ".", "dir/", "../../escape.txt", "/etc/absolute.txt" };

    auto archiveFile = writeRaw ("names.fvlnarch", [&] (auto& m)
    {
        m.write ("FVLA", 4);
        // The index follows the 8 header bytes and 4 data bytes. All the records point at those
        // same 4 bytes.
        m.writeInt (8 + 4);
        m.write ("data", 4);
        m.writeInt (names.size());

        for (auto& n : names)
            writeRecord (m, 8, 4, n, n);
    });

    ArchiveFile a (archiveFile);
    ASSERT_EQ (a.getNumFiles(), names.size());

    auto dest = folder.getChildFile ("deep/inside");
    // Counted before the destination exists, so the folders made for it show up in the later
    // count.
    auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();
    fervaline_test::LogCapture log;

    // In the order of the names above.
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
    // The four new items are the folders deep and inside and the two files.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before + 4);
    EXPECT_FALSE (folder.getChildFile ("escape.txt").exists());
    EXPECT_TRUE (log.contains ("unsafe name"));
}

TEST_F (ArchiveFileTest, AnInterruptedAppendLeavesTheLastFlushedArchive)
{
    auto one = source.getChildFile ("one.txt");
    // 40000 bytes, so the stored data is much larger than the index behind it.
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
        // Works out where the first index starts, while the file still ends with it. The index is
        // a count of 4 bytes and one record: offset and length, "one.txt" with its zero byte
        // twice, and the pair count, 26 bytes. With 40000 bytes of data the file has 40038 bytes
        // and the index starts at 40008.
        firstIndexOffset = archiveFile.getSize() - 4 - (4 + 4 + 8 + 8 + 2);
        // The new data goes behind the old index, and the header still points at that index until
        // the next flush.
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
        // The open archive goes on using its path, where it now meets a folder it cannot write to.
        ASSERT_TRUE (archiveFile.moveFileTo (aside));
        ASSERT_TRUE (archiveFile.createDirectory());

        {
            fervaline_test::LogCapture log;
            EXPECT_FALSE (a.flush());
            EXPECT_TRUE (log.hasError());
        }

        ASSERT_TRUE (archiveFile.deleteRecursively());
        ASSERT_TRUE (aside.moveFileTo (archiveFile));
        // Still one entry, as the second index has not reached the file.
        EXPECT_EQ (ArchiveFile (archiveFile).getNumFiles(), 1);
    }

    ArchiveFile both (archiveFile);
    // The failed flush lost nothing: the object still knew its second entry, and its destructor
    // wrote the new index into the file that had been moved back.
    ASSERT_EQ (both.getNumFiles(), 2);
    juce::Array<juce::File> created;
    ASSERT_TRUE (both.extractAll (folder.getChildFile ("out"), created));
    EXPECT_EQ (folder.getChildFile ("out/two.txt").loadFileAsString(), two.loadFileAsString());

    // The second entry's data went after the first index, which was left as it was.
    auto lines = readIndexWithPython (archiveFile);
    // The offset line, two entries and the end line; lines[2] is therefore the second entry, and
    // its third field is the offset.
    ASSERT_EQ (lines.size(), 4);
    EXPECT_GT (juce::StringArray::fromTokens (lines[2], "|", {})[2].getLargeIntValue(), firstIndexOffset);
}

TEST_F (ArchiveFileTest, ArchivesStayBelowTwoGigabytes)
{
    // A sparse file whose index sits just below the 32-bit limit takes no disk space.
    auto archiveFile = folder.getChildFile ("big.fvlnarch");
    // Leaves 100 bytes below the limit, too few for the 1000-byte file added further down.
    const juce::int64 indexOffset = ArchiveFile::maxArchiveSize - 100;

    {
        juce::FileOutputStream out (archiveFile);
        out.write ("FVLA", 4);
        out.writeInt ((int) indexOffset);
        // Moving past the end and writing there leaves a hole. The 4 bytes written are an entry
        // count of 0, which makes this a valid, empty archive.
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
    // The refused entry left nothing behind: the file still ends right after the count.
    EXPECT_EQ (archiveFile.getSize(), indexOffset + 4);
}

TEST_F (ArchiveFileTest, ZlibEntriesStopBeforeTheDiskFills)
{
    // 40 MB of zeros is a small entry that unpacks big.
    auto zeros = source.getChildFile ("zeros.bin");

    {
        juce::FileOutputStream out (zeros);
        // One mebibyte, set to zero by the second argument and written 40 times, 41943040 bytes in
        // all.
        juce::HeapBlock<char> block (1 << 20, true);

        for (int i = 0; i < 40; ++i)
            out.write (block, 1 << 20);
    }

    auto archiveFile = folder.getChildFile ("bomb.fvlnarch");

    {
        ArchiveFile a (archiveFile);
        ASSERT_TRUE (a.addFile (zeros, source, ArchiveFile::zlib));
    }

    // Shows that the entry's packed size says little about the space it needs.
    EXPECT_LT (archiveFile.getSize(), 100000);
    auto dest = folder.getChildFile ("out");

    struct Case { juce::int64 free; bool expectedOk; };

    // 30 MiB is too little for the 40 MiB the entry unpacks to, and 10 GiB is plenty. The failing
    // case has to come first: the other one leaves zeros.bin behind, and the check that no file
    // exists would then fail.
    for (auto c : { Case { 30 << 20, false }, Case { (juce::int64) 10 << 30, true } })
    {
        SCOPED_TRACE (c.free);
        ArchiveFile a (archiveFile);
        // The volume's free space shrinks as the entry is written.
        a.setFreeSpaceFunction ([c] (const juce::File& f) { return c.free - juce::jmax ((juce::int64) 0, f.getSize()); });
        fervaline_test::LogCapture log;
        juce::File created;
        EXPECT_EQ (a.extractFile (0, dest, created, false), c.expectedOk);
        // A run that stops for lack of space also removes what it had written so far.
        EXPECT_EQ (dest.getChildFile ("zeros.bin").existsAsFile(), c.expectedOk);
        EXPECT_EQ (log.contains ("Not enough disk space"), ! c.expectedOk);
    }

    // Refers to the file the second case left.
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
            // Stays true once a question has come from another thread, whatever the later ones do.
            askedOffTheMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
            // Asks for the cancel while the question is still open, so the job finds it as soon as
            // it has its answer.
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

        // Each file holds its own name, which later tells an unpacked file from the user's.
        for (auto* name : { "a.txt", "b.txt", "c.txt" })
        {
            auto f = source.getChildFile (name);
            f.replaceWithText (name);
            ASSERT_TRUE (a.addFile (f, source, ArchiveFile::stored));
        }
    }

    auto dest = folder.getChildFile ("dest");
    dest.createDirectory();
    // Just this one entry meets an existing file, so one question is expected, after a.txt is
    // written and before c.txt is reached.
    dest.getChildFile ("b.txt").replaceWithText ("the user's own");

    CancellingServices cancelling;
    auto* previous = ApplicationServices::setInstance (&cancelling);

    ArchiveFile a (archiveFile);
    // The list already holds a file when the run starts. Cancelling must remove the files this run
    // added and not everything on the list.
    juce::Array<juce::File> created { folder.getChildFile ("older.txt") };
    folder.getChildFile ("older.txt").replaceWithText ("listed before");
    bool aborted = false;
    auto finished = a.extractAllWithProgress (dest, true, created, aborted);

    // Put back before any check, as the replacement is a local object that must not stay installed
    // after this test.
    ApplicationServices::setInstance (previous);

    // Cancelling is not a failure: the call still returns true, and the separate flag tells that
    // it was cut short.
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
    // Answer 1 stands for "Overwrite". One answer is enough, since the cancelled run left b.txt as
    // the one existing file.
    answering.addAnswer (1);
    previous = ApplicationServices::setInstance (&answering);
    juce::Array<juce::File> second;
    aborted = false;
    EXPECT_TRUE (a.extractAllWithProgress (dest, true, second, aborted));
    ApplicationServices::setInstance (previous);

    EXPECT_FALSE (aborted);
    EXPECT_EQ (second.size(), 3);
    // The user's text has been replaced by the entry's.
    EXPECT_EQ (dest.getChildFile ("b.txt").loadFileAsString(), "b.txt");
}

//==============================================================================
namespace
{
    // Packs the bytes at the highest level. The window bits choose the wrapping: 0 gives the zlib
    // form used for entries, and 31 gives gzip, which is zlib's 15 bits plus 16.
    juce::MemoryBlock zlibBytes (const juce::MemoryBlock& plain, int windowBits)
    {
        juce::MemoryOutputStream out;

        {
            // The compressor writes the end of its stream when it is destroyed, so it must go
            // before the bytes are taken.
            juce::GZIPCompressorOutputStream zipper (out, 9, windowBits);
            zipper.write (plain.getData(), plain.getSize());
        }

        return out.getMemoryBlock();
    }

    // The running number makes each line different, so the text does not shrink to almost nothing
    // and there is a middle to damage or cut.
    juce::MemoryBlock repeatedText (const juce::String& text, int times)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < times; ++i)
            out << text << i << "\n";

        return out.getMemoryBlock();
    }

    // Works on its own copy, so the caller's block stays whole for the other cases. Since 0x5a is
    // not zero, each byte touched really changes, and the range stops at the end of the block.
    juce::MemoryBlock withBytesFlipped (juce::MemoryBlock b, size_t from, size_t count)
    {
        for (size_t i = from; i < from + count && i < b.getSize(); ++i)
            static_cast<juce::uint8*> (b.getData())[i] ^= 0x5a;

        return b;
    }

    // Asking for more than there is gives the whole block.
    juce::MemoryBlock firstBytes (const juce::MemoryBlock& b, size_t n)
    {
        return { b.getData(), juce::jmin (n, b.getSize()) };
    }

    /** Every file of a folder (hidden ones too) with its bytes, to compare before and after. */
    std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> files;

        for (auto& f : folder.findChildFiles (juce::File::findFiles, true))
        {
            juce::MemoryBlock b;
            f.loadFileAsData (b);
            // Keyed by the path within the folder and sorted by the map, so two snapshots compare
            // equal whatever order the files are listed in.
            files[f.getRelativePathFrom (folder)] = b;
        }

        return files;
    }
}

// Entries whose streams do not end as they should: unpacking fails with an error line and
// never replaces the user's file of that name, whether asked first ("Overwrite") or not.
TEST_F (ArchiveFileTest, EntriesThatDoNotEndProperlyFailAndLeaveTheUsersFile)
{
    if (! haveTool ("flac"))
        FERVALINE_SKIP_UNLESS_PROMISED ("flac is needed");

    auto text = repeatedText ("a line of the user's notes ", 4000);
    auto zlib = zlibBytes (text, 0);
    auto tone = makeTone ("tone.wav", { "-r", "44100", "-c", "2", "-b", "16" }, 3.0);
    auto flacFile = folder.getChildFile ("tone.flac");
    ASSERT_TRUE (runOk ({ "flac", "--silent", "-f", "-o", flacFile.getFullPathName(), tone.getFullPathName() }));
    juce::MemoryBlock flac;
    flacFile.loadFileAsData (flac);
    // Makes sure that the middle of the file, where it is damaged or cut below, lies among the
    // audio frames and not in the header.
    ASSERT_GT (flac.getSize(), 20000u);

    // One entry's names and raw data, and whether it should unpack.
    struct Case
    {
        const char* name;
        const char* entryName;
        const char* storedName;
        juce::MemoryBlock data;
        bool unpacks;
    };

    // The two controls prove that the hand-made archive itself is right, so the other cases fail
    // because of their data. The gzip case holds the correct text in the wrong wrapping, and the
    // junk case a complete stream with 4 bytes too many.
    const Case cases[] =
    {
        { "a whole zlib stream (the control)", "notes.txt", "notes.gz", zlib, true },
        { "a whole FLAC stream (the control)", "take.wav", "take.flac", flac, true },
        { "a damaged zlib stream", "notes.txt", "notes.gz", withBytesFlipped (zlib, zlib.getSize() / 2, 16), false },
        { "a zlib stream cut short", "notes.txt", "notes.gz", firstBytes (zlib, zlib.getSize() / 2), false },
        { "a gzip stream where zlib belongs", "notes.txt", "notes.gz", zlibBytes (text, 31), false },
        { "bytes after the end of a zlib stream", "notes.txt", "notes.gz", [&] { auto b = zlib; b.append ("junk", 4); return b; }(), false },
        { "FLAC frames that do not decode", "take.wav", "take.flac", withBytesFlipped (flac, flac.getSize() / 2, 64), false },
        { "a FLAC stream cut short", "take.wav", "take.flac", firstBytes (flac, flac.getSize() / 2), false },
    };

    auto dest = folder.getChildFile ("project");

    for (auto& c : cases)
    {
        // Both ways of unpacking are tried: the progress version, which asks about the existing
        // file, and the plain one, which does not.
        for (bool ask : { true, false })
        {
            SCOPED_TRACE (juce::String (c.name) + (ask ? ", answered Overwrite" : ", not asked"));

            auto archiveFile = writeRaw ("hostile.fvlnarch", [&] (auto& m)
            {
                m.write ("FVLA", 4);
                // The index lies right behind the data, so the record's range ends exactly at it
                // and the archive opens even when the stream in it is bad.
                m.writeInt (8 + (int) c.data.getSize());
                m.write (c.data.getData(), c.data.getSize());
                m.writeInt (1);
                writeRecord (m, 8, (int) c.data.getSize(), c.entryName, c.storedName);
            });

            // Each round starts with a fresh folder holding just the user's file, under the
            // entry's own name, so that unpacking has to replace it.
            dest.deleteRecursively();
            dest.createDirectory();
            auto usersFile = dest.getChildFile (c.entryName);
            usersFile.replaceWithText ("the user's own file");
            auto before = snapshot (dest);

            ArchiveFile a (archiveFile);
            ASSERT_EQ (a.getNumFiles(), 1);
            fervaline_test::LogCapture log;
            juce::Array<juce::File> written;
            bool aborted = false, unpacked;

            if (ask)
            {
                // Queued before the call, as the question comes while it runs. This is the answer
                // for "Overwrite", so even the user's consent must not cost them the file when the
                // entry turns out bad.
                services.addAnswer (1);
                unpacked = a.extractAllWithProgress (dest, true, written, aborted);
            }
            else
            {
                unpacked = a.extractAll (dest, written);
            }

            EXPECT_EQ (unpacked, c.unpacks);
            EXPECT_FALSE (aborted);

            if (c.unpacks)
            {
                EXPECT_EQ (written.size(), 1);
                // The unpacked entry has replaced the user's text.
                EXPECT_NE (snapshot (dest), before);
                EXPECT_EQ (dest.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 1);
                EXPECT_FALSE (log.hasError());
            }
            else
            {
                // A failed entry is not listed as written either.
                EXPECT_TRUE (written.isEmpty());
                EXPECT_EQ (snapshot (dest), before);    // the user's file as it was, and nothing else left
                EXPECT_TRUE (log.contains ("*** ERROR: Failed to unpack archive entry: " + juce::String (c.entryName)));
            }
        }
    }
}

// Index records that all point at one small zlib entry that unpacks big: each stays within the
// entry's own limit, so the whole archive's limit stops them, and nothing is left.
TEST_F (ArchiveFileTest, TheWholeArchiveHasAnUnpackingLimit)
{
    juce::MemoryBlock zeros (1 << 20, true);
    auto bomb = zlibBytes (zeros, 0);
    // A mebibyte of zeros packs into less than 2000 bytes, so thousands of records can share it in
    // a tiny archive.
    ASSERT_LT (bomb.getSize(), 2000u);

    auto archiveFileFor = [&] (int numRecords)
    {
        return writeRaw ("bomb.fvlnarch", [&] (auto& m)
        {
            m.write ("FVLA", 4);
            m.writeInt (8 + (int) bomb.getSize());
            m.write (bomb.getData(), bomb.getSize());
            m.writeInt (numRecords);

            // The names differ, so the files would add up instead of replacing one another, while
            // the offset and length are the same in each record.
            for (int i = 0; i < numRecords; ++i)
                writeRecord (m, 8, (int) bomb.getSize(), "z" + juce::String (i) + ".bin", "z" + juce::String (i) + ".gz");
        });
    };

    struct Case { int numRecords; bool unpacks; };

    // A single record unpacks 1 MiB, which is allowed; 3000 of them would come to almost 3 GiB.
    for (auto c : { Case { 1, true }, Case { 3000, false } })
    {
        SCOPED_TRACE (c.numRecords);
        ArchiveFile a (archiveFileFor (c.numRecords));
        ASSERT_EQ (a.getNumFiles(), c.numRecords);
        // Claims 2 to the power of 50 bytes free, so that the check for disk space cannot be what
        // stops the run.
        a.setFreeSpaceFunction ([] (const juce::File&) { return (juce::int64) 1 << 50; });

        auto dest = folder.getChildFile ("bombed");
        dest.deleteRecursively();
        fervaline_test::LogCapture log;
        juce::Array<juce::File> written;
        EXPECT_EQ (a.extractAll (dest, written), c.unpacks);

        auto bytesLeft = (juce::int64) 0;

        for (auto& f : dest.findChildFiles (juce::File::findFiles, false, "*"))
            bytesLeft += f.getSize();

        // The files unpacked before the limit was reached must be gone as well, not just the one
        // that crossed it.
        EXPECT_EQ (bytesLeft, c.unpacks ? (juce::int64) c.numRecords * (1 << 20) : 0);
        EXPECT_EQ (log.contains ("unpacks to far more than it should"), ! c.unpacks);
    }
}

// A WAV whose header claims less audio than the file holds (a take whose recording was killed):
// encoded, the entry would hold only what the header says; it is stored whole instead.
TEST_F (ArchiveFileTest, AddingATakeWithAStaleHeaderKeepsAllOfIt)
{
    // Two seconds of 16-bit mono at 44100 Hz hold 176400 bytes of audio.
    auto take = makeTone ("take.wav", { "-r", "44100", "-c", "1", "-b", "16" }, 2.0);
    juce::MemoryBlock whole;
    take.loadFileAsData (whole);

    // The header of the same file as it was half a second in.
    juce::MemoryBlock stale (whole);
    auto* bytes = static_cast<char*> (stale.getData());
    // Half a second is 22050 samples of 2 bytes, 44100 bytes. The size of the data chunk stands at
    // byte 40 of the header, and the RIFF size at byte 4 counts the 36 header bytes after it too:
    // 44136.
    auto dataSize = (juce::uint32) (22050 * 2);
    std::memcpy (bytes + 40, &dataSize, 4);
    auto riffSize = (juce::uint32) (36 + dataSize);
    std::memcpy (bytes + 4, &riffSize, 4);
    // Confirms that sox wrote the plain 44-byte header that the fixed positions above depend on.
    ASSERT_EQ (juce::String (bytes + 36, 4), "data");
    take.replaceWithData (stale.getData(), stale.getSize());

    auto archiveFile = folder.getChildFile ("takes.fvlnarch");

    {
        ArchiveFile a (archiveFile);
        ASSERT_TRUE (a.addFile (take, source, ArchiveFile::lossless));
    }

    ArchiveFile a (archiveFile);
    // Deflated and not encoded as FLAC, although lossless was asked for.
    EXPECT_EQ (a.getStoredName (0), "take.gz");
    auto dest = folder.getChildFile ("out");
    juce::File created;
    ASSERT_TRUE (a.extractFile (0, dest, created, false));
    juce::MemoryBlock unpacked;
    created.loadFileAsData (unpacked);
    // Compared with the file as it was added, stale header included: the archive does not repair
    // it, it keeps the audio behind it.
    EXPECT_TRUE (unpacked == stale);

    // The control: the same take with its header up to date goes in as FLAC.
    auto wholeTake = take.getSiblingFile ("whole.wav");
    ASSERT_TRUE (wholeTake.replaceWithData (whole.getData(), whole.getSize()));
    ArchiveFile b (folder.getChildFile ("whole.fvlnarch"));
    ASSERT_TRUE (b.addFile (wholeTake, source, ArchiveFile::lossless));
    // Read from the archive still open, which knows its new entry before the index is written.
    EXPECT_EQ (b.getStoredName (0), "whole.flac");
}

// A name or metadata a megabyte long, or many metadata pairs, open in linear time.
TEST_F (ArchiveFileTest, LongNamesAndManyMetadataPairsOpenQuickly)
{
    juce::MemoryBlock latin1Name (1 << 20);
    std::memset (latin1Name.getData(), 0xe9, latin1Name.getSize());    // "é" in Latin-1, no UTF-8

    auto archiveFile = writeRaw ("long.fvlnarch", [&] (auto& m)
    {
        m.write ("FVLA", 4);
        m.writeInt (12);
        m.write ("abcd", 4);
        m.writeInt (2);
        // This record is written by hand because writeString would store the name as UTF-8. Its
        // raw bytes need their own closing zero.
        m.writeInt (8);
        m.writeInt (4);
        m.write (latin1Name.getData(), latin1Name.getSize());
        m.writeByte (0);
        m.writeString ("a.txt");
        m.writeShort (0);
        // An ordinary record behind the long one shows that reading goes on at the right place.
        writeRecord (m, 8, 4, "b.txt", "b.txt");
    });

    auto manyPairs = writeRaw ("pairs.fvlnarch", [&] (auto& m)
    {
        m.write ("FVLA", 4);
        m.writeInt (12);
        m.write ("abcd", 4);
        m.writeInt (1);
        m.writeInt (8);
        m.writeInt (4);
        m.writeString ("a.txt");
        m.writeString ("a.txt");
        // The same count that is refused when nothing follows it is accepted here, where all 30000
        // pairs are present. It fits the signed 16-bit field, which ends at 32767.
        m.writeShort (30000);

        for (int i = 0; i < 30000; ++i)
        {
            m.writeString ("key" + juce::String (i));
            m.writeString ("value");
        }
    });

    for (auto& f : { archiveFile, manyPairs })
    {
        SCOPED_TRACE (f.getFileName());
        // The index is read in the constructor, so that is the part being timed.
        auto start = fervaline_test::getThreadCpuMilliseconds();
        ArchiveFile a (f);
        // A generous bound of the thread's processor time: the old reading took 13.7 s or never ended.
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 5000.0);
        EXPECT_TRUE (a.isValid());
        EXPECT_GE (a.getNumFiles(), 1);
    }

    ArchiveFile a (archiveFile);
    ASSERT_EQ (a.getNumFiles(), 2);
    // One character for each byte: a name that is no valid UTF-8 is read as Latin-1, so 0xe9 stays
    // the character 0xe9.
    EXPECT_EQ (a.getEntryName (0).length(), 1 << 20);
    EXPECT_EQ (a.getEntryName (0)[0], (juce::juce_wchar) 0xe9);
}

namespace
{
    /** Lets this process write files no larger than the limit, as a disk that fills up would:
        the write that crosses it is taken in part, without an error. */
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t limit)
        {
            ::getrlimit (RLIMIT_FSIZE, &old);
            // Crossing the limit raises SIGXFSZ, which ends the process by default, so it is
            // ignored before the limit is set. With the signal ignored the write comes back short
            // or with an error instead.
            oldHandler = ::signal (SIGXFSZ, SIG_IGN);
            auto limited = old;
            // Lowers just the soft limit. The hard one stays, so the process may raise the soft
            // one again later.
            limited.rlim_cur = limit;
            ::setrlimit (RLIMIT_FSIZE, &limited);
        }

        // Undone in reverse order: the limit goes first, so the signal's default action is not
        // back while writes can still cross it. The limit holds for the whole process, which is
        // why the scope around it should be short.
        ~ScopedFileSizeLimit()
        {
            ::setrlimit (RLIMIT_FSIZE, &old);
            ::signal (SIGXFSZ, oldHandler);
        }

        struct rlimit old {};
        sighandler_t oldHandler = nullptr;
    };
}

TEST_F (ArchiveFileTest, AnEntryTheDiskTookOnlyInPartIsNotAdded)
{
    // Bytes that do not compress, so that the zlib entry is about as long as the stored one.
    auto data = source.getChildFile ("noise.bin");
    juce::MemoryBlock noise (40000);
    // A fixed seed gives the same bytes in each run.
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    ASSERT_TRUE (data.replaceWithData (noise.getData(), noise.getSize()));

    struct Case { const char* name; int type; bool diskFills; };
    const Case cases[] = {
        { "stored, the disk takes it all",          ArchiveFile::stored, false },
        { "stored, the disk fills in its last write", ArchiveFile::stored, true },
        { "zlib, the disk fills in its last write",   ArchiveFile::zlib, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto archiveFile = folder.getChildFile ("full.fvlnarch");
        archiveFile.deleteFile();
        fervaline_test::LogCapture log;

        {
            ArchiveFile a (archiveFile);
            bool added;

            {
                // Every write but the entry's last one fits.
                std::optional<ScopedFileSizeLimit> full;

                // The limit is 39900 bytes, while the stored entry of 40000 bytes behind the
                // 8-byte header needs 40008. The optional is set just for the cases that need it
                // and lifts the limit at the end of this block, before the flush below.
                if (c.diskFills)
                    full.emplace ((rlim_t) noise.getSize() - 100);

                added = a.addFile (data, source, c.type);
            }

            EXPECT_EQ (added, ! c.diskFills);
            // An entry that was cut short must not be listed, or the index would promise bytes the
            // file does not hold.
            EXPECT_EQ (a.getNumFiles(), c.diskFills ? 0 : 1);
            EXPECT_EQ (log.contains ("cut short"), c.diskFills);
            // With the limit lifted the index can be written, so even an archive left without
            // entries is a proper one.
            EXPECT_TRUE (a.flush());
        }

        // What the archive holds unpacks whole.
        ArchiveFile reopened (archiveFile);
        ASSERT_EQ (reopened.getNumFiles(), c.diskFills ? 0 : 1);

        if (! c.diskFills)
        {
            juce::MemoryBlock back;
            reopened.createInputStream (0)->readIntoMemoryBlock (back);
            EXPECT_EQ (back, noise);
        }
    }
}

// Many small entries: each unpacked entry was compared with every one before it (to let a later
// entry of the same name win), which took about 1 s of user time for 5000 entries (now under
// 0.1 s; the unpacking took 10.5 s on a loaded machine, now 2.2 s). The bound is
// user time, so that the disk's and the machine's load do not count.
TEST_F (ArchiveFileTest, FiveThousandEntriesUnpackWithoutPerEntryWorkThatGrows)
{
    constexpr int numEntries = 5000;
    // The last entry takes the name of the first one, so 5000 entries make 4999 different files.
    auto nameOf = [] (int i) { return i == numEntries - 1 ? juce::String ("f0.txt") : "f" + juce::String (i) + ".txt"; };
    auto textOf = [] (int i) { return "entry " + juce::String (i); };

    // Written by hand (stored entries): adding 5000 files one by one syncs the disk for each.
    juce::MemoryOutputStream out;
    out.write (ArchiveFile::magic, 4);
    out.writeInt (0);   // set below
    // Offset and length of each entry, kept for the index that follows the data.
    std::vector<std::pair<int, int>> places;

    for (int i = 0; i < numEntries; ++i)
    {
        // The position is taken before the text is written: "entry 0" lies at 8 with 7 bytes, so
        // the next entry starts at 15.
        places.emplace_back ((int) out.getPosition(), (int) textOf (i).getNumBytesAsUTF8());
        out << textOf (i);
    }

    const auto indexOffset = (int) out.getPosition();
    out.writeInt (numEntries);

    for (int i = 0; i < numEntries; ++i)
    {
        out.writeInt (places[(size_t) i].first);
        out.writeInt (places[(size_t) i].second);
        out.writeString (nameOf (i));
        out.writeString (nameOf (i));
        out.writeShort (0);
    }

    auto bytes = out.getMemoryBlock();
    // Fills in the offset left at 0 above, which was not known until the data had been written.
    std::memcpy (static_cast<char*> (bytes.getData()) + 4, &indexOffset, 4);
    auto archiveFile = folder.getChildFile ("many.fvlnarch");
    ASSERT_TRUE (archiveFile.replaceWithData (bytes.getData(), bytes.getSize()));

    ArchiveFile archive (archiveFile);
    ASSERT_EQ (archive.getNumFiles(), numEntries);

    // RUSAGE_THREAD, a Linux extension, counts the calling thread alone, and ru_utime leaves out
    // the time spent in the kernel on files.
    auto userMilliseconds = []
    {
        rusage usage {};
        ::getrusage (RUSAGE_THREAD, &usage);
        return (double) usage.ru_utime.tv_sec * 1000.0 + (double) usage.ru_utime.tv_usec / 1000.0;
    };

    auto dest = folder.getChildFile ("out");
    juce::Array<juce::File> created;
    const auto start = userMilliseconds();
    ASSERT_TRUE (archive.extractAll (dest, created));
    EXPECT_LT (userMilliseconds() - start, 400.0);

    // Every file whole; the later of the two entries named "f0.txt" wins, listed once.
    EXPECT_EQ (created.size(), numEntries - 1);
    EXPECT_EQ (dest.getChildFile ("f0.txt").loadFileAsString(), textOf (numEntries - 1));
    EXPECT_EQ (dest.getChildFile ("f4998.txt").loadFileAsString(), textOf (4998));
    // Exactly one item for each name, so no temporary files are left behind.
    EXPECT_EQ (dest.findChildFiles (juce::File::findFilesAndDirectories, false).size(), numEntries - 1);
}
