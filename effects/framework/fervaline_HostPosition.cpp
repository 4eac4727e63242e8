/*
 * Turns whatever the host's play head reports into a position record that effects can calculate
 * with. Reading starts from zeros, copies the fields the host supplies, and ends with a repair
 * step that runs on every path, including the one without a play head.
 */
#include "fervaline_HostPosition.h"

namespace fervaline
{

namespace
{
    void sanitise (juce::AudioPlayHead::CurrentPositionInfo& info)
    {
        // Written as "not greater than zero" so that NaN, which fails every comparison, is caught
        // too; infinity needs the second test.
        if (! (info.bpm > 0.0) || ! std::isfinite (info.bpm))
            info.bpm = 120.0;

        if (info.timeSigNumerator <= 0)
            info.timeSigNumerator = 4;

        if (info.timeSigDenominator <= 0)
            info.timeSigDenominator = 4;
    }
}

juce::AudioPlayHead::CurrentPositionInfo HostPosition::makeDefault()
{
    juce::AudioPlayHead::CurrentPositionInfo info;
    info.resetToDefault();
    info.bpm = 120.0;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    return info;
}

HostPosition HostPosition::read (juce::AudioPlayHead* playHead)
{
    HostPosition result;
    auto& info = result.info;
    info.resetToDefault();
    // Zero marks tempo and signature as not given. A host that reports 7/8 but no tempo ends up
    // with 120 and 7/8.
    info.bpm = 0.0;
    info.timeSigNumerator = 0;
    info.timeSigDenominator = 0;

    if (playHead != nullptr)
    {
        if (const auto position = playHead->getPosition())
        {
            // Set as soon as the host gives a position, even one with few fields filled in, so
            // get() then returns the record rather than null.
            result.hasPosition = true;
            info.bpm = position->getBpm().orFallback (0.0);

            if (const auto signature = position->getTimeSignature())
            {
                info.timeSigNumerator = signature->numerator;
                info.timeSigDenominator = signature->denominator;
            }

            info.timeInSamples = position->getTimeInSamples().orFallback (0);
            info.timeInSeconds = position->getTimeInSeconds().orFallback (0.0);
            info.ppqPosition = position->getPpqPosition().orFallback (0.0);
            info.ppqPositionOfLastBarStart = position->getPpqPositionOfLastBarStart().orFallback (0.0);
            info.editOriginTime = position->getEditOriginTime().orFallback (0.0);
            info.isPlaying = position->getIsPlaying();
            info.isRecording = position->getIsRecording();
            info.isLooping = position->getIsLooping();

            // Without loop points both ends keep the zeros from the reset.
            if (const auto loop = position->getLoopPoints())
            {
                info.ppqLoopStart = loop->ppqStart;
                info.ppqLoopEnd = loop->ppqEnd;
            }

            // Times that are not numbers would reach the oscillators' phases.
            if (! std::isfinite (info.timeInSeconds))       info.timeInSeconds = 0.0;
            if (! std::isfinite (info.ppqPosition))         info.ppqPosition = 0.0;
            if (! std::isfinite (info.ppqPositionOfLastBarStart))  info.ppqPositionOfLastBarStart = 0.0;
        }
    }

    sanitise (info);
    return result;
}

} // namespace fervaline
