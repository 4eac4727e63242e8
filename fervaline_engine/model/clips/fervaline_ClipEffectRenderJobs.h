#pragma once

#include "fervaline_ClipEffect.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Writes a step's output to "temp_effect_<random hex>" beside its destination and moves it
    onto the destination only when the whole step succeeded, so that a cancelled or failed step
    never leaves a short file under the effect's name (which the chain would reuse as rendered).
    The file is deleted with this object when it was not moved. Owned by a step; its thread.
*/
class ClipEffectTemporaryOutput
{
public:
    explicit ClipEffectTemporaryOutput (const AudioFile& destination);
    ~ClipEffectTemporaryOutput();

    const AudioFile& getFile() const noexcept   { return temp; }

    /** Replaces the destination with the temporary file; false when that failed. */
    bool moveOntoDestination();

private:
    const AudioFile destination, temp;
    JUCE_DECLARE_NON_COPYABLE (ClipEffectTemporaryOutput)
};

//==============================================================================
/** Opens a WAV writer for a step: the source's rate, at least 16 bits, and the source's
    metadata unless it came from an AIFF header. Null when the writer cannot open. */
std::unique_ptr<AudioFileWriter> createClipEffectWriter (const AudioFile& target, const AudioFileInfo& sourceInfo,
                                                         int numChannels);

//==============================================================================
/**
    A step that reads its source block by block (32768 samples), lets the subclass transform
    each block, and appends it to its output. The block buffers come from the scratch pool.
    Render pool thread, one call at a time.
*/
class BlockBasedRenderJob  : public ClipEffect::ClipEffectRenderJob
{
public:
    BlockBasedRenderJob (const AudioFile& destination, const AudioFile& source, double sourceLength);
    ~BlockBasedRenderJob() override;

    bool setUpRender() override;
    bool renderNextBlock() override;
    bool completeRender() override;

    static constexpr int blockSize = 32768;

protected:
    /** Transforms the block just read from position; the default passes it on. */
    virtual void processBlock (juce::AudioBuffer<float>&) {}

    /** Where the block of n samples at position is read from (reverse reads from the end). */
    virtual juce::int64 getReadPosition (int /*numSamples*/) const     { return position; }

    /** The output's channel count; the source's by default. */
    virtual int getNumOutputChannels (int sourceChannels) const        { return sourceChannels; }

    /** The block as written: the read block by default (mono writes a mixed one). */
    virtual juce::AudioBuffer<float>& getBlockToWrite (juce::AudioBuffer<float>& readBlock)  { return readBlock; }

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<AudioFileWriter> writer;
    std::unique_ptr<ClipEffectTemporaryOutput> output;
    const double sourceLength;
    juce::int64 position = 0, totalSamples = 0;
};

//==============================================================================
/**
    A step that renders a small playback graph (fades, mutes, speed ramps, a plug-in) over its
    source offline, block by block, after an optional pre-roll that is rendered and thrown away.
    The root node and the render context belong to the step. Render pool thread.
*/
class AudioNodeRenderJob  : public ClipEffect::ClipEffectRenderJob
{
public:
    AudioNodeRenderJob (const AudioFile& destination, const AudioFile& source, AudioNode* nodeToOwn,
                        int blockSize, double preRollTime);
    ~AudioNodeRenderJob() override;

    bool setUpRender() override;
    bool renderNextBlock() override;
    bool completeRender() override;

    //==============================================================================
    /** The writer, buffer, play head and block times of one offline render. */
    class RenderContext
    {
    public:
        RenderContext (const AudioFile& destination, const AudioFile& source, int blockSize, double preRollTime);
        ~RenderContext();

        /** Renders the next block (writing it once the pre-roll is over); false when the render
            ended, with progress 1 when it reached the end and below 1 when a write failed. */
        bool render (AudioNode&, std::atomic<float>& progress);

        /** False when the temporary file could not be opened. */
        bool isValid() const noexcept               { return writer != nullptr; }

        double getSampleRate() const noexcept       { return sampleRate; }
        int getPreRollBlocks() const noexcept       { return preRollBlocks; }
        double getTime() const noexcept             { return time; }

        const int blockSize;
        PlayHead playHead;
        std::unique_ptr<ClipEffectTemporaryOutput> output;

    private:
        int preRollBlocks = 0;
        std::unique_ptr<AudioFileWriter> writer;
        juce::AudioBuffer<float> buffer;
        juce::Range<double> range;
        double time = 0.0, sampleRate = 44100.0;
        int continuity = NodeRenderContext::positionJumped;

        void closeWriter();

        JUCE_DECLARE_NON_COPYABLE (RenderContext)
    };

    RenderContext* getContext() const noexcept      { return context.get(); }

private:
    std::unique_ptr<AudioNode> node;
    std::unique_ptr<RenderContext> context;
    const int blockSize;
    const double preRollTime;
    std::atomic<bool> prepared { false };
};

//==============================================================================
/**
    The clip's whole effect render: runs its steps one after the other, each reading the file
    the step before wrote, then copies the last file to the clip's render destination. Waits
    for its first input while a render job makes it, but no longer than inputWaitLimitMs, and
    fails at once when the input is neither there nor being made. A failing step ends it as
    failed, and no later step starts.

    Made by ClipEffects::createRenderJob on the message thread; runs on the render pool.
*/
class AggregateJob  : public RenderManager::Job
{
public:
    AggregateJob (const AudioFile& destination, const AudioFile& firstInput,
                  juce::ReferenceCountedArray<ClipEffect::ClipEffectRenderJob> steps);
    ~AggregateJob() override;

    bool setUpRender() override                     { return true; }
    bool renderNextBlock() override;
    bool completeRender() override;

    int getNumSteps() const noexcept                { return numJobs; }
    const AudioFile& getFirstInput() const noexcept { return firstInput; }

    /** The longest wait for a first input that another job renders. */
    static constexpr int inputWaitLimitMs = 60000;

private:
    const AudioFile firstInput;
    juce::File lastOutput;
    juce::ReferenceCountedArray<ClipEffect::ClipEffectRenderJob> jobs;
    ClipEffect::ClipEffectRenderJob::Ptr currentJob;
    const int numJobs;
    int jobsDone = 0;
    int inputWaitedMs = 0;
    bool stepFailed = false;

    bool isFirstInputReady() const;
    void refreshFinishedStepFile (const AudioFile&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AggregateJob)
};

} // namespace fervaline_engine
