#pragma once

#include <juce_core/juce_core.h>

namespace fervaline
{

//==============================================================================
/**
    A whole-sample delay line for one channel, used for lookahead and for keeping an effect's
    latency constant. A change of delay is crossfaded linearly over the next block, so moving
    it never clicks or leaves a gap. The buffer is sized only by resize (prepare time); process
    runs on the audio thread without allocating.
*/
struct LookaheadDelay
{
    LookaheadDelay() = default;

    /** Delays the samples in place; crossfades from the previous delay when it changed. */
    void process (float* samples, int numSamples) noexcept;

    /** The same when the delay has not changed. */
    void processFixedDelay (float* samples, int numSamples) noexcept;

    /** The delay in force becomes the previous one; the new one is held inside the buffer. */
    void setDelay (float newDelaySamples) noexcept;

    /** Reallocates when the size differs (the delay then held inside it), and always clears. */
    void resize (juce::int32 newSize);

    juce::HeapBlock<float> buffer;
    juce::int32 size = 0;
    juce::int32 writeIndex = 0;
    float delay = 0.0f;
    float previousDelay = 0.0f;

private:
    int readIndexFor (float delaySamples) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookaheadDelay)
};

} // namespace fervaline
