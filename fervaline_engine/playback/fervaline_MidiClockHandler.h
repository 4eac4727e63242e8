#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace fervaline_engine
{

class Edit;
class PlayHead;
class TempoSequence;
class TransportControl;
class TempoPosition;

//==============================================================================
/**
    Makes the MIDI clock of a MIDI output for each block: 24 clocks per quarter note from the
    Edit's tempo sequence, a song position pointer with start (at 0 or while recording) or
    continue when playing starts, jumps or loops (clocks resume on a quarter-note boundary), and
    stop when playing stops.

    Owned by a MIDI output instance; reset on the message thread, addMessages on the audio
    thread; both take the handler's lock around the tempo cursor.
*/
class MidiClockHandler
{
public:
    MidiClockHandler();
    ~MidiClockHandler();

    /** Forgets the state; with an Edit (or a tempo sequence), a tempo cursor on it at 0. */
    void reset (const Edit*);
    void reset (const TempoSequence*);

    /** Appends the messages of the edit-time window [start, start + length), stamped in seconds
        from its start. */
    void addMessages (const PlayHead&, const TransportControl*, juce::Array<juce::MidiMessage>&,
                      double windowStart, double windowLength);

    /** As above with the play state given. */
    void addMessages (bool playing, bool recording, juce::Array<juce::MidiMessage>&,
                      double windowStart, double windowLength);

private:
    bool playing = false, needsPosition = true;
    juce::CriticalSection lock;
    std::unique_ptr<TempoPosition> tempoPosition;
    double lastStartTime = -100000.0, lastEndPosition = 0.0;
    juce::int64 nextClock = 0;      // the clock after the last one played

    double getQuarterNotes (double time) noexcept;
};

} // namespace fervaline_engine
