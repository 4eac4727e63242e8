#pragma once

#include "../../midi/fervaline_BeatTimeConverter.h"

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/**
    The Edit's tempo map as the MIDI model's beat converter: MIDI file imports, event times and
    the channel assigners follow every tempo change and curve of the sequence.

    Owned by whoever needs a converter (a MIDI clip, an import); it only refers to the
    sequence, which must outlive it. Used on the threads the tempo sequence may be read from.
*/
class TempoSequenceBeatConverter  : public BeatTimeConverter
{
public:
    explicit TempoSequenceBeatConverter (const TempoSequence&) noexcept;

    double timeToBeats (double timeInSeconds) const override;
    double beatsToTime (double beats) const override;

    const TempoSequence& getTempoSequence() const noexcept     { return tempoSequence; }

private:
    const TempoSequence& tempoSequence;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSequenceBeatConverter)
};

} // namespace fervaline_engine
