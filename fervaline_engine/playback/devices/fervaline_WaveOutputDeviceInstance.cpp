#include "fervaline_WaveOutputDeviceInstance.h"
#include "../fervaline_LevelMeasurer.h"
#include "../../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

WaveOutputDeviceInstance::WaveOutputDeviceInstance (WaveOutputDevice& d, EditPlaybackContext& c)
    : OutputDeviceInstance (d, c)
{
}

WaveOutputDeviceInstance::~WaveOutputDeviceInstance() = default;

void WaveOutputDeviceInstance::prepareToPlay (int blockSizeSamples)
{
    const juce::ScopedLock sl (lock);
    renderBuffer.setSize (2, juce::jmax (16, blockSizeSamples), false, false, true);
    midiMessages.ensureStorageAllocated (512);
}

void WaveOutputDeviceInstance::fillNextAudioBlock (PlayHead& playHead, juce::Range<double> streamTime,
                                                   float* const* outputs, int numOutputChannels,
                                                   int numSamples, LevelMeasurer* measurer)
{
    const juce::ScopedLock sl (lock);
    auto& wave = static_cast<WaveOutputDevice&> (device);

    auto channelOrNull = [&] (int channel) -> float*
    {
        return juce::isPositiveAndBelow (channel, numOutputChannels) ? outputs[channel] : nullptr;
    };

    float* first = nullptr;
    float* second = nullptr;

    if (wave.getLeftChannel() < 0)
    {
        first = channelOrNull (wave.getRightChannel());
    }
    else
    {
        first = channelOrNull (wave.getLeftChannel());
        second = channelOrNull (wave.getRightChannel());
    }

    midiMessages.clearQuick();
    renderBuffer.setSize (2, numSamples, false, false, true);

    if (audioNode != nullptr)
    {
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.streamTime = streamTime;
        rc.destBuffer = &renderBuffer;
        rc.bufferStartSample = 0;
        rc.bufferNumSamples = numSamples;
        rc.midiBuffer = &midiMessages;
        rc.midiBufferOffset = 0.0;
        rc.continuity = NodeRenderContext::blockContinuous;
        rc.isRendering = false;

        audioNode->prepareForNextBlock (rc);
        audioNode->renderOver (rc);
        clampBufferSamples (renderBuffer, 0, 3.0f, numSamples, 0.0f);
    }
    else
    {
        renderBuffer.clear (0, numSamples);
    }

    if (second != nullptr)
    {
        if (first != nullptr)
            juce::FloatVectorOperations::copy (first, renderBuffer.getReadPointer (0), numSamples);

        juce::FloatVectorOperations::copy (second, renderBuffer.getReadPointer (1), numSamples);
    }
    else if (first != nullptr)
    {
        juce::FloatVectorOperations::addWithMultiply (first, renderBuffer.getReadPointer (0), 0.5f, numSamples);
        juce::FloatVectorOperations::addWithMultiply (first, renderBuffer.getReadPointer (1), 0.5f, numSamples);
    }

    if (measurer != nullptr)
        measurer->processBuffer (renderBuffer, 0, numSamples);
}

} // namespace fervaline_engine
