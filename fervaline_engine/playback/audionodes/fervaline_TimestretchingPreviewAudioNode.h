#pragma once

#include "fervaline_AudioNode.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>

#include <atomic>

namespace fervaline_engine
{

class AudioClipBase;

//==============================================================================
/**
    Plays a previewed file stretched while it plays, so that a loop is heard at the Edit's tempo
    and in its key before it is dropped into the arrangement: the only node that time-stretches
    live. The source is read through the audio-file cache, stretched in blocks of at most 512
    frames at the output rate (the pitch also makes up for a source rate that differs) and
    passed through a FIFO; the reader moves only when the play head jumps.

    Made by the clip on the message thread (which copies everything it needs of the clip) and
    owned by the playback tree; prepared on the message thread, rendered on the audio thread
    without allocating. Reads wait at most 3 ms for the cache. Without a stretcher (mode 0, a
    refused rate or speed) the node plays silence.
*/
class TimestretchingPreviewAudioNode  : public AudioNode
{
public:
    explicit TimestretchingPreviewAudioNode (AudioClipBase&);
    ~TimestretchingPreviewAudioNode() override;

    //==============================================================================
    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void visitNodes (Visitor&) override;
    bool isReadyToRender() override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    //==============================================================================
    /** Output time per source time (below 1 plays faster), at least 0.1. */
    float getSpeedRatio() const noexcept                { return speedRatio; }
    float getSemitones() const noexcept                 { return semitones; }

    /** What the stretcher was given once prepared: the time ratio including the rate ratio,
        and the pitch in semitones including the rate's octaves. */
    float getStretchSpeed() const noexcept              { return stretchSpeed; }
    float getStretchPitch() const noexcept              { return stretchPitch; }
    bool hasStretcher() const noexcept                  { return stretcherIsOk; }
    int getFifoCapacity() const noexcept                { return fifoCapacity; }

    /** How often the reader was moved because the play head jumped. */
    int getNumRepositions() const noexcept              { return numRepositions.load(); }

    /** The longest time one read waited for the cache, and how many reads gave up (audio thread). */
    double getLongestReadWaitMs() const noexcept        { return longestReadWaitMs.load(); }
    int getNumMissedReads() const noexcept              { return numMissedReads.load(); }

    static constexpr int maxBlockSize = 512;
    static constexpr int readTimeoutMs = 3;

private:
    //==============================================================================
    void reposition (double editTime);
    bool fillNextBlock();
    bool applySpeedAndPitch();

    const AudioFile file;
    const double sourceRate;
    const int numChannels;
    const TimeStretcher::Mode mode;
    const TimeStretcher::ElastiqueProOptions options;
    AudioFileCache::Reader::Ptr reader;

    double outputRate, rateRatio = 1.0, lastEditTime = -1.0;
    TimeStretcher stretcher;
    bool stretcherIsOk = false;
    float speedRatio = 1.0f, semitones = 0.0f, stretchSpeed = 1.0f, stretchPitch = 1.0f;

    int fifoCapacity = 8192, blockSize = maxBlockSize;
    juce::AbstractFifo fifo { 8192 + 1 };
    juce::AudioBuffer<float> fifoBuffer, inputScratch, outputScratch;

    // Counted by the render thread, read by tests and benches.
    std::atomic<int> numRepositions { 0 }, numMissedReads { 0 };
    std::atomic<double> longestReadWaitMs { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimestretchingPreviewAudioNode)
};

} // namespace fervaline_engine
