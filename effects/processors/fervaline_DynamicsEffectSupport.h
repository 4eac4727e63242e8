#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/dsp/fervaline_LevelMeasurer.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace fervaline
{

//==============================================================================
/*
    What the dynamics effects share around their engine: the switch rule, the rule of main and
    sidechain buses (ValueTreeAudioProcessor::mainAndSidechainBuses) and the constant-latency
    delay. Their meters' block levels are the suite's (fervaline_BlockLevel.h). Audio-thread
    helpers allocate nothing.
*/
namespace DynamicsEffectSupport
{
    /** A switch parameter is on when its value, rounded to the nearest integer (ties to even), is 1. */
    inline bool isOn (float value) noexcept      { return std::nearbyint (value) == 1.0f; }

    /** The constant latency of the effects with lookahead: 10 ms of samples, truncated. */
    int getConstantLatency (float maxLookaheadMs, double sampleRate) noexcept;

    /** Delays each main channel (up to two) by what the lookahead leaves of the constant
        latency, so that the effect's total delay stays put. With nothing left the delays are not
        run, except once to crossfade down to no delay. */
    void delayToConstantLatency (LookaheadDelay* delays, juce::AudioBuffer<float>& main, float maxLookaheadMs,
                                 float lookaheadMs, double sampleRate) noexcept;

    /** Prepares an effect's engine for the rate with 10 ms ramps and its meters fed. */
    void prepareEngine (DynamicsProcessor&, double sampleRate);

    /** Main input and output alike, mono or stereo; the sidechain mono or disabled. */
    bool isMainAndSidechainLayout (const juce::AudioProcessor::BusesLayout&);
}

} // namespace fervaline
