#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A first-in, first-out queue of audio frames on a fixed number of channels: JUCE's
    AbstractFifo over an audio buffer of its size (which holds one frame less than its size).

    One writer and one reader thread may use it at once; setSize and reset belong to neither
    (initialisation). Nothing but setSize allocates.
*/
class AudioFifo
{
public:
    AudioFifo (int numChannels, int numSamples);

    /** Makes room (allocating) and empties the queue. */
    void setSize (int numChannels, int numSamples);
    void reset() noexcept                               { fifo.reset(); }

    int getNumChannels() const noexcept                 { return buffer.getNumChannels(); }
    int getNumReady() const noexcept                    { return fifo.getNumReady(); }
    int getFreeSpace() const noexcept                   { return fifo.getFreeSpace(); }

    /** Appends numSamples frames of the source from its start sample; the source's channels
        beyond the queue's are left out and the queue's channels beyond the source's get
        silence. Nothing and false when there is not room for all of them (true for 0). */
    bool write (const juce::AudioBuffer<float>& source, int startSample, int numSamples) noexcept;

    /** Appends numSamples frames of silence, as write does. */
    bool writeSilence (int numSamples) noexcept;

    /** Moves numSamples frames into the destination at its start sample; destination channels
        beyond the queue's repeat its last channel. Nothing and false when fewer are ready. */
    bool read (juce::AudioBuffer<float>& destination, int startSample, int numSamples) noexcept;

private:
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> buffer;

    template <typename CopyFunction>
    bool writeWith (int numSamples, CopyFunction&&) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFifo)
};

} // namespace fervaline_engine
