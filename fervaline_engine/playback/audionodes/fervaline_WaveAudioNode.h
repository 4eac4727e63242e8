#pragma once

#include "fervaline_AudioNode.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/model/clips/fervaline_LiveClipLevel.h>
#include <fervaline_engine/utilities/fervaline_AudioScratchBuffer.h>

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Plays a region of an audio file through the audio-file cache: the clip's edit range, an offset
    into the source, a speed factor and an optional loop, with the clip's live gain, pan and mute.
    Each output channel has its own four-point interpolator; after a jump, a wrap or a missed read
    the node's own output fades in from its last sample, so that nothing clicks.

    Made by the clip on the message thread and owned by the playback tree. prepareAudioNodeToPlay
    takes a cache reader and the file's rate and channels (the audio thread never asks the file
    manager); rendering runs on the audio, a mixer or a render thread and allocates nothing.
*/
class WaveAudioNode  : public AudioNode
{
public:
    /** loopStart and loopEnd are in source seconds before the speed is applied; equal values mean
        no loop. A speed that is not a positive number plays nothing. */
    WaveAudioNode (const AudioFile&, LiveClipLevel, bool useLeftChannel, bool useRightChannel,
                   double editStart, double editEnd, double offset,
                   double loopStart, double loopEnd, double speedRatio);
    ~WaveAudioNode() override;

    //==============================================================================
    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void visitNodes (Visitor&) override;
    bool isReadyToRender() override;
    void prepareForNextBlock (const NodeRenderContext&) override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    //==============================================================================
    static constexpr int maxChannels = 8;
    static constexpr int liveReadTimeoutMs = 3, renderReadTimeoutMs = 5000;

    /** How long before a transport loop's end the reader asks for the loop's start to be ready. */
    static constexpr double loopWrapLeadSeconds = 1.0;
    static constexpr int discontinuityFadeSamples = 10, scrubOrMissFadeSamples = 40;
    static constexpr float scrubGain = 0.4f;

    /** How many frames after it is fed the four-point interpolator gives a frame out. */
    static constexpr int interpolatorDelayFrames = 2;

    const AudioFile& getFile() const noexcept               { return file; }

    /** The cache's reader of the file once prepared (null before, or when it cannot be read). */
    AudioFileCache::Reader* getReader() const noexcept      { return reader.get(); }
    double getOffset() const noexcept                       { return offset; }
    double getSpeedRatio() const noexcept                   { return speedRatio; }
    juce::Range<double> getLoopRange() const noexcept       { return loopRange; }

    /** The source frame (unrounded) played at an edit time. */
    double getSourceSample (double editTime) const noexcept;

protected:
    //==============================================================================
    /** Renders the part of a block that covers the edit range (a, b). */
    virtual void renderSection (const NodeRenderContext&, double a, double b);

    /** Where reading starts relative to the block's first source frame: the four-point
        interpolator gives out each frame two frames after it was fed, so feeding it two frames
        ahead puts every output sample exactly at its own source position. */
    virtual juce::int64 getReadAheadOffset() const noexcept     { return interpolatorDelayFrames; }

    /** False when the section must render nothing (no destination, no reader, past the clip's end). */
    bool canRenderSection (const NodeRenderContext&, double a);

    /** Reads numFrames from the source frame start into the first channels of the scratch view. */
    bool readSource (const NodeRenderContext&, AudioFileCache::Reader&, juce::int64 start,
                     juce::AudioBuffer<float>& sourceView, int numFrames);

    /** True when the section plays one source frame per output sample: the node's speed and
        the file's rate give one frame per sample (give or take rounding noise), and the section
        runs at the rate the node was prepared with. */
    bool playsFramesAsTheyAre (const NodeRenderContext&, double a, double b) const noexcept;

    /** At one frame per sample, the source frame under the section's first sample (before the
        reader's loop wraps it). */
    juce::int64 getFrameAtSectionStart (double a) const noexcept;

    /** How many samples of this node's output fade in from its last sample: none in a section
        that follows the last one or that starts the clip, 10 after a jump or a wrap, 40 while
        scrubbing or after a missed read. Forgets the last sample when this node was silent
        since it was played. */
    int getBlendLength (const NodeRenderContext&, double a, bool readSucceeded) noexcept;

    /** Adds the section's frames from firstFrame on, one per sample, with gain and blend. */
    void copySection (const NodeRenderContext&, double a, AudioFileCache::Reader&, juce::int64 firstFrame);

    /** Interpolates the source (from firstInput) into each destination channel at the ratio,
        applies gain and the blend on this node's own output, and adds it to the destination.
        With copy the source holds the block's own frames from firstInput (two more at its end):
        they are taken as they are, and the interpolators are fed the frames they would have
        taken, so a later block at another speed goes on seamlessly. */
    void addInterpolated (const NodeRenderContext&, const juce::AudioBuffer<float>& source, int firstInput,
                          double ratio, int blendLength, juce::AudioBuffer<float>& outputView,
                          bool copy = false);

    /** Runs a section with scratch views: the source (min (destination channels, 2) channels of
        numSourceFrames) and this node's output (one channel per destination channel). */
    template <typename Function>
    void withScratch (const NodeRenderContext& rc, int numSourceFrames, Function&& function)
    {
        auto numSource = juce::jmin (rc.destBuffer->getNumChannels(), 2);
        auto numOutput = juce::jmin (rc.destBuffer->getNumChannels(), maxChannels);
        numSourceFrames = juce::jmax (1, numSourceFrames);

        AudioScratchBuffer scratch (numSource + numOutput, juce::jmax (numSourceFrames, rc.bufferNumSamples));
        auto* const* channels = scratch.buffer.getArrayOfWritePointers();

        // Views onto the one borrowed block (their channel tables live inside the view objects).
        juce::AudioBuffer<float> source (channels, numSource, numSourceFrames);
        juce::AudioBuffer<float> output (channels + numSource, numOutput, rc.bufferNumSamples);
        function (source, output);
    }

    bool updateFileSampleRate();

    //==============================================================================
    const juce::Range<double> editRange;
    juce::Range<double> loopRange;
    const double offset, speedRatio;
    const AudioFile file;
    const LiveClipLevel level;
    std::atomic<double> fileSampleRate { 0.0 };     // written while preparing, and by the render thread once the reader knows it
    int fileNumChannels = 0;
    const bool useLeftChannel, useRightChannel;
    AudioFileCache::Reader::Ptr reader;
    juce::LagrangeInterpolator interpolators[maxChannels];
    float lastSample[maxChannels] = {};

    double outputSampleRate = 0.0;          // the rate the node was prepared with
    double lastSectionEnd = 0.0;            // stream time where the last section ended
    static constexpr int interpolatorMemory = 5;   // the four-point interpolator's history

    /** Frames read before a copied block, so that the interpolators' history is there. */
    static constexpr int copyLeadInFrames = interpolatorMemory - interpolatorDelayFrames;

    /** Frames per sample this close to 1 are 1: what is left is rounding in the rates and speed. */
    static constexpr double unitSpeedTolerance = 1.0e-9;

private:
    void resetInterpolators() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveAudioNode)
};

} // namespace fervaline_engine
