#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

namespace fervaline
{

//==============================================================================
/**
    The process's pool of scratch audio buffers, which effects borrow on the audio thread
    instead of allocating. It starts with eight free entries of 2 channels x 44100 samples; a
    request with every entry taken makes one more (outside the lock), which the pool then keeps.
    Entries live until the pool goes at shutdown. Any thread.
*/
class ScratchBufferList  : public juce::DeletedAtShutdown
{
public:
    struct Entry
    {
        juce::AudioBuffer<float> buffer { 2, 44100 };
        bool isFree = true;
    };

    ScratchBufferList();
    ~ScratchBufferList() override;

    /** The process's pool, made on first use; null for a request made while it is being made. */
    static ScratchBufferList* getInstance();

    /** Marks the first free entry taken and gives it; a new entry when none is free. */
    Entry& takeFreeBuffer();

    /** Gives the entry back to the pool. */
    void release (Entry&) noexcept;

    int getNumEntries() const;

private:
    juce::CriticalSection lock;
    juce::OwnedArray<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (ScratchBufferList)
};

//==============================================================================
/**
    A borrowed pool buffer shaped to the asked channels and samples, in the storage it already
    has when that is large enough (the samples are not cleared: fill what you use). Going out of
    scope gives it back. Used by the thread that made it.
*/
class ScratchBuffer
{
public:
    ScratchBuffer (int numChannels, int numSamples);
    ~ScratchBuffer();

    ScratchBufferList::Entry& entry;
    juce::AudioBuffer<float>& buffer;

private:
    JUCE_DECLARE_NON_COPYABLE (ScratchBuffer)
};

} // namespace fervaline
