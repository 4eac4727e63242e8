#pragma once

#include "fervaline_AudioSampleFifo.h"

#include <juce_dsp/juce_dsp.h>

namespace fervaline
{

//==============================================================================
/**
    Collects a processor's mono signal and turns every 2048 samples into a magnitude spectrum for
    its listeners: a rectangular frame (no window, no overlap), the magnitudes |X[k]| of bins 0 to
    1023 (bin k at k x rate / 2048 Hz), not normalised, handed from the last listener to the
    first.

    pushSamples runs on the audio thread and allocates nothing: a block longer than the prepared
    work buffer (4096, or 32 before prepare and after releaseResources) is dropped, and frames are
    made only while prepared. Listeners are called there, inside the processing and the listener
    locks, and must only copy.
*/
class BufferGenerator
{
public:
    BufferGenerator();

    static constexpr int fftOrder = 11, frameSize = 1 << fftOrder, numBins = frameSize / 2;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void spectrumReady (const float* magnitudes, int numBins, double sampleRate)  { juce::ignoreUnused (magnitudes, numBins, sampleRate); }
        virtual void sampleRateChanged (double sampleRate)                                     { juce::ignoreUnused (sampleRate); }
    };

    /** Sizes the buffers for blocks up to blockSize (not on the audio thread). */
    void prepare (double sampleRate, int blockSize);
    void releaseResources();

    /** Audio thread. */
    void pushSamples (const float* samples, int count) noexcept;

    void addListener (Listener*);
    void removeListener (Listener*);

    double getSampleRate() const noexcept       { return sampleRate; }

private:
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;
    juce::dsp::FFT fft { fftOrder };
    AudioSampleFifo fifo;
    juce::AudioBuffer<float> workBuffer;
    juce::CriticalSection processingLock;
    double sampleRate = 44100.0;

    static constexpr int idleWorkLength = 32;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferGenerator)
};

} // namespace fervaline
