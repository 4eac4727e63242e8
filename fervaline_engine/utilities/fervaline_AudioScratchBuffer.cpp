/*
 * Lends out pooled buffers: constructing a handle claims a free entry and sizes its buffer, and
 * destroying the handle frees the entry again. The isFree flag is the claim, settled by
 * compare-and-exchange, so two threads cannot hold one entry. Entries are only added while the
 * pool lives, which keeps borrowed references and the walk along the next pointers valid without
 * the lock.
 */
#include "fervaline_AudioScratchBuffer.h"
#include "fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    // Resizes after the claim, when no other borrower can touch the buffer. Negative sizes become
    // 0. Asking a fresh 2 x 41000 entry for 2 x 512 only changes its shape; asking for 2 x 50000
    // reallocates, and the entry keeps the larger block for later borrows.
    AudioScratchBuffer::BufferList::Entry& borrowEntry (int numChannels, int numSamples)
    {
        auto& entry = AudioScratchBuffer::BufferList::getInstance()->getFreeBuffer();

        // Keeps the allocation when it is big enough; the channel table lives in the same block.
        entry.buffer.setSize (juce::jmax (0, numChannels), juce::jmax (0, numSamples), false, false, true);
        return entry;
    }
}

//==============================================================================
AudioScratchBuffer::AudioScratchBuffer (int numChannels, int numSamples)
    : entry (borrowEntry (numChannels, numSamples)), buffer (entry.buffer)
{
}

AudioScratchBuffer::AudioScratchBuffer (const juce::AudioBuffer<float>& source)
    : entry (borrowEntry (source.getNumChannels(), source.getNumSamples())), buffer (entry.buffer)
{
    auto numSamples = source.getNumSamples();

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
        if (numSamples > 0)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (channel), source.getReadPointer (channel), numSamples);

    if (numSamples > 0 && source.getNumChannels() > 0)
        buffer.getWritePointer (0);    // marks the buffer as holding data
}

AudioScratchBuffer::~AudioScratchBuffer()
{
    // From this store on another thread may claim and resize the buffer, so no reference to it may
    // outlive the handle.
    entry.isFree.store (true);
}

void AudioScratchBuffer::reserve (int numBuffers, int numChannels, int numSamples)
{
    BufferList::getInstance()->reserve (numBuffers, numChannels, numSamples);
}

//==============================================================================
AudioScratchBuffer::BufferList::BufferList()
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < initialNumBuffers; ++i)
        append (createEntry());
}

AudioScratchBuffer::BufferList::~BufferList()
{
    clearSingletonInstance();
}

std::unique_ptr<AudioScratchBuffer::BufferList::Entry> AudioScratchBuffer::BufferList::createEntry()
{
    auto entry = std::make_unique<Entry>();
    entry->buffer.setSize (defaultNumChannels, defaultNumSamples, false, false, true);
    entry->midi.ensureStorageAllocated (defaultNumMidiMessages);
    return entry;
}

// Links the entry behind the current last one, then gives the vector ownership. Growing the vector
// moves only the owning pointers, not the entries, so links and references stay good.
AudioScratchBuffer::BufferList::Entry& AudioScratchBuffer::BufferList::append (std::unique_ptr<Entry> newEntry)
{
    auto& result = *newEntry;

    // Published only once complete: a borrower that sees the pointer sees the entry made.
    if (buffers.empty())
        firstEntry.store (&result, std::memory_order_release);
    else
        buffers.back()->next.store (&result, std::memory_order_release);

    buffers.push_back (std::move (newEntry));
    return result;
}

AudioScratchBuffer::BufferList::Entry& AudioScratchBuffer::BufferList::getFreeBuffer()
{
    FERVALINE_CRASH_TRACER

    for (auto* e = firstEntry.load (std::memory_order_acquire); e != nullptr; e = e->next.load (std::memory_order_acquire))
    {
        // Set afresh on each pass because a failed exchange writes false into it; carried over, it
        // would match the next borrowed entry and hand that out twice.
        auto expected = true;

        if (e->isFree.compare_exchange_strong (expected, false))
            return *e;
    }

    // Every entry is in use: make one more, outside the lock.
    auto newEntry = createEntry();
    // Marked as taken before append publishes it, or another thread walking the list could claim
    // it first.
    newEntry->isFree = false;

    const juce::ScopedLock sl (lock);
    return append (std::move (newEntry));
}

void AudioScratchBuffer::BufferList::reserve (int numBuffers, int numChannels, int numSamples)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    while ((int) buffers.size() < numBuffers)
        append (createEntry());

    // Each free entry is claimed while it is resized, so no borrower picks up a buffer in the
    // middle of the change.
    for (auto& e : buffers)
    {
        auto expected = true;

        if (! e->isFree.compare_exchange_strong (expected, false))
            continue;

        // Grows the allocation only: setSize keeps a block that is big enough already.
        e->buffer.setSize (juce::jmax (1, numChannels), juce::jmax (1, numSamples), false, false, true);
        e->isFree.store (true);
    }
}

int AudioScratchBuffer::BufferList::getNumBuffers() const
{
    const juce::ScopedLock sl (lock);
    return (int) buffers.size();
}

// Only a snapshot: borrowing and returning change the flags without this lock.
int AudioScratchBuffer::BufferList::getNumFreeBuffers() const
{
    const juce::ScopedLock sl (lock);
    int n = 0;

    for (auto& e : buffers)
        if (e->isFree.load())
            ++n;

    return n;
}

const AudioScratchBuffer::BufferList::Entry* AudioScratchBuffer::BufferList::getEntry (int index) const
{
    const juce::ScopedLock sl (lock);
    // The pointer stays valid after the lock is released, until the pool itself is destroyed.
    return juce::isPositiveAndBelow (index, (int) buffers.size()) ? buffers[(size_t) index].get() : nullptr;
}

} // namespace fervaline_engine
