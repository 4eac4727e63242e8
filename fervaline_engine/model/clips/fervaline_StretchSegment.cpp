#include "fervaline_StretchSegment.h"
#include "fervaline_ProxyRenderingInfo.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../utilities/fervaline_LevelHelpers.h"
#include "../../utilities/fervaline_SamplePosition.h"

namespace fervaline_engine
{

StretchSegment::StretchSegment (const AudioFile& source, const ProxyRenderingInfo& info, int segmentIndex,
                                double rate, int numChannels)
    : segment (info.segments[(size_t) segmentIndex]),
      sampleRate (rate),
      crossfadeSamples ((int) (info.crossfadeLength * rate)),
      outputBuffer (juce::jmax (1, numChannels), blockSize)
{
    reader = AudioFileManager::getInstance().getCache().createReader (source);

    if (reader != nullptr)
    {
        // A block that nothing follows reads straight on, so the stretcher's tail is real audio;
        // a block that runs into a crossfade or a loop repeat goes round its own samples.
        if (segment.fadeOutAtEnd)
        {
            reader->setReadPosition (segment.sourceStart);
        }
        else
        {
            reader->setLoopRange (segment.sourceStart, segment.getSourceEnd());
            reader->setReadPosition (segment.sourceStart);
        }
    }

    // At its own speed and pitch the block's frames are taken as they are: a stretcher would only
    // blur them (a clip that follows the tempo at its file's own tempo plays its file).
    if (passesFramesThrough())
    {
        stretcherIsOk = true;
        return;
    }

    stretcher.initialise (blockSize, outputBuffer.getNumChannels(), info.mode, false, sampleRate, info.options);
    stretcherIsOk = stretcher.isInitialised() && stretcher.setSpeedAndPitch (segment.speedRatio, segment.pitchChange);
    inputBuffer.setSize (outputBuffer.getNumChannels(), juce::jmax (1, stretcher.getMaxFramesNeeded()));
}

StretchSegment::~StretchSegment() = default;

void StretchSegment::renderNextBlock (juce::AudioBuffer<float>& destination, double startTime, double endTime)
{
    if (reader == nullptr || endTime <= startTime)
        return;

    auto rangeStart = segment.time, rangeEnd = segment.getEnd();

    if (endTime <= rangeStart || startTime >= rangeEnd)
        return;

    // The part of the render block that this block covers: [first, last) of its samples, from the
    // one nearest its start to the one before the one nearest its end.
    const auto numSamples = destination.getNumSamples();
    const auto samplesPerSecond = numSamples / (endTime - startTime);
    auto last = endTime > rangeEnd ? SamplePosition::inBlock (rangeEnd, startTime, samplesPerSecond, numSamples) : numSamples;
    auto first = startTime < rangeStart ? juce::jmin (last, SamplePosition::inBlock (rangeStart, startTime, samplesPerSecond, numSamples)) : 0;
    auto remaining = last - first;
    const auto numOutputChannels = outputBuffer.getNumChannels();

    while (remaining > 0)
    {
        if (numConsumed >= numReady)
        {
            fillNextBlock();
            renderFades();
            outputPosition += blockSize;
            continue;
        }

        auto num = juce::jmin (numReady - numConsumed, remaining);

        for (int channel = 0; channel < destination.getNumChannels(); ++channel)
            destination.addFrom (channel, first, outputBuffer, juce::jmin (channel, numOutputChannels - 1), numConsumed, num);

        first += num;
        numConsumed += num;
        remaining -= num;
    }
}

void StretchSegment::fillNextBlock()
{
    outputBuffer.clear();
    numReady = blockSize;
    numConsumed = 0;

    if (passesFramesThrough())
    {
        if (! reader->readSamples (blockSize, outputBuffer, 0, true, true, ProxyRenderingInfo::readTimeoutMs))
            readFailed = true;

        return;
    }

    auto needed = stretcherIsOk ? stretcher.getFramesNeeded() : 0;

    if (needed < 0)
    {
        stretcher.flush (outputBuffer.getArrayOfWritePointers());
    }
    else if (stretcherIsOk)
    {
        needed = juce::jmin (needed, inputBuffer.getNumSamples());

        if (needed > 0 && ! reader->readSamples (needed, inputBuffer, 0, true, true, ProxyRenderingInfo::readTimeoutMs))
            readFailed = true;

        stretcher.processData (inputBuffer.getArrayOfReadPointers(), needed, outputBuffer.getArrayOfWritePointers());
    }
}

void StretchSegment::renderFades()
{
    const auto c = (juce::int64) crossfadeSamples;

    if (segment.crossfadeIn && outputPosition < c)
        applyFade (0, c, true);

    if (segment.crossfadeOut && segment.speedRatio > 0.0f)
    {
        auto outputLength = (juce::int64) ((float) segment.numSourceSamples / segment.speedRatio);

        if (outputPosition + blockSize > outputLength - c)
            applyFade (outputLength - c, outputLength + 2, false);
    }
}

void StretchSegment::applyFade (juce::int64 fadeStart, juce::int64 fadeEnd, bool rising)
{
    auto first = juce::jmax (fadeStart, outputPosition);
    auto last = juce::jmin (fadeEnd, outputPosition + blockSize);

    if (last <= first || fadeEnd <= fadeStart)
        return;

    auto length = (double) (fadeEnd - fadeStart);
    auto from = (float) ((double) (first - fadeStart) / length);
    auto to = (float) ((double) (last - fadeStart) / length);

    if (! rising)
    {
        from = 1.0f - from;
        to = 1.0f - to;
    }

    applyGainRamp (outputBuffer, (int) (first - outputPosition), (int) (last - first), convexFade, from, to);
}

} // namespace fervaline_engine
