#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace fervaline_engine
{

class Edit;
class PlayHead;
class TransportControl;

//==============================================================================
/**
    Makes the MIDI timecode of a MIDI output for each block: quarter frames while playing, one
    full frame when playing or dragging starts or stops, and at most one full frame per 50 ms
    while the user drags the position. Rates: 24, 25 and 30 (non-drop) frames per second.

    The eight quarter frames of a cycle all carry the code of the frame at piece 0, so a
    receiver that assembles them never sees a code that mixes two seconds.

    Owned by a MIDI output instance; reset on the message thread before playing, addMessages on
    the audio thread under the instance's lock.
*/
class MidiTCHandler
{
public:
    MidiTCHandler() = default;

    /** 24 fps and no offset; with an Edit, its timecode format and "midiTimecodeOffset". */
    void reset (const Edit*);
    void reset (int framesPerSecond, double offsetSeconds);

    /** Forgets the last block's play state: the next block sends a full frame, as at a start. */
    void restart() noexcept;

    /** Appends the messages for the edit-time window, stamped in seconds from its start. The
        transport gives the cursor while stopped or dragging (0 without one). */
    void addMessages (const PlayHead&, const TransportControl*, juce::Array<juce::MidiMessage>&,
                      double windowStart, double windowEnd);

    /** As above with the cursor position given (what the transport would give). */
    void addMessages (bool playing, bool dragging, double cursorPosition, juce::Array<juce::MidiMessage>&,
                      double windowStart, double windowEnd);

    /** The clock that spaces the full frames of a drag (tests give their own). */
    std::function<juce::uint32()> getMillisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    int getFramesPerSecond() const noexcept         { return framesPerSecond; }
    double getQuarterFrameLength() const noexcept   { return quarterFrameLength; }

private:
    bool lastPlaying = false, lastDragging = false;
    double lastTime = 0.0, offset = 0.0, quarterFrameLength = 0.1;
    juce::uint32 lastFullFrameTime = 0;
    int framesPerSecond = 24;
    bool dropFrame = false;
    int smpteType = 0;
    int hours = 0, minutes = 0, seconds = 0, frames = 0;

    void convert (double editTime) noexcept;
    juce::MidiMessage makeFullFrame() const;
    int getPieceValue (int piece) const noexcept;
};

} // namespace fervaline_engine
