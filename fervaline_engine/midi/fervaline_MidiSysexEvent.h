#pragma once

#include "fervaline_MidiClipContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    One system-exclusive event of a MidiList: a cache of a "SYSEX" node, whose "time" is a beat
    and whose "data" holds the whole message (F0 .. F7) as lower-case hex text.

    Owned by its list's sysex list. Message thread only.
*/
class MidiSysexEvent
{
public:
    explicit MidiSysexEvent (const juce::ValueTree& sysexState);
    ~MidiSysexEvent();

    static bool isSuitableType (const juce::ValueTree&);

    //==============================================================================
    /** The message; its time stamp is the event's beat. */
    const juce::MidiMessage& getMessage() const noexcept    { return message; }
    double getBeatPosition() const noexcept                 { return message.getTimeStamp(); }
    double getSortBeat() const noexcept                     { return message.getTimeStamp(); }

    /** A negative beat is written as 0. */
    void setBeatPosition (double newBeat, juce::UndoManager*);
    void setMessage (const juce::MidiMessage&, juce::UndoManager*);

    static juce::ValueTree createSysexState (const juce::MidiMessage&, double beat);
    static juce::ValueTree copyStateAt (const MidiSysexEvent&, double beat);

    /** The beat, quantised by the clip, as an Edit time. */
    double getPlaybackTime (const MidiClipContext&) const;

    //==============================================================================
    void updatePropertiesFromState();
    void stateChildrenChanged() {}
    static bool changesSortOrder (const juce::Identifier&);
    void propertyChanged (const juce::Identifier&);

    juce::ValueTree state;

    /** The node this event was copied from, in a derived list. */
    juce::ValueTree sourceState;

private:
    //==============================================================================
    juce::MidiMessage message;

    void updateTime();
    void updateData();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSysexEvent)
};

} // namespace fervaline_engine
