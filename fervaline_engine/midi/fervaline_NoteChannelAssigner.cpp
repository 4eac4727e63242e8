/*
 * Gives each note a free channel slot and writes its messages into a shared sequence on that
 * channel. Slots are released by the new note's start time before one is picked, so the result
 * depends on the order in which notes arrive.
 */
#include "fervaline_NoteChannelAssigner.h"
#include "fervaline_MidiList.h"

namespace fervaline_engine
{

NoteChannelAssigner::NoteChannelAssigner (juce::MidiMessageSequence& s, const MidiClipContext& c, int numChannels)
    : sequence (s), clip (c)
{
    slots.resize (juce::jlimit (0, 16, numChannels));
}

bool NoteChannelAssigner::assignChannel (MidiNote& note)
{
    auto times = note.getPlaybackTimes (clip);
    releaseFinishedNotes (slots, times.start);

    if (times.start > times.end || times.end < 0.0)
        return true;

    auto n = slots.size();

    if (n == 0)
        return false;

    // The position moves on by one for each note that gets this far, whichever slot is taken. With
    // 3 slots and a position of 0, the scan tries slots 1, 2 and 0, that is channels 2, 3 and 1.
    auto previous = roundRobinPosition;
    roundRobinPosition = (previous + 1) % n;
    int slotIndex = -1;

    for (int i = 0; i < n; ++i)
    {
        auto candidate = (previous + 1 + i) % n;

        if (slots.getReference (candidate).note == nullptr)
        {
            slotIndex = candidate;
            break;
        }
    }

    if (slotIndex < 0)
        return false;

    auto channel = slotIndex + 1;
    auto centreTime = juce::jmax (0.0, times.start);

    auto* automation = note.getNoteAutomation (false, nullptr);

    // The centring event is added before the note's own messages, so it stays ahead of them at an
    // equal time. A note with wheel automation marks the channel; the next note without it centres
    // the wheel and clears the mark.
    if (automation != nullptr && automation->containsControllerType (MidiControllerEvent::pitchWheelType))
    {
        sequence.addEvent (juce::MidiMessage::pitchWheel (channel, 8192).withTimeStamp (centreTime));
        channelsWithPitchWheelMoved.setBit (channel);
    }
    else if (channelsWithPitchWheelMoved[channel])
    {
        sequence.addEvent (juce::MidiMessage::pitchWheel (channel, 8192).withTimeStamp (centreTime));
        channelsWithPitchWheelMoved.clearBit (channel);
    }

    note.addPlaybackMessages (sequence, clip, channel, true);
    note.addNoteAutomationMessages (sequence, clip, channel);

    slots.getReference (slotIndex) = { &note, times.end };
    return true;
}

} // namespace fervaline_engine
