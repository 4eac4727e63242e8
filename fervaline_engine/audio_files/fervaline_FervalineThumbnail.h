#pragma once

// The thumbnail interfaces live in the toolkit's audio-utilities module, which brings the window
// module with it: only the thumbnail files include it, not the engine's shared header.
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <vector>

namespace fervaline_engine
{

class FervalineThumbnailCache;

//==============================================================================
/**
    A compact summary of an audio file for drawing its waveform: for every 256 frames and each of
    the first two channels, the lowest and highest sample as signed bytes.

    The summary is built from the file on the cache's time-slice thread in 65536-frame slices
    (each slice announced with a change message), or fed live by a writer (reset, addBlock), and
    stored through the FervalineThumbnailCache so that a file is summarised once. Drawing uses the
    summary when zoomed out and reads the file directly when a pixel spans fewer than 256 frames.

    Set up, drawn and cleared on the message thread; the summary is guarded by one lock, which the
    cache's thread (building) and a writer's thread (live feed) take too.
*/
class FervalineThumbnail  : public juce::AudioThumbnailBase
{
public:
    FervalineThumbnail (juce::AudioFormatManager& readFormats, FervalineThumbnailCache&);
    ~FervalineThumbnail() override;

    //==============================================================================
    /** The levels of one thumbnail sample; a pair whose minimum is not below its maximum is
        empty (not drawn). */
    struct LevelPair
    {
        juce::int8 minValue = 0, maxValue = 0;

        bool isEmpty() const noexcept               { return minValue >= maxValue; }
        static LevelPair pack (float minLevel, float maxLevel) noexcept;
        static LevelPair empty() noexcept           { return { 1, 0 }; }
    };

    /** The summary of one channel. */
    class ChannelLevels
    {
    public:
        explicit ChannelLevels (int numEntries)     { growTo (numEntries); }

        int getSize() const noexcept                { return (int) data.size(); }

        /** The lowest minimum and highest maximum over entries start … end (inclusive, end
            limited to the last entry); the empty pair for a range outside the data. */
        LevelPair getLevelRange (int start, int end) const noexcept;

        /** The largest magnitude of the summary, kept until the data changes. */
        int getPeakLevel() const noexcept;

        /** New entries are (0, 0). */
        void growTo (int numEntries);

        void setLevels (int index, const LevelPair* values, int numValues);
        LevelPair* getData() noexcept               { return data.data(); }
        const LevelPair* getData() const noexcept   { return data.data(); }

    private:
        std::vector<LevelPair> data;
        mutable int peakLevel = -1;
    };

    class LevelDataSource;
    class PixelCache;

    //==============================================================================
    void clear() override;
    bool setSource (juce::InputSource*) override;
    void setReader (juce::AudioFormatReader*, juce::int64 hashCode) override;

    /** Reads a "jatm" stream. False (thumbnail unchanged) for another tag, a header whose
        counts do not fit (more than 64 channels, a non-positive block size, more entries than
        the stream holds) or one that is cut off inside the entries. */
    bool loadFrom (juce::InputStream&) override;
    void saveTo (juce::OutputStream&) const override;

    int getNumChannels() const noexcept override;
    double getTotalLength() const noexcept override;
    bool isFullyLoaded() const noexcept override;
    juce::int64 getNumSamplesFinished() const noexcept override;
    juce::int64 getTotalSamples() const noexcept;
    double getSampleRate() const noexcept;
    float getApproximatePeak() const override;
    void getApproximateMinMax (double startTime, double endTime, int channelIndex,
                               float& minValue, float& maxValue) const noexcept override;
    juce::int64 getHashCode() const override;

    void drawChannel (juce::Graphics&, const juce::Rectangle<int>& area, double startTime, double endTime,
                      int channelNum, float verticalZoomFactor) override;
    void drawChannels (juce::Graphics&, const juce::Rectangle<int>& area, double startTime, double endTime,
                       float verticalZoomFactor) override;

    //==============================================================================
    /** Live feed from a writer: drops any source and starts an empty summary of that shape. */
    void reset (int numChannels, double sampleRate, juce::int64 totalSamplesInSource) override;

    /** Live feed, on the writer's thread: summarises the block's frames, which start at
        sampleNumberInSource. Allocates only when the summary grows past its size. */
    void addBlock (juce::int64 sampleNumberInSource, const juce::AudioBuffer<float>&,
                   int startOffsetInBuffer, int numSamples) override;

    /** Writes numValues pairs per channel from thumbIndex on and announces the change. */
    void storeLevels (const LevelPair* const* values, int thumbIndex, int numChannels, int numValues);

    /** Frames per thumbnail sample of the summaries this engine makes. */
    static constexpr int defaultSamplesPerThumbSample = 256;

    int getSamplesPerThumbSample() const noexcept      { return samplesPerThumbSample; }

private:
    //==============================================================================
    friend class LevelDataSource;
    bool attachSource (LevelDataSource*);
    void emptySummary();
    void createChannels (int numEntries);
    bool refillWindow (int numPixels, double startTime, double endTime);

    juce::AudioFormatManager& formatManager;
    FervalineThumbnailCache& cache;
    std::unique_ptr<LevelDataSource> source;
    std::unique_ptr<PixelCache> window;
    juce::OwnedArray<ChannelLevels> channels;

    // Changed under the lock; atomics so that the progress questions need not take it.
    std::atomic<int> samplesPerThumbSample { defaultSamplesPerThumbSample };   // a loaded stream's own
    std::atomic<juce::int64> totalSamples { 0 }, numSamplesFinished { 0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<double> sampleRate { 0 };
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineThumbnail)
};

//==============================================================================
/** Frames summarised ÷ total frames (the total taken as at least 1), within 0 … 1. */
float getProportionComplete (const FervalineThumbnail&) noexcept;

} // namespace fervaline_engine
