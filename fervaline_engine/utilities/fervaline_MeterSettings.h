#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    The level meters' peak hold time and decay speed, kept in the user settings ("peakHoldMs",
    default 2000 ms; "meterDecaySpeed", default 48) and read once per process by
    getMeterSettings(). A stored value that is missing, not a number or zero keeps the default;
    fractions are cut off when read.

    Read without locks from any thread; changed only by the settings page on the message thread,
    which sets both fields and then calls saveMeterSettings().
*/
class MeterSettings
{
public:
    static constexpr int defaultPeakHoldMs = 2000;
    static constexpr float defaultDecaySpeed = 48.0f;

    /** Reads both values from the user settings. */
    MeterSettings();

    int getPeakHoldMs() const noexcept          { return peakHoldMs.load(); }
    float getMeterDecaySpeed() const noexcept   { return meterDecaySpeed.load(); }

    void setPeakHoldMs (int newPeakHoldMs) noexcept         { peakHoldMs = newPeakHoldMs; }
    void setMeterDecaySpeed (float newSpeed) noexcept       { meterDecaySpeed = newSpeed; }

    /** Writes both fields back to the user settings. */
    void saveMeterSettings() const;

private:
    //==============================================================================
    std::atomic<int> peakHoldMs { defaultPeakHoldMs };
    std::atomic<float> meterDecaySpeed { defaultDecaySpeed };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSettings)
};

/** The process's meter settings; the first call reads them. */
MeterSettings& getMeterSettings();

/** Writes the process's meter settings back to the user settings. */
void saveMeterSettings();

} // namespace fervaline_engine
