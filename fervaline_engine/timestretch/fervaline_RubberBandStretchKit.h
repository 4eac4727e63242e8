#pragma once

#include "fervaline_StretchKit.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace RubberBand { class RubberBandStretcher; }

namespace fervaline_engine
{

//==============================================================================
/**
    The stretch kit over the Rubber Band library, which works push and pull (feed any number of
    frames, take whatever is ready). A ring of output frames turns that into the kit's one block
    per call; the library's start delay is removed by padding its input with silence and
    dropping as many output frames as it reports, so output frame n always belongs to input
    time n × speed.

    The library always runs in its real-time form: speed and pitch may change between blocks,
    which the library's offline form does not allow.

    Created by StretchKit::create on any thread; afterwards one thread at a time, and the
    processing calls do not allocate (the library is held to a fixed process size).
*/
class RubberBandStretchKit  : public StretchKit
{
public:
    /** Arguments as StretchKit::create, which has already checked them. */
    RubberBandStretchKit (int blockSize, int numChannels, double sampleRate, int variant, float minimumStretchFactor);
    ~RubberBandStretchKit() override;

    //==============================================================================
    int getMaxFramesNeeded() const override             { return maxFramesNeeded; }
    int getFramesNeeded() override;
    void processData (const float* const* inputs, int numInputFrames, float* const* outputs) override;
    void flush (float* const* outputs) override;
    void reset() override;
    int setStretchPitchAndSync (float speedRatio, float& pitchFactor, bool synchronise) override;
    void setFormantShiftFactor (float factor) override;
    void setEnvelopeOrder (int order) override;
    void setStereoInputMode (bool midSide) override;

    /** Blocks that came out short because the library held back more than asked for; the
        missing frames were written as silence and their late audio dropped, so the timing
        stays right. Zero in normal use. */
    int getNumShortBlocks() const noexcept              { return numShortBlocks; }

private:
    //==============================================================================
    void createLibraryStretcher();
    void warmUp();
    void primeIfNeeded();
    int computeFramesNeeded() const;
    void feed (const float* const* inputs, int numFrames);
    void takeReadyOutput();
    void writeBlock (float* const* outputs);
    void applyFormants();

    const int blockSize, numChannels;
    const double sampleRate;
    const int variant;
    const float minimumStretchFactor;
    const int processChunk = 2048;
    int lookaheadLimit = 0, maxFramesNeeded = 0;

    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    bool midSide = false;
    double timeRatio = 1.0, pitchScale = 1.0, formantFactor = 1.0;
    int envelopeOrder = 64;

    juce::AudioBuffer<float> ring, scratch;
    int ringStart = 0, ringCount = 0;
    juce::HeapBlock<float*> channelPointers;
    juce::HeapBlock<const float*> inputPointers;

    int framesToDrop = 0, extraInput = 0, numShortBlocks = 0;
    bool needsPriming = true, finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RubberBandStretchKit)
};

} // namespace fervaline_engine
