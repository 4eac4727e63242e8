#include "fervaline_LevelMeasurer.h"

#include <effects/framework/fervaline_SuiteServices.h>

namespace fervaline
{

namespace
{
    juce::uint32 now()     { return SuiteServices::get().getMillisecondCounter(); }
}

LevelMeasurer::LevelMeasurer (float initialLevel, float decay)
    : peakTime (now()), heldLevel (initialLevel), decayPerMillisecond (decay)
{
}

float LevelMeasurer::getMillisecondsSincePeak() const
{
    // Unsigned difference: right across the counter's wrap.
    return (float) (juce::uint32) (now() - peakTime.load (std::memory_order_relaxed));
}

float LevelMeasurer::getFallSinceHold() const
{
    return juce::jmax (0.0f, getMillisecondsSincePeak() - (float) holdMilliseconds) * decayPerMillisecond;
}

void LevelMeasurer::accept (float v)
{
    heldLevel.store (v, std::memory_order_relaxed);
    peakTime.store (now(), std::memory_order_relaxed);
}

void LevelMeasurer::setLevel (float v)
{
    // The fall counts from the peak, without the hold, so a level a little below the held one
    // is taken (and holds again) once the display would have fallen past it.
    if (v > heldLevel.load (std::memory_order_relaxed) - getMillisecondsSincePeak() * decayPerMillisecond)
        accept (v);
}

float LevelMeasurer::getLevel() const
{
    return heldLevel.load (std::memory_order_relaxed) - getFallSinceHold();
}

//==============================================================================
BipolarLevelMeasurer::BipolarLevelMeasurer (float centreLevel, float decay)
    : LevelMeasurer (centreLevel, decay), centre (centreLevel)
{
}

void BipolarLevelMeasurer::setLevel (float v)
{
    const auto fall = getMillisecondsSincePeak() * decayPerMillisecond;
    const auto held = heldLevel.load (std::memory_order_relaxed);

    if (v > centre ? v > held - fall : v < held + fall)
        accept (v);
}

float BipolarLevelMeasurer::getLevel() const
{
    const auto held = heldLevel.load (std::memory_order_relaxed);
    const auto fall = getFallSinceHold();

    return held > centre ? juce::jmax (held - fall, 0.0f)
                         : juce::jmin (held + fall, 0.0f);
}

} // namespace fervaline
