/*
 * Checks FervalineThumbnail, which sums up audio as one pair of signed bytes (lowest and highest
 * level) for each 256 frames and channel. Summaries reach it in three ways: read from an audio
 * file in the background, fed in blocks as a writer would, or loaded from a "jatm" stream. The
 * tests compare the stored bytes, the levels handed back and the pixels drawn, and swap streams
 * with JUCE's own AudioThumbnail. Background work and change messages arrive through the message
 * loop, so tests that depend on them pump it until a condition holds.
 */
#include "fervaline_ThumbnailTestSupport.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/audio_files/fervaline_FervalineThumbnail.h>
#include <fervaline_engine/utilities/fervaline_SmallOperations.h>

using namespace fervaline_engine;
using fervaline_test::pumpUntil;

namespace
{
    using FervalineThumbnailTest = fervaline_test::ThumbnailTest;

    /** The header fields of a "jatm" stream, read back independently of the thumbnail. */
    struct StoredHeader
    {
        juce::int32 samplesPerThumbSample = 0, numEntries = 0, numChannels = 0, rate = 0;
        juce::int64 total = 0, finished = 0;
    };

    StoredHeader readHeader (const juce::MemoryBlock& data)
    {
        // Reads the first 4 bytes directly, so the block must hold at least the tag.
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), 4), "jatm");
        // The stream refers to the block without copying it. The fields up to the rate end at byte
        // 4 + 4 + 8 + 8 + 4 + 4 + 4 = 36, and 16 unused bytes follow, so the pairs begin at byte
        // 52.
        juce::MemoryInputStream in (data, false);
        in.setPosition (4);
        StoredHeader h;
        h.samplesPerThumbSample = in.readInt();
        h.total = in.readInt64();
        h.finished = in.readInt64();
        h.numEntries = in.readInt();
        h.numChannels = in.readInt();
        h.rate = in.readInt();
        return h;
    }

    juce::MemoryBlock save (const juce::AudioThumbnailBase& thumb)
    {
        juce::MemoryBlock data;
        juce::MemoryOutputStream out (data, false);
        thumb.saveTo (out);
        // The stream lets its block grow in larger steps than it writes. Flushing trims the block
        // to the bytes written, and without that the sizes and whole-block comparisons below would
        // be off.
        out.flush();
        return data;
    }

    /** A header written by hand, with as many pair bytes after it as asked. */
    juce::MemoryBlock makeStream (const char* tag, int spts, juce::int64 total, juce::int64 finished,
                                  int numEntries, int numChannels, int rate, int numPairBytes)
    {
        juce::MemoryBlock data;
        juce::MemoryOutputStream out (data, false);
        out.write (tag, 4);
        out.writeInt (spts);
        out.writeInt64 (total);
        out.writeInt64 (finished);
        out.writeInt (numEntries);
        out.writeInt (numChannels);
        out.writeInt (rate);
        out.writeRepeatedByte (0, 16);

        // Each pair is the lowest level, then the highest: -20, 30.
        for (int i = 0; i < numPairBytes; ++i)
            out.writeByte ((char) (i % 2 == 0 ? -20 : 30));

        out.flush();
        return data;
    }

    /** Feeds a whole buffer through the writer's interface. */
    void feed (FervalineThumbnail& thumb, const juce::AudioBuffer<float>& buffer, double rate)
    {
        // The reset must come first: it sets the channels, rate and length that addBlock fills in.
        thumb.reset (buffer.getNumChannels(), rate, buffer.getNumSamples());
        thumb.addBlock (0, buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> makeBuffer (int numChannels, int numFrames, std::function<float (int, int)> sample)
    {
        juce::AudioBuffer<float> b (numChannels, numFrames);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numFrames; ++i)
                b.setSample (c, i, sample (c, i));

        return b;
    }

    // Change messages are delivered later by the message loop, so the count is only meaningful
    // after pending messages have been delivered.
    struct ChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++count; }
        int count = 0;
    };

    float alpha (const juce::Image& image, int x, int y)    { return image.getPixelAt (x, y).getFloatAlpha(); }

    /** How many of this process's open descriptors lead to the file. */
    int countOpenDescriptorsOf (const juce::File& f)
    {
        int count = 0;

        // Entries there are symbolic links to what each descriptor has open, so the link's target
        // is compared, not the entry itself.
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*",
                                                                juce::File::findFilesAndDirectories))
            if (entry.getFile().getLinkedTarget() == f)
                ++count;

        return count;
    }

    // The picture is thrown away; callers want only the effect of drawing on the source file.
    void drawInto (juce::AudioThumbnailBase& thumb, int width, double start, double end)
    {
        juce::Image image (juce::Image::ARGB, width, 32, true);
        juce::Graphics g (image);
        thumb.drawChannels (g, { 0, 0, width, 32 }, start, end, 1.0f);
    }
}

//==============================================================================
TEST_F (FervalineThumbnailTest, FileSummaryHasOneEntryPer256FramesAndIsStoredWhenDone)
{
    struct Case { int numFrames; int expectedEntries; juce::int64 expectedFinished; };

    // 44100 frames fit one 65536-frame slice; the tail of fewer than 256 frames is not summarised,
    // yet counts as done.
    const Case cases[] = { { 44100, 173, 172 * 256 }, { 65536, 257, 65536 }, { 200000, 782, 781 * 256 },
                           { 200, 1, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.numFrames);
        auto file = writeWav ("mono" + juce::String (c.numFrames) + ".wav", 1, c.numFrames,
                              [] (int, int i) { return (i / 256) % 2 == 0 ? 0.5f : -0.25f; });

        FervalineThumbnail thumb (readFormats(), thumbnailCache());
        ASSERT_TRUE (thumb.setSource (new juce::FileInputSource (file)));
        EXPECT_EQ (thumb.getNumChannels(), 1);

        auto stored = thumbnailCache().getThumbnailFile (nullptr, thumb.getHashCode());
        ASSERT_TRUE (pumpUntil ([&] { return stored.existsAsFile() && thumb.isFullyLoaded(); }));

        EXPECT_EQ (thumb.getNumSamplesFinished(), c.expectedFinished);
        EXPECT_EQ (thumb.getTotalSamples(), c.numFrames);

        juce::MemoryBlock fileData;
        // The file can exist before its contents are complete, so this waits until there is
        // something beyond the 52-byte header.
        ASSERT_TRUE (pumpUntil ([&] { return stored.loadFileAsData (fileData) && fileData.getSize() > 52; }));
        auto h = readHeader (fileData);
        EXPECT_EQ (h.numEntries, c.expectedEntries);
        EXPECT_EQ (h.numChannels, 1);
        EXPECT_EQ (h.samplesPerThumbSample, 256);
        // Mono takes 2 bytes an entry, so 44100 frames make 52 + 2 x 173 = 398 bytes.
        EXPECT_EQ ((int) fileData.getSize(), 52 + 2 * c.expectedEntries);

        EXPECT_EQ (stored.getFileName(), "thumbnail_" + juce::String (thumb.getHashCode()) + ".thumb");
        EXPECT_EQ (stored.getParentDirectory(), getTempFolderHolder()->getThumbnailsFolder());

        // The shortest file has no finished entry, so it has no level to check.
        if (c.numFrames >= 512)
        {
            float lo = 0, hi = 0;
            // A range of no length still covers the entry it falls in. Entry 0 holds 0.5
            // throughout, and the -0.25 of entry 1 must not show.
            thumb.getApproximateMinMax (0.0, 0.0, 0, lo, hi);
            EXPECT_FLOAT_EQ (lo, 64 / 128.0f);     // 0.5 x 127 = 63.5 -> 64, flat -> (64, 65)
            EXPECT_FLOAT_EQ (hi, 65 / 128.0f);
        }
    }
}

TEST_F (FervalineThumbnailTest, StoredSummaryIsUsedInsteadOfReadingTheFile)
{
    auto file = writeWav ("reuse.wav", 2, 100000, [] (int c, int) { return c == 0 ? 0.25f : -0.25f; });

    juce::int64 hash = 0;
    {
        // The inner scope ends this thumbnail before the second one is made, so the second can
        // take the summary only from the stored file. The hash is kept outside, as it names that
        // file.
        FervalineThumbnail first (readFormats(), thumbnailCache());
        ASSERT_TRUE (first.setSource (new juce::FileInputSource (file)));
        hash = first.getHashCode();
        ASSERT_TRUE (pumpUntil ([&] { return thumbnailCache().getThumbnailFile (nullptr, hash).existsAsFile(); }));
    }

    // Mark the stored file so that its use shows: entry 0 of the left channel becomes (-100, 100).
    auto stored = thumbnailCache().getThumbnailFile (nullptr, hash);
    juce::MemoryBlock data;
    // 100000 frames give 390 whole groups and so 391 entries, each with 2 channels x 2 bytes.
    ASSERT_TRUE (pumpUntil ([&] { return stored.loadFileAsData (data) && data.getSize() == 52 + 4 * 391; }));
    static_cast<juce::int8*> (data.getData())[52] = -100;
    static_cast<juce::int8*> (data.getData())[53] = 100;
    ASSERT_TRUE (stored.replaceWithData (data.getData(), data.getSize()));

    FervalineThumbnail second (readFormats(), thumbnailCache());
    ASSERT_TRUE (second.setSource (new juce::FileInputSource (file)));
    // Asked straight after setSource without pumping, so no background reading can have helped.
    EXPECT_TRUE (second.isFullyLoaded()) << "complete at once, nothing read";
    EXPECT_EQ (second.getNumChannels(), 2);

    float lo = 0, hi = 0;
    second.getApproximateMinMax (0.0, 0.001, 0, lo, hi);
    EXPECT_FLOAT_EQ (lo, -100 / 128.0f);
    EXPECT_FLOAT_EQ (hi, 100 / 128.0f);
    second.getApproximateMinMax (0.0, 0.001, 1, lo, hi);
    // The right channel was not marked and still has its own level: -0.25 x 127 = -31.75, rounded
    // to -32.
    EXPECT_FLOAT_EQ (lo, -32 / 128.0f);
}

TEST_F (FervalineThumbnailTest, SaveAndLoadKeepEveryPairAndTruncateTheRate)
{
    FervalineThumbnail written (readFormats(), thumbnailCache());
    // The channels run at different speeds, so swapped or mixed-up channels would not go
    // unnoticed.
    auto buffer = makeBuffer (2, 30000, [] (int c, int i) { return std::sin ((float) i * 0.001f * (float) (c + 1)); });
    // The header stores the rate as a whole number, so the .7 is lost on the way out and the
    // loaded thumbnail reports 44100.
    feed (written, buffer, 44100.7);
    auto data = save (written);

    FervalineThumbnail loaded (readFormats(), thumbnailCache());
    juce::MemoryInputStream in (data, false);
    ASSERT_TRUE (loaded.loadFrom (in));

    EXPECT_EQ (loaded.getTotalSamples(), written.getTotalSamples());
    EXPECT_EQ (loaded.getNumSamplesFinished(), written.getNumSamplesFinished());
    EXPECT_EQ (loaded.getNumChannels(), 2);
    EXPECT_DOUBLE_EQ (loaded.getSampleRate(), 44100.0);
    EXPECT_EQ (save (loaded), data) << "every pair comes back";
}

TEST_F (FervalineThumbnailTest, LevelsOfSilenceFullScaleAndEmptyRanges)
{
    // Flat audio is kept one step wide: 0 gives (0, 1). Full scale would need (127, 128), which a
    // signed byte cannot hold, so it becomes (126, 127). A range that covers nothing gives (1, 0),
    // a lowest level above the highest, which tells it apart from silence.
    struct Case { const char* name; float value; double start, end; float expectedMin, expectedMax; };

    const Case cases[] = {
        { "silence",             0.0f, 0.0, 0.1,   0 / 128.0f,   1 / 128.0f },
        { "full scale",          1.0f, 0.0, 0.1, 126 / 128.0f, 127 / 128.0f },
        { "negative full scale", -1.0f, 0.0, 0.1, -127 / 128.0f, -126 / 128.0f },
        { "range past the end",  0.5f, 5.0, 6.0,   1 / 128.0f,   0 / 128.0f },
        { "reversed range",      0.5f, 0.5, 0.2,   1 / 128.0f,   0 / 128.0f },
        { "an end beyond any index covers the rest", 0.5f, 0.0, 1.0e12, 64 / 128.0f, 65 / 128.0f },
        { "a start beyond any index",  0.5f, 1.0e12, 2.0e12, 1 / 128.0f, 0 / 128.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FervalineThumbnail thumb (readFormats(), thumbnailCache());
        feed (thumb, makeBuffer (1, 44100, [&] (int, int) { return c.value; }), 44100.0);

        // -9 lies outside any level, so an output left unset would show.
        float lo = -9, hi = -9;
        thumb.getApproximateMinMax (c.start, c.end, 0, lo, hi);
        EXPECT_FLOAT_EQ (lo, c.expectedMin);
        EXPECT_FLOAT_EQ (hi, c.expectedMax);
    }

    FervalineThumbnail empty (readFormats(), thumbnailCache());
    float lo = -9, hi = -9;
    empty.getApproximateMinMax (0.0, 1.0, 0, lo, hi);
    EXPECT_EQ (lo, 0.0f) << "no channel: zeros";
    EXPECT_EQ (hi, 0.0f);
}

TEST_F (FervalineThumbnailTest, LiveFeedCountsFinishedFramesAndIsDoneWithFewerThan256Left)
{
    FervalineThumbnail thumb (readFormats(), thumbnailCache());
    // 10000 frames are announced, and progress is measured against that number.
    thumb.reset (1, 48000.0, 10000);
    EXPECT_FALSE (thumb.isFullyLoaded());
    EXPECT_FLOAT_EQ (getProportionComplete (thumb), 0.0f);

    ChangeCounter changes;
    thumb.addChangeListener (&changes);
    auto block = makeBuffer (1, 512, [] (int, int i) { return i % 2 == 0 ? 0.5f : -0.5f; });
    // A block of no frames.
    thumb.addBlock (0, block, 0, 0);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (changes.count, 0) << "nothing stored, nothing announced";

    // Blocks of 512 frames, as a writer hands them over: 9728 frames leave 272 to go.
    for (juce::int64 start = 0; start < 9728; start += 512)
        thumb.addBlock (start, block, 0, 512);

    // 9728 = 38 x 256, so only whole entries are filled so far.
    EXPECT_EQ (thumb.getNumSamplesFinished(), 9728);
    EXPECT_FALSE (thumb.isFullyLoaded()) << "272 frames left";
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_GE (changes.count, 1) << "the listener hears that the summary grew";
    thumb.removeChangeListener (&changes);

    thumb.addBlock (9728, block, 0, 16);
    // The 16 frames only begin entry 38, but the count moves on to that entry's end: 39 x 256 =
    // 9984. That leaves 10000 - 9984 = 16 frames, fewer than one entry.
    EXPECT_EQ (thumb.getNumSamplesFinished(), 9984);
    EXPECT_TRUE (thumb.isFullyLoaded()) << "16 frames left";
    EXPECT_NEAR (getProportionComplete (thumb), 0.9984f, 1e-6f);

    // A writer that goes on past the announced length grows the summary.
    thumb.addBlock (9984, block, 0, 512);
    // 9984 + 512 = 10496, which replaces the announced 10000.
    EXPECT_EQ (thumb.getTotalSamples(), 10496);
    float lo = 0, hi = 0;
    // Frames 10100 to 10200 lie past the announced length, inside the entry that starts at 9984,
    // so their level shows that the added part was stored.
    thumb.getApproximateMinMax (10100.0 / 48000.0, 10200.0 / 48000.0, 0, lo, hi);
    EXPECT_FLOAT_EQ (hi, 64 / 128.0f);
    // A thumbnail that was not reset has no length to divide by, and its proportion has to be 0.
    EXPECT_FLOAT_EQ (getProportionComplete (FervalineThumbnail (readFormats(), thumbnailCache())), 0.0f);
}

// A writer hands over blocks of any size (a render without a device writes 16 frames at a time,
// a device may give 480): the summary is the same as that of the whole buffer fed at once. A
// block that is not aligned fills part of an entry an earlier block began.
TEST_F (FervalineThumbnailTest, SmallOrUnalignedBlocksGiveTheSameSummaryAsOneBlock)
{
    // One wave lasts about 2 pi / 0.0627 = 100 frames, so an entry of 256 frames has its extremes
    // spread over several blocks of 16 or 100 frames. Replacing an entry instead of widening it
    // would give other pairs.
    auto buffer = makeBuffer (2, 20000, [] (int c, int i) { return (c == 0 ? 0.8f : 0.4f) * std::sin ((float) i * 0.0627f); });

    FervalineThumbnail whole (readFormats(), thumbnailCache());
    feed (whole, buffer, 44100.0);
    const auto expected = save (whole);

    // 16 fits 256 evenly and 512 covers two entries. 100 and 480 do not fit, so their blocks start
    // or end inside an entry.
    for (int blockSize : { 16, 100, 480, 512 })
    {
        SCOPED_TRACE (blockSize);
        FervalineThumbnail inPieces (readFormats(), thumbnailCache());
        inPieces.reset (2, 44100.0, buffer.getNumSamples());

        // The last block is cut to what is left: with 480 frames a block, 41 blocks reach 19680
        // and the last has 320.
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
            inPieces.addBlock (start, buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start));

        // Compares the whole streams, header included.
        EXPECT_EQ (save (inPieces), expected);
        EXPECT_EQ (inPieces.getNumSamplesFinished(), whole.getNumSamplesFinished());
    }
}

//==============================================================================
TEST_F (FervalineThumbnailTest, StreamsOfTheStockThumbnailReadBothWays)
{
    // Declared before the stock thumbnails because they refer to it and must be gone before it is.
    juce::AudioThumbnailCache stockCache (4);
    auto buffer = makeBuffer (2, 50000, [] (int c, int i) { return (c == 0 ? 0.8f : 0.3f) * std::sin ((float) i * 0.0123f); });

    // The levels are compared exactly, without a tolerance, as both sides should hold the same
    // bytes.
    auto expectSameLevels = [] (const juce::AudioThumbnailBase& a, const juce::AudioThumbnailBase& b)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());

        for (int c = 0; c < a.getNumChannels(); ++c)
        {
            // The audio lasts 50000 / 44100 = 1.13 s, so the last range runs past its end and also
            // checks how both sides treat the tail.
            for (auto [start, end] : { std::pair { 0.0, 0.01 }, { 0.2, 0.21 }, { 0.3, 1.1 }, { 1.0, 1.2 } })
            {
                SCOPED_TRACE (juce::String (c) + " " + juce::String (start) + "-" + juce::String (end));
                float aMin, aMax, bMin, bMax;
                a.getApproximateMinMax (start, end, c, aMin, aMax);
                b.getApproximateMinMax (start, end, c, bMin, bMax);
                EXPECT_EQ (aMin, bMin);
                EXPECT_EQ (aMax, bMax);
            }
        }
    };

    // Ours, read by the stock thumbnail.
    FervalineThumbnail ours (readFormats(), thumbnailCache());
    feed (ours, buffer, 44100.0);
    // Made with 256 frames an entry, the size our summary uses.
    juce::AudioThumbnail stock (256, readFormats(), stockCache);
    auto ourData = save (ours);
    // The stream does not copy the block, so the saved data needs a name of its own and must
    // outlive the loading.
    juce::MemoryInputStream ourStream (ourData, false);
    ASSERT_TRUE (stock.loadFrom (ourStream));
    EXPECT_TRUE (stock.isFullyLoaded());
    expectSameLevels (ours, stock);

    // The stock thumbnail's own summary, read by ours.
    juce::AudioThumbnail stockFed (256, readFormats(), stockCache);
    // The stock thumbnail gets the same two calls as feed() makes.
    stockFed.reset (2, 44100.0, buffer.getNumSamples());
    stockFed.addBlock (0, buffer, 0, buffer.getNumSamples());
    FervalineThumbnail loaded (readFormats(), thumbnailCache());
    auto stockData = save (stockFed);
    juce::MemoryInputStream stockStream (stockData, false);
    ASSERT_TRUE (loaded.loadFrom (stockStream));
    EXPECT_DOUBLE_EQ (loaded.getTotalLength(), stockFed.getTotalLength());
    EXPECT_EQ (loaded.getNumSamplesFinished(), stockFed.getNumSamplesFinished());
    expectSameLevels (stockFed, loaded);

    // A control: a different summary is told apart.
    FervalineThumbnail other (readFormats(), thumbnailCache());
    // A flat 0.1 against waves that reach 0.8: the highest levels must differ, which shows that
    // the comparison above can fail.
    feed (other, makeBuffer (2, 50000, [] (int, int) { return 0.1f; }), 44100.0);
    float a, b, c, d;
    other.getApproximateMinMax (0.0, 0.01, 0, a, b);
    stock.getApproximateMinMax (0.0, 0.01, 0, c, d);
    EXPECT_NE (b, d);
}

TEST_F (FervalineThumbnailTest, DamagedStreamsAreRefusedWithoutChangingTheThumbnail)
{
    struct Case { const char* name; juce::MemoryBlock data; bool loads; };

    // 2560 frames are 10 whole groups, so 11 entries, and 11 x 2 channels x 2 bytes = 44 pair
    // bytes; 43 is one too few. The case with 65 channels has no entries and so lacks no data:
    // only the limit of 64 channels can refuse it.
    const Case cases[] = {
        { "valid",                      makeStream ("jatm", 256, 2560, 2560, 11, 2, 44100, 44), true },
        { "wrong tag",                  makeStream ("jatx", 256, 2560, 2560, 11, 2, 44100, 44), false },
        { "entries cut off",            makeStream ("jatm", 256, 2560, 2560, 11, 2, 44100, 43), false },
        { "more entries than the file", makeStream ("jatm", 256, 1LL << 40, 0, 0x7fffffff, 2, 44100, 8), false },
        { "negative entry count",       makeStream ("jatm", 256, 2560, 2560, -5, 2, 44100, 0), false },
        { "65 channels",                makeStream ("jatm", 256, 0, 0, 0, 65, 44100, 0), false },
        { "negative channel count",     makeStream ("jatm", 256, 2560, 2560, 1, -1, 44100, 0), false },
        { "no block size",              makeStream ("jatm", 0, 2560, 2560, 1, 1, 44100, 2), false },
        { "64 channels",                makeStream ("jatm", 256, 256, 256, 1, 64, 44100, 128), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FervalineThumbnail thumb (readFormats(), thumbnailCache());
        // Gives the thumbnail a known state first, one channel at 22050 Hz, unlike any of the
        // streams, so that a refused load which changed something would show.
        feed (thumb, makeBuffer (1, 1000, [] (int, int) { return 0.5f; }), 22050.0);
        auto totalBefore = thumb.getTotalSamples();

        juce::MemoryInputStream in (c.data, false);
        EXPECT_EQ (thumb.loadFrom (in), c.loads);

        if (! c.loads)
        {
            EXPECT_EQ (thumb.getTotalSamples(), totalBefore);
            EXPECT_EQ (thumb.getNumChannels(), 1);
            EXPECT_DOUBLE_EQ (thumb.getSampleRate(), 22050.0);
        }
    }

    // A header cut short reads its missing fields as 0: an empty summary, not a refusal.
    auto full = makeStream ("jatm", 256, 2560, 2560, 11, 2, 44100, 44);
    // 12 bytes hold the tag, the block size and only half of the 64-bit total. JUCE gives 0 for a
    // number it cannot read in full, so the total is 0 as well.
    juce::MemoryBlock cut (full.getData(), 12);
    FervalineThumbnail thumb (readFormats(), thumbnailCache());
    juce::MemoryInputStream in (cut, false);
    EXPECT_TRUE (thumb.loadFrom (in));
    EXPECT_EQ (thumb.getNumChannels(), 0);
    EXPECT_EQ (thumb.getTotalSamples(), 0);
}

TEST_F (FervalineThumbnailTest, DamagedStoredFileIsBuiltAgainFromTheAudio)
{
    auto file = writeWav ("damaged.wav", 1, 20000, [] (int, int) { return 0.75f; });
    // The name of the stored file follows from the source's hash, so the damaged file can be put
    // in place before any thumbnail exists.
    auto hash = juce::FileInputSource (file).hashCode();
    auto stored = thumbnailCache().getThumbnailFile (nullptr, hash);

    // refused tells whether the load is turned down and logged; the summary is built again in
    // either case.
    struct Case { const char* name; juce::MemoryBlock data; bool refused; };
    const Case cases[] = {
        { "huge counts", makeStream ("jatm", 256, 1LL << 40, 1LL << 40, 0x40000000, 64, 44100, 100), true },
        { "header cut short: an empty summary", juce::MemoryBlock ("jatm\0\1\0\0", 8), false },
        { "not a thumbnail", juce::MemoryBlock ("RIFF....WAVE", 12), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new capture for each case, so that a message logged in an earlier one does not count.
        fervaline_test::LogCapture log;
        ASSERT_TRUE (stored.getParentDirectory().createDirectory());
        ASSERT_TRUE (stored.replaceWithData (c.data.getData(), c.data.getSize()));

        FervalineThumbnail thumb (readFormats(), thumbnailCache());
        ASSERT_TRUE (thumb.setSource (new juce::FileInputSource (file)));
        // 20000 frames give 78 whole groups and 79 entries, so the rebuilt file has 52 + 2 x 79 =
        // 210 bytes, a size none of the damaged ones has.
        ASSERT_TRUE (pumpUntil ([&] { return thumb.isFullyLoaded() && stored.getSize() == 52 + 2 * 79; }));

        float lo = 0, hi = 0;
        thumb.getApproximateMinMax (0.0, 0.1, 0, lo, hi);
        // 0.75 x 127 = 95.25 rounds to 95, and flat audio is kept as (95, 96).
        EXPECT_FLOAT_EQ (hi, 96 / 128.0f);
        EXPECT_EQ (log.contains ("*** ERROR: Unreadable thumbnail file"), c.refused);
    }
}

TEST_F (FervalineThumbnailTest, UnreadableSourceGivesNoSummary)
{
    auto file = folder.getChildFile ("noise.wav");
    ASSERT_TRUE (file.replaceWithText ("this is not audio"));

    FervalineThumbnail thumb (readFormats(), thumbnailCache());
    EXPECT_FALSE (thumb.setSource (new juce::FileInputSource (file)));
    EXPECT_FALSE (thumb.setSource (new juce::FileInputSource (folder.getChildFile ("missing.wav"))));
    EXPECT_EQ (thumb.getTotalLength(), 0.0);
    // A source that cannot be read must not leave a stored summary that a later thumbnail would
    // find.
    EXPECT_FALSE (thumbnailCache().getThumbnailFile (nullptr, juce::FileInputSource (file).hashCode()).exists());
}

//==============================================================================
TEST_F (FervalineThumbnailTest, DrawsColumnsFromTheSummaryInBothStyles)
{
    // One second at full scale (square wave), one second of silence.
    FervalineThumbnail thumb (readFormats(), thumbnailCache());
    // The sign changes with each frame, so all entries of the first second span the full scale.
    feed (thumb, makeBuffer (1, 88200, [] (int, int i) { return i >= 44100 ? 0.0f : (i % 2 == 0 ? 1.0f : -1.0f); }), 44100.0);

    for (juce::uint8 style : { 0, 1 })
    {
        SCOPED_TRACE ((int) style);
        setWaveformDrawingStyle (style);
        juce::Image image (juce::Image::ARGB, 100, 64, true);
        {
            // The Graphics object ends with this block, before the pixels are looked at.
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            thumb.drawChannel (g, { 0, 0, 100, 64 }, 0.0, 2.0, 0, 1.0f);
        }

        // 2 s over 100 pixels make 20 ms a pixel: x 10 lies at 0.2 s in the square wave, and x 80
        // below at 1.6 s in the silence.
        for (int y : { 1, 10, 32, 54, 62 })
            EXPECT_GT (alpha (image, 10, y), 0.9f) << "full scale fills the column, y " << y;

        for (int y : { 1, 20, 44, 62 })
            EXPECT_EQ (alpha (image, 80, y), 0.0f) << "silence leaves it empty, y " << y;

        // Silence is stored as (0, 1), and 1 / 128 of the 32-pixel half height puts it just above
        // the middle, in row 31.
        EXPECT_GT (alpha (image, 80, 31), 0.0f) << "silence still shows as a line";
    }

    // The style is not passed to the draw calls but set apart from the thumbnail, so it is put
    // back to 0 for whatever draws next.
    setWaveformDrawingStyle (0);
}

TEST_F (FervalineThumbnailTest, ZoomedInDrawingReadsTheFileAndZoomedOutTheSummary)
{
    // +0.5 and -0.5 in turns of 64 frames: each 256-frame summary entry spans both.
    auto file = writeWav ("zoom.wav", 1, 44100, [] (int, int i) { return (i / 64) % 2 == 0 ? 0.5f : -0.5f; });
    FervalineThumbnail thumb (readFormats(), thumbnailCache());
    ASSERT_TRUE (thumb.setSource (new juce::FileInputSource (file)));
    ASSERT_TRUE (pumpUntil ([&] { return thumb.isFullyLoaded(); }));

    auto draw = [&] (double start, double end, int width)
    {
        juce::Image image (juce::Image::ARGB, width, 64, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        thumb.drawChannels (g, { 0, 0, width, 64 }, start, end, 1.0f);
        return image;
    };

    for (juce::uint8 style : { 0, 1 })
    {
        SCOPED_TRACE ((int) style);
        setWaveformDrawingStyle (style);

        // 4 frames per pixel: pixels 0-15 at +0.5 (a line near y 16), 16-31 at -0.5 (near y 48).
        auto zoomedIn = draw (0.0, 1024.0 / 44100.0, 256);
        EXPECT_GT (alpha (zoomedIn, 8, 15), 0.0f);
        EXPECT_EQ (alpha (zoomedIn, 8, 32), 0.0f) << "the middle is not crossed within a pixel";
        EXPECT_EQ (alpha (zoomedIn, 8, 48), 0.0f);
        EXPECT_GT (alpha (zoomedIn, 24, 48), 0.0f);
        EXPECT_EQ (alpha (zoomedIn, 24, 16), 0.0f);
        // The level changes sign at pixel 16. Each column there covers one level only, so unless
        // neighbours are joined the line would have a gap at the middle.
        EXPECT_GT (alpha (zoomedIn, 16, 32), 0.9f) << "neighbouring columns join";

        // Zoomed out (441 frames a pixel), each pixel spans whole summary entries: the band
        // from -0.5 to +0.5.
        auto zoomedOut = draw (0.0, 1.0, 100);
        // The band runs from row 16 to row 48: rows 20 and 32 lie inside it, row 4 above it.
        EXPECT_GT (alpha (zoomedOut, 8, 32), 0.9f);
        EXPECT_GT (alpha (zoomedOut, 8, 20), 0.9f);
        EXPECT_EQ (alpha (zoomedOut, 8, 4), 0.0f);
    }

    setWaveformDrawingStyle (0);
}

TEST_F (FervalineThumbnailTest, FileIsClosedThreeSecondsAfterItsLastRead)
{
    auto file = writeWav ("closing.wav", 1, 30000, [] (int, int i) { return (float) (i % 100) / 100.0f; });
    FervalineThumbnail thumb (readFormats(), thumbnailCache());
    ASSERT_TRUE (thumb.setSource (new juce::FileInputSource (file)));
    // Holds even if the summary is already complete by now, as the file stays open for about 3 s
    // after the last read.
    EXPECT_EQ (countOpenDescriptorsOf (file), 1) << "open while the summary is built";

    ASSERT_TRUE (pumpUntil ([&] { return thumb.isFullyLoaded(); }));
    // The clock starts when the test notices completion, a little after the last read, so the
    // lower limit below is 2500 ms and not 3000.
    auto done = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&] { return countOpenDescriptorsOf (file) == 0; }, 6000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - done, 2500u) << "kept for about 3 s";

    // Zoomed out the summary is enough; zoomed in the file is opened again, then closed.
    drawInto (thumb, 50, 0.0, 0.6);
    EXPECT_EQ (countOpenDescriptorsOf (file), 0);
    drawInto (thumb, 100, 0.0, 0.001);
    EXPECT_EQ (countOpenDescriptorsOf (file), 1);
    // The file opened for drawing has to be closed by the same delay, without another call on the
    // thumbnail.
    ASSERT_TRUE (pumpUntil ([&] { return countOpenDescriptorsOf (file) == 0; }, 6000));
}
