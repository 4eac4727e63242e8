#pragma once

#include <juce_graphics/juce_graphics.h>

namespace fervaline
{

//==============================================================================
/**
    The coordinates of a response graph: frequency across (logarithmic or linear), gain up (in dB
    or linear), both mapped to pixels of a `width` by `height` area. Gains at or below 0 read as
    the -100 dB floor. A plain value; its owner's thread.
*/
struct FrequencyGainScale
{
    FrequencyGainScale()    { updateDecibelRange(); }

    float minFrequency = 20.0f, maxFrequency = 20000.0f;
    float minGain = 0.00125f, maxGain = 1.5f;
    float minDecibels = -100.0f, maxDecibels = 0.0f;
    float width = 0.0f, height = 0.0f;
    bool decibelAxis = true;
    bool logFrequencyAxis = true;

    float frequencyToX (float frequency) const;
    float xToFrequency (float x) const;
    float gainToY (float gain) const;
    /** Decibels on either axis. */
    float yToDecibels (float y) const;

    juce::Rectangle<float> getBounds() const    { return { 0.0f, 0.0f, width, height }; }

    void updateDecibelRange();
    /** Low first; recomputes the dB limits unless both are unchanged. */
    void setGainRange (juce::Range<float> gains);

    /** 20 log10 g, never below -100 (and -100 for a gain not above 0). */
    static float toDecibels (float gain);
};

} // namespace fervaline
