/*
 * Edits paired note events in three independent steps: one channel for the whole sequence, one
 * loop window copied out, or a range trimmed in place. Each function relies on the note-off links
 * set by updateMatchedPairs, except the channel step, which looks at channels alone. The two
 * cutting functions pair their result again before they return.
 */
#include "fervaline_MidiTakeCutter.h"

#include <cmath>
#include <vector>

namespace fervaline_engine
{

// A channel outside 1 to 16 counts as unset, so the first message that has a channel decides.
// Sysex and meta events report channel 0 and are left alone.
int MidiTakeCutter::foldToOneChannel (juce::MidiMessageSequence& sequence, int channel)
{
    if (channel < 1 || channel > 16)
    {
        channel = 0;

        for (auto* e : sequence)
            if (auto c = e->message.getChannel(); c > 0)
            {
                channel = c;
                break;
            }
    }

    if (channel > 0)
        for (auto* e : sequence)
            if (e->message.getChannel() > 0)
                e->message.setChannel (channel);

    return channel;
}

// With loopStart 10, k 4 and a note from 13 to 15, pass 0 (10 to 14) gives 3 to 4 and pass 1 (14
// to 18) gives 0 to 1. A note across a boundary thus appears in both passes.
juce::MidiMessageSequence MidiTakeCutter::cutLoopPass (const juce::MidiMessageSequence& sequence, double loopStart,
                                                      double k, int pass)
{
    juce::MidiMessageSequence result;
    const auto w0 = loopStart + pass * k, w1 = w0 + k;
    auto wrap = [=] (double t) { return std::fmod (t - loopStart, k); };

    for (auto* e : sequence)
    {
        auto& m = e->message;
        const auto s = m.getTimeStamp();

        if (m.isNoteOn())
        {
            const auto end = e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : s;

            if (w0 < end && w1 > s)
            {
                result.addEvent (m.withTimeStamp (s < w0 ? 0.0 : wrap (s)));
                result.addEvent (juce::MidiMessage::noteOff (m.getChannel(), m.getNoteNumber())
                                   .withTimeStamp (end > w1 ? k : wrap (end)));
            }
        }
        else if (! m.isNoteOff (true) && s >= w0 && s < w1)
        {
            // Note-offs, including note-ons of velocity zero, never get here, because each kept
            // note writes its own above.
            result.addEvent (m.withTimeStamp (wrap (s)));
        }
    }

    result.updateMatchedPairs();
    return result;
}

// With start 2, end 4 and limit 4.5, a note from 1 to 5 is trimmed to 2 to 4 and comes out as 0 to
// 2, while a note from 3 to 4.3 keeps its length.
void MidiTakeCutter::cutToRange (juce::MidiMessageSequence& sequence, double start, double end, double limit)
{
    // A note held across the start begins there and ends by the end (so a note-off beyond the
    // limit does not orphan it).
    for (auto* e : sequence)
        if (e->message.isNoteOn() && e->message.getTimeStamp() < start && e->noteOffObject != nullptr
              && e->noteOffObject->message.getTimeStamp() > start)
        {
            e->message.setTimeStamp (start);

            if (e->noteOffObject->message.getTimeStamp() > end)
                e->noteOffObject->message.setTimeStamp (end);
        }

    // A note still held at the limit (or never released) ends at the end instead of losing
    // its note-off and leaving a note without a length.
    juce::MidiMessageSequence endings;

    for (auto* e : sequence)
    {
        const auto t = e->message.getTimeStamp();

        if (e->message.isNoteOn() && t >= start && t <= limit)
        {
            // The maximum keeps a note-off from preceding its note-on when the note starts between
            // end and limit.
            if (e->noteOffObject == nullptr)
                endings.addEvent (juce::MidiMessage::noteOff (e->message.getChannel(), e->message.getNoteNumber())
                                    .withTimeStamp (juce::jmax (t, end)));
            else if (e->noteOffObject->message.getTimeStamp() > limit)
                e->noteOffObject->message.setTimeStamp (juce::jmax (t, end));
        }
    }

    // Merged only after the loop, since inserting would disturb the iteration, and paired so that
    // the removal below finds the new note-offs.
    if (endings.getNumEvents() > 0)
    {
        sequence.addSequence (endings, 0.0);
        sequence.updateMatchedPairs();
    }

    const auto num = sequence.getNumEvents();
    std::vector<bool> removed ((size_t) num, false);

    for (int i = 0; i < num; ++i)
    {
        auto* e = sequence.getEventPointer (i);
        const auto t = e->message.getTimeStamp();

        if (t < start || t > limit)
        {
            removed[(size_t) i] = true;

            // A note from 1 to 2 with start 2 has its note-off exactly in range, so it must be
            // marked along with the note-on.
            if (e->noteOffObject != nullptr)
                if (auto off = sequence.getIndexOf (e->noteOffObject); off >= 0)
                    removed[(size_t) off] = true;
        }
    }

    // Deleting from the back keeps the remaining marks aligned with their indices.
    for (int i = num; --i >= 0;)
        if (removed[(size_t) i])
            sequence.deleteEvent (i, false);

    // Times were changed in place, so the order is restored before pairing, which searches forward
    // for each note-off.
    sequence.sort();
    sequence.updateMatchedPairs();
    sequence.addTimeToMessages (-start);
}

} // namespace fervaline_engine
