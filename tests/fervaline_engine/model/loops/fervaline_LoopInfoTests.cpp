/*
 * Tests how loop info is held in a value tree, read from metadata and stored in audio files. The
 * state tests work on LoopInfo objects alone, some bound to a node inside a CLIP tree with an undo
 * manager. The metadata tests feed key/value pairs through a fake reader and format, so that no
 * audio file is needed. The file tests have sox make a real file, add chunks to it with small
 * python programs or the chunk writer, and compare what LoopInfo reads with what sndfile-info,
 * soxi or python sees. Files made that way live in the scratch folder, and the shared audio file
 * manager is cleared after each of those tests.
 */
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfoWavChunk.h>
#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <gtest/gtest.h>

#include <map>

using namespace fervaline_engine;

namespace
{
    /** Metadata as a reader of some format hands it over, over 2 s at 44.1 kHz. */
    struct LoopInfoTestReader  : public juce::AudioFormatReader
    {
        // The base class gets a null stream, so the reader holds nothing but the fields set here.
        // The length matters to the expected values: tempo and beats are derived from each other
        // over 2 s, so 4 beats give 4 * 60 / 2 = 120 bpm.
        LoopInfoTestReader (const juce::String& formatName, const juce::StringPairArray& meta)
            : juce::AudioFormatReader (nullptr, formatName)
        {
            // Assigned in the body because metadataValues and the fields after it belong to the
            // base class and can't be in this initialiser list.
            metadataValues = meta;
            sampleRate = 44100.0;
            lengthInSamples = 88200;
            numChannels = 1;
        }

        // Pure virtual in the base, so it must exist. There is no sample data to deliver, and
        // false reports that.
        bool readSamples (int* const*, int, int, juce::int64, int) override    { return false; }
    };

    /** A format of a name only: the REX and Windows Media stand-ins. */
    struct LoopInfoTestFormat  : public juce::AudioFormat
    {
        // The name is the part that counts: readAs gives it to the reader as well, so format and
        // reader agree on it.
        explicit LoopInfoTestFormat (const juce::String& name) : juce::AudioFormat (name, ".x") {}

        juce::Array<int> getPossibleSampleRates() override  { return {}; }
        juce::Array<int> getPossibleBitDepths() override    { return {}; }
        bool canDoStereo() override                         { return true; }
        bool canDoMono() override                           { return true; }
        // No reader comes from here, because readAs builds its own and passes it to LoopInfo
        // directly.
        juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override { return nullptr; }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override { return nullptr; }
    };

    // The reader lives only for this call. The info is returned by value, so a test may use it
    // after the reader is gone.
    LoopInfo readAs (juce::AudioFormat& format, const juce::StringPairArray& meta)
    {
        LoopInfoTestReader reader (format.getFormatName(), meta);
        LoopInfo info;
        info.readMetadata (&reader, &format);
        return info;
    }

    juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, juce::String>> list)
    {
        // set() replaces the value of a key already present, and keys compare without regard to
        // case by default, so a key listed twice keeps its last value.
        juce::StringPairArray meta;

        for (auto& p : list)
            meta.set (p.first, p.second);

        return meta;
    }

    /** Runs a short python3 program with the arguments; its output, or "failed". */
    juce::String python (const juce::String& program, const juce::StringArray& args)
    {
        juce::StringArray all { "python3", "-c", program };
        all.addArray (args);
        // Starts as a failure, so only a run that reports 0 counts as a success. A failed assert
        // or an exception in the program makes python exit with another code.
        int exitCode = -1;
        auto output = fervaline_test::runProgram (all, exitCode);
        // The trim drops the newline that print leaves. A program that prints nothing therefore
        // returns "", which the callers compare with, while a failure shows its output in the
        // test's message.
        return exitCode == 0 ? output.trim() : "failed: " + output;
    }

    // Appends a chunk (id, hex bytes) to a RIFF (little-endian sizes) or FORM (big-endian) file.
    const char* appendChunkProgram = R"(
import struct, sys
path, cid, data = sys.argv[1], sys.argv[2].encode(), bytes.fromhex(sys.argv[3])
b = bytearray(open(path, 'rb').read())
fmt = '<I' if b[:4] == b'RIFF' else '>I'
b += cid + struct.pack(fmt, len(data)) + data + (b'\0' if len(data) % 2 else b'')
b[4:8] = struct.pack(fmt, len(b) - 8)
open(path, 'wb').write(b)
)";

    // Lists the chunk ids of a RIFF WAVE file, and the text of one chunk.
    const char* listChunksProgram = R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:4] == b'RIFF' and b[8:12] == b'WAVE' and struct.unpack('<I', b[4:8])[0] == len(b) - 8
pos, ids, text = 12, [], ''
while pos + 8 <= len(b):
    cid, size = b[pos:pos+4].decode('latin-1'), struct.unpack('<I', b[pos+4:pos+8])[0]
    ids.append(cid)
    if cid == sys.argv[2]:
        text = b[pos+8:pos+8+size].decode('utf-8')
    pos += 8 + size + (size & 1)
print(' '.join(ids))
print(text)
)";

    juce::String hexOf (const juce::MemoryOutputStream& out)
    {
        // A group size of 0 writes the digits without spaces, as one argument that bytes.fromhex
        // can take.
        return juce::String::toHexString (out.getData(), (int) out.getDataSize(), 0);
    }

    /** An ACID chunk: flags, root note, beats, time signature and tempo, little-endian. */
    juce::String acidChunk (int flags, int rootNote, juce::uint32 beats, int numerator, int denominator, float tempo)
    {
        // The fields add up to 24 bytes: 4 + 2 + 2 + 4 + 4 + 2 + 2 + 4. Their widths and order are
        // the format, so changing either shifts every field behind it.
        juce::MemoryOutputStream out;
        out.writeInt (flags);
        out.writeShort ((short) rootNote);
        out.writeShort (0);
        out.writeFloat (0.0f);
        out.writeInt ((int) beats);
        // The denominator goes first here, the other way round from the parameters and from
        // bascChunk. With 4/4 a swap would not show in a test.
        out.writeShort ((short) denominator);
        out.writeShort ((short) numerator);
        out.writeFloat (tempo);
        return hexOf (out);
    }

    /** A 'basc' chunk of an AIFF file, big-endian. */
    juce::String bascChunk (juce::uint32 beats, int rootNote, int key, int numerator, int denominator, bool oneShot)
    {
        // Writes 4 + 4 + 5 * 2 = 18 bytes of values and 66 zero bytes, 84 in all. The size is
        // even, so the append program adds no pad byte.
        juce::MemoryOutputStream out;
        out.writeIntBigEndian (1);
        out.writeIntBigEndian ((int) beats);
        out.writeShortBigEndian ((short) rootNote);
        out.writeShortBigEndian ((short) key);
        // Numerator before denominator, unlike the ACID chunk; the 3/4 used by the AIFF test would
        // reveal a swap.
        out.writeShortBigEndian ((short) numerator);
        out.writeShortBigEndian ((short) denominator);
        out.writeShortBigEndian ((short) (oneShot ? 2 : 1));
        out.writeRepeatedByte (0, 66);
        return hexOf (out);
    }

    class LoopInfoFileTest  : public fervaline_test::ScratchAppDataTest
    {
    protected:
        void TearDown() override
        {
            // The manager is one shared instance that outlives the test, so its files are cleared
            // first, while the fixture's scratch folder is still set up.
            AudioFileManager::getInstance().clearFiles();
            ScratchAppDataTest::TearDown();
        }

        /** 2 s of a quiet tone by sox, 44.1 kHz mono 16 bit, in the scratch folder. */
        juce::File makeFile (const juce::String& name)
        {
            // sox picks the container from the extension, so "x.wav" and "x.aiff" give the same
            // tone in two formats. The -n stands for the missing input file.
            auto f = appDataFolder.getChildFile (name);
            int exitCode = -1;
            fervaline_test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "1", "-b", "16", f.getFullPathName(),
                                          "synth", "2", "sine", "440", "vol", "0.1" }, exitCode);
            // EXPECT and not ASSERT, because the fatal form returns without a value and can't be
            // used in a function that returns one.
            EXPECT_EQ (exitCode, 0);
            return f;
        }

        // Callers look for a piece of text in the output. The word "failed" contains none of those
        // pieces, so a tool that doesn't run fails the test instead of passing unnoticed.
        static juce::String sndfileInfo (const juce::File& f)
        {
            int exitCode = -1;
            auto output = fervaline_test::runProgram ({ "sndfile-info", f.getFullPathName() }, exitCode);
            return exitCode == 0 ? output : "failed";
        }
    };
}

//==============================================================================
TEST (LoopInfoState, AFreshLoopInfoHasEveryPropertyAtItsDefault)
{
    LoopInfo info;
    auto state = info.getStateCopy();

    EXPECT_EQ (info.getNumBeats(), 0.0);
    EXPECT_EQ (info.getRootNote(), -1);
    EXPECT_EQ (info.getInMarker(), 0);
    EXPECT_EQ (info.getOutMarker(), -1);
    EXPECT_FALSE (info.isLoopable());
    EXPECT_FALSE (info.isOneShot());
    EXPECT_EQ (state.getNumProperties(), 8);
    // Checks the stored type as well as the value: the defaults are numbers in the tree, not text,
    // and the marker is 64 bits wide.
    EXPECT_TRUE (state[IDs::numBeats].isDouble());
    EXPECT_TRUE (state[IDs::outMarker].isInt64());

    // A node with values keeps them; only the missing ones are filled.
    juce::ValueTree clip ("CLIP");
    // setProperty returns the tree itself, so the node can be built and appended in one
    // expression. A null undo manager means this setup can't be undone.
    clip.appendChild (juce::ValueTree (IDs::LOOPINFO).setProperty (IDs::rootNote, 62, nullptr), nullptr);
    LoopInfo bound (clip.getChild (0), nullptr, true);
    EXPECT_EQ (bound.getRootNote(), 62);
    // Read through the clip and not through the object: the missing defaults were written into the
    // clip's own node.
    EXPECT_EQ ((juce::int64) clip.getChild (0)[IDs::outMarker], -1);
}

TEST (LoopInfoState, SetStateReplacesAClipsNodeInPlaceOrAFreeOneByACopy)
{
    auto source = juce::ValueTree::fromXml ("<LOOPINFO numBeats=\"4\"><TAGS><TAG name=\"dub\"/></TAGS></LOOPINFO>");

    juce::UndoManager undo;
    juce::ValueTree clip ("CLIP");
    clip.appendChild (juce::ValueTree (IDs::LOOPINFO).setProperty (IDs::rootNote, 62, nullptr), nullptr);
    auto node = clip.getChild (0);
    LoopInfo bound (node, &undo, true);

    bound.setState (source);
    // Comparing two ValueTrees with == asks whether they refer to the same node, not whether their
    // contents match; isEquivalentTo compares the contents.
    EXPECT_EQ (clip.getChild (0), node);                 // the same node, now equal to the source
    EXPECT_TRUE (node.isEquivalentTo (source));
    EXPECT_EQ (bound.getTag (0), "dub");

    undo.undo();
    // The source has no rootNote, so setState had removed the 62. Its return shows that the whole
    // replacement went through the undo manager.
    EXPECT_EQ ((int) node[IDs::rootNote], 62);

    LoopInfo free;
    free.setState (source);
    // Changes the caller's tree after the call. If the free object shared that tree it would now
    // report 9.
    source.setProperty (IDs::numBeats, 9.0, nullptr);
    EXPECT_EQ (free.getNumBeats(), 4.0);                 // a copy, not the caller's tree
}

TEST (LoopInfoState, AWriteNeverReachesAnotherHoldersNode)
{
    struct Case { const char* name; bool boundInParent; bool keepOuterHandle; bool parentSeesWrite; };

    // The rows differ in who else holds the node. Held by the clip alone or by an outside handle
    // too, the clip must see 16; bound without its parent, the clip must stay at 4 while the
    // object itself reads 16.
    const Case cases[] =
    {
        { "a clip's own node",                    true,  false, true },
        { "a clip's node someone else holds",     true,  true,  true },
        { "a node bound without its parent",      false, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared inside the loop, so no case can undo the steps of the one before it.
        juce::UndoManager undo;
        juce::ValueTree clip ("CLIP");
        clip.appendChild (juce::ValueTree (IDs::LOOPINFO).setProperty (IDs::numBeats, 4.0, nullptr), nullptr);

        juce::ValueTree outer;

        // A second handle on the same node, still alive when the write happens. Reading it later
        // shows whether the write changed that node or put another in its place.
        if (c.keepOuterHandle)
            outer = clip.getChild (0);

        LoopInfo info (clip.getChild (0), &undo, c.boundInParent);
        info.setNumBeats (16.0);

        EXPECT_EQ (info.getNumBeats(), 16.0);
        // Still one child: a node that takes the place of the old one must replace it, not stand
        // next to it.
        EXPECT_EQ (clip.getNumChildren(), 1);
        EXPECT_EQ ((double) clip.getChild (0)[IDs::numBeats], c.parentSeesWrite ? 16.0 : 4.0);

        // Valid only in the second case. There the clip reads 16 and this handle still 4, so the
        // two are different nodes after the write.
        if (outer.isValid())
            EXPECT_EQ ((double) outer[IDs::numBeats], 4.0);

        if (c.parentSeesWrite)
        {
            undo.undo();
            EXPECT_EQ ((double) clip.getChild (0)[IDs::numBeats], 4.0);

            // The undo put the clip's old node back: later writes and states still reach the clip.
            undo.beginNewTransaction();
            info.setNumBeats (12.0);
            EXPECT_EQ ((double) clip.getChild (0)[IDs::numBeats], 12.0);
            // Takes back just the 12, which had a transaction of its own, and the clip is at 4
            // again. The setState that follows must find the clip's current node once more.
            undo.undo();
            info.setState (juce::ValueTree (IDs::LOOPINFO).setProperty (IDs::numBeats, 5.0, nullptr));
            EXPECT_EQ ((double) clip.getChild (0)[IDs::numBeats], 5.0);
            EXPECT_EQ (info.getNumBeats(), 5.0);
        }
    }
}

TEST (LoopInfoState, TagsAndLoopPointsComeAndGo)
{
    LoopInfo info;
    info.addTags ({ "minor", "house" });
    info.addLoopPoint (100, 0);
    EXPECT_EQ (info.getNumTags(), 2);
    EXPECT_EQ (info.getTag (1), "house");
    // An index past the end gives an empty string, here 5 with two tags.
    EXPECT_EQ (info.getTag (5), "");
    EXPECT_EQ (info.getLoopPoints().getNumChildren(), 1);

    info.clearTags();
    info.removeLoopPoint (0);
    EXPECT_EQ (info.getNumTags(), 0);
    // Removing the last point removes the list node as well, so callers must be ready for an
    // invalid tree and not only for an empty one.
    EXPECT_FALSE (info.getLoopPoints().isValid());
}

TEST (LoopInfoMetadata, EachFormatReadsItsOwnKeys)
{
    LoopInfoTestFormat rex (LoopInfo::rexFormatName), windowsMedia (LoopInfo::windowsMediaFormatName), other ("Other");
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // REX: three points around an empty piece, tempo from the file, beats from the tempo.
    auto fromRex = readAs (rex, pairs ({ { "rex tempo", "90" }, { "rex numerator", "3" }, { "rex denominator", "4" },
                                          { "rex beat points", "0;;22050;44100" } }));
    EXPECT_EQ (fromRex.getNumLoopPoints(), 3);
    EXPECT_EQ (fromRex.getLoopPoint (2).position, 44100);
    EXPECT_EQ (fromRex.getLoopPoint (2).type, 0);
    // Beats come from tempo and length: 90 bpm over 2 s is 90 * 2 / 60 = 3.
    EXPECT_DOUBLE_EQ (fromRex.getNumBeats(), 3.0);
    EXPECT_EQ (fromRex.getNumerator(), 3);

    // AIFF: a root note only when it is set; tags and the key as tags.
    auto fromAiff = readAs (aiff, pairs ({ { "apple root set", "0" }, { "apple root note", "64" }, { "apple beats", "8" },
                                            { "apple tag", "Drums;;Loop" }, { "apple key", "minor" } }));
    // The note 64 is in the metadata, but its "root set" flag is 0, so the default of -1 stays.
    EXPECT_EQ (fromAiff.getRootNote(), -1);
    EXPECT_DOUBLE_EQ (fromAiff.getBpm(), 240.0);
    // "Drums;;Loop" gives two tags because the empty piece is skipped. The key is added after them
    // and so has index 2.
    EXPECT_EQ (fromAiff.getNumTags(), 3);
    EXPECT_EQ (fromAiff.getTag (2), "minor");

    // WAV: ACID values, tempo from the beats and the length.
    auto fromAcid = readAs (wav, pairs ({ { "acid root set", "1" }, { "acid root note", "57" }, { "acid beats", "4" },
                                           { "acid one shot", "1" }, { "acid tempo", "77" } }));
    EXPECT_EQ (fromAcid.getRootNote(), 57);
    EXPECT_TRUE (fromAcid.isOneShot());
    // The stated tempo of 77 is not used: 4 beats over 2 s make 120 bpm.
    EXPECT_DOUBLE_EQ (fromAcid.getBpm(), 120.0);

    // The engine's own XML wins over ACID; XML that does not parse keeps the defaults.
    auto own = readAs (wav, pairs ({ { "fervaline loop info", "<?xml version=\"1.0\"?><LOOPINFO numBeats=\"6\" rootNote=\"61\"/>" },
                                      { "acid beats", "4" } }));
    EXPECT_EQ (own.getNumBeats(), 6.0);
    EXPECT_EQ (own.getRootNote(), 61);
    // The XML has no outMarker, so this is the default filled in for a property that was left out.
    EXPECT_EQ (own.getOutMarker(), -1);

    auto broken = readAs (wav, pairs ({ { "fervaline loop info", "<LOOPINFO numBeats=" }, { "acid beats", "4" },
                                         { "acid root set", "1" }, { "acid root note", "57" } }));
    // The ACID keys are not a fallback. Once the engine's own key is present it decides alone, so
    // neither the 4 beats nor the note 57 is read, even though its text is broken.
    EXPECT_EQ (broken.getNumBeats(), 0.0);
    EXPECT_EQ (broken.getRootNote(), -1);

    // Other formats read nothing.
    EXPECT_EQ (readAs (other, pairs ({ { "acid beats", "4" } })).getNumBeats(), 0.0);

    // Windows Media: the key signature's note and mode; beats from the tempo or the beat count.
    struct Case { const char* key; int root; const char* tag; };
    // Notes are counted up from C at 60: F# is 6 higher, 66, and Bb 10 higher, 70. "H" is not
    // taken as a note and falls back to 60. A trailing m gives the tag minor, otherwise it is
    // major.
    const Case keys[] = { { "F#m", 66, "minor" }, { "Bb", 70, "major" }, { "H", 60, "major" }, { "Cm", 60, "minor" } };

    for (auto& c : keys)
    {
        SCOPED_TRACE (c.key);
        auto info = readAs (windowsMedia, pairs ({ { "key signature", c.key } }));
        EXPECT_EQ (info.getRootNote(), c.root);
        EXPECT_EQ (info.getTag (0), c.tag);
    }

    auto byTempo = readAs (windowsMedia, pairs ({ { "tempo", "120" }, { "time signature", "6/8" } }));
    // 120 bpm over 2 s is 4 beats; the 6/8 signature is kept but doesn't scale the count.
    EXPECT_DOUBLE_EQ (byTempo.getNumBeats(), 4.0);
    EXPECT_EQ (byTempo.getNumerator(), 6);
    EXPECT_EQ (byTempo.getDenominator(), 8);

    auto byCount = readAs (windowsMedia, pairs ({ { "beat count", "8" } }));
    EXPECT_DOUBLE_EQ (byCount.getNumBeats(), 8.0);
    EXPECT_DOUBLE_EQ (byCount.getBpm(), 240.0);
}

TEST (LoopInfoMetadata, ValuesFromFilesAreBoundedFirst)
{
    juce::WavAudioFormat wav;

    auto xml = [&] (const juce::String& text) { return readAs (wav, pairs ({ { "fervaline loop info", text } })); };

    auto huge = xml ("<LOOPINFO numBeats=\"1e38\" bpm=\"inf\" numerator=\"100000\" rootNote=\"300\"/>");
    // A value out of range is not clamped to the nearest limit but gives the default: a root note
    // of 300 becomes -1, not the highest note.
    EXPECT_EQ (huge.getNumBeats(), 0.0);
    EXPECT_EQ (huge.getBpm(), 0.0);
    EXPECT_EQ (huge.getNumerator(), 0);
    EXPECT_EQ (huge.getRootNote(), -1);

    // A negative marker, or an in marker behind the out marker, resets to 0 and -1. The third text
    // is two valid numbers that are wrong only together. The beats beside them must survive.
    for (auto* markers : { "inMarker=\"-5\"", "outMarker=\"-7\"", "inMarker=\"500\" outMarker=\"100\"" })
    {
        SCOPED_TRACE (markers);
        auto info = xml (juce::String ("<LOOPINFO numBeats=\"4\" ") + markers + "/>");
        EXPECT_EQ (info.getInMarker(), 0);
        EXPECT_EQ (info.getOutMarker(), -1);
        EXPECT_EQ (info.getNumBeats(), 4.0);
    }

    juce::MemoryOutputStream points;

    for (int i = 0; i < 100000; ++i)
        points << "<LOOPPOINT value=\"" << i << "\" type=\"0\"/>";

    auto many = xml ("<LOOPINFO numBeats=\"4\"><LOOPPOINTS><junk/>" + points.toString() + "</LOOPPOINTS><SCRIPT/></LOOPINFO>");
    // 100000 points go in and the list stops at the maximum. The unknown child in front of them
    // doesn't disturb this, and the first point is still the one at 0.
    EXPECT_EQ (many.getNumLoopPoints(), LoopInfo::maximumNumLoopPoints);
    EXPECT_EQ (many.getLoopPoint (0).position, 0);
    EXPECT_FALSE (many.getStateCopy().getChildWithName ("SCRIPT").isValid());

    // A 50 MB text is no loop info at all.
    auto padding = juce::String::repeatedString ("x", 50 * 1024 * 1024);
    // The text is well-formed and says 4 beats, so it is its size that makes it read as nothing.
    auto big = xml ("<LOOPINFO numBeats=\"4\" note=\"" + padding + "\"/>");
    EXPECT_EQ (big.getNumBeats(), 0.0);

    // ACID beats far beyond any loop.
    auto acid = readAs (wav, pairs ({ { "acid beats", "4000000000" } }));
    // 4000000000 also lies above the largest signed 32-bit number, 2147483647. The result is 0,
    // neither a negative count nor a cut-off one.
    EXPECT_EQ (acid.getNumBeats(), 0.0);
}

//==============================================================================
TEST_F (LoopInfoFileTest, AcidAndBascChunksReadAsTheirPeersSeeThem)
{
    auto wavFile = makeFile ("acid.wav");
    // The program prints nothing on success, hence the "". An ASSERT, since without the chunk
    // every check below would fail for the wrong reason.
    ASSERT_EQ (python (appendChunkProgram, { wavFile.getFullPathName(), "acid", acidChunk (0x02, 62, 8, 4, 4, 240.0f) }), "");

    LoopInfo fromWav (wavFile);
    EXPECT_EQ (fromWav.getNumBeats(), 8.0);
    EXPECT_EQ (fromWav.getRootNote(), 62);
    EXPECT_DOUBLE_EQ (fromWav.getBpm(), 240.0);      // 8 beats over 2 s

    auto peer = sndfileInfo (wavFile);
    EXPECT_TRUE (peer.contains ("Beats") && peer.contains ("8")) << peer;
    // sndfile-info prints the note in hexadecimal: 0x3E is the 62 written above.
    EXPECT_TRUE (peer.contains ("Root note") && peer.contains ("0x3E")) << peer;

    // The file's information carries the same loop info.
    auto info = AudioFile (wavFile).getInfo();
    EXPECT_EQ ((double) info.loopInfo[IDs::numBeats], 8.0);

    auto aiffFile = makeFile ("basc.aiff");
    ASSERT_EQ (python (appendChunkProgram, { aiffFile.getFullPathName(), "basc", bascChunk (16, 65, 1, 3, 4, false) }), "");

    LoopInfo fromAiff (aiffFile);
    EXPECT_EQ (fromAiff.getNumBeats(), 16.0);
    EXPECT_EQ (fromAiff.getRootNote(), 65);
    EXPECT_EQ (fromAiff.getNumerator(), 3);
    // The third argument of bascChunk, 1, comes back as this tag.
    EXPECT_EQ (fromAiff.getTag (0), "minor");
    EXPECT_TRUE (sndfileInfo (aiffFile).contains ("basc")) << sndfileInfo (aiffFile);
}

TEST_F (LoopInfoFileTest, ALoopInfoWrittenIntoAWaveFileReadsBackEqual)
{
    auto wavFile = makeFile ("written.wav");

    LoopInfo written;
    written.setDoubleProperty (IDs::numBeats, 4.0);
    written.setIntProperty (IDs::numerator, 4);
    written.setIntProperty (IDs::denominator, 4);
    written.setIntProperty (IDs::rootNote, 63);
    written.setInMarker (100);
    written.addLoopPoint (22050, 0);
    written.addLoopPoint (44100, 1);
    // The ampersand and the quotes have to be escaped in XML, so an equal read-back shows that
    // both directions handle them.
    written.addTag ("dub & \"bass\"");

    ASSERT_TRUE (LoopInfoWavChunk::write (wavFile, written));
    ASSERT_TRUE (LoopInfoWavChunk::write (wavFile, written));    // replaced, not added twice

    LoopInfo readBack (wavFile);
    // Compares type, properties and children, with the children in order, so the two loop points
    // must come back in the order they were added.
    EXPECT_TRUE (readBack.getStateCopy().isEquivalentTo (written.getStateCopy()))
        << readBack.getStateCopy().toXmlString() << written.getStateCopy().toXmlString();

    // An independent reader sees one chunk holding the one-line XML with its declaration.
    auto listing = python (listChunksProgram, { wavFile.getFullPathName(), LoopInfoWavChunk::chunkId });
    auto lines = juce::StringArray::fromLines (listing);
    // One line of ids and one of text. A line break inside the chunk's XML would make it more than
    // two.
    ASSERT_EQ (lines.size(), 2) << listing;
    // The two spaces are the last character of the four-character id "fmt " and the separator. A
    // single fvli at the end also shows that the second write replaced the first.
    EXPECT_EQ (lines[0], "fmt  data fvli");
    EXPECT_TRUE (lines[1].startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << lines[1];

    // And the audio is still what sox and libsndfile expect.
    int exitCode = -1;
    auto soxi = fervaline_test::runProgram ({ "soxi", "-s", wavFile.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);
    // 2 s at 44100 Hz, so not one sample was lost or gained in the rewrite.
    EXPECT_EQ (soxi.trim(), "88200");
    EXPECT_TRUE (sndfileInfo (wavFile).contains ("Frames      : 88200")) << sndfileInfo (wavFile);

    // The file's information carries it too (the reader's WAV format is another object than the
    // manager's own).
    auto info = AudioFileInfo::readFrom (AudioFile (wavFile));
    EXPECT_EQ ((double) info.loopInfo[IDs::numBeats], 4.0) << info.loopInfo.toXmlString();

    // A control: a file without the chunk reads no loop info.
    EXPECT_EQ (LoopInfo (makeFile ("plain.wav")).getNumBeats(), 0.0);
}

TEST_F (LoopInfoFileTest, ATruncatedChunkIsIgnored)
{
    auto wavFile = makeFile ("cut.wav");
    LoopInfo written;
    written.setDoubleProperty (IDs::numBeats, 4.0);
    ASSERT_TRUE (LoopInfoWavChunk::write (wavFile, written));
    // The control before the cut: without it, the 0 beats further down could also mean that the
    // chunk was never written.
    ASSERT_EQ (LoopInfo (wavFile).getNumBeats(), 4.0);

    // Cut the file inside the chunk's text.
    juce::MemoryBlock bytes;
    wavFile.loadFileAsData (bytes);
    // The chunk is the last one in the file, and its XML text is longer than 20 bytes, so the cut
    // falls inside it. The size in its header still names the full length.
    bytes.setSize (bytes.getSize() - 20);
    wavFile.replaceWithData (bytes.getData(), bytes.getSize());

    EXPECT_EQ (LoopInfoWavChunk::read (wavFile), "");
    EXPECT_EQ (LoopInfo (wavFile).getNumBeats(), 0.0);

    // Not a wave file at all.
    auto text = appDataFolder.getChildFile ("text.wav");
    // Four bytes that start like a wave file but have no size and no form type after them. Writing
    // must report false, and reading must give an empty text.
    text.replaceWithText ("RIFF");
    EXPECT_FALSE (LoopInfoWavChunk::write (text, written));
    EXPECT_EQ (LoopInfoWavChunk::read (text), "");
}

//==============================================================================
// The chunk writer copies every chunk into a new file: a file whose chunks do not account for
// all of its bytes would come back shorter, so it is refused and left as it was.
TEST_F (LoopInfoFileTest, TheChunkWriterRefusesAFileItCannotWalkWhole)
{
    LoopInfo info;
    info.setDoubleProperty (IDs::numBeats, 4.0);

    juce::MemoryBlock whole;
    makeFile ("whole.wav").loadFileAsData (whole);

    auto appended = [] (const char* bytes, size_t n)
    {
        // Captures the pointer and not the bytes, which works because string literals live as long
        // as the program. The length is passed separately since the bytes contain zeros, where a
        // plain C string would end.
        return [bytes, n] (juce::MemoryBlock& b) { b.append (bytes, n); };
    };

    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryBlock&)> change;
        bool written;
        std::string kept;   // bytes the written file must still hold, as they were
    };

    // In the table the literals are split before "abcd" because a hex escape takes as many hex
    // digits as follow: "\x00abcd" would be a single escape. Keep the split, and keep each count
    // equal to the bytes listed.
    const Case cases[] =
    {
        { "a whole file (the control)", [] (juce::MemoryBlock&) {}, true, {} },
        // The copy of another chunk kept its id as text, and wrote that text's UTF-8 back.
        { "a chunk whose id has bytes above 127", appended ("f\xedt \x04\x00\x00\x00" "abcd", 12), true,
          std::string ("f\xedt \x04\x00\x00\x00" "abcd", 12) },
        { "sample data cut short (a recording stopped by a crash)", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1001); }, false, {} },
        { "bytes after the last chunk", appended ("\x01\x02\x03\x04\x05", 5), false, {} },
        { "a chunk header cut short", appended ("LIST\x10\x00", 6), false, {} },
        { "a chunk that claims more than the file holds", appended ("LIST\x40\x42\x0f\x00" "abcdefgh", 16), false, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A copy for each case, so a change made for one row never reaches the next.
        auto bytes = whole;
        c.change (bytes);
        auto wavFile = appDataFolder.getChildFile ("changed.wav");
        wavFile.replaceWithData (bytes.getData(), bytes.getSize());

        // Created before the write, so that the error logged by a refusal falls within the
        // capture, and anew for each case, so that an earlier message can't satisfy a later check.
        fervaline_test::LogCapture log;
        EXPECT_EQ (LoopInfoWavChunk::write (wavFile, info), c.written);
        juce::MemoryBlock after;
        wavFile.loadFileAsData (after);

        if (c.written)
        {
            EXPECT_EQ (LoopInfo (wavFile).getNumBeats(), 4.0);
            int exitCode = -1;
            EXPECT_EQ (fervaline_test::runProgram ({ "soxi", "-s", wavFile.getFullPathName() }, exitCode).trim(), "88200");
            // Built from pointer and size, since the file's bytes contain zeros. For the row with
            // the odd id, the 12 bytes of the chunk must turn up unchanged.
            EXPECT_NE (std::string (static_cast<const char*> (after.getData()), after.getSize()).find (c.kept), std::string::npos);
        }
        else
        {
            // Compares size and contents: a refusal must leave the file exactly as it was, not
            // merely report false.
            EXPECT_TRUE (after == bytes);
            EXPECT_TRUE (log.contains ("*** ERROR: The loop info was not written"));
        }

        // Each case puts different bytes under the same name, changed.wav, so the shared manager
        // is cleared before the next one.
        AudioFileManager::getInstance().clearFiles();
    }
}

// Loop info from a file is pruned to its known children, and a text of many unknown ones
// (each removal from the middle moved every child behind it) reads in linear time.
TEST (LoopInfoMetadata, ManyUnknownChildrenAndManyKeysReadQuickly)
{
    juce::WavAudioFormat wav;
    juce::MemoryOutputStream points;

    // An unknown child before each point is the costly layout for removing them one at a time. The
    // points carry no attributes but still count towards the maximum.
    for (int i = 0; i < 200000; ++i)
        points << "<x/><LOOPPOINT/>";

    juce::StringPairArray manyKeys;
    std::map<juce::String, juce::String> keys;

    // Collected in a map and handed over in one call. Calling set() on the pair array searches the
    // keys already there each time, which would make this setup itself quadratic.
    for (int i = 0; i < 200000; ++i)
        keys["Cue" + juce::String (i) + "Offset"] = juce::String (i);

    keys["fervaline loop info"] = "<LOOPINFO numBeats=\"8\"/>";
    manyKeys.addMap (keys);

    struct Case { const char* name; juce::StringPairArray meta; double numBeats; int numLoopPoints; };
    const Case cases[] =
    {
        { "unknown children between the loop points",
          pairs ({ { "fervaline loop info", "<LOOPINFO numBeats=\"4\"><LOOPPOINTS>" + points.toString() + "</LOOPPOINTS></LOOPINFO>" } }),
          4.0, LoopInfo::maximumNumLoopPoints },
        { "the loop info among 200000 other keys", manyKeys, 8.0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Processor time of this thread, so a busy machine doesn't fail the test. The large inputs
        // were built before this point and are not measured.
        auto start = fervaline_test::getThreadCpuMilliseconds();
        auto info = readAs (wav, c.meta);
        // A generous bound of the thread's processor time: the old pruning was quadratic, minutes here.
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 5000.0);
        EXPECT_EQ (info.getNumBeats(), c.numBeats);
        // Guards the speed check: a reader that gave up early would be fast too, but would miss
        // the expected points or beats.
        EXPECT_EQ (info.getNumLoopPoints(), c.numLoopPoints);
    }
}
