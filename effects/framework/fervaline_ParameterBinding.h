#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline
{

//==============================================================================
/**
    One parameter as the suite's code uses it: the parameter object, its live plain value and its
    range, looked up once by id. A plain record, copied freely; null pointers and the range
    (0, 1, 0, 1) when no parameter has the id.

    The DSP reads `value` on the audio thread without a lock; setValue may be called on any
    thread.
*/
struct ParameterBinding
{
    ParameterBinding() = default;
    ParameterBinding (const juce::AudioProcessorValueTreeState&, const juce::String& parameterID);

    /** Sets a plain value the way a host expects it: snapped to the interval, clamped to the
        range, normalised through the skew and passed to the parameter, which tells the host.
        A NaN or an infinity is ignored, as is any value when there is no parameter. */
    void setValue (float plainValue) const;

    /** The normalised value (0 to 1) setValue would pass on for this plain value. */
    float toNormalised (float plainValue) const noexcept;

    juce::RangedAudioParameter* parameter = nullptr;
    std::atomic<float>* value = nullptr;
    juce::NormalisableRange<float> range { 0.0f, 1.0f, 0.0f, 1.0f };
};

} // namespace fervaline
