/*
 * Looks up one parameter with its raw value and range, and sets it from plain values by way of
 * toNormalised. An unknown id leaves the parameter null, and setValue then does nothing.
 */
#include "fervaline_ParameterBinding.h"

#include <cmath>

namespace fervaline
{

ParameterBinding::ParameterBinding (const juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    : parameter (state.getParameter (parameterID)),
      value (state.getRawParameterValue (parameterID))
{
    if (parameter != nullptr)
        range = state.getParameterRange (parameterID);
}

// Snaps, clamps, then skews. With range 0 to 100, interval 1 and skew 0.5, 24.7 snaps to 25,
// becomes 0.25 and ends as 0.5.
float ParameterBinding::toNormalised (float v) const noexcept
{
    const auto start = range.start, end = range.end;

    if (range.interval > 0.0f)
        v = start + range.interval * std::floor ((v - start) / range.interval + 0.5f);

    if (v <= start || start >= end)
        v = start;
    else if (v >= end)
        v = end;

    auto n = (v - start) / (end - start);

    if (range.skew != 1.0f)
        n = std::pow (n, range.skew);

    return n;
}

void ParameterBinding::setValue (float v) const
{
    if (parameter == nullptr || ! std::isfinite (v))
        return;

    // Through the parameter object, so that the host hears of it; the clamp above keeps it in 0..1.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, toNormalised (v)));
}

} // namespace fervaline
