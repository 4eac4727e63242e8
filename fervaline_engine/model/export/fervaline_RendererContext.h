#pragma once

#include "fervaline_RenderTask.h"
#include "fervaline_DitherBank.h"

#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/model/tempo/fervaline_TempoPosition.h>

namespace fervaline_engine
{

//==============================================================================
/**
    One audio render of a RenderTask from set-up to the closed file: picks the file to write (a
    raw float first-pass file when a second pass will trim or normalise), prepares the graph and
    its plug-ins, renders and throws away a half-second pre-roll (as fast as the rest: no sleeps),
    writes exactly the asked length, lets the tail run on until it falls below -70 dB (or the tail
    allowance ends), measures the written audio's peak and RMS level and dithers it.

    Made by its task on the message thread (preparing the graph and the plug-ins needs it); the
    blocks and the destructor run on the task's job thread. After a failed set-up
    (errorMessage not empty) only the destructor may be called.
*/
class Renderer::RenderTask::RendererContext
{
public:
    RendererContext (RenderTask&, const Parameters&, AudioNode* graph, IncomingDataReceiver* liveReceiver);

    /** Stores the levels in the parameters, closes the file and runs the second pass (after a
        first pass that reached its end). */
    ~RendererContext();

    /** Renders one block; true when the render has ended (done, failed or stopped). */
    bool renderNextBlock (float& progress);

    juce::String errorMessage;

    //==============================================================================
    /** What a render of this length and block size does: the pre-roll's block count and the
        frames to write. */
    static int getPreRollBlockCount (double sampleRate, int blockSize) noexcept;
    static juce::int64 getFramesToWrite (const Parameters&) noexcept;

    /** The RMS floor of the peak: what a silent render measures. */
    static constexpr float initialPeak = 1.0e-4f;

private:
    //==============================================================================
    RenderTask& task;
    Parameters activeParams, finalParams;
    bool secondPassNeeded = false;
    AudioNode* graph;
    int channelCount = 2;
    std::unique_ptr<AudioFileWriter> writer;
    juce::ReferenceCountedArray<AudioFilter> offlineSwitchList;
    PlayHead playHead;
    std::unique_ptr<DitherBank> ditherBank;
    juce::AudioBuffer<float> blockBuffer;
    juce::Array<juce::MidiMessage> midiMessages;
    NodeRenderContext blockContext;
    float silenceThreshold = 0.0f;
    double blockSeconds = 0.0;
    int preRollBlockCount = 0, blockMillis = 0;
    double lastBlockTime = 0.0, lastPauseTime = 0.0;
    static constexpr double pauseIntervalMs = 250.0;
    std::unique_ptr<TempoPosition> tempoCursor;
    float peak = initialPeak;
    double rmsSum = 0.0;
    juce::int64 rmsCount = 0;
    int preRollBlocksLeft = 0;
    double nextBlockStart = 0.0;
    juce::int64 framesLeftToWrite = 0, framesWritten = 0;
    std::unique_ptr<juce::TemporaryFile> firstPassFile;
    IncomingDataReceiver* liveReceiver = nullptr;
    bool graphPrepared = false;

    // The second pass runs only over a first pass that reached its end: after a failed set-up,
    // a failed write or a stop there is nothing to trim, and the first failure's message stays.
    bool firstPassComplete = false;

    bool stopAndDiscard();
    /** blockMagnitude: the block's peak when it is still what will be written, else below 0. */
    void measureAndWrite (int numFrames, float blockMagnitude);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererContext)
};

} // namespace fervaline_engine
