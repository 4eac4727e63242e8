#pragma once

#include "fervaline_AudioNode.h"
#include <juce_events/juce_events.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

namespace fervaline_engine::MultiCPU
{

//==============================================================================
/**
    One mixer's block, shared out input by input between the calling thread and the mixer threads.
    Lives on the calling thread's stack for one render call.

    nextIndex and remaining are counted down atomically; the lock is held only while one input's
    result is added into the destination (or sum) and the MIDI buffer.
*/
struct MixerRenderJob
{
    MixerRenderJob (AudioNode* const* inputsToRender, int numInputs, const NodeRenderContext&,
                    double* const* sumChannels, int numSumChannels) noexcept;

    /** Takes the next input to render, or -1 when all are taken. */
    int takeNextInput() noexcept    { return --nextIndex; }

    /** Renders one input into a thread's own buffer and adds the result in; signals done after the
        last one. */
    void renderInput (int index, juce::AudioBuffer<float>& threadBuffer);

    /** Sizes a thread's buffer as the destination (256 x 1 without one). */
    void prepareThreadBuffer (juce::AudioBuffer<float>&) const;

    MixerRenderJob* next = nullptr;
    AudioNode* const* const inputs;
    juce::CriticalSection lock;
    std::atomic<int> nextIndex, remaining;      // counted down by every thread that renders an input
    juce::WaitableEvent done;
    const NodeRenderContext context;
    double* const* const sumChannels;
    const int numSumChannels;

    JUCE_DECLARE_NON_COPYABLE (MixerRenderJob)
};

//==============================================================================
/**
    The process-wide pool of "mixer" threads that mixer nodes hand their inputs to, so that tracks
    are processed on several cores while the audio thread works through them as well.

    Created on first use, deleted at shut-down. addJob/removeJob/runNextJob hold the pool lock only
    to change the job list or to pick an input; the thread count changes on the message thread.
    The pool lock and a job's lock are never held together: an input is rendered, and its result
    added under the job's lock, after the pool lock has been let go.
*/
class MixerThreadPool  : private juce::DeletedAtShutdown
{
public:
    static MixerThreadPool& getInstance();

    /** Stops and replaces the threads when the count differs (each stop waits up to 5 s). */
    void setNumThreads (int numThreads);
    int getNumThreads() const;

    void addJob (MixerRenderJob&);
    void removeJob (MixerRenderJob&);

    /** Renders one input of the first job that still has one; false when there is none. */
    bool runNextJob (juce::AudioBuffer<float>& threadBuffer);

    ~MixerThreadPool() override;

private:
    //==============================================================================
    class MixerThread;

    MixerThreadPool();

    juce::CriticalSection lock;
    juce::OwnedArray<MixerThread> threads;
    MixerRenderJob* firstJob = nullptr;
    std::atomic<int> numThreads { 0 };          // written by the message thread (setNumThreads)

    static inline SingletonHolder<MixerThreadPool, SingletonPolicy::recreatable> singletonHolder;
    friend class SingletonHolder<MixerThreadPool, SingletonPolicy::recreatable>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerThreadPool)
};

} // namespace fervaline_engine::MultiCPU
