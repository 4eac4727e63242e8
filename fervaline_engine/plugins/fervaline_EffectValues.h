#pragma once

#include "../model/automation/fervaline_AutomatableParameter.h"

#include <cmath>
#include <functional>

namespace fervaline_engine
{

/*  How the built-in effects read their settings: a value from a file or a typed text may be NaN
    or far outside what the effect can use, so each is brought back into a range before it
    reaches the signal. Any thread. */

/** The value when it is a number, else the fallback. */
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** A setting within its range; NaN gives the fallback. */
inline float limitedSetting (float value, juce::Range<float> range, float fallback) noexcept
{
    return range.clipValue (finiteOr (value, fallback));
}

/** A parameter's current value within its range; NaN gives the fallback. */
inline float currentValueInRange (const AutomatableParameter& p, float fallback) noexcept
{
    return limitedSetting (p.getCurrentValue(), p.valueRange, fallback);
}

/** The parse that takes the number in the text as the stored value, limited to the range. */
inline std::function<float (const juce::String&)> numberInRangeParser (juce::Range<float> range)
{
    return [range] (const juce::String& text) { return limitedSetting (text.getFloatValue(), range, range.getStart()); };
}

} // namespace fervaline_engine
