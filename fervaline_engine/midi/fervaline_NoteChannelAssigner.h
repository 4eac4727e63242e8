#pragma once

#include "fervaline_MidiNoteAutomationAssigner.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Hands notes round robin to channels 1..n, so that a receiving instrument can treat each
    note apart; each note's automation plays on the note's own channel, and a channel whose
    pitch wheel a note moved is centred again before its next note.

    Owned by one playback export; see MidiNoteAutomationAssigner.
*/
class NoteChannelAssigner  : public MidiNoteAutomationAssigner
{
public:
    NoteChannelAssigner (juce::MidiMessageSequence&, const MidiClipContext&, int numChannels);

    /** Also true, adding nothing, for a note that cannot sound within the clip. */
    bool assignChannel (MidiNote&) override;

private:
    //==============================================================================
    juce::MidiMessageSequence& sequence;
    const MidiClipContext& clip;
    juce::Array<ChannelSlot> slots;
    int roundRobinPosition = 0;
    juce::BigInteger channelsWithPitchWheelMoved;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteChannelAssigner)
};

} // namespace fervaline_engine
