#pragma once

#include "fervaline_SingletonHolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    A temporary multi-channel buffer borrowed from a process-wide pool for the life of this
    handle, so that rendering code never allocates in the audio callback.

    The pool starts with 8 stereo buffers of 41000 samples; a buffer keeps its allocation
    between borrowings and a smaller request reuses it, so steady-state borrowing and returning
    allocates nothing. Only a request beyond every free buffer's size, or a ninth simultaneous
    borrow, allocates.

    Any thread. Lives on the stack of the code that borrows; the contents are not cleared.
*/
class AudioScratchBuffer
{
public:
    /** Borrows a buffer and sizes it (contents undefined). */
    AudioScratchBuffer (int numChannels, int numSamples);

    /** Borrows a buffer, sizes it to the source and copies the source's samples. */
    explicit AudioScratchBuffer (const juce::AudioBuffer<float>& source);

    /** Returns the buffer to the pool. */
    ~AudioScratchBuffer();

    /** Makes the pool hold at least numBuffers buffers, each big enough for the size, so that the
        borrows of the blocks to come allocate nothing. Called when a playback tree is prepared
        (message thread); buffers borrowed at that moment keep their size. */
    static void reserve (int numBuffers, int numChannels, int numSamples);

    /** How many buffers the playback nodes reserve: enough for a few borrowing at once on every
        mixer thread. */
    static constexpr int numBuffersForRendering = 16;

    //==============================================================================
    /** The pool: every buffer ever made, in creation order; none is freed before shut-down. */
    class BufferList  : private juce::DeletedAtShutdown
    {
    public:
        BufferList();
        ~BufferList() override;

        FERVALINE_DECLARE_SINGLETON (BufferList, SingletonPolicy::recreatable)

        struct Entry
        {
            juce::AudioBuffer<float> buffer;
            juce::Array<juce::MidiMessage> midi;    // for MidiScratchBuffer's borrows
            std::atomic<bool> isFree { true };     // taken and given back by the thread that borrows it
            std::atomic<Entry*> next { nullptr };  // the entry made after this one
        };

        /** The first free entry, marked borrowed; a new one when all are in use. */
        Entry& getFreeBuffer();

        /** See AudioScratchBuffer::reserve. */
        void reserve (int numBuffers, int numChannels, int numSamples);

        /** How many entries exist. */
        int getNumBuffers() const;

        /** How many entries are free. */
        int getNumFreeBuffers() const;

        /** The entry at a position of creation order (for tests and diagnostics). */
        const Entry* getEntry (int index) const;

        static constexpr int initialNumBuffers = 8, defaultNumChannels = 2, defaultNumSamples = 41000,
                             defaultNumMidiMessages = 512;

    private:
        // Borrowers walk the entries through their next pointers without the lock, so mixer
        // threads borrowing at once never wait for each other; the lock only orders the
        // appends (which allocate anyway) and guards the owning list.
        juce::CriticalSection lock;
        std::vector<std::unique_ptr<Entry>> buffers;
        std::atomic<Entry*> firstEntry { nullptr };

        static std::unique_ptr<Entry> createEntry();
        Entry& append (std::unique_ptr<Entry>);    // called with the lock held

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferList)
    };

    //==============================================================================
    BufferList::Entry& entry;
    juce::AudioBuffer<float>& buffer;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioScratchBuffer)
};

} // namespace fervaline_engine
