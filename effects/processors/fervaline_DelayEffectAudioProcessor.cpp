#include "fervaline_DelayEffectAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>

namespace fervaline
{

bool isStereoInStereoOut (const juce::AudioProcessor::BusesLayout& layout)
{
    return layout.inputBuses.size() == 1 && layout.outputBuses.size() == 1
        && layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

DelayEffectAudioProcessor::DelayEffectAudioProcessor (const ProcessorInfo& info)
    : FervalineAudioProcessor (info)
{
}

DelayEffectAudioProcessor::~DelayEffectAudioProcessor() = default;

// Mended: the engines read and write channels 0 and 1 of every block, so a mono layout, which
// would have them touch a channel that is not there, is refused.
bool DelayEffectAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return isStereoInStereoOut (layout);
}

void DelayEffectAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;
    LevelMeasurer* ins[] = { &inputLeft, &inputRight };
    LevelMeasurer* outs[] = { &outputLeft, &outputRight };

    measureBlockLevels (buffer, n, 0, ins, 2);

    const auto position = HostPosition::read (getPlayHead());
    processDelay (buffer, n, position);

    measureBlockLevels (buffer, n, 0, outs, 2);
    editorLink.publish (position.info, buffer);
}

} // namespace fervaline
