#include "TapTempoCounter.h"

#include <cmath>

bool TapTempoCounter::tap (juce::int64 nowMs)
{
    // A first tap sees an interval of decades, so it starts a series like a long pause does.
    const auto last = tapTimes.isEmpty() ? (juce::int64) 0 : tapTimes.getLast();
    const auto single = 60.0 / ((double) (nowMs - last) * 0.001);

    if (single >= 260.0)
        return false;

    if (single <= 20.0)
    {
        tappedTempo = 0.0;
        tapTimes.clearQuick();
    }
    else
    {
        const auto n = (juce::int64) tapTimes.size();
        const auto averageMs = (nowMs - tapTimes.getFirst()) / n;
        // Rounded to hundredths, halves to even (the default rounding mode).
        tappedTempo = std::nearbyint (60000.0 / (double) averageMs * 100.0) * 0.01;
    }

    tapTimes.add (nowMs);

    if (tapTimes.size() > maxTaps)
        tapTimes.remove (0);

    return true;
}
