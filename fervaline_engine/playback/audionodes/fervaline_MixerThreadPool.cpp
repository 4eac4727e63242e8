#include "fervaline_MixerThreadPool.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_MidiScratchBuffer.h>
#include <fervaline_engine/utilities/fervaline_ThreadPriority.h>

namespace fervaline_engine::MultiCPU
{

MixerRenderJob::MixerRenderJob (AudioNode* const* inputsToRender, int numInputs, const NodeRenderContext& rc,
                                double* const* sums, int numSums) noexcept
    : inputs (inputsToRender), nextIndex (numInputs), remaining (numInputs),
      context (rc), sumChannels (sums), numSumChannels (numSums)
{
}

void MixerRenderJob::prepareThreadBuffer (juce::AudioBuffer<float>& b) const
{
    int numChannels = 256, numSamples = 1;

    if (context.destBuffer != nullptr)
    {
        numChannels = context.destBuffer->getNumChannels();
        numSamples = context.destBuffer->getNumSamples();
    }

    if (b.getNumChannels() != numChannels || b.getNumSamples() != numSamples)
        b.setSize (numChannels, numSamples, false, false, true);
}

void MixerRenderJob::renderInput (int index, juce::AudioBuffer<float>& threadBuffer)
{
    FERVALINE_CRASH_TRACER
    prepareThreadBuffer (threadBuffer);

    MidiScratchBuffer localMidi;
    auto rc = context;
    rc.destBuffer = context.destBuffer != nullptr ? &threadBuffer : nullptr;
    rc.bufferStartSample = 0;
    rc.midiBuffer = &localMidi.messages;

    inputs[index]->renderOver (rc);

    {
        const juce::ScopedLock sl (lock);
        const int numSamples = juce::jmin (juce::jmax (0, context.bufferNumSamples), threadBuffer.getNumSamples());

        if (sumChannels != nullptr)
        {
            for (int c = 0; c < juce::jmin (numSumChannels, threadBuffer.getNumChannels()); ++c)
            {
                auto* src = threadBuffer.getReadPointer (c);
                auto* dst = sumChannels[c];

                for (int i = 0; i < numSamples; ++i)
                    dst[i] += (double) src[i];
            }
        }
        else if (context.destBuffer != nullptr)
        {
            auto& dest = *context.destBuffer;

            for (int c = 0; c < juce::jmin (dest.getNumChannels(), threadBuffer.getNumChannels()); ++c)
                dest.addFrom (c, context.bufferStartSample, threadBuffer, c, 0, numSamples, 1.0f);
        }

        // Copied, not swapped: the caller's list keeps the storage it reserved.
        if (context.midiBuffer != nullptr)
            context.midiBuffer->addArray (localMidi.messages);
    }

    if (--remaining == 0)
        done.signal();
}

//==============================================================================
class MixerThreadPool::MixerThread  : public juce::Thread
{
public:
    explicit MixerThread (MixerThreadPool& p)  : juce::Thread ("mixer"), pool (p)
    {
        buffer.setSize (2, 1024);
    }

    ~MixerThread() override     { stopThread (5000); }

    void run() override
    {
        // Also makes this thread's crash-trace stack now, not during its first job.
        FERVALINE_CRASH_TRACER

        // The audio thread's rule: denormals are flushed to zero on every thread that renders.
        juce::ScopedNoDenormals noDenormals;

        while (! threadShouldExit())
            if (! pool.runNextJob (buffer))
                wait (1000);
    }

private:
    MixerThreadPool& pool;
    juce::AudioBuffer<float> buffer;
};

//==============================================================================
MixerThreadPool::MixerThreadPool() = default;

MixerThreadPool::~MixerThreadPool()
{
    setNumThreads (0);

    singletonHolder.clear (this);
}

MixerThreadPool& MixerThreadPool::getInstance()
{
    auto* p = singletonHolder.get();
    jassert (p != nullptr); // null only for a call from inside the constructor
    return *p;
}

int MixerThreadPool::getNumThreads() const
{
    return numThreads.load();
}

void MixerThreadPool::setNumThreads (int n)
{
    FERVALINE_CRASH_TRACER
    n = juce::jmax (0, n);

    if (n == numThreads.load())
        return;

    // Stopped outside the pool lock: a thread finishing an input needs that lock to pick the next.
    juce::OwnedArray<MixerThread> oldThreads;

    {
        const juce::ScopedLock sl (lock);
        oldThreads.swapWith (threads);
        numThreads = 0;
    }

    for (auto* t : oldThreads)
        t->signalThreadShouldExit();

    oldThreads.clear();

    juce::OwnedArray<MixerThread> newThreads;

    for (int i = 0; i < n; ++i)
        newThreads.add (new MixerThread (*this))->startThread (getThreadPriority (9));

    const juce::ScopedLock sl (lock);
    threads.swapWith (newThreads);
    numThreads = n;
}

void MixerThreadPool::addJob (MixerRenderJob& job)
{
    const juce::ScopedLock sl (lock);
    job.next = firstJob;
    firstJob = &job;

    for (auto* t : threads)
        t->notify();
}

void MixerThreadPool::removeJob (MixerRenderJob& job)
{
    const juce::ScopedLock sl (lock);

    for (auto** j = &firstJob; *j != nullptr; j = &((*j)->next))
    {
        if (*j == &job)
        {
            *j = job.next;
            break;
        }
    }

    job.next = nullptr;
}

bool MixerThreadPool::runNextJob (juce::AudioBuffer<float>& threadBuffer)
{
    MixerRenderJob* found = nullptr;
    int index = -1;

    {
        const juce::ScopedLock sl (lock);

        for (auto* j = firstJob; j != nullptr; j = j->next)
        {
            index = j->takeNextInput();

            if (index >= 0)
            {
                found = j;
                break;
            }
        }
    }

    if (found == nullptr)
        return false;

    found->renderInput (index, threadBuffer);
    return true;
}

} // namespace fervaline_engine::MultiCPU
