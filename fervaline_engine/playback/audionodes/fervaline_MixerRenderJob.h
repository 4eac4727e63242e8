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

    /** What a handed-off block does on the threads: its inputs' prepares, their renders and
        the sum of their results (all within one job). */
    enum class Job { prepare, render, sum };

    /** The block's job was open for the threads between these ticks (the mixer's own thread). */
    virtual void jobRan (Job, juce::int64 openTicks, juce::int64 closeTicks) noexcept   { juce::ignoreUnused (openTicks, closeTicks); }

    /** An input's prepare or a run of the sum ran between these ticks (renders are inputRendered);
        numInputs: the inputs prepared (0 for a run of the sum). */
    virtual void itemRan (Job, bool onMixerThread, juce::int64 startTicks, juce::int64 endTicks, int numInputs) noexcept
    {
        juce::ignoreUnused (onMixerThread, startTicks, endTicks, numInputs);
    }
};

//==============================================================================
/**
    One mixer's inputs for one render call, shared out input by input between the thread that
    renders the mixer and the mixer threads.

    Each input renders over into a result of its own (audio and MIDI), and the results are added
    into the mixer's destination in input order: the sum is the same, bit for bit, whichever
    threads rendered which inputs, and the same as the mixer's own one-thread sum.
    A block's inputs may be prepared on the threads as well, each by the thread that renders it
    just before it renders, so that what its prepare asks for is in that core's cache when the
    render needs it and no pass of prepares waits for its slowest thread. The results may be
    added on the threads too, within the same job: once every input is taken, a thread that
    finds none left takes a run of the block's samples and adds every input's result over it,
    in input order, each as soon as it is done, while the last inputs still render.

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

    /** Adds every input's result, in input order, into the block's destination over a run of
        its samples (the mixer's; several threads call it at once, each for a run of its own, so
        the sum is the same as one thread adding the whole block). It reads an input's result
        only after waitUntilRendered has returned for it. */
    struct ResultAdder
    {
        virtual ~ResultAdder() = default;
        virtual void addResults (int startSample, int numSamples) noexcept = 0;
    };

    /** Set while no block renders; sum runs need one. */
    void setResultAdder (ResultAdder* a) noexcept                           { adder = a; }

    /** Takes the block to share out: every input renders over into its result, prepared first
        with `prepareFirst` when it is given (the block's prepare may have had another context
        than its render: a parent's renderOver changes the destination), and with numSumRuns
        above 0 the job also hands out that many runs of the block's samples to add up (fewer
        for a short block). */
    void setContext (const NodeRenderContext&, const NodeRenderContext* prepareFirst = nullptr, int numSumRuns = 0) noexcept;

    /** Renders one input over into its result (an item below getNumInputs), or adds one run of
        samples of the results; any thread. */
    void runInput (int item) noexcept;

    /** Returns once the input's result of this round is done (at once when it is); any thread. */
    void waitUntilRendered (int input) const noexcept;

    /** True when the input's result of this round is done. */
    bool isRendered (int input) const noexcept
    {
        return renderedInRound[(size_t) input].load (std::memory_order_acquire) == round;
    }

    /** Where run `item` of `numRuns` over a block of numSamples starts: on whole cache lines of
        floats, so that no two threads write one line of the destination. */
    static int getSumRunStart (int item, int numRuns, int numSamples) noexcept;

    /** The shortest run of samples a job hands out to add up. */
    static constexpr int minSamplesPerSumRun = 32;

    /** The pool opens the job for a block: no input is taken yet (before the job is shared out). */
    void startRound() noexcept;

    /** Takes an item not taken this round: an input of the thread's own share first (thread
        `threadSlot` of `numThreadSlots` owns a run of inputs, so that on every block a track's
        chain tends to render on the thread whose cache holds it), then from the others' shares,
        their last first; a run of samples to add up only once every input is taken, so that a
        run never waits for an input that nobody renders. Returns -1 only when every item is
        taken: each caller holding one of the pool's claims on the job finds one. Any thread;
        lock-free. */
    int takeInput (int threadSlot, int numThreadSlots) noexcept;

    /** Set while no block renders (message thread); null for none. */
    void setObserver (MixObserver* o) noexcept                              { observer = o; }

    int getNumInputs() const noexcept                                       { return numInputs; }

    /** What the job hands out: the inputs and the runs of samples to add up. */
    int getNumItems() const noexcept                                        { return numInputs + numSumRuns; }

    /** The runs of samples the job adds up on the threads (0: the mixer adds the results after it). */
    int getNumSumRuns() const noexcept                                      { return numSumRuns; }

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

    void addSumRun (int run) noexcept;

    AudioNode* const* inputs = nullptr;
    int numInputs = 0, numSumRuns = 0, maxSumRuns = 0, maxChannels = 0, maxSamples = 0;
    std::vector<Result> results;
    std::vector<Rendered> rendered;
    std::unique_ptr<std::atomic<std::uint32_t>[]> takenInRound;     ///< per item: the round that took it
    std::unique_ptr<std::atomic<std::uint32_t>[]> renderedInRound;  ///< per input: the round whose result it holds
    std::uint32_t round = 0;
    NodeRenderContext context, prepareContext;
    bool preparesFirst = false;
    MixObserver* observer = nullptr;
    ResultAdder* adder = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MixerRenderJob)
};

} // namespace fervaline_engine::MultiCPU
