#pragma once

#include "fervaline_DelayTap.h"

namespace fervaline
{

//==============================================================================
/** The whole bank's parameters as plain values for one block. */
struct TapBankSettings
{
    static constexpr int numTaps = 20;

    std::array<TapSettings, numTaps> taps;
    float feedbackEnable = 0.0f;
    float feedbackLevelDecibels = -6.0f;
    float feedbackTap = 1.0f;    // a tap number, 1 .. 20
    float dry = 70.0f, wet = 30.0f;
};

//==============================================================================
/**
    Echo Atelier's twenty taps and their mix. Per block: the feedback tap (when feedback is on)
    runs first and its output, at the feedback level, joins the input every other tap reads;
    then the other taps add into the wet sum; the output is dry x input + wet x sum.

    Held by value in DelayDesignerAudioProcessor. Audio thread, except prepare (which allocates
    the taps' lines: 40 lines of 10.1 s).
*/
class DelayTapBank
{
public:
    DelayTapBank();

    void prepare (double sampleRate);
    void update (const TapBankSettings&);

    /** Processes channels 0 and 1 of the buffer in place; a buffer of fewer channels is left
        alone. */
    void process (juce::AudioBuffer<float>&, int numSamples);

    DelayTap& getTap (int index) noexcept                   { return taps[(size_t) index]; }

    /** The tap fed back (0 .. 19), or -1 with feedback off. */
    int getFeedbackTapIndex() const noexcept                { return feedbackTapIndex; }

private:
    //==============================================================================
    double sampleRate = 44100.0;
    std::array<DelayTap, TapBankSettings::numTaps> taps;
    bool feedbackEnabled = false;
    int feedbackTapIndex = -1;
    RampedValue feedbackGain, dryGain, wetGain;

    JUCE_DECLARE_NON_COPYABLE (DelayTapBank)
};

} // namespace fervaline
