/*
 * Works out lookahead delays, sets up a dynamics engine and judges bus layouts for the effects
 * built on it. It keeps no state of its own: the delays and the engine belong to the caller.
 */
#include "fervaline_DynamicsEffectSupport.h"

namespace fervaline
{

int DynamicsEffectSupport::getConstantLatency (float maxLookaheadMs, double sampleRate) noexcept
{
    return (int) (maxLookaheadMs * 0.001 * juce::jmax (0.0, sampleRate));
}

void DynamicsEffectSupport::delayToConstantLatency (LookaheadDelay* delays, juce::AudioBuffer<float>& main, float maxLookaheadMs,
                                                    float lookaheadMs, double sampleRate) noexcept
{
    // Truncated to whole samples: a maximum of 10 ms with a lookahead of 4 ms at 44100 Hz leaves
    // 264.6, so 264.
    const auto latency = (float) (int) ((maxLookaheadMs - lookaheadMs) * 0.001 * sampleRate);

    for (int c = 0; c < juce::jmin (2, main.getNumChannels()); ++c)
    {
        auto& d = delays[c];

        if (latency == 0.0f && d.delay == 0.0f && d.previousDelay == 0.0f)
            continue;

        d.setDelay (latency);
        d.process (main.getWritePointer (c), main.getNumSamples());
    }
}

void DynamicsEffectSupport::prepareEngine (DynamicsProcessor& d, double sampleRate)
{
    // The fields are set before prepare, which reads the rate and the ramp length from them.
    d.sampleRate = (float) juce::jmax (0.0, sampleRate);
    d.rampLengthSeconds = 0.01;
    d.metering = true;
    d.prepare();
}

bool DynamicsEffectSupport::isMainAndSidechainLayout (const juce::AudioProcessor::BusesLayout& layout)
{
    // The bus counts are checked first, so that input bus 1 is known to exist when the sidechain
    // is looked up below.
    if (layout.inputBuses.size() != 2 || layout.outputBuses.size() != 1)
        return false;

    const auto main = layout.getMainInputChannelSet();

    if (main != layout.getMainOutputChannelSet()
        || (main != juce::AudioChannelSet::mono() && main != juce::AudioChannelSet::stereo()))
        return false;

    const auto sidechain = layout.getChannelSet (true, 1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono();
}

} // namespace fervaline
