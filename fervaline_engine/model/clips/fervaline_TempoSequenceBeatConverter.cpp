/*
 * Passes both conversions straight to the tempo sequence and stores no result, so each call
 * answers from the sequence as it is at that moment.
 */
#include "fervaline_TempoSequenceBeatConverter.h"
#include "../tempo/fervaline_TempoSequence.h"

namespace fervaline_engine
{

TempoSequenceBeatConverter::TempoSequenceBeatConverter (const TempoSequence& sequence) noexcept
    : tempoSequence (sequence)
{
}

double TempoSequenceBeatConverter::timeToBeats (double timeInSeconds) const
{
    return tempoSequence.timeToBeats (timeInSeconds);
}

double TempoSequenceBeatConverter::beatsToTime (double beats) const
{
    return tempoSequence.beatsToTime (beats);
}

} // namespace fervaline_engine
