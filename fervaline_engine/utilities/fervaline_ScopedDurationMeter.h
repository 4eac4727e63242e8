#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Measures how long a scope takes and blends it into a smoothed figure in milliseconds:
    value += (elapsed - value) x coefficient when the scope ends.

    Lives on the stack of the measured code; the value belongs to the caller, and is written by
    the thread that runs the scope.
*/
class ScopedDurationMeter
{
public:
    ScopedDurationMeter (double& smoothedValueMs, double smoothingCoefficient) noexcept
        : value (smoothedValueMs), coefficient (smoothingCoefficient),
          start (juce::Time::getMillisecondCounterHiRes())
    {
    }

    ~ScopedDurationMeter() noexcept
    {
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        value += (elapsed - value) * coefficient;
    }

private:
    double& value;
    const double coefficient, start;

    JUCE_DECLARE_NON_COPYABLE (ScopedDurationMeter)
};

} // namespace fervaline_engine
