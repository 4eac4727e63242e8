#pragma once

#include "fervaline_LoopData.h"
#include "../../audio_files/fervaline_AudioFileCache.h"
#include "../../timestretch/fervaline_TimeStretcher.h"

namespace fervaline_engine
{

class ProxyRenderingInfo;

//==============================================================================
/**
    One block of a clip during a stretched proxy render: reads its part of the source through the
    audio-file cache (looping the block's samples unless nothing follows it), stretches and
    pitches it to the block's speed and transpose in blocks of 1024 frames, fades the crossfaded
    ends, and adds the result into the render's blocks where it belongs in time.

    Owned by ProxyRenderingInfo::render on the job's pool thread; owns its reader, stretcher and
    buffers.
*/
class StretchSegment
{
public:
    StretchSegment (const AudioFile& source, const ProxyRenderingInfo&, int segmentIndex,
                    double sampleRate, int numChannels);
    ~StretchSegment();

    /** False when the source could not be opened or the stretcher refused the block's speed or
        pitch: the render must not write a proxy that leaves this block out. */
    bool isOk() const noexcept                  { return reader != nullptr && stretcherIsOk; }

    /** The end of the block in render time (seconds from the clip's start). */
    double getEnd() const noexcept              { return segment.getEnd(); }

    /** True once a read of the source was not served in time (a missing or vanished file). */
    bool hasReadFailed() const noexcept         { return readFailed; }

    /** Adds the block's audio that falls between the two render times (seconds from the clip's
        start) into the destination, whose length is one render block. */
    void renderNextBlock (juce::AudioBuffer<float>& destination, double startTime, double endTime);

    static constexpr int blockSize = 1024;

    /** True for a block at speed 1 with no pitch change: its frames are copied, not stretched. */
    bool passesFramesThrough() const noexcept   { return segment.speedRatio == 1.0f && segment.pitchChange == 0.0f; }

private:
    //==============================================================================
    void fillNextBlock();
    void renderFades();
    void applyFade (juce::int64 fadeStart, juce::int64 fadeEnd, bool rising);

    const LoopData::Block segment;
    const double sampleRate;
    const int crossfadeSamples;
    AudioFileCache::Reader::Ptr reader;
    TimeStretcher stretcher;
    bool stretcherIsOk = false, readFailed = false;
    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    juce::int64 outputPosition = 0;     // output samples made before the current block
    int numReady = 0, numConsumed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StretchSegment)
};

} // namespace fervaline_engine
