#pragma once

#include "fervaline_MidiClipContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

class MidiNote;

//==============================================================================
/**
    Spreads the notes of one playback export over MIDI channels, each note getting a channel
    that no other note sounds on, and writes the note's messages on it.

    Made by the export for one run, given every note in start order, then deleted.
    Message thread (or the thread that builds the playback sequence).
*/
class MidiNoteAutomationAssigner
{
public:
    virtual ~MidiNoteAutomationAssigner() = default;

    /** Finds a channel for the note and adds its messages; false when no channel is free. */
    virtual bool assignChannel (MidiNote&) = 0;

protected:
    //==============================================================================
    /** One channel: the note sounding on it (null when free) and when that note ends. */
    struct ChannelSlot
    {
        const MidiNote* note = nullptr;
        double endTime = 0.0;
    };

    /** Frees the channels whose note ended before a time (a note ending at the time keeps it). */
    static void releaseFinishedNotes (juce::Array<ChannelSlot>& slots, double time) noexcept
    {
        for (auto& s : slots)
            if (s.note != nullptr && s.endTime < time)
                s.note = nullptr;
    }
};

} // namespace fervaline_engine
