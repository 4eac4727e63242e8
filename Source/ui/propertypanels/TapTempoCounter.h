#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Turns clicks tapped in time with the music into a tempo: the mean interval over the last ten
    taps. Taps closer than about 231 ms (260 bpm) are bounces and ignored; a pause of 3 s or more
    (20 bpm) starts a new series. Times are wall-clock milliseconds handed in by the caller, so
    that the rules run without a clock.

    A plain value owned by the tap tempo row; message thread.
*/
class TapTempoCounter
{
public:
    static constexpr int maxTaps = 10;

    /** Counts a tap made at that time; false when it was ignored (nothing changed). */
    bool tap (juce::int64 nowMs);

    /** Beats per minute to two decimals; 0 until a series has two taps. */
    double getTappedTempo() const noexcept          { return tappedTempo; }
    int getNumTaps() const noexcept                 { return tapTimes.size(); }

private:
    juce::Array<juce::int64> tapTimes;   // oldest first
    double tappedTempo = 0.0;
};
