#pragma once

#include "../../project/fervaline_ProjectItemID.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    The last seconds of one wave input, kept whether anything records or not, so that the user
    can turn what was just played into a clip afterwards. A ring of float samples that always
    keeps one slot free (it holds at most capacity - 1 samples) and drops its oldest samples
    when a block does not fit.

    Beside the audio it keeps, per Edit that has an instance of the device, where the newest
    sample lies on that Edit's timeline (the Edit time of the newest block while its play head
    moved, and the seconds of input since it stopped): the ring is shared, the placement is
    each Edit's own.

    Owned by its WaveInputDevice (sound-card inputs only). The audio thread syncs, adds and
    updates positions; the message thread reads and drains only while the device is paused
    (no block reaches the ring then). The per-Edit table is a fixed set of slots with atomic
    fields: the audio thread claims and updates slots without a lock or an allocation, and an
    instance's destructor frees its Edit's slot without waiting for the audio thread.
*/
class RetrospectiveInputRing
{
public:
    /** The length is the "retrospectiveRecord" setting (seconds, default 30). */
    RetrospectiveInputRing();
    ~RetrospectiveInputRing();

    /** Takes effect at the next syncToDevice (which empties the ring). */
    void setLengthSeconds (double) noexcept;
    double getLengthSeconds() const noexcept        { return lengthSeconds.load(); }

    //==============================================================================
    /** Audio thread: a change of rate, channel count or length resizes the ring and empties it;
        otherwise nothing happens. */
    void syncToDevice (double sampleRate, int numChannels);

    /** Audio thread: a block of lengthSamples or more is ignored entirely. */
    void addBlock (double streamTime, const juce::AudioBuffer<float>&, int numSamples) noexcept;

    /** Message thread: copies the oldest numSamples into each channel of dest (a channel beyond
        the stored ones gets the last stored channel) and drops them; false, changing nothing,
        when fewer are stored. */
    bool read (juce::AudioBuffer<float>& dest, int destStartSample, int numSamples);

    int getNumStoredSamples() const noexcept;
    int getCapacity() const noexcept                { return capacity; }
    int getNumChannels() const noexcept             { return numChannels; }
    int getLengthSamples() const noexcept           { return lengthSamples; }
    double getSampleRate() const noexcept           { return sampleRate; }
    double getLastStreamTime() const noexcept       { return lastStreamTime.load(); }

    //==============================================================================
    /** Where the newest buffered sample lies for one Edit. */
    struct EditPosition
    {
        std::atomic<double> lastEditTime { -1.0 };      ///< -1: unknown, or used by a retrospective record
        std::atomic<double> secondsSinceStop { 0.0 };
    };

    /** The Edit's entry, made (lastEditTime -1, secondsSinceStop 0) when it has none; null when
        every slot is taken. Any thread; lock-free. */
    EditPosition* getEditPosition (ProjectItemID editID) noexcept;

    /** The Edit's entry or null; does not make one. */
    EditPosition* findEditPosition (ProjectItemID editID) noexcept;

    /** Frees the Edit's slot. Message thread, after its instance stopped taking blocks. */
    void eraseEditPosition (ProjectItemID editID) noexcept;

    static constexpr int maxNumEdits = 32;

private:
    //==============================================================================
    std::atomic<double> lengthSeconds;
    juce::AudioBuffer<float> ring;
    int capacity = 1, numChannels = 0, lengthSamples = 0;
    double sampleRate = 0.0;
    std::atomic<int> readPos { 0 }, writePos { 0 };
    std::atomic<double> lastStreamTime { 0.0 };

    struct Slot
    {
        std::atomic<juce::int64> editID { 0 };      // 0: free
        EditPosition position;
    };

    Slot slots[maxNumEdits];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetrospectiveInputRing)
};

} // namespace fervaline_engine
