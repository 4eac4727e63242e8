/*
 * Connects one key node to the tempo track's timeline. Start beat and root note are cached values
 * on the node, written through the sequence's undo manager, while times in seconds are worked out
 * on each call from the host's tempo sequence. Length depends on the neighbouring change, so the
 * sequence must be sorted whenever a start moves.
 */
#include "fervaline_PitchSetting.h"
#include "fervaline_PitchSequence.h"
#include "fervaline_EditTempoHost.h"
#include "fervaline_TempoSequence.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_TempoTrack.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_CrashTracer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

// The host is used here without a null check, so the sequence must be bound to one before it makes
// settings.
PitchSetting::PitchSetting (PitchSequence& s, const juce::ValueTree& v)
    : TrackItem (s.getHost()->getItemEdit(), s.getHost()->getItemEdit().createNewProjectItemID(), Type::pitch),
      sequence (s), state (v)
{
    start.referTo (state, IDs::start, sequence.getUndoManager(), 0.0);
    pitch.referTo (state, IDs::pitch, sequence.getUndoManager(), 60);
}

PitchSetting::~PitchSetting()
{
    // Told here, while this class's own fields still exist.
    notifyListenersOfDeletion();
}

juce::String PitchSetting::getDescription()     { return TRANS ("Key"); }

Track* PitchSetting::getTrack() const           { return edit.getTempoTrack(); }

juce::String PitchSetting::getName()
{
    // Without the octave, the middle-C setting does not change the name.
    return juce::MidiMessage::getMidiNoteName (getPitch(), true, false, 3);
}

double PitchSetting::getStart() const
{
    auto* host = sequence.getHost();
    return host != nullptr ? host->getTempoSequence().beatsToTime (start.get()) : 0.0;
}

double PitchSetting::getEnd() const
{
    // The last change, or one not in the list, falls through to the one-second length.
    for (int i = 0; i < sequence.getNumPitches() - 1; ++i)
        if (sequence.getPitch (i) == this)
            return sequence.getPitch (i + 1)->getStart();

    return getStart() + 1.0;
}

void PitchSetting::setPitch (int note)
{
    note = juce::jlimit (0, 127, note);

    if (pitch.get() != note)
        pitch = note;
}

void PitchSetting::setStartBeat (double beat)
{
    FERVALINE_CRASH_TRACER

    if (! std::isfinite (beat))
        return;

    auto* host = sequence.getHost();
    // The limit keeps the conversion to int defined for huge beats.
    auto* sig = host != nullptr ? host->getTempoSequence().getTimeSigAtBeat ((int) juce::jlimit (-2.0e9, 2.0e9, std::floor (beat)))
                                : nullptr;
    auto q = (sig != nullptr && sig->isTriplets()) ? 1.0 / 24.0 : 1.0 / 32.0;
    // Beat 1.3 becomes 42/32 = 1.3125, or 31/24 with triplets.
    auto rounded = std::round (beat / q) * q;

    if (start.get() != rounded)
        start = rounded;

    sequence.sortItems();
}

} // namespace fervaline_engine
