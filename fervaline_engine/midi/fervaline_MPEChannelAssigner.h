#pragma once

#include "fervaline_MidiNoteAutomationAssigner.h"
#include "fervaline_MidiNote.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Hands notes with per-note expression to the lowest free member channel 2..n + 1 (at most
    15 channels, channel 1 left free) and plays each note's expression points (pitch bend over
    +-48 semitones, pressure, timbre) and its note-on and note-off velocities there.

    Owned by one playback export; see MidiNoteAutomationAssigner.
*/
class MPEChannelAssigner  : public MidiNoteAutomationAssigner
{
public:
    MPEChannelAssigner (juce::MidiMessageSequence&, const MidiClipContext&, int numChannels);

    bool assignChannel (MidiNote&) override;

    /** The 14-bit pitch-wheel position of a bend in semitones over a range of 48, limited to it. */
    static int getPitchWheelPosition (double semitones) noexcept;

private:
    //==============================================================================
    juce::MidiMessageSequence& sequence;
    const MidiClipContext& clip;
    juce::Array<ChannelSlot> slots;

    void addExpressionMessages (const MidiNote&, int channel, const MidiNote::PlaybackTimes&);
    void addExpressionPoint (const juce::ValueTree& point, int channel, double time);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPEChannelAssigner)
};

} // namespace fervaline_engine
