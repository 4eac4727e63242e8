#pragma once

#include <effects/dsp/fervaline_AudioSampleFifo.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The last 44100 samples of a processor's two output channels as a waveform, one min/max column
    a pixel, one stripe a channel, repainted every 50 ms. The processor pushes each block holding
    its output spin lock; paint copies the samples out under that lock. Ignores the mouse.
*/
class LiveAudioThumbnail  : public juce::Component,
                            private juce::Timer
{
public:
    explicit LiveAudioThumbnail (juce::SpinLock& processorOutputLock);

    static constexpr int numChannels = 2, length = 44100;

    /** Audio thread, holding the processor's output lock: keeps the last samples of the block
        (the oldest go to make room). */
    void pushSamples (const juce::AudioBuffer<float>&) noexcept;

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    juce::SpinLock& outputLock;
    AudioSampleFifo fifo;
    juce::AudioBuffer<float> shown { numChannels, length };

    void drawChannel (juce::Graphics&, const float* samples, juce::Rectangle<int> stripe);
    void timerCallback() override   { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveAudioThumbnail)
};

} // namespace fervaline
