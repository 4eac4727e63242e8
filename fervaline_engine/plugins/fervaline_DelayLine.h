#pragma once

#include "../utilities/fervaline_AudioThreadHandover.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The sample line of the delay and the chorus: two channels and a write position, with room
    for a delay of some number of samples. The room only grows, and new room is silent.

    Growing while playing (a longer delay, a deeper chorus) never allocates on the audio thread:
    requestSize makes the larger line on the message thread and the audio thread takes it at its
    next block (takeRequestedSize), copying what the line held. prepare, clear and free run
    where the audio thread is not using the line (initialisation under the processing lock).

    Owned by its plug-in. Message thread: prepare, free, requestSize. Audio thread: the rest.
*/
class DelayLine
{
public:
    DelayLine() = default;

    /** Makes room for a delay of numSamples (a line of numSamples + 1) at once, and clears it. */
    void prepare (int numSamples);

    /** Releases the line: no room, position 0. */
    void free();

    /** Makes a larger line for the audio thread when the newest one has no room for a delay of
        numSamples. */
    void requestSize (int numSamples);

    //==============================================================================
    /** At the start of a block: takes a larger line when one was made, keeping the samples. */
    void takeRequestedSize() noexcept;

    /** Fills the line with silence. */
    void clear() noexcept;

    /** The samples the line holds (0 without a line); a delay of at most capacity - 1 fits. */
    int getCapacity() const noexcept;

    /** Channel 0 or 1 of the line, getCapacity() samples. */
    float* getChannel (int channel) noexcept;

    int writePosition = 0;

    /** The longest delay any line is made for (a value from a file could ask for any size). */
    static constexpr int maxDelaySamples = 20 * 192000;

private:
    struct Storage
    {
        explicit Storage (int capacity);

        int capacity;
        juce::AudioBuffer<float> samples;   // 8 spare samples past the capacity on each channel
    };

    AudioThreadHandover<Storage> storage;

    static int capacityFor (int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayLine)
};

} // namespace fervaline_engine
