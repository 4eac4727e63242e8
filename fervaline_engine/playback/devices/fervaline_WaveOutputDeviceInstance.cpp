/*
 * Renders the device's audio node into a private two-channel buffer, adds dither if enabled,
 * clamps the result, and then delivers it to whichever output channels exist. Preparation and
 * rendering take the same lock, so the buffer and dither levels can't change in the middle of a
 * block. Channel routing is settled through two pointers, first and second, before rendering
 * starts; a null pointer means there is nowhere to write that side.
 */
#include "fervaline_WaveOutputDeviceInstance.h"
#include "../fervaline_PlayHead.h"
#include "../audionodes/fervaline_NodeRenderContext.h"
#include "../../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

WaveOutputDeviceInstance::WaveOutputDeviceInstance (WaveOutputDevice& d, DevicePlaybackContext* c, Edit* e,
                                                    OutputLevelMeter* m, std::unique_ptr<OutputDither> even,
                                                    std::unique_ptr<OutputDither> odd)
    : OutputDeviceInstance (d, c, e), meter (m)
{
    dithers[0] = std::move (even);
    dithers[1] = std::move (odd);
}

WaveOutputDeviceInstance::~WaveOutputDeviceInstance() = default;

std::pair<float, float> WaveOutputDeviceInstance::getDitherLevels (int bitDepth) noexcept
{
    // An unknown depth (zero or less) counts as 16, and others are held to 16 to 32, so 8 also
    // gives 16. For 16 bits x is 1/32768, about 3.05e-5, giving an amplitude near 9.31e-10 and an
    // offset near 1.53e-5.
    auto b = bitDepth <= 0 ? 16 : juce::jlimit (16, 32, bitDepth);
    auto x = 1.0 / std::pow (2.0, b - 1);
    return { (float) (x / 32767.0), (float) (x * 0.5) };
}

void WaveOutputDeviceInstance::prepareToPlay (int blockSize, int bitDepth)
{
    const juce::ScopedLock sl (lock);

    if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != blockSize)
        buffer.setSize (2, blockSize);

    midiMessages.ensureStorageAllocated (256);
    auto [amplitude, offset] = getDitherLevels (bitDepth);

    for (auto& d : dithers)
        if (d != nullptr)
            d->setLevels (amplitude, offset);
}

void WaveOutputDeviceInstance::fillNextAudioBlock (PlayHead& playHead, juce::Range<double> streamTime,
                                                   float* const* outputs, int numOutputChannels, int numSamples)
{
    const juce::ScopedLock sl (lock);
    auto& out = getWaveOutput();

    auto channelBuffer = [&] (int channel) -> float*
    {
        // Covers both an unset channel (-1) and one beyond the open outputs.
        return juce::isPositiveAndBelow (channel, numOutputChannels) ? outputs[channel] : nullptr;
    };

    float* first = nullptr;
    float* second = nullptr;

    if (out.getLeftChannel() < 0)
    {
        first = channelBuffer (out.getRightChannel());
    }
    else
    {
        first = channelBuffer (out.getLeftChannel());
        // A pair can lose a side here: channels 2 and 3 with three outputs leave second null, so
        // channel 2 receives the mono mix below.
        second = out.getRightChannel() >= 0 ? channelBuffer (out.getRightChannel()) : nullptr;
    }

    // Swapping the pointers exchanges the sides of a pair without touching the rendered samples.
    if (out.isReversed())
        std::swap (first, second);

    midiMessages.clearQuick();

    // Only a larger block than prepared needs a new buffer.
    if (buffer.getNumChannels() != 2 || buffer.getNumSamples() < numSamples)
        buffer.setSize (2, numSamples, false, false, true);

    if (audioNode != nullptr)
    {
        auto rc = makeLiveBlockContext (playHead, streamTime, buffer, numSamples, midiMessages);

        audioNode->prepareForNextBlock (rc);
        audioNode->renderOver (rc);

        if (out.isDitheringEnabled())
            for (int i = 0; i < buffer.getNumChannels(); ++i)
                if (auto& d = dithers[i % 2])
                    d->apply (buffer.getWritePointer (i), numSamples);

        clampBufferSamples (buffer, 0, 3.0f, numSamples, 0.0f);
    }
    else
    {
        // Silence still goes through the code below, so a pair's outputs are overwritten and the
        // meter sees the level fall.
        buffer.clear (0, numSamples);
    }

    auto numChannels = buffer.getNumChannels();

    if (second != nullptr)
    {
        if (first != nullptr)
            juce::FloatVectorOperations::copy (first, buffer.getReadPointer (0), numSamples);

        juce::FloatVectorOperations::copy (second, buffer.getReadPointer (juce::jmin (1, numChannels - 1)), numSamples);
    }
    else if (first != nullptr)
    {
        if (numChannels == 1)
        {
            juce::FloatVectorOperations::copy (first, buffer.getReadPointer (0), numSamples);
        }
        else
        {
            // Each side is added at half gain: samples 0.6 and 0.2 add 0.4. Unlike the copies
            // above, this keeps what the output already held, so the outputs must be cleared
            // before the block.
            juce::FloatVectorOperations::addWithMultiply (first, buffer.getReadPointer (0), 0.5f, numSamples);
            juce::FloatVectorOperations::addWithMultiply (first, buffer.getReadPointer (1), 0.5f, numSamples);
        }
    }

    // The meter gets the two rendered channels, before any swap or mono mix.
    if (meter != nullptr)
        meter->processBuffer (buffer, 0, numSamples);
}

} // namespace fervaline_engine
