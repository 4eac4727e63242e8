/*
 * Lends out pooled audio buffers by scope: constructing a ScratchBuffer takes an entry from the
 * pool and destroying it hands the entry back. creationLock covers the pool pointer, and the
 * pool's own lock covers the list and the free flags; the samples of a borrowed entry are used
 * without either.
 */
#include "fervaline_ScratchBuffer.h"

namespace fervaline
{

namespace
{
    juce::CriticalSection creationLock;
    ScratchBufferList* instance = nullptr;
    bool isBeingMade = false;

    constexpr int initialEntries = 8;
}

ScratchBufferList::ScratchBufferList()
{
    for (int i = 0; i < initialEntries; ++i)
        entries.add (new Entry());
}

ScratchBufferList::~ScratchBufferList()
{
    const juce::ScopedLock sl (creationLock);

    if (instance == this)
        instance = nullptr;
}

ScratchBufferList* ScratchBufferList::getInstance()
{
    const juce::ScopedLock sl (creationLock);

    // The lock is re-entrant, so a nested call from the pool's constructor gets this far on the
    // same thread; the flag stops it from making a second pool.
    if (instance == nullptr && ! isBeingMade)
    {
        isBeingMade = true;
        instance = new ScratchBufferList();
        isBeingMade = false;
    }

    return instance;
}

ScratchBufferList::Entry& ScratchBufferList::takeFreeBuffer()
{
    {
        const juce::ScopedLock sl (lock);

        for (auto* e : entries)
        {
            if (e->isFree)
            {
                e->isFree = false;
                return *e;
            }
        }
    }

    // Made outside the lock, so that the other users are not held up by the allocation.
    auto* e = new Entry();
    // Marked taken before it joins the list, so no other thread can find it free.
    e->isFree = false;

    const juce::ScopedLock sl (lock);
    entries.add (e);
    return *e;
}

void ScratchBufferList::release (Entry& e) noexcept
{
    const juce::ScopedLock sl (lock);
    e.isFree = true;
}

int ScratchBufferList::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries.size();
}

//==============================================================================
ScratchBuffer::ScratchBuffer (int numChannels, int numSamples)
    : entry (ScratchBufferList::getInstance()->takeFreeBuffer()),
      buffer (entry.buffer)
{
    buffer.setSize (numChannels, numSamples, false, false, true);
}

ScratchBuffer::~ScratchBuffer()
{
    ScratchBufferList::getInstance()->release (entry);
}

} // namespace fervaline
