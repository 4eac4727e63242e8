/*
 * Builds, stores and draws a reduced picture of an audio signal: one packed low/high pair per
 * channel for each samplesPerThumbSample frames. Levels arrive either from a file, scanned slice
 * by slice on the cache's time-slice thread, or from a caller that feeds blocks after reset; both
 * routes end in storeLevels, which also moves the progress count and invalidates the drawn view.
 * Drawing turns the levels into one pair per pixel column, or reads the file itself when a column
 * covers no more frames than one entry. The thumbnail's lock guards the levels and the view, a
 * second lock guards the file reader, and where both are needed the thumbnail's comes first.
 */
#include "fervaline_FervalineThumbnail.h"
#include "fervaline_FervalineThumbnailCache.h"

#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>
#include <fervaline_engine/utilities/fervaline_SmallOperations.h>

namespace fervaline_engine
{

namespace
{
    constexpr int thumbSamplesPerSlice = 256;          // 65536 frames per time slice
    // How long a reader must go unused after the summary is complete before useTimeSlice closes
    // it.
    constexpr int readerIdleCloseMs = 3000;
    // Also the wait before trying again when a source could not be opened.
    constexpr int retryIntervalMs = 200;
    // Bounds the channel count loadFrom accepts and sizes the stack arrays in addBlock, which
    // ignores further channels.
    constexpr int maxStoredChannels = 64;
    // Channels scanned from a file or read directly for a close-up; the arrays passed to
    // readLevelsDirect must hold this many ranges.
    constexpr int summarisedChannels = 2;
    // Written as zeros by saveTo and skipped by loadFrom, so both sides must use the same size.
    constexpr int headerReservedBytes = 16;

    // Bounds of a stream of unknown length, which cannot be checked against its size.
    constexpr juce::int64 maxEntriesOfUnsizedStream = 1 << 24;
}

//==============================================================================
FervalineThumbnail::LevelPair FervalineThumbnail::LevelPair::pack (float minLevel, float maxLevel) noexcept
{
    auto [lo, hi] = packMinMax (minLevel, maxLevel);
    return { lo, hi };
}

// Both ends are inclusive, and an end past the data is pulled back to the last entry. With 10
// entries, 8 to 12 merges entries 8 and 9, while a start of 10 or of -1 gives the empty pair.
FervalineThumbnail::LevelPair FervalineThumbnail::ChannelLevels::getLevelRange (int start, int end) const noexcept
{
    auto last = juce::jmin (getSize() - 1, end);

    if (start < 0 || start > last)
        return LevelPair::empty();

    auto lo = data[(size_t) start].minValue;
    auto hi = data[(size_t) start].maxValue;

    for (int i = start + 1; i <= last; ++i)
    {
        lo = juce::jmin (lo, data[(size_t) i].minValue);
        hi = juce::jmax (hi, data[(size_t) i].maxValue);
    }

    // Still inverted after merging means that there is no level to show in the range.
    if (lo > hi)
        return LevelPair::empty();

    return { lo, hi };
}

// Scans the data once and keeps the answer until setLevels marks it stale with -1. Values are
// widened to int before abs, so -128 counts as 128.
int FervalineThumbnail::ChannelLevels::getPeakLevel() const noexcept
{
    if (peakLevel < 0)
    {
        int peak = 0;

        for (auto& p : data)
            peak = juce::jmax (peak, std::abs ((int) p.minValue), std::abs ((int) p.maxValue));

        peakLevel = peak;
    }

    return peakLevel;
}

// Only enlarges: a request for fewer entries leaves the data alone.
void FervalineThumbnail::ChannelLevels::growTo (int numEntries)
{
    if (numEntries > getSize())
        data.resize ((size_t) numEntries);
}

// Overwrites, without merging with what the entries held; addBlock does its merging beforehand.
// Growing comes first so that the copy stays inside the vector. The index must not be negative.
void FervalineThumbnail::ChannelLevels::setLevels (int index, const LevelPair* values, int numValues)
{
    peakLevel = -1;
    growTo (index + numValues);
    std::copy (values, values + numValues, data.begin() + index);
}

//==============================================================================
/** The per-pixel levels of the view drawn last, one row per channel. */
class FervalineThumbnail::PixelCache
{
public:
    // Valid only for a channel below numChannelsCached, and only until the next refill.
    LevelPair* getRow (int channel) noexcept    { return data.data() + (size_t) channel * (size_t) numCachedPixels; }

    std::vector<LevelPair> data;
    double cachedStart = 0, cachedTimePerPixel = 0;
    int numChannelsCached = 0, numCachedPixels = 0;
    bool cacheNeedsRefilling = true;
};

//==============================================================================
/**
    The file a summary is built from. Registered with the cache's time-slice thread while it has
    blocks to summarise, and for 3 s after a direct read, so that its reader is closed when idle
    (only a reader opened from an input source: a reader handed over cannot be opened again).
*/
class FervalineThumbnail::LevelDataSource  : public juce::TimeSliceClient
{
public:
    // Takes ownership of the reader. Without an input source it cannot be reopened, so
    // useTimeSlice leaves it open when idle.
    LevelDataSource (FervalineThumbnail& thumb, juce::AudioFormatReader* newReader, juce::int64 hash)
        : hashCode (hash), owner (thumb), reader (newReader)
    {
    }

    // Takes ownership of the input source; the reader is opened later, by whichever of initialise,
    // useTimeSlice or readLevelsDirect needs it first.
    LevelDataSource (FervalineThumbnail& thumb, juce::InputSource* newSource)
        : hashCode (newSource->hashCode()), owner (thumb), inputSource (newSource)
    {
    }

    ~LevelDataSource() override
    {
        // Waits for a slice that is running: after this no thread touches the source.
        owner.cache.getTimeSliceThread().removeTimeSliceClient (this);
    }

    /** Opens the reader if needed, reads the shape and starts building from samplesFinished.
        Message thread, under the thumbnail's lock. */
    void initialise (juce::int64 samplesFinished)
    {
        const juce::ScopedLock sl (readerLock);
        numSamplesFinished = samplesFinished;
        openReaderIfNeeded();

        // If nothing could be opened the shape stays zero, which makes attachSource answer false.
        if (reader != nullptr)
        {
            lengthInSamples = reader->lengthInSamples;
            numChannels = (int) reader->numChannels;
            sampleRate = reader->sampleRate;
        }

        // The thread may call useTimeSlice as soon as the client is added, so the shape has to be
        // set before this.
        if (lengthInSamples > numSamplesFinished)
            owner.cache.getTimeSliceThread().addTimeSliceClient (this);
        else
            reader.reset();
    }

    /** Takes the shape of a complete stored summary: nothing will be read. */
    void takeShapeOf (const FervalineThumbnail& thumb)
    {
        lengthInSamples = thumb.totalSamples;
        numSamplesFinished = thumb.numSamplesFinished.load();
        numChannels = thumb.numChannels;
        sampleRate = thumb.sampleRate;
    }

    // The result steers the time-slice thread: 0 asks for another call as soon as possible, a
    // positive number is a wait in milliseconds, and a negative one removes the client. While
    // frames remain, each call summarises one slice; afterwards the calls only wait for the reader
    // to fall idle.
    int useTimeSlice() override
    {
        if (numSamplesFinished >= lengthInSamples)
        {
            const juce::ScopedLock sl (readerLock);

            if (reader == nullptr || inputSource == nullptr)
                return -1;

            // Unsigned subtraction keeps the elapsed time right even when the millisecond counter
            // wraps round to 0.
            if (juce::Time::getApproximateMillisecondCounter() - lastReaderUseTime.load() < (juce::uint32) readerIdleCloseMs)
                return retryIntervalMs;

            reader.reset();
            // Leaves the thread. readLevelsDirect registers the source again if it has to reopen
            // the reader.
            return -1;
        }

        {
            const juce::ScopedLock sl (readerLock);
            openReaderIfNeeded();

            if (reader == nullptr)
                return retryIntervalMs;

            if (! summariseNextBlock())
                return 0;
        }

        // Reached once the last slice is done, with the reader lock already released: anything
        // that takes the thumbnail's lock, as saveTo does, must not run while the reader lock is
        // held. The next call then takes the idle branch at the top.
        owner.cache.storeThumb (owner, hashCode);
        return retryIntervalMs;
    }

    /** The lowest and highest sample of the first two channels over the frames; answers how
        many ranges it filled (0 without a reader). Under the thumbnail's lock. */
    int readLevelsDirect (juce::int64 startSample, juce::int64 numSamples, juce::Range<float>* ranges)
    {
        // Waits for a slice that is being read, so a close-up drawn during the build can be held
        // up by the file.
        const juce::ScopedLock sl (readerLock);

        if (reader == nullptr && inputSource != nullptr)
        {
            openReaderIfNeeded();

            // Puts the source back on the thread so that the reader just opened is closed again
            // after its idle time.
            if (reader != nullptr)
                owner.cache.getTimeSliceThread().addTimeSliceClient (this);
        }

        if (reader == nullptr || reader->numChannels == 0)
            return 0;

        auto numToRead = juce::jmin (summarisedChannels, (int) reader->numChannels);
        reader->readMaxLevels (startSample, numSamples, ranges, numToRead);
        // Restarts the idle period, so repeated drawing keeps the reader open.
        lastReaderUseTime = juce::Time::getApproximateMillisecondCounter();
        return numToRead;
    }

    const juce::int64 hashCode;
    juce::int64 lengthInSamples = 0;
    // Frames this source has gone through, separate from the thumbnail's own count: this one
    // reaches lengthInSamples exactly, while the thumbnail's moves in whole entries.
    std::atomic<juce::int64> numSamplesFinished { 0 };
    double sampleRate = 0;
    int numChannels = 0;

private:
    /** Reader lock held. */
    void openReaderIfNeeded()
    {
        if (reader != nullptr || inputSource == nullptr)
            return;

        if (auto* stream = inputSource->createInputStream())
            reader.reset (owner.formatManager.createReaderFor (std::unique_ptr<juce::InputStream> (stream)));

        // Set even when opening failed; useTimeSlice then simply tries again later.
        lastReaderUseTime = juce::Time::getApproximateMillisecondCounter();
    }

    /** Reads one slice into the summary; answers whether the file is done. Reader lock held
        (and let go while the levels are stored, so that the two locks are never taken in the
        other order). */
    bool summariseNextBlock()
    {
        auto numToDo = juce::jmin (lengthInSamples - numSamplesFinished,
                                   (juce::int64) owner.samplesPerThumbSample * thumbSamplesPerSlice);

        if (numToDo > 0)
        {
            const auto spts = (juce::int64) owner.samplesPerThumbSample.load();
            auto first = numSamplesFinished / spts;
            // Whole entries only. For a file of 1000 frames at 256 per entry this gives 1000 / 256
            // - 0 = 3; the last 232 frames get no entry but still count as done below, so that the
            // build ends.
            auto count = (int) ((numSamplesFinished + numToDo) / spts - first);

            if (count > 0)
            {
                // One read per slice: the scan of each 256 frames then runs in memory.
                auto numFrames = (int) (count * spts);
                // The last argument lets the buffer keep its memory from slice to slice, since the
                // frame count changes only for a shorter slice.
                sliceBuffer.setSize (summarisedChannels, numFrames, false, false, true);
                reader->read (&sliceBuffer, 0, numFrames, first * spts, true, true);

                for (int c = 0; c < summarisedChannels; ++c)
                {
                    // Both rows are filled whatever the file holds; storeLevels keeps to the
                    // thumbnail's channel count, so a mono file's second row is dropped.
                    levels[c].resize ((size_t) count);

                    for (int i = 0; i < count; ++i)
                    {
                        auto range = sliceBuffer.findMinMax (c, i * (int) spts, (int) spts);
                        levels[c][(size_t) i] = LevelPair::pack (range.getStart(), range.getEnd());
                    }
                }

                const LevelPair* values[] = { levels[0].data(), levels[1].data() };
                // storeLevels takes the thumbnail's lock, which a drawing thread may hold while it
                // waits for this one in readLevelsDirect; keeping both would deadlock. The levels
                // stay valid meanwhile because only the cache thread touches them. The lock is
                // taken again at the end of this block.
                const juce::ScopedUnlock su (readerLock);
                owner.storeLevels (values, (int) first, summarisedChannels, count);
            }

            numSamplesFinished += numToDo;
            lastReaderUseTime = juce::Time::getApproximateMillisecondCounter();
        }

        return numSamplesFinished >= lengthInSamples;
    }

    FervalineThumbnail& owner;
    std::unique_ptr<juce::InputSource> inputSource;
    std::unique_ptr<juce::AudioFormatReader> reader;
    // Guards the reader, which is opened, used and closed from both the cache thread and the
    // thread that draws.
    juce::CriticalSection readerLock;
    std::atomic<juce::uint32> lastReaderUseTime { 0 };

    juce::AudioBuffer<float> sliceBuffer;                  // the cache thread's alone
    std::vector<LevelPair> levels[summarisedChannels];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelDataSource)
};

//==============================================================================
FervalineThumbnail::FervalineThumbnail (juce::AudioFormatManager& readFormats, FervalineThumbnailCache& c)
    : formatManager (readFormats), cache (c), window (std::make_unique<PixelCache>())
{
}

// Clearing here stops the background work while the members it uses still exist.
FervalineThumbnail::~FervalineThumbnail()
{
    clear();
}

void FervalineThumbnail::clear()
{
    // Must come before the lock is taken: destroying the source waits for a running slice, and
    // that slice may itself be waiting for the lock in storeLevels.
    source.reset();
    const juce::ScopedLock sl (lock);
    emptySummary();
}

// Called with the lock held. samplesPerThumbSample is kept, so the next source uses the same
// resolution unless loadFrom replaces it.
void FervalineThumbnail::emptySummary()
{
    window->cacheNeedsRefilling = true;
    channels.clear();
    numChannels = 0;
    totalSamples = 0;
    numSamplesFinished = 0;
    sampleRate = 0;
    sendChangeMessage();    // posts only when someone listens
}

// Adds channels until there are numChannels, which must be set first. Channels already present,
// such as those of a loaded summary, keep their size and contents.
void FervalineThumbnail::createChannels (int numEntries)
{
    while (channels.size() < numChannels)
        channels.add (new ChannelLevels (numEntries));
}

// The old source and summary are gone even if the new one is null or unreadable, in which case the
// answer is false.
bool FervalineThumbnail::setSource (juce::InputSource* newSource)
{
    clear();
    return newSource != nullptr && attachSource (new LevelDataSource (*this, newSource));
}

void FervalineThumbnail::setReader (juce::AudioFormatReader* newReader, juce::int64 hash)
{
    clear();

    if (newReader != nullptr)
        attachSource (new LevelDataSource (*this, newReader, hash));
}

// Owns the new source from the first line. A complete stored summary with a rate is used as it is,
// and the file is not opened until a close-up needs it; otherwise the build starts from the count
// that loadThumb left, which was zeroed beforehand.
bool FervalineThumbnail::attachSource (LevelDataSource* newSource)
{
    std::unique_ptr<LevelDataSource> s (newSource);
    numSamplesFinished = 0;

    // A stored summary without a rate (a file cut off inside its header) is built again rather
    // than shown empty for good.
    if (cache.loadThumb (*this, s->hashCode) && isFullyLoaded() && sampleRate > 0)
    {
        source = std::move (s);
        source->takeShapeOf (*this);
    }
    else
    {
        source = std::move (s);
        // Held across initialise, which may start the cache thread at once: storeLevels then waits
        // until the channels exist. Without this the first levels would find no channel to go into
        // and be lost.
        const juce::ScopedLock sl (lock);
        source->initialise (numSamplesFinished);
        totalSamples = source->lengthInSamples;
        numChannels = source->numChannels;
        sampleRate = source->sampleRate;
        // The extra entry leaves room for a partial block at the end and gives even an empty
        // signal one entry: 1000 frames at 256 per entry make 3 + 1 = 4.
        createChannels ((int) (totalSamples / samplesPerThumbSample) + 1);
    }

    return sampleRate > 0 && totalSamples > 0;
}

//==============================================================================
bool FervalineThumbnail::loadFrom (juce::InputStream& rawInput)
{
    juce::BufferedInputStream input (rawInput, 4096);

    for (auto c : { 'j', 'a', 't', 'm' })
        if (input.readByte() != c)
            return false;

    auto newSamplesPerThumbSample = input.readInt();
    auto newTotal = input.readInt64();
    auto newFinished = input.readInt64();
    auto numEntries = input.readInt();
    auto newNumChannels = input.readInt();
    auto newRate = input.readInt();
    input.skipNextBytes (headerReservedBytes);

    // The counts come from a file: they must fit it before anything is allocated for them.
    auto numBytesLeft = input.getNumBytesRemaining();
    // Computed in 64 bits: 2,000,000,000 entries of 2 channels come to 8,000,000,000 bytes, more
    // than an int can hold.
    auto entryBytes = (juce::int64) numEntries * newNumChannels * 2;

    if (newNumChannels < 0 || newNumChannels > maxStoredChannels || numEntries < 0
         || (numBytesLeft >= 0 ? entryBytes > numBytesLeft : numEntries > maxEntriesOfUnsizedStream)
         || (newNumChannels > 0 && newSamplesPerThumbSample <= 0))
        return false;

    // The old summary is replaced only from here on, so a stream refused above leaves the
    // thumbnail as it was.
    const juce::ScopedLock sl (lock);
    emptySummary();

    // A summary without channels may carry 0 here; the current value is kept because it serves as
    // a divisor elsewhere.
    if (newSamplesPerThumbSample > 0)
        samplesPerThumbSample = newSamplesPerThumbSample;

    totalSamples = newTotal;
    numSamplesFinished = newFinished;
    numChannels = newNumChannels;
    sampleRate = newRate;
    createChannels (numEntries);

    // The file holds sample by sample, channel by channel; read in chunks of whole samples.
    const int samplesPerChunk = 4096;
    juce::HeapBlock<juce::int8> chunk ((size_t) samplesPerChunk * (size_t) juce::jmax (1, newNumChannels) * 2);

    for (int i = 0; i < numEntries && newNumChannels > 0; i += samplesPerChunk)
    {
        auto n = juce::jmin (samplesPerChunk, numEntries - i);
        auto bytes = n * newNumChannels * 2;

        if (input.read (chunk, bytes) != bytes)
            break;   // a stream of unknown size that ends early keeps zeros for the rest

        for (int c = 0; c < newNumChannels; ++c)
        {
            auto* dest = channels.getUnchecked (c)->getData() + i;

            // Each entry is a low byte and a high byte. In stereo, entry 3 of channel 1 sits at (3
            // * 2 + 1) * 2 = 14 and 15 of the chunk.
            for (int j = 0; j < n; ++j)
                dest[j] = { chunk[(j * newNumChannels + c) * 2], chunk[(j * newNumChannels + c) * 2 + 1] };
        }
    }

    return true;
}

// Writes the header fields in the order and sizes in which loadFrom reads them, so a change to one
// needs the same change in the other. The lock is held throughout, which keeps counts and levels
// consistent but makes a writer wait for the output stream.
void FervalineThumbnail::saveTo (juce::OutputStream& output) const
{
    const juce::ScopedLock sl (lock);
    // The first channel sets the length for all: longer channels are cut to it and shorter ones
    // padded.
    auto numEntries = channels.isEmpty() ? 0 : channels.getFirst()->getSize();
    auto numChans = channels.size();

    output.write ("jatm", 4);
    output.writeInt (samplesPerThumbSample);
    output.writeInt64 (totalSamples);
    output.writeInt64 (numSamplesFinished);
    output.writeInt (numEntries);
    output.writeInt (numChans);
    // Stored in whole hertz; a fraction is dropped.
    output.writeInt ((int) sampleRate);
    output.writeRepeatedByte (0, headerReservedBytes);

    const int samplesPerChunk = 4096;
    juce::HeapBlock<juce::int8> chunk ((size_t) samplesPerChunk * (size_t) juce::jmax (1, numChans) * 2);

    for (int i = 0; i < numEntries && numChans > 0; i += samplesPerChunk)
    {
        auto n = juce::jmin (samplesPerChunk, numEntries - i);

        for (int c = 0; c < numChans; ++c)
        {
            auto* ch = channels.getUnchecked (c);

            for (int j = 0; j < n; ++j)
            {
                // A channel may lag behind the first while a writer feeds them.
                auto p = i + j < ch->getSize() ? ch->getData()[i + j] : LevelPair();
                chunk[(j * numChans + c) * 2] = p.minValue;
                chunk[(j * numChans + c) * 2 + 1] = p.maxValue;
            }
        }

        output.write (chunk, (size_t) (n * numChans * 2));
    }
}

//==============================================================================
int FervalineThumbnail::getNumChannels() const noexcept             { return numChannels; }
juce::int64 FervalineThumbnail::getNumSamplesFinished() const noexcept  { return numSamplesFinished; }
juce::int64 FervalineThumbnail::getTotalSamples() const noexcept    { return totalSamples; }
double FervalineThumbnail::getSampleRate() const noexcept           { return sampleRate; }

double FervalineThumbnail::getTotalLength() const noexcept
{
    // Loaded once, so that the value tested is also the value divided by.
    auto rate = sampleRate.load();
    return rate > 0 ? (double) totalSamples / rate : 0.0;
}

bool FervalineThumbnail::isFullyLoaded() const noexcept
{
    // Allows for up to one entry of frames at the end, which the file scan leaves out. With 1000
    // frames at 256 per entry the count stops at 768, and 768 >= 1000 - 256 holds. An empty
    // thumbnail counts as loaded too, which is why attachSource also checks the rate.
    return numSamplesFinished >= totalSamples - samplesPerThumbSample;
}

juce::int64 FervalineThumbnail::getHashCode() const
{
    return source != nullptr ? source->hashCode : 0;
}

float FervalineThumbnail::getApproximatePeak() const
{
    const juce::ScopedLock sl (lock);
    int peak = 0;

    for (auto* c : channels)
        peak = juce::jmax (peak, c->getPeakLevel());

    // A low of -128 gives a peak of 128; the limit brings it to 127, so the answer stays within 0
    // to 1.
    return (float) juce::jlimit (0, 127, peak) / 127.0f;
}

void FervalineThumbnail::getApproximateMinMax (double startTime, double endTime, int channelIndex,
                                               float& minValue, float& maxValue) const noexcept
{
    const juce::ScopedLock sl (lock);
    minValue = maxValue = 0;
    auto rate = sampleRate.load();
    auto spts = samplesPerThumbSample.load();

    if (! juce::isPositiveAndBelow (channelIndex, channels.size()) || rate <= 0 || spts <= 0)
        return;

    // Times from outside (a file's claimed length, a caller's range) can lie beyond any index.
    auto toIndex = [] (double position)
    {
        // Converting an out-of-range double to int is undefined, so the bounds are tested first;
        // negative positions become 0, and so does NaN, which fails both comparisons.
        return position >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                     : (position > 0 ? (int) position : 0);
    };

    auto start = toIndex (rate * startTime / spts);
    // At 44,100 Hz and 256 frames per entry, 1 s to 2 s gives a start of 44100 / 256 = 172 and an
    // end of (88200 + 255) / 256 = 345, both included.
    auto end = toIndex ((rate * endTime + spts - 1) / spts);
    auto range = channels.getUnchecked (channelIndex)->getLevelRange (start, end);
    // Dividing by 128 maps -128 to -1.0 and 127 to about 0.992.
    minValue = range.minValue / 128.0f;
    maxValue = range.maxValue / 128.0f;
}

//==============================================================================
void FervalineThumbnail::reset (int newNumChannels, double newSampleRate, juce::int64 newTotalSamples)
{
    clear();
    const juce::ScopedLock sl (lock);
    numChannels = juce::jmax (0, newNumChannels);
    sampleRate = newSampleRate;
    totalSamples = newTotalSamples;
    numSamplesFinished = 0;
    createChannels ((int) (juce::jmax ((juce::int64) 0, newTotalSamples) / samplesPerThumbSample) + 1);
}

void FervalineThumbnail::addBlock (juce::int64 startSample, const juce::AudioBuffer<float>& buffer,
                                   int startOffsetInBuffer, int numSamples)
{
    const juce::int64 spts = samplesPerThumbSample;
    const auto endSample = startSample + numSamples;
    // The range is widened to whole entries. Frames 300 to 800 at 256 per entry give first = 1 and
    // last = (800 + 255) / 256 = 4, so entries 1, 2 and 3 are written.
    auto first = startSample / spts;
    auto last = (endSample + spts - 1) / spts;
    auto count = (int) (last - first);
    auto numChans = juce::jmin (buffer.getNumChannels(), (int) numChannels, maxStoredChannels);

    if (count <= 0 || numChans <= 0)
        return;

    // Fixed-size pieces on the stack: a writer's thread feeds this and must not allocate here.
    constexpr int piece = 32;
    LevelPair values[maxStoredChannels][piece];
    const LevelPair* rows[maxStoredChannels];

    for (int c = 0; c < numChans; ++c)
        rows[c] = values[c];

    // An entry covers spts frames of the source: a block that is smaller or not aligned fills
    // only part of its first and last entries, and an earlier block may have filled the rest
    // of the first one already.
    const juce::ScopedLock sl (lock);

    for (int done = 0; done < count; done += piece)
    {
        auto n = juce::jmin (piece, count - done);

        for (int c = 0; c < numChans; ++c)
        {
            for (int j = 0; j < n; ++j)
            {
                const auto entry = first + done + j;
                // Clips each entry to the frames this block really has: in the example above entry
                // 1 is scanned from 300 to 512 and entry 3 from 768 to 800.
                const auto from = juce::jmax (entry * spts, startSample);
                const auto to = juce::jmin ((entry + 1) * spts, endSample);
                auto range = buffer.findMinMax (c, startOffsetInBuffer + (int) (from - startSample), (int) (to - from));
                auto pair = LevelPair::pack (range.getStart(), range.getEnd());

                // True only for an entry that begins before the block. If the next block starts at
                // 800, entry 3 begins at 768 and is merged with its stored levels; an entry that
                // starts inside the block is replaced.
                if (from > entry * spts && c < channels.size())
                {
                    auto& levels = *channels.getUnchecked (c);

                    if (entry < levels.getSize())
                    {
                        auto earlier = levels.getData()[entry];

                        if (! earlier.isEmpty())
                            pair = { juce::jmin (pair.minValue, earlier.minValue), juce::jmax (pair.maxValue, earlier.maxValue) };
                    }
                }

                values[c][j] = pair;
            }
        }

        // Takes the same lock again, which juce::CriticalSection allows on the thread that holds
        // it.
        storeLevels (rows, (int) first + done, numChans, n);
    }
}

// The common end of both feeding routes, callable from any thread. Channels beyond those passed in
// keep their old levels.
void FervalineThumbnail::storeLevels (const LevelPair* const* values, int thumbIndex, int numChans, int numValues)
{
    const juce::ScopedLock sl (lock);

    for (int i = juce::jmin ((int) numChannels, numChans, channels.size()); --i >= 0;)
        channels.getUnchecked (i)->setLevels (thumbIndex, values[i], numValues);

    const juce::int64 spts = samplesPerThumbSample;
    auto start = thumbIndex * spts;
    auto end = (thumbIndex + numValues) * spts;

    // Progress moves only when the new entries touch the point reached so far. At 256 frames per
    // entry with 512 finished, entries 2 and 3 cover 512 to 1024 and move it to 1024, while entry
    // 5 alone starts at 1280 and leaves it.
    if (numSamplesFinished >= start && numSamplesFinished < end)
        numSamplesFinished = end;

    // A signal longer than announced extends the total, in steps of whole entries.
    totalSamples = juce::jmax (numSamplesFinished.load(), totalSamples.load());
    window->cacheNeedsRefilling = true;
    sendChangeMessage();
}

//==============================================================================
bool FervalineThumbnail::refillWindow (int numPixels, double startTime, double endTime)
{
    auto& w = *window;
    auto rate = sampleRate.load();
    auto timePerPixel = (endTime - startTime) / numPixels;

    if (numPixels <= 0 || timePerPixel <= 0 || rate <= 0)
    {
        w.cacheNeedsRefilling = true;
        return false;
    }

    // Exact comparison of the doubles is enough: drawChannels passes the same times for each
    // channel, so the first call fills the rows and the others reuse them.
    if (numPixels == w.numCachedPixels && numChannels == w.numChannelsCached
         && startTime == w.cachedStart && timePerPixel == w.cachedTimePerPixel
         && ! w.cacheNeedsRefilling)
        return true;

    w.numCachedPixels = numPixels;
    w.numChannelsCached = numChannels;
    w.cachedStart = startTime;
    w.cachedTimePerPixel = timePerPixel;
    w.cacheNeedsRefilling = false;
    w.data.assign ((size_t) numChannels * (size_t) numPixels, LevelPair());

    const double spts = samplesPerThumbSample;
    auto numChans = juce::jmin ((int) numChannels, channels.size());

    // At 44,100 Hz and 256 frames per entry, 0.01 s per pixel is 441 frames and the summary
    // suffices; 0.001 s is about 44 frames and the file is read. Without a source the summary has
    // to serve at any zoom.
    if (timePerPixel * rate > spts || source == nullptr)
    {
        for (int c = 0; c < numChans; ++c)
        {
            auto* row = w.getRow (c);
            auto& levels = *channels.getUnchecked (c);

            for (int p = 0; p < numPixels; ++p)
            {
                auto from = juce::roundToInt ((startTime + p * timePerPixel) * rate / spts);
                // The end entry is included, so neighbouring columns share one and their levels
                // overlap. At 441 frames per pixel and 256 per entry the first column takes
                // entries 0 to 2 and the second 2 to 3. A negative start yields an empty column.
                auto to = juce::roundToInt ((startTime + (p + 1) * timePerPixel) * rate / spts);
                row[p] = levels.getLevelRange (from, to);
            }
        }

        return true;
    }

    // Zoomed in beyond the summary: read the file, and join each column to its neighbour.
    juce::Range<float> ranges[summarisedChannels], previous[summarisedChannels];
    bool hasPrevious = false;

    for (int p = 0; p < numPixels; ++p)
    {
        auto s = (juce::int64) juce::roundToInt ((startTime + p * timePerPixel) * rate);
        auto next = (juce::int64) juce::roundToInt ((startTime + (p + 1) * timePerPixel) * rate);

        if (s < 0)
            continue;

        if (s >= source->lengthInSamples)
        {
            for (int c = 0; c < numChannels; ++c)
                w.getRow (c)[p] = {};

            continue;
        }

        // Asks for at least one frame, because at extreme zoom several columns round to the same
        // position: at 0.441 frames per pixel, columns 0 and 1 both start at frame 0.
        auto numRanges = source->readLevelsDirect (s, juce::jmax ((juce::int64) 1, next - s), ranges);

        // At most two channels come back from a direct read; rows of further channels keep the
        // value assigned above.
        for (int c = 0; c < juce::jmin ((int) numChannels, numRanges); ++c)
        {
            auto lo = ranges[c].getStart(), hi = ranges[c].getEnd();

            if (hasPrevious)
            {
                // Stretches the column just far enough to touch the one before. After 0.1 to 0.2,
                // a column of 0.5 to 0.6 becomes 0.2 to 0.6.
                lo = juce::jmin (previous[c].getEnd(), lo);
                hi = juce::jmax (previous[c].getStart(), hi);
            }

            w.getRow (c)[p] = LevelPair::pack (lo, hi);
            // The range as read, not the stretched one, so that the stretching does not build up
            // from column to column.
            previous[c] = ranges[c];
        }

        // A read that gave nothing breaks the chain, and the next column is not joined to old
        // values.
        hasPrevious = numRanges > 0;
    }

    return true;
}

// Keeps the lock from the refill to the last read of the row, since a writer could otherwise
// replace the view midway. The drawing style picks separate one-pixel columns (0) or a filled
// outline.
void FervalineThumbnail::drawChannel (juce::Graphics& g, const juce::Rectangle<int>& area, double startTime,
                                      double endTime, int channelNum, float verticalZoomFactor)
{
    const juce::ScopedLock sl (lock);

    if (! refillWindow (area.getWidth(), startTime, endTime)
         || ! juce::isPositiveAndBelow (channelNum, window->numChannelsCached))
        return;

    const bool outline = getWaveformDrawingStyle() != 0;
    auto clip = g.getClipBounds();

    // An edge change at column i slopes from i - 0.5 to i + 0.5, reaching into the column before
    // it; the column just right of the clip must therefore take part.
    if (outline)
        clip.setWidth (clip.getWidth() + 1);

    auto visible = area.withWidth (juce::jmin (area.getWidth(), window->numCachedPixels)).getIntersection (clip);

    if (visible.isEmpty())
        return;

    const float top = (float) area.getY(), bottom = (float) area.getBottom();
    const float midY = (top + bottom) / 2.0f;
    // The 256 level steps span the area's height at a zoom of 1: with 100 pixels, a high of 127
    // reaches about 49.6 above the middle and a low of -128 reaches 50 below.
    const float scale = (bottom - top) * verticalZoomFactor / 256.0f;
    // Shifted so that the row can be indexed by the x coordinate; only x inside visible may be
    // used.
    const auto* row = window->getRow (channelNum) - area.getX();

    auto topEdge = [&] (int x)      { return juce::jmax (top, midY - row[x].maxValue * scale - 0.3f); };
    auto bottomEdge = [&] (int x)   { return juce::jmin (bottom, midY - row[x].minValue * scale + 0.3f); };

    if (! outline)
    {
        juce::RectangleList<float> columns;

        for (int x = visible.getX(); x < visible.getRight(); ++x)
        {
            if (row[x].isEmpty())
                continue;

            auto y1 = topEdge (x), y2 = bottomEdge (x);

            // Fails for a column whose levels the zoom has pushed wholly outside the area, where
            // the clamped edges cross.
            if (y2 > y1)
                columns.addWithoutMerging ({ (float) x, y1, 1.0f, y2 - y1 });
        }

        DirectPixelFills (g).fillRectList (columns);
        return;
    }

    // One outline per run of drawn columns: along the tops, back along the bottoms. Vertices sit
    // at column centres where an edge changes, so that flat stretches stay flat.
    juce::Path path;

    for (int x = visible.getX(); x < visible.getRight();)
    {
        if (row[x].isEmpty())
        {
            ++x;
            continue;
        }

        auto runStart = x;

        while (x < visible.getRight() && ! row[x].isEmpty())
            ++x;

        auto runEnd = x;
        path.startNewSubPath ((float) runStart, topEdge (runStart));

        for (int i = runStart + 1; i < runEnd; ++i)
        {
            if (topEdge (i) != topEdge (i - 1))
            {
                // With tops of 10, 10 and 20 from column 5, the outline starts at (5, 10), runs to
                // (6.5, 10), slopes to (7.5, 20) and ends at (8, 20).
                path.lineTo ((float) i - 0.5f, topEdge (i - 1));
                path.lineTo ((float) i + 0.5f, topEdge (i));
            }
        }

        path.lineTo ((float) runEnd, topEdge (runEnd - 1));
        path.lineTo ((float) runEnd, bottomEdge (runEnd - 1));

        for (int i = runEnd - 2; i >= runStart; --i)
        {
            if (bottomEdge (i) != bottomEdge (i + 1))
            {
                // Going right to left, i + 1.5 is the centre of the column just left and i + 0.5
                // that of column i, mirroring the top edge.
                path.lineTo ((float) i + 1.5f, bottomEdge (i + 1));
                path.lineTo ((float) i + 0.5f, bottomEdge (i));
            }
        }

        path.lineTo ((float) runStart, bottomEdge (runStart));
        path.closeSubPath();
    }

    g.fillPath (path);
}

void FervalineThumbnail::drawChannels (juce::Graphics& g, const juce::Rectangle<int>& area, double startTime,
                                       double endTime, float verticalZoomFactor)
{
    auto numChans = (int) numChannels;

    for (int c = 0; c < numChans; ++c)
    {
        // Both edges come from the same formula, so rounding leaves no gap or overlap: a height of
        // 101 for two channels splits into 50 and 51.
        auto y1 = area.getY() + c * area.getHeight() / numChans;
        auto y2 = area.getY() + (c + 1) * area.getHeight() / numChans;
        drawChannel (g, { area.getX(), y1, area.getWidth(), y2 - y1 }, startTime, endTime, c, verticalZoomFactor);
    }
}

//==============================================================================
float getProportionComplete (const FervalineThumbnail& thumb) noexcept
{
    // At least 1, so that an empty thumbnail answers 0 instead of dividing by zero.
    auto total = juce::jmax ((juce::int64) 1, thumb.getTotalSamples());
    return juce::jlimit (0.0f, 1.0f, (float) ((double) thumb.getNumSamplesFinished() / (double) total));
}

} // namespace fervaline_engine
