/*
 * Forwards the engine's stretching calls to one owned stretcher and converts the stored option
 * text and mode numbers. initialise has to come first: it makes the stretcher, drops it if it
 * reports itself unusable, and sizes the scratch buffers that the FIFO form of processData reads
 * into and writes from. The forwarding members test the pointer on each call, so a failed or
 * missing initialise leaves them harmlessly idle. The static mode functions touch no instance and
 * only cast between Mode and the plain numbers of the utilities.
 */
#include "fervaline_TimeStretcher.h"
#include "fervaline_ElastiqueStretcher.h"
#include "../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

//==============================================================================
TimeStretcher::ElastiqueProOptions::ElastiqueProOptions (const juce::String& text)
{
    if (! text.startsWith ("1/"))
        return;

    auto tokens = juce::StringArray::fromTokens (text, "/", {});

    // Fields are assigned only once the count is right, so a text with a part missing or added
    // keeps every default. "1/1/0/1/64" gives midSide on, synchronise off, preserveFormants on and
    // order 64.
    if (tokens.size() != 5)
        return;

    midSide          = tokens[1].getIntValue() != 0;
    synchronise      = tokens[2].getIntValue() != 0;
    preserveFormants = tokens[3].getIntValue() != 0;
    peakPitchOrder   = tokens[4].getIntValue();
}

juce::String TimeStretcher::ElastiqueProOptions::toString() const
{
    // Must stay in step with the parsing constructor in field order and leading version; default
    // options give "1/0/0/0/64".
    return juce::String::formatted ("1/%d/%d/%d/%d", midSide ? 1 : 0, synchronise ? 1 : 0,
                                    preserveFormants ? 1 : 0, peakPitchOrder);
}

bool TimeStretcher::ElastiqueProOptions::operator== (const ElastiqueProOptions& other) const noexcept
{
    // The order counts even while preserveFormants is off, so options that differ only there are
    // unequal.
    return midSide == other.midSide && synchronise == other.synchronise
            && preserveFormants == other.preserveFormants && peakPitchOrder == other.peakPitchOrder;
}

//==============================================================================
TimeStretcher::TimeStretcher() = default;
TimeStretcher::~TimeStretcher() = default;

// For modes 6 to 9 the old stretcher is replaced before the new one is checked, so a failure
// leaves none rather than the previous one.
void TimeStretcher::initialise (int newSamplesPerBlock, int numChannels, Mode mode, bool realtime,
                                double sampleRate, ElastiqueProOptions options)
{
    FERVALINE_CRASH_TRACER

    if (mode >= elastiquePro && mode <= elastiqueMonophonic)
        stretcher = std::make_unique<ElastiqueStretcher> (newSamplesPerBlock, numChannels, mode,
                                                          options.midSide, options.synchronise,
                                                          options.preserveFormants, options.peakPitchOrder,
                                                          realtime ? 0.25f : 0.1f, sampleRate);

    // A stretcher that is kept goes on writing blocks of the size it was made with.
    if (stretcher == nullptr || (mode >= elastiquePro && mode <= elastiqueMonophonic))
        samplesPerBlock = newSamplesPerBlock;

    // Comes before the sizing below, which asks the stretcher for its largest input.
    if (stretcher != nullptr && ! stretcher->isOk())
        stretcher.reset();

    if (stretcher != nullptr)
    {
        // Sized here so that the FIFO form of processData never allocates.
        inputScratch.setSize (numChannels, juce::jmax (1, stretcher->getMaxFramesNeeded()));
        // Uses the member, not the argument: with a stretcher made for 512 frames, a later call
        // with mode 0 and 256 keeps 512 here, the size that stretcher still writes.
        outputScratch.setSize (numChannels, samplesPerBlock);
    }
}

void TimeStretcher::reset()
{
    if (stretcher != nullptr)
        stretcher->reset();
}

bool TimeStretcher::setSpeedAndPitch (float speedRatio, float semitones)
{
    // False means either no stretcher or a refused setting; isInitialised tells them apart.
    return stretcher != nullptr && stretcher->setSpeedAndPitch (speedRatio, semitones);
}

int TimeStretcher::getFramesNeeded()
{
    // A negative count passes through unchanged, so callers can tell used-up input from the 0 of a
    // missing stretcher.
    return stretcher != nullptr ? stretcher->getFramesNeeded() : 0;
}

int TimeStretcher::getMaxFramesNeeded()
{
    return stretcher != nullptr ? stretcher->getMaxFramesNeeded() : 0;
}

void TimeStretcher::processData (const float* const* inputs, int numInputFrames, float* const* outputs)
{
    if (stretcher != nullptr)
        stretcher->processData (inputs, numInputFrames, outputs);
}

void TimeStretcher::flush (float* const* outputs)
{
    if (stretcher != nullptr)
        stretcher->flush (outputs);
}

//==============================================================================
// The names and the ARA check live with the mode numbers in the utilities, below this adapter.

juce::String TimeStretcher::getNameOfMode (Mode mode)
{
    return getStretchModeName ((int) mode);
}

juce::StringArray TimeStretcher::getPossibleModes (bool excludeMelodyne)
{
    return getStretchModeNames (excludeMelodyne);
}

TimeStretcher::Mode TimeStretcher::getModeFromName (const juce::String& name)
{
    return (Mode) getStretchModeFromName (name);
}

TimeStretcher::Mode TimeStretcher::checkModeAvailable (Mode mode) noexcept
{
    return (Mode) upgradeStretchMode ((int) mode);
}

void TimeStretcher::setAraStretchPluginCheck (std::function<bool()> check)
{
    setMelodyneAvailabilityCheck (std::move (check));
}

} // namespace fervaline_engine
