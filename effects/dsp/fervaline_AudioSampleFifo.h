#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

//==============================================================================
/**
    A first-in first-out buffer of audio samples: one writer and one reader may work at once (the
    positions are atomic). Sized outside the audio thread; writing, reading, peeking and
    discarding allocate nothing.
*/
struct AudioSampleFifo
{
    /** One channel of that many places (one fewer samples fit), empty. */
    void setSize (int numPlaces);

    /** That many channels and places, every free place marked written: it starts full of
        silence, so that it always holds the last numPlaces - 1 samples. */
    void setSize (int numChannels, int numPlaces);

    /** Empties it. */
    void reset() noexcept                       { fifo.reset(); }

    int getNumReady() const noexcept            { return fifo.getNumReady(); }
    int getFreeSpace() const noexcept           { return fifo.getFreeSpace(); }

    /** Appends n samples of each of the given channels (missing channels repeat the last one);
        what does not fit is dropped. */
    void write (const float* const* channels, int numChannels, int n) noexcept;

    /** Takes n samples of each channel into dest from its start; false, and nothing taken, when
        fewer are waiting. */
    bool read (juce::AudioBuffer<float>& dest, int n) noexcept;

    /** The same without taking them. */
    bool peek (juce::AudioBuffer<float>& dest, int n) const noexcept;

    /** Drops the n oldest samples (fewer when fewer wait). */
    void discard (int n) noexcept;

    juce::AbstractFifo fifo { 1 };
    juce::AudioBuffer<float> buffer;

private:
    void copyOut (juce::AudioBuffer<float>& dest, int n) const noexcept;
};

} // namespace fervaline
