#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The cuts that turn a recorded MIDI sequence (Edit seconds) into what a take keeps: one
    channel for every channel message, the user's timing shift, the pass of a loop recording
    that one loop window holds, and the punch range. Plain functions on sequences, so that the
    rules are tested without an Edit. Any thread.
*/
struct MidiTakeCutter
{
    /** Moves every channel message to the channel (1-16), or, with 0, to the channel of the
        first channel message. The channel used; 0 when there is none. */
    static int foldToOneChannel (juce::MidiMessageSequence&, int deviceChannel);

    /** The events of loop pass p (window loopStart + p × K to one K later), relative to
        loopStart: notes that overlap the window, cut to it, and the other events (but
        note-offs) inside it. The sequence must be paired. */
    static juce::MidiMessageSequence cutLoopPass (const juce::MidiMessageSequence&, double loopStart,
                                                  double loopLength, int pass);

    /** Keeps what lies between start and limit: a note held across the start begins at the start
        (and ends by end), a note still held at the limit ends at the end; other earlier
        events, and events after the limit, go with their note-offs. Then shifts everything by
        −start. The sequence must be paired. */
    static void cutToRange (juce::MidiMessageSequence&, double start, double end, double limit);
};

} // namespace fervaline_engine
