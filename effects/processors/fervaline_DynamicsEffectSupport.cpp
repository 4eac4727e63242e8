#include "fervaline_DynamicsEffectSupport.h"

namespace fervaline
{

float DynamicsEffectSupport::getChannelLevel (const juce::AudioBuffer<float>& b, int channel) noexcept
{
    if (b.hasBeenCleared() || ! juce::isPositiveAndBelow (channel, b.getNumChannels()))
        return -100.0f;

    float m = 0.0f;
    const auto* s = b.getReadPointer (channel);

    for (int i = 0; i < b.getNumSamples(); ++i)
        m = juce::jmax (m, std::abs (s[i]));

    return DynamicsProcessor::levelOf (m);
}

float DynamicsEffectSupport::getBufferLevel (const juce::AudioBuffer<float>& b) noexcept
{
    float level = -100.0f;

    for (int c = 0; c < b.getNumChannels(); ++c)
        level = juce::jmax (level, getChannelLevel (b, c));

    return level;
}

void DynamicsEffectSupport::feedChannelLevels (LevelMeasurer* meters, int numMeters, const juce::AudioBuffer<float>& b) noexcept
{
    for (int c = 0; c < juce::jmin (numMeters, b.getNumChannels()); ++c)
        meters[c].setLevel (getChannelLevel (b, c));
}

int DynamicsEffectSupport::getConstantLatency (float maxLookaheadMs, double sampleRate) noexcept
{
    return (int) (maxLookaheadMs * 0.001 * juce::jmax (0.0, sampleRate));
}

void DynamicsEffectSupport::delayToConstantLatency (LookaheadDelay* delays, juce::AudioBuffer<float>& main, float maxLookaheadMs,
                                                    float lookaheadMs, double sampleRate) noexcept
{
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
    d.sampleRate = (float) juce::jmax (0.0, sampleRate);
    d.rampLengthSeconds = 0.01;
    d.metering = true;
    d.prepare();
}

bool DynamicsEffectSupport::isMainAndSidechainLayout (const juce::AudioProcessor::BusesLayout& layout)
{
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
