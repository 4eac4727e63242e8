/*
 * Turns each block's edit range into clip time and copies the sequence's events in that range to
 * the MIDI buffer, stamped in seconds from the block's start. Around that copy it sends what a
 * jump, a loop end or a mute makes necessary, so that receivers neither miss state nor keep notes
 * sounding. The event index and the last mute state carry over from one section to the next, so a
 * node must not be rendered by two threads at once.
 */
#include "fervaline_MidiAudioNode.h"
#include "fervaline_EditWindowDriver.h"

#include <cmath>

namespace fervaline_engine
{

// Starting lastMuted from the current flag means that a node built while muted sends no stop
// messages. This relies on mute being declared before lastMuted, as members are initialised in
// that order.
MidiAudioNode::MidiAudioNode (const juce::MidiMessageSequence& s, int channel, double clipStart, double clipEnd,
                              const std::atomic<float>* levelDb, const std::atomic<bool>* muteFlag)
    : sequence (s), clipRange (clipStart, juce::jmax (clipStart, clipEnd)),
      controllerChannel (channel), level (levelDb), mute (muteFlag), lastMuted (isMuted())
{
    // Held notes and stop messages find a note's end through noteOffObject, which this call fills
    // in.
    sequence.updateMatchedPairs();

    for (auto* e : sequence)
        if (e->message.isNoteOn())
            channelsWithNotes |= 1 << (e->message.getChannel() - 1);
}

MidiAudioNode::~MidiAudioNode() = default;

void MidiAudioNode::getNodeProperties (NodeProperties& p)
{
    p.hasMidi = true;
}

bool MidiAudioNode::purgeSubNodes (bool, bool keepMidi)
{
    return keepMidi;
}

void MidiAudioNode::visitNodes (Visitor& v)
{
    v.visit (this);
}

void MidiAudioNode::renderOver (const NodeRenderContext& rc)
{
    renderOverUsingRenderAdding (rc);
}

void MidiAudioNode::renderAdding (const NodeRenderContext& rc)
{
    EditWindowDriver::render (rc, [this] (const NodeRenderContext& c, double a, double b) { renderSection (c, a, b); });
}

//==============================================================================
void MidiAudioNode::renderSection (const NodeRenderContext& rc, double a, double b)
{
    // Checked before the mute state is touched, so that a block without a MIDI buffer does not use
    // up the one-off stop messages.
    if (rc.midiBuffer == nullptr)
        return;

    auto& midi = *rc.midiBuffer;
    a -= clipRange.getStart();
    b = juce::jmax (b - clipRange.getStart(), a);

    if (isMuted())
    {
        if (! lastMuted)
        {
            lastMuted = true;
            addStopMessages (midi, a, rc.midiBufferOffset);
        }

        return;
    }

    lastMuted = false;

    // State is restored after a jump, and also when the section starts at or before the clip's
    // start, where a continuous block may be entering the clip.
    if ((rc.continuity & NodeRenderContext::blockContinuous) == 0 || a <= 1.0e-5)
    {
        if (controllerChannel > 0)
        {
            auto first = midi.size();
            sequence.createControllerUpdatesForTime (controllerChannel, a, midi);

            // At this part's start, not the whole block's: after a loop wrap the restored state must
            // follow the "reset all controllers" sent at the loop end.
            for (int i = first; i < midi.size(); ++i)
                midi.getReference (i).setTimeStamp (rc.midiBufferOffset);
        }

        addHeldNotes (midi, a, rc.midiBufferOffset + heldNoteDelay);
    }

    // Resumes from the last block's index, so steady playback steps over just a few events.
    moveIndexTo (a);

    // Decibels to linear gain: at -6 dB a velocity of 100 becomes 50, and at +6 dB it is held at
    // 127.
    auto gain = std::pow (10.0f, (level != nullptr ? level->load (std::memory_order_relaxed) : 0.0f) * 0.05f);
    auto scale = [gain] (int velocity) { return (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * gain)); };

    for (int i = currentIndex; i < sequence.getNumEvents(); ++i)
    {
        auto& m = sequence.getEventPointer (i)->message;
        auto t = m.getTimeStamp();

        // The range excludes its end, so an event exactly on the border is left to the section
        // that starts there and is not sent twice.
        if (t >= b)
            break;

        if (t < a)
            continue;

        auto stamp = t - a + rc.midiBufferOffset;

        if (m.isNoteOn())
            midi.add (juce::MidiMessage::noteOn (m.getChannel(), m.getNoteNumber(), scale (m.getVelocity())).withTimeStamp (stamp));
        else if (m.isNoteOff())
            midi.add (juce::MidiMessage::noteOff (m.getChannel(), m.getNoteNumber(), scale (m.getVelocity())).withTimeStamp (stamp));
        else
            midi.add (juce::MidiMessage (m, stamp));
    }

    // Notes that last beyond the loop end would never reach their own note-off, as playback jumps
    // away first.
    if ((rc.continuity & NodeRenderContext::endsAtLoopEnd) != 0)
        addStopMessages (midi, b, b - a + rc.midiBufferOffset);
}

// Leaves currentIndex at the first event at or after the time, or at the event count when there is
// none; the sequence must be in time order. With events at 0, 1, 1 and 2, time 1 gives index 1
// from either direction, so simultaneous events are all kept.
void MidiAudioNode::moveIndexTo (double time) noexcept
{
    auto num = sequence.getNumEvents();

    if (num == 0)
    {
        currentIndex = 0;
        return;
    }

    // The index may have been left one past the last event, which getEventTime below must not be
    // asked for.
    currentIndex = juce::jlimit (0, num - 1, currentIndex);

    if (time <= sequence.getEventTime (currentIndex))
    {
        while (currentIndex > 0 && time <= sequence.getEventTime (currentIndex - 1))
            --currentIndex;
    }
    else
    {
        while (currentIndex < num && time > sequence.getEventTime (currentIndex))
            ++currentIndex;
    }
}

void MidiAudioNode::addHeldNotes (juce::Array<juce::MidiMessage>& midi, double time, double stamp) const
{
    for (auto* e : sequence)
    {
        auto& m = e->message;

        // A note starting exactly at this time is left to the normal event loop, which would
        // otherwise start it twice.
        if (m.getTimeStamp() >= time)
            break;

        // The note-off must come after the delayed note-on. At time 4.0 a note ending at 4.00005
        // is skipped, since its re-sent start at 4.0001 would follow its end and leave it hanging.
        if (m.isNoteOn() && e->noteOffObject != nullptr
             && e->noteOffObject->message.getTimeStamp() > time + heldNoteDelay)
            midi.add (juce::MidiMessage (m, stamp));
    }
}

void MidiAudioNode::addStopMessages (juce::Array<juce::MidiMessage>& midi, double time, double stamp) const
{
    for (auto* e : sequence)
    {
        auto& m = e->message;

        if (m.getTimeStamp() >= time)
            break;

        if (m.isNoteOn() && e->noteOffObject != nullptr && e->noteOffObject->message.getTimeStamp() > time)
            midi.add (juce::MidiMessage (e->noteOffObject->message, stamp));
    }

    // Channels on which the sequence has no note-on are left alone, so their controllers are not
    // reset from here.
    for (int channel = 1; channel <= 16; ++channel)
    {
        if ((channelsWithNotes & (1 << (channel - 1))) == 0)
            continue;

        midi.add (juce::MidiMessage::controllerEvent (channel, 121, 0).withTimeStamp (stamp));
        midi.add (juce::MidiMessage::controllerEvent (channel, 123, 0).withTimeStamp (stamp));
    }
}

} // namespace fervaline_engine
