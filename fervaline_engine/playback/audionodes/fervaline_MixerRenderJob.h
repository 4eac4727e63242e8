#pragma once

#include "fervaline_AudioNode.h"
#include <fervaline_engine/utilities/fervaline_WaitableWord.h>

#include <atomic>
#include <memory>
#include <vector>

namespace fervaline_engine::MultiCPU
{

//==============================================================================
/**
    Hears where the time of one mixer's blocks goes, for benches that split a block into the
    work of its inputs and what lies around them. Called on the rendering threads (the mixer's
    own and the mixer threads, at once): it must neither allocate nor lock.
*/
struct MixObserver
{
    virtual ~MixObserver() = default;

    /** The mixer starts a block (its own thread; handedOff: the block goes to the threads). */
    virtual void mixStarted (bool handedOff) noexcept = 0;

    /** An input is about to render on the calling thread (before the start of its inputRendered). */
    virtual void inputStarting (bool onMixerThread) noexcept       { juce::ignoreUnused (onMixerThread); }

    /** One input rendered between these high-resolution ticks (onMixerThread: a pool thread took it). */
    virtual void inputRendered (bool onMixerThread, juce::int64 startTicks, juce::int64 endTicks) noexcept = 0;

    /** The block's sum is done (the mixer's own thread). */
    virtual void mixEnded() noexcept = 0;

    /** What a handed-off block does on the threads, in the order it runs: its inputs' prepares
        (each within the render job, just before the input renders), their renders, the sum. */
    enum class Job { prepare, render, sum };

    /** One of the block's jobs was open for the threads between these ticks (the mixer's own thread). */
    virtual void jobRan (Job, juce::int64 openTicks, juce::int64 closeTicks) noexcept   { juce::ignoreUnused (openTicks, closeTicks); }

    /** An input's prepare or an item of a sum job ran between these ticks (renders are
        inputRendered); numInputs: the inputs prepared (0 for a sum item). */
    virtual void itemRan (Job, bool onMixerThread, juce::int64 startTicks, juce::int64 endTicks, int numInputs) noexcept
    {
        juce::ignoreUnused (onMixerThread, startTicks, endTicks, numInputs);
    }
};

//==============================================================================
/**
    One mixer's inputs for one render call, shared out input by input between the thread that
    renders the mixer and the mixer threads.

    Each input renders over into a result of its own (audio and MIDI), which the mixer adds into
    its destination in input order once every input is done: the sum is the same, bit for bit,
    whichever threads rendered which inputs, and the same as the mixer's own one-thread sum.
    A block's inputs may be prepared on the threads as well, each by the thread that renders it
    just before it renders (Pass::prepareAndRender), so that what its prepare asks for is in that
    core's cache when the render needs it and no pass of prepares waits for its slowest thread,
    and the results added on the threads afterwards (Pass::sum), each thread adding every input
    over its own run of samples, so that the callback does not read all of them alone.

    Owned by its mixer, sized when the mixer is prepared (message thread); the audio thread and the
    mixer threads only render into the results, so a block allocates nothing (beyond what the node
    contract allows for MIDI).
*/
class MixerRenderJob
{
public:
    MixerRenderJob() = default;

    /** Message thread: results for the inputs, each up to numChannels x numSamples. */
    void prepare (AudioNode* const* inputs, int numInputs, int numChannels, int numSamples);

    /** Drops the results' memory. */
    void release();

    /** True when a block of this context fits the prepared results. */
    bool fits (const NodeRenderContext&) const noexcept;

    /** What the inputs do with the block shared out. */
    enum class Pass
    {
        render,             ///< renderOver into the input's own result
        prepareAndRender,   ///< prepareForNextBlock with the prepare's context (setPrepareContext), then render
        sum                 ///< the results added into the destination, a run of samples per item
    };

    /** Adds every input's result, in input order, into the block's destination over a run of
        its samples (the mixer's; a sum pass calls it on several threads at once, each run its
        own samples, so the sum is the same as one thread adding the whole block). */
    struct ResultAdder
    {
        virtual ~ResultAdder() = default;
        virtual void addResults (int startSample, int numSamples) noexcept = 0;
    };

    /** Set while no block renders; a sum pass needs one. */
    void setResultAdder (ResultAdder* a) noexcept                           { adder = a; }

    /** Takes the block to share out and what each input does with it. A sum pass hands out one
        run of the block's samples per share (numShares; fewer for a short block). */
    void setContext (const NodeRenderContext&, Pass = Pass::render, int numShares = 1) noexcept;

    /** The context a prepareAndRender pass prepares its inputs with (the block's prepare may
        have had another than its render: a parent's renderOver changes the destination). */
    void setPrepareContext (const NodeRenderContext& rc) noexcept           { prepareContext = rc; }

    /** Renders one input over into its result (prepared first in a prepareAndRender pass), or
        adds one run of samples of the results, as the pass says; any thread. */
    void runInput (int item) noexcept;

    /** Where a sum pass's run `item` of `numRuns` over a block of numSamples starts: on whole
        cache lines of floats, so that no two threads write one line of the destination. */
    static int getSumRunStart (int item, int numRuns, int numSamples) noexcept;

    /** The shortest run of samples a sum pass hands out. */
    static constexpr int minSamplesPerSumRun = 32;

    /** The pool opens the job for a block: no input is taken yet (before the job is shared out). */
    void startRound() noexcept;

    /** Takes an input not taken this round, one of the thread's own share first (thread
        `threadSlot` of `numThreadSlots` owns a run of inputs, so that on every block a track's
        chain tends to render on the thread whose cache holds it), then from the others' shares,
        their last first. Returns -1 only when every input is taken: each caller holding one of
        the pool's claims on the job finds one. Any thread; lock-free. */
    int takeInput (int threadSlot, int numThreadSlots) noexcept;

    /** Set while no block renders (message thread); null for none. */
    void setObserver (MixObserver* o) noexcept                              { observer = o; }

    int getNumInputs() const noexcept                                       { return numInputs; }

    /** What the pass hands out: the inputs, or a sum pass's runs of samples. */
    int getNumItems() const noexcept                                        { return numItems; }

    /** True when the block is part of an offline render (NodeRenderContext::isRendering). */
    bool isOfflineRender() const noexcept                                   { return context.isRendering; }

    /** What an input's render left, written as it is done into one table for all the inputs:
        whoever adds the results up reads a few lines of it, not every result's own header, each
        last written by the core that rendered it. */
    struct Rendered
    {
        const float* const* channels = nullptr;     ///< the result's channels, from sample 0
        int numChannels = 0;                        ///< 0 for a result marked clear, or without a destination
        bool hasMidi = false;
    };

    const Rendered& getRendered (int index) const noexcept                  { return rendered[(size_t) index]; }

    /** An input's rendered block (from sample 0) and its MIDI. */
    const juce::AudioBuffer<float>& getAudio (int index) const noexcept    { return results[(size_t) index].audio; }
    const juce::Array<juce::MidiMessage>& getMidi (int index) const noexcept { return results[(size_t) index].midi; }

    //==============================================================================
    /** What the pool keeps of a job while it is open (the pool's own bookkeeping). */
    int slotIndex = -1, depth = 0;
    std::uint32_t generation = 0, block = 0;
    bool outermost = false;
    WaitableWord unfinished;            ///< inputs not yet rendered; the owner sleeps on it

private:
    struct Result
    {
        juce::AudioBuffer<float> audio;
        juce::Array<juce::MidiMessage> midi;
    };

    AudioNode* const* inputs = nullptr;
    int numInputs = 0, numItems = 0, maxItems = 0, maxChannels = 0, maxSamples = 0;
    std::vector<Result> results;
    std::vector<Rendered> rendered;
    std::unique_ptr<std::atomic<std::uint32_t>[]> takenInRound;   ///< per item (maxItems): the round that took it
    std::uint32_t round = 0;
    NodeRenderContext context, prepareContext;
    Pass pass = Pass::render;
    MixObserver* observer = nullptr;
    ResultAdder* adder = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MixerRenderJob)
};

} // namespace fervaline_engine::MultiCPU
