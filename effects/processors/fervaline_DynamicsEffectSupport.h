#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/dsp/fervaline_LevelMeasurer.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace fervaline
{

//==============================================================================
/*
    What the dynamics effects share around their engine: the switch rule, block levels for the
    meters and the rule of main and sidechain buses (ValueTreeAudioProcessor::mainAndSidechainBuses). Audio-thread helpers allocate nothing.
*/
namespace DynamicsEffectSupport
{
    /** A switch parameter is on when its value, rounded to the nearest integer (ties to even), is 1. */
    inline bool isOn (float value) noexcept      { return std::nearbyint (value) == 1.0f; }

    /** 20 log10 of the channel's largest magnitude, floored at -100 dB (also for a buffer marked
        clear); a NaN or an infinity never reaches a meter. */
    float getChannelLevel (const juce::AudioBuffer<float>&, int channel) noexcept;

    /** The same over every channel of the buffer. */
    float getBufferLevel (const juce::AudioBuffer<float>&) noexcept;

    /** Feeds measurer i the level of channel i, for the buffer's channels up to numMeters. */
    void feedChannelLevels (LevelMeasurer* meters, int numMeters, const juce::AudioBuffer<float>&) noexcept;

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
