/*
 * Translates a stretch mode, speed and semitones into calls on a StretchKit. The constructor makes
 * the kit and settles the mid/side input; setSpeedAndPitch then sets the ratios, getFramesNeeded
 * gives the input size for the next processData, and flush writes out the rest. Without a kit, the
 * processing calls do nothing and the queries answer zero or false.
 */
#include "fervaline_ElastiqueStretcher.h"
#include "../utilities/fervaline_CrashTracer.h"

#include <cmath>
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

ElastiqueStretcher::ElastiqueStretcher (int samplesPerBlock, int numChannels, TimeStretcher::Mode m,
                                        bool midSide_, bool synchronise_, bool preserveFormants_, int peakPitchOrder_,
                                        float minimumStretchFactor, double sampleRate)
    : mode (m), midSide (midSide_), synchronise (synchronise_),
      preserveFormants (preserveFormants_), peakPitchOrder (peakPitchOrder_)
{
    FERVALINE_CRASH_TRACER

    kit = StretchKit::create (samplesPerBlock, numChannels, sampleRate, getKitVariant (mode), minimumStretchFactor);

    if (kit == nullptr)
    {
        logError ("Cannot create time-stretcher");
        return;
    }

    maxFramesNeeded = kit->getMaxFramesNeeded();

    // Done here because changing the input mode makes the kit build its library stretcher again,
    // which allocates.
    if (mode == TimeStretcher::elastiquePro)
        kit->setStereoInputMode (midSide);
}

ElastiqueStretcher::~ElastiqueStretcher() = default;

float ElastiqueStretcher::getPitchFactor (float semitones) noexcept
{
    if (semitones == 0.0f)
        return 1.0f;

    // 12 semitones give about 2; 36 would give 8 and are held at 4, while -36 would give 0.125 and
    // are held at 0.25.
    auto factor = std::pow (std::pow (2.0, 1.0 / 12.0), (double) semitones);
    return (float) juce::jlimit (0.25, 4.0, factor);
}

int ElastiqueStretcher::getKitVariant (TimeStretcher::Mode m) noexcept
{
    switch (m)
    {
        case TimeStretcher::elastiqueEfficient:   return StretchKit::variantEfficient;
        case TimeStretcher::elastiqueMobile:      return StretchKit::variantMobile;
        case TimeStretcher::elastiqueMonophonic:  return StretchKit::variantMonophonic;
        // Modes with no variant of their own share the default, so the result always lies in the
        // range that create() accepts.
        case TimeStretcher::disabled:
        case TimeStretcher::melodyne:
        case TimeStretcher::elastiquePro:
        default:                                  return StretchKit::variantPro;
    }
}

//==============================================================================
void ElastiqueStretcher::reset()
{
    FERVALINE_CRASH_TRACER

    if (kit != nullptr)
        kit->reset();
}

bool ElastiqueStretcher::setSpeedAndPitch (float speedRatio, float semitones)
{
    FERVALINE_CRASH_TRACER

    // pow() would carry a NaN through the bounds into the kit.
    if (kit == nullptr || std::isnan (semitones))
        return false;

    auto pitchFactor = getPitchFactor (semitones);
    auto isPro = mode == TimeStretcher::elastiquePro;
    // The kit takes pitchFactor by reference and may bound it, so the formant shift below uses the
    // pitch actually applied.
    auto result = kit->setStretchPitchAndSync (speedRatio, pitchFactor, isPro && synchronise);

    if (isPro && preserveFormants)
    {
        kit->setFormantShiftFactor (pitchFactor);
        kit->setEnvelopeOrder (peakPitchOrder);
    }

    // The kit reports 0 for success; its separate codes for a refused speed or pitch both become
    // false.
    return result == 0;
}

int ElastiqueStretcher::getFramesNeeded()
{
    // A negative count, given once the kit has been flushed, passes through unchanged.
    return kit != nullptr ? kit->getFramesNeeded() : 0;
}

void ElastiqueStretcher::processData (const float* const* inputs, int numInputFrames, float* const* outputs)
{
    FERVALINE_CRASH_TRACER

    if (kit != nullptr)
        kit->processData (inputs, numInputFrames, outputs);
}

void ElastiqueStretcher::flush (float* const* outputs)
{
    FERVALINE_CRASH_TRACER

    if (kit != nullptr)
        kit->flush (outputs);
}

} // namespace fervaline_engine
