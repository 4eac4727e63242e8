#include "fervaline_RubberBandStretchKit.h"
#include "../utilities/fervaline_CrashTracer.h"

#include <rubberband/RubberBandStretcher.h>

#include <cmath>

namespace fervaline_engine
{

namespace
{
    using RBS = RubberBand::RubberBandStretcher;

    RBS::Options getOptionsForVariant (int variant, bool midSide, double sampleRate)
    {
        // Threads of its own would wake up in the middle of an audio callback. Every variant uses
        // the finer engine: the faster one builds a new resampling filter inside process() at
        // each pitch change, which the audio thread cannot have.
        RBS::Options options = RBS::OptionProcessRealTime | RBS::OptionThreadingNever | RBS::OptionEngineFiner;

        switch (variant)
        {
            case StretchKit::variantEfficient:   options |= RBS::OptionWindowShort; break;
            case StretchKit::variantMobile:      options |= RBS::OptionWindowShort | RBS::OptionPitchHighSpeed; break;
            case StretchKit::variantMonophonic:  options |= RBS::OptionPitchHighConsistency; break;
            case StretchKit::variantPro:
            default:                             break;
        }

        if (midSide)
            options |= RBS::OptionChannelsTogether;

        // The finer engine stops at 192 kHz; above it the faster one is the only choice.
        if (sampleRate > 192000.0)
            options = (options & ~RBS::OptionEngineFiner) | RBS::OptionEngineFaster;

        return options;
    }

    bool isFiniteAndPositive (double v) noexcept    { return std::isfinite (v) && v > 0.0; }
}

//==============================================================================
RubberBandStretchKit::RubberBandStretchKit (int blockSize_, int numChannels_, double sampleRate_,
                                            int variant_, float minimumStretchFactor_)
    : blockSize (blockSize_), numChannels (numChannels_), sampleRate (sampleRate_),
      variant (variant_), minimumStretchFactor (minimumStretchFactor_)
{
    FERVALINE_CRASH_TRACER

    // The library looks further ahead at higher rates; beyond this much input the block is
    // written short rather than asking callers for unbounded buffers.
    auto rateScale = juce::jmax (1, (int) std::ceil (sampleRate / 48000.0));
    lookaheadLimit = 16384 * rateScale;

    auto maxSpeed = 1.0 / minimumStretchFactor;
    maxFramesNeeded = (int) std::ceil (blockSize * maxSpeed) + lookaheadLimit;

    auto maxTimeRatio = (int) std::ceil (maxSpeed);
    ring.setSize (numChannels, 2 * blockSize + 4 * processChunk * maxTimeRatio + lookaheadLimit);
    scratch.setSize (numChannels, processChunk);
    scratch.clear();
    channelPointers.calloc ((size_t) numChannels);
    inputPointers.calloc ((size_t) numChannels);

    createLibraryStretcher();
}

RubberBandStretchKit::~RubberBandStretchKit() = default;

void RubberBandStretchKit::createLibraryStretcher()
{
    FERVALINE_CRASH_TRACER

    stretcher = std::make_unique<RBS> ((size_t) juce::roundToInt (sampleRate), (size_t) numChannels,
                                       getOptionsForVariant (variant, midSide, sampleRate), timeRatio, pitchScale);
    stretcher->setMaxProcessSize ((size_t) processChunk);
    warmUp();
    applyFormants();
    reset();
}

void RubberBandStretchKit::warmUp()
{
    FERVALINE_CRASH_TRACER

    // The library sizes its resampler buffers and filters at the first block of each pitch;
    // running silence through the extremes here keeps that out of the processing calls.
    for (int i = 0; i < numChannels; ++i)
        inputPointers[i] = scratch.getReadPointer (i);

    auto maxTimeRatio = 1.0 / minimumStretchFactor;
    const std::pair<double, double> extremes[] = { { maxTimeRatio, 4.0 }, { maxTimeRatio, 0.25 },
                                                   { (double) minimumStretchFactor, 4.0 },
                                                   { (double) minimumStretchFactor, 0.25 }, { 1.0, 1.0 } };

    for (auto [ratio, pitch] : extremes)
    {
        stretcher->setTimeRatio (ratio);
        stretcher->setPitchScale (pitch);
        stretcher->process (inputPointers, (size_t) processChunk, false);

        while (stretcher->available() > 0)
        {
            for (int i = 0; i < numChannels; ++i)
                channelPointers[i] = ring.getWritePointer (i);

            stretcher->retrieve (channelPointers, (size_t) juce::jmin (stretcher->available(), ring.getNumSamples()));
        }
    }

    stretcher->setTimeRatio (timeRatio);
    stretcher->setPitchScale (pitchScale);
}

//==============================================================================
int RubberBandStretchKit::getFramesNeeded()
{
    FERVALINE_CRASH_TRACER

    if (finished)
        return -1;

    primeIfNeeded();
    return computeFramesNeeded();
}

int RubberBandStretchKit::computeFramesNeeded() const
{
    auto missing = blockSize - ringCount + framesToDrop;

    if (missing <= 0)
        return 0;

    // The library's own request covers its next step only; shifting up, it resamples after
    // stretching and so looks ahead by about the pitch factor more than it says.
    auto libraryRequest = (int) std::ceil ((double) stretcher->getSamplesRequired() * juce::jmax (1.0, pitchScale))
                            + processChunk / 4;
    auto needed = (int) std::ceil (missing / timeRatio) + juce::jmax (libraryRequest, extraInput);

    return juce::jlimit (0, maxFramesNeeded, needed);
}

void RubberBandStretchKit::processData (const float* const* inputs, int numInputFrames, float* const* outputs)
{
    FERVALINE_CRASH_TRACER

    if (! finished && inputs != nullptr)
    {
        primeIfNeeded();
        feed (inputs, juce::jlimit (0, maxFramesNeeded, numInputFrames));
    }

    writeBlock (outputs);
}

void RubberBandStretchKit::flush (float* const* outputs)
{
    FERVALINE_CRASH_TRACER

    // The library's own end-of-input call drops what its real-time form still holds, so the
    // rest is pushed out with silence instead, which keeps it on time as well.
    primeIfNeeded();
    finished = true;

    for (auto silence = computeFramesNeeded(); silence > 0;)
    {
        auto n = juce::jmin (silence, processChunk);

        for (int i = 0; i < numChannels; ++i)
            inputPointers[i] = scratch.getReadPointer (i);

        stretcher->process (inputPointers, (size_t) n, false);
        takeReadyOutput();
        silence -= n;
    }

    writeBlock (outputs);
}

void RubberBandStretchKit::reset()
{
    FERVALINE_CRASH_TRACER

    stretcher->reset();
    ringStart = ringCount = 0;
    framesToDrop = 0;
    needsPriming = true;
    finished = false;
}

int RubberBandStretchKit::setStretchPitchAndSync (float speedRatio, float& pitchFactor, bool /*synchronise*/)
{
    FERVALINE_CRASH_TRACER

    // The library always changes stretch and pitch together, so synchronise asks for nothing more.
    constexpr double tolerance = 1.0e-4;
    auto maxSpeed = 1.0 / minimumStretchFactor;

    if (! isFiniteAndPositive (speedRatio)
         || speedRatio < minimumStretchFactor * (1.0 - tolerance)
         || speedRatio > maxSpeed * (1.0 + tolerance))
        return 1;

    if (! isFiniteAndPositive (pitchFactor))
        return 2;

    pitchFactor = juce::jlimit (0.25f, 4.0f, pitchFactor);

    auto newTimeRatio = 1.0 / (double) speedRatio;

    if (newTimeRatio != timeRatio)
    {
        timeRatio = newTimeRatio;
        stretcher->setTimeRatio (timeRatio);
    }

    if ((double) pitchFactor != pitchScale)
    {
        pitchScale = pitchFactor;
        stretcher->setPitchScale (pitchScale);
        applyFormants();
    }

    return 0;
}

void RubberBandStretchKit::setFormantShiftFactor (float factor)
{
    if (isFiniteAndPositive (factor) && factor != formantFactor)
    {
        formantFactor = factor;
        applyFormants();
    }
}

void RubberBandStretchKit::setEnvelopeOrder (int order)
{
    // The library sizes its envelope from the sample rate; the order is kept for callers only.
    envelopeOrder = juce::jlimit (1, 4096, order);
}

void RubberBandStretchKit::setStereoInputMode (bool shouldUseMidSide)
{
    FERVALINE_CRASH_TRACER

    // Channel coupling is fixed when the library's stretcher is made, so this makes it again.
    if (shouldUseMidSide != midSide)
    {
        midSide = shouldUseMidSide;
        createLibraryStretcher();
    }
}

//==============================================================================
void RubberBandStretchKit::applyFormants()
{
    if (std::abs (formantFactor - 1.0) < 1.0e-6)
    {
        stretcher->setFormantOption (RBS::OptionFormantShifted);
        stretcher->setFormantScale (0.0);
        return;
    }

    stretcher->setFormantOption (RBS::OptionFormantPreserved);

    // A factor equal to the pitch keeps formants where they were (the library's own choice);
    // any other factor moves them by pitch / factor, which the finer engine alone can do.
    auto scale = pitchScale / formantFactor;
    stretcher->setFormantScale (std::abs (scale - 1.0) < 1.0e-6 ? 0.0 : scale);
}

void RubberBandStretchKit::primeIfNeeded()
{
    if (! needsPriming)
        return;

    needsPriming = false;

    // Padding and delay depend on the ratios, so they are read at the first block after a reset.
    auto padding = (int) stretcher->getPreferredStartPad();
    framesToDrop = (int) stretcher->getStartDelay();

    for (int i = 0; i < numChannels; ++i)
        inputPointers[i] = scratch.getReadPointer (i);

    while (padding > 0)
    {
        auto n = juce::jmin (padding, processChunk);
        stretcher->process (inputPointers, (size_t) n, false);
        takeReadyOutput();
        padding -= n;
    }
}

void RubberBandStretchKit::feed (const float* const* inputs, int numFrames)
{
    for (int done = 0; done < numFrames;)
    {
        auto n = juce::jmin (processChunk, numFrames - done);

        for (int i = 0; i < numChannels; ++i)
            inputPointers[i] = inputs[i] + done;

        done += n;
        stretcher->process (inputPointers, (size_t) n, false);
        takeReadyOutput();
    }
}

void RubberBandStretchKit::takeReadyOutput()
{
    auto capacity = ring.getNumSamples();

    for (;;)
    {
        auto ready = stretcher->available();

        if (ready <= 0)
            break;

        if (framesToDrop > 0)
        {
            auto n = juce::jmin (ready, framesToDrop, scratch.getNumSamples());

            for (int i = 0; i < numChannels; ++i)
                channelPointers[i] = scratch.getWritePointer (i);

            auto got = (int) stretcher->retrieve (channelPointers, (size_t) n);
            scratch.clear();    // the scratch doubles as the silence that pads the input

            if (got <= 0)
                break;

            framesToDrop -= got;
            continue;
        }

        auto space = capacity - ringCount;

        if (space <= 0)
            break;

        auto writePos = (ringStart + ringCount) % capacity;
        auto n = juce::jmin (ready, space, capacity - writePos);

        for (int i = 0; i < numChannels; ++i)
            channelPointers[i] = ring.getWritePointer (i, writePos);

        auto got = (int) stretcher->retrieve (channelPointers, (size_t) n);

        if (got <= 0)
            break;

        ringCount += got;
    }
}

void RubberBandStretchKit::writeBlock (float* const* outputs)
{
    auto capacity = ring.getNumSamples();
    auto numReady = juce::jmin (blockSize, ringCount);
    auto firstPart = juce::jmin (numReady, capacity - ringStart);

    for (int i = 0; i < numChannels; ++i)
    {
        juce::FloatVectorOperations::copy (outputs[i], ring.getReadPointer (i, ringStart), firstPart);

        if (numReady > firstPart)
            juce::FloatVectorOperations::copy (outputs[i] + firstPart, ring.getReadPointer (i), numReady - firstPart);

        if (numReady < blockSize)
            juce::FloatVectorOperations::clear (outputs[i] + numReady, blockSize - numReady);
    }

    ringStart = (ringStart + numReady) % capacity;
    ringCount -= numReady;

    if (numReady < blockSize)
    {
        // The silence stands in for frames still inside the library: drop them when they come,
        // and ask for more input from now on so that it does not happen again.
        auto shortfall = blockSize - numReady;
        framesToDrop += shortfall;
        extraInput = juce::jmin (lookaheadLimit, extraInput + (int) std::ceil (shortfall / timeRatio) + processChunk / 4);
        ++numShortBlocks;
    }
}

} // namespace fervaline_engine
