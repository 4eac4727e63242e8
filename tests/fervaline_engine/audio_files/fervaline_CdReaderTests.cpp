/*
 * Checks CdReader against disc images made in the test folder, with libcdio's cd-info as an
 * independent witness for the track table and the disc ID. The reader's own table and the script's
 * output are both turned into one text line, so a single comparison covers sectors, track kinds
 * and ID. Samples are read back in several block sizes, packed into 16-bit stereo bytes and
 * compared with the image's data. The remaining tests cover bad sources, reads outside the disc,
 * an image cut short and one deleted while its reader is open.
 */
#include "fervaline_AudioFileTestSupport.h"

#include <fervaline_engine/audio_files/fervaline_CdReader.h>
#include <support/fervaline_CdImage.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // The table of contents as libcdio's cd-info prints it, and the CDDB ID worked out from it
    // by the classic rule, by a program of its own: "lsn,lsn,...,leadout audioflags id".
    const char* const tocScript = R"(
import re, subprocess, sys
out = subprocess.run(['cd-info', '--no-header', '--no-device-info', '--cue-file', sys.argv[1]],
                     capture_output=True, text=True).stdout
starts, flags, leadout = [], '', None
for line in out.splitlines():
    m = re.match(r'\s*(\d+): (\d\d):(\d\d):(\d\d)\s+(\d+)\s+(\w+)', line)
    if not m: continue
    lsn = int(m.group(5))
    if m.group(6) == 'leadout': leadout = lsn
    else:
        starts.append(lsn); flags += 'a' if m.group(6) == 'audio' else 'd'
digits = lambda n: sum(int(c) for c in str(n))
secs = lambda lsn: (lsn + 150) // 75
n = sum(digits(secs(s)) for s in starts)
discid = ((n % 255) << 24) | ((secs(leadout) - secs(starts[0])) << 8) | len(starts)
print(','.join(str(s) for s in starts + [leadout]), flags, '%x' % discid)
)";

    class CdReaderTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void SetUp() override
        {
            AudioFileTest::SetUp();
            // Lengths are in frames and fill whole sectors of 588 frames: 132300 / 588 = 225
            // sectors and 65856 / 588 = 112. A data track follows these two, so the reader counts
            // three.
            ASSERT_TRUE (image.create (folder, "disc", { 132300, 65856 }));
        }

        juce::String describeWithCdInfo (const juce::File& cue)
        {
            auto script = folder.getChildFile ("toc.py");
            script.replaceWithText (tocScript);
            return run ({ "python3", script.getFullPathName(), cue.getFullPathName() });
        }

        static juce::String describe (const CdReader& reader)
        {
            juce::StringArray sectors;
            juce::String flags;

            // There is one offset more than there are tracks, the last being the lead-out, so the
            // list has the same shape as the script's "starts + [leadout]".
            for (auto offset : reader.getTrackOffsets())
                sectors.add (juce::String (offset / CdReader::samplesPerSector));

            for (int i = 0; i < reader.getNumTracks(); ++i)
                flags << (reader.isTrackAudio (i) ? "a" : "d");

            // Must match the script's print line character for character: commas, single spaces
            // and the ID in lower-case hex without leading zeros.
            return sectors.joinIntoString (",") + " " + flags + " " + juce::String::toHexString (reader.getDiscId());
        }

        /** The samples of the range as the reader gives them, in reads of the given size. */
        static juce::MemoryBlock readAsBytes (CdReader& reader, juce::int64 start, int numSamples, int blockSize, bool& ok)
        {
            juce::MemoryOutputStream out;
            juce::HeapBlock<int> left ((size_t) blockSize), right ((size_t) blockSize);
            int* channels[] = { left.get(), right.get() };
            ok = true;

            // The last read is shorter when blockSize does not divide the range, and the loop ends
            // after the first read that fails.
            for (int done = 0; done < numSamples && ok; done += blockSize)
            {
                auto n = juce::jmin (blockSize, numSamples - done);
                ok = reader.readSamples (channels, 2, 0, start + done, n);

                for (int i = 0; i < n; ++i)
                {
                    // The reader gives 32-bit integers with the 16-bit sample in the upper half.
                    // writeShort stores them little-endian, left before right, which makes 4 bytes
                    // a frame as in the image.
                    out.writeShort ((short) (left[i] >> 16));
                    out.writeShort ((short) (right[i] >> 16));
                }
            }

            return out.getMemoryBlock();
        }

        fervaline_test::CdImage image;
    };
}

TEST_F (CdReaderTest, TheTableOfContentsAndDiscIdAgreeWithCdInfo)
{
    auto reader = CdReader::createReaderForSource (image.cue.getFullPathName(), true);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (describe (*reader), describeWithCdInfo (image.cue));
    EXPECT_EQ (reader->getNumTracks(), 3);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);

    // A disc of other lengths gets another ID, and cd-info agrees on that one too.
    fervaline_test::CdImage other;
    // 44100 * 75 frames are 75 seconds or 5625 sectors, and 588 * 10 frames are just 10 sectors.
    ASSERT_TRUE (other.create (folder, "other", { 44100 * 75, 588 * 10 }, false));
    auto otherReader = CdReader::createReaderForSource (other.cue.getFullPathName(), true);
    ASSERT_NE (otherReader, nullptr);
    EXPECT_EQ (describe (*otherReader), describeWithCdInfo (other.cue));
    EXPECT_NE (otherReader->getDiscId(), reader->getDiscId());
}

TEST_F (CdReaderTest, ReadsGiveTheImagesSamplesInAnyBlockSize)
{
    auto reader = CdReader::createReaderForSource (image.cue.getFullPathName(), true);
    ASSERT_NE (reader, nullptr);

    // Only the two audio tracks are compared; the third is the data track.
    for (int track = 0; track < 2; ++track)
    {
        // 32768 and 1000 are no multiples of 588, so those reads start and end inside sectors,
        // while 588 * 3 covers three whole ones.
        for (int blockSize : { 32768, 1000, 588 * 3 })
        {
            SCOPED_TRACE (juce::String (track) + " / " + juce::String (blockSize));
            auto& expected = image.tracks.getReference (track);
            bool ok = false;
            auto got = readAsBytes (*reader, reader->getTrackOffsets()[track], (int) expected.getSize() / 4, blockSize, ok);
            EXPECT_TRUE (ok);
            EXPECT_TRUE (got == expected);
        }
    }

    // A range starting inside a sector.
    bool ok = false;
    // 12345 = 20 x 588 + 585, so the read begins 3 frames before the end of sector 20, takes all
    // of sector 21 and ends 186 frames into sector 22.
    auto got = readAsBytes (*reader, 12345, 777, 777, ok);
    EXPECT_TRUE (ok);
    EXPECT_EQ (std::memcmp (got.getData(), juce::addBytesToPointer (image.tracks[0].getData(), 12345 * 4), got.getSize()), 0);
}

TEST_F (CdReaderTest, BadDrivesTracksAndReadsFailWithoutHarm)
{
    EXPECT_EQ (CdReader::createReaderForSource (folder.getChildFile ("missing.cue").getFullPathName(), true), nullptr);
    EXPECT_EQ (CdReader::createReaderForCD (-1), nullptr);
    EXPECT_EQ (CdReader::createReaderForCD (1000), nullptr);

    auto garbage = folder.getChildFile ("garbage.cue");
    garbage.replaceWithText ("this is no cue sheet\n");
    auto fromGarbage = CdReader::createReaderForSource (garbage.getFullPathName(), true);
    // Either answer will do for a file that is no cue sheet, as long as no tracks are reported.
    EXPECT_TRUE (fromGarbage == nullptr || fromGarbage->getNumTracks() == 0);

    auto reader = CdReader::createReaderForSource (image.cue.getFullPathName(), true);
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->isTrackAudio (0));
    EXPECT_FALSE (reader->isTrackAudio (2));    // the data track
    EXPECT_FALSE (reader->isTrackAudio (3));
    EXPECT_FALSE (reader->isTrackAudio (-1));

    // Past the lead-out: false, and the buffer is cleared rather than left as it was.
    int left[16], right[16];
    // A value other than 0, so that a buffer left untouched by the failed read would show.
    std::fill (std::begin (left), std::end (left), 12345);
    int* channels[] = { left, right };
    // Half of the 16 frames still lie on the disc, yet a range that is only partly inside fails as
    // a whole. The same goes for the range from -4 below.
    EXPECT_FALSE (reader->readSamples (channels, 2, 0, reader->lengthInSamples - 8, 16));
    EXPECT_EQ (left[0], 0);
    EXPECT_FALSE (reader->readSamples (channels, 2, 0, -4, 8));
    // Ends exactly at the lead-out, which is the last range that may succeed.
    EXPECT_TRUE (reader->readSamples (channels, 2, 0, reader->lengthInSamples - 16, 16));
}

TEST_F (CdReaderTest, ATruncatedImageFailsToReadWhatIsGoneAndAMissingOneIsNoDisc)
{
    // Track 2 loses its last 100 sectors; track 1 still reads.
    ASSERT_TRUE (image.truncateTo ((juce::int64) (image.getTrackSector (2) - 100) * fervaline_test::CdImage::bytesPerSector));
    auto reader = CdReader::createReaderForSource (image.cue.getFullPathName(), true);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->getNumTracks(), 3);

    // The lead-out (from the file's size) now lies inside track 2: the data track after it is
    // empty, not of a negative length, and track 2 keeps its length, reading to the lead-out.
    auto offsets = reader->getTrackOffsets();
    EXPECT_EQ (offsets[3], offsets[2]);
    EXPECT_EQ (offsets[2] - offsets[1], 65856);
    // 100 sectors are 100 x 588 = 58800 frames, so the length falls short of track 2's listed end
    // by that much.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) offsets[2] - 100 * CdReader::samplesPerSector);

    bool ok = false;
    readAsBytes (*reader, 0, 132300, 32768, ok);
    EXPECT_TRUE (ok);
    // Only 65856 - 58800 = 7056 frames of track 2 are left, so the first read of 32768 already
    // runs past the lead-out.
    readAsBytes (*reader, reader->getTrackOffsets()[1], 65856, 32768, ok);
    EXPECT_FALSE (ok);

    // The image goes while it is open: no disc, no tracks, no ID.
    EXPECT_TRUE (reader->isCDStillPresent());
    ASSERT_TRUE (image.cue.deleteFile());
    EXPECT_FALSE (reader->isCDStillPresent());
    // The track table is read anew here; the checks for no tracks and no ID come after it.
    reader->refreshTrackLengths();
    EXPECT_EQ (reader->getNumTracks(), 0);
    EXPECT_EQ (reader->getDiscId(), 0);
    // Null channel pointers: the read must fail without writing through them.
    int* none[] = { nullptr, nullptr };
    EXPECT_FALSE (reader->readSamples (none, 2, 0, 0, 16));
}
