/*
 * Gives each note a slot whose index plus 2 is its MIDI channel, then writes the note's bends,
 * pressure, timbre, note-on and note-off into the sequence handed to the constructor. Slots are
 * released by the start of the note being placed, so notes have to arrive in order of start.
 * Messages with equal times keep the order in which they were added, which puts the note's own
 * values ahead of its note-on.
 */
#include "fervaline_MPEChannelAssigner.h"
#include "fervaline_MidiList.h"

namespace fervaline_engine
{

namespace
{
    int toSevenBit (double unitValue) noexcept
    {
        return juce::jlimit (0, 127, juce::roundToInt (unitValue * 127.0));
    }
}

MPEChannelAssigner::MPEChannelAssigner (juce::MidiMessageSequence& s, const MidiClipContext& c, int numChannels)
    : sequence (s), clip (c)
{
    // A count of 0 or less leaves no slots, so assignChannel then returns false for every note.
    slots.resize (juce::jlimit (0, 15, numChannels));
}

int MPEChannelAssigner::getPitchWheelPosition (double semitones) noexcept
{
    // Stored bends beyond the range would wrap the 14-bit value; hold them at its ends.
    semitones = juce::jlimit (-48.0, 48.0, semitones);

    // The halves have different sizes, 8191 steps up and 8192 down, so that both ends are reached:
    // 48 gives 16383, 0 gives 8192 through the lower branch, and -48 gives 0. A bend of 2 gives
    // 8533.
    if (semitones > 0.0)
        return juce::jmin (16383, (int) (semitones * 8191.0 / 48.0 + 8192.0));

    return juce::jmax (0, (int) ((semitones + 48.0) * 8192.0 / 48.0));
}

bool MPEChannelAssigner::assignChannel (MidiNote& note)
{
    auto times = note.getPlaybackTimes (clip);
    // Has to come before the search, or channels whose notes have ended would still count as
    // taken.
    releaseFinishedNotes (slots, times.start);

    for (int i = 0; i < slots.size(); ++i)
    {
        auto& slot = slots.getReference (i);

        if (slot.note == nullptr)
        {
            slot = { &note, times.end };
            addExpressionMessages (note, i + 2, times);
            return true;
        }
    }

    return false;
}

void MPEChannelAssigner::addExpressionMessages (const MidiNote& note, int channel,
                                                const MidiNote::PlaybackTimes& times)
{
    // Times count from the clip's start. A note over by 0 is dropped, while one that began earlier
    // and still sounds is started at 0.
    if (! note.canSound() || times.start > times.end || times.end <= 0.0)
        return;

    auto startTime = juce::jmax (0.0, times.start);

    // Values on the note itself sound with its note-on.
    addExpressionPoint (note.state, channel, startTime);

    auto velocity = note.state.hasProperty (IDs::noteOnVelocity)
                        ? static_cast<double> (note.state[IDs::noteOnVelocity])
                        : juce::jlimit (0.0, 1.0, note.getVelocity() / 127.0);

    // The velocity is held at 1 or more, because MIDI reads a note-on with velocity 0 as a
    // note-off.
    sequence.addEvent (juce::MidiMessage::noteOn (channel, note.getNoteNumber(),
                                                  (juce::uint8) toSevenBit (juce::jmax (1.0 / 127.0, velocity)))
                           .withTimeStamp (startTime));

    auto& converter = clip.getTimeConverter();
    auto clipStart = clip.getClipStartTime();
    // Points are stored as beats after the note's start. Measuring from the unclamped playback
    // start lets them follow a moved note, and those falling before the clip gather at 0.
    auto startBeat = converter.timeToBeats (clipStart + times.start);

    for (const auto& child : note.state)
        addExpressionPoint (child, channel,
                            juce::jmax (0.0, converter.beatsToTime (startBeat + (double) child[IDs::b]) - clipStart));

    auto offVelocity = note.state.hasProperty (IDs::noteOffVelocity)
                           ? static_cast<double> (note.state[IDs::noteOffVelocity]) : 0.0;

    sequence.addEvent (juce::MidiMessage::noteOff (channel, note.getNoteNumber(), (juce::uint8) toSevenBit (offVelocity))
                           .withTimeStamp (times.end));
}

void MPEChannelAssigner::addExpressionPoint (const juce::ValueTree& point, int channel, double time)
{
    if (point.hasProperty (IDs::pitchbend))
        sequence.addEvent (juce::MidiMessage::pitchWheel (channel, getPitchWheelPosition (point[IDs::pitchbend]))
                               .withTimeStamp (time));

    if (point.hasProperty (IDs::pressure))
        sequence.addEvent (juce::MidiMessage::channelPressureChange (channel, toSevenBit (point[IDs::pressure]))
                               .withTimeStamp (time));

    if (point.hasProperty (IDs::timbre))
        sequence.addEvent (juce::MidiMessage::controllerEvent (channel, 74, toSevenBit (point[IDs::timbre]))
                               .withTimeStamp (time));
}

} // namespace fervaline_engine
