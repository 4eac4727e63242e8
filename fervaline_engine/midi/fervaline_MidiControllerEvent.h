#pragma once

#include "fervaline_MidiClipContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    One controller event of a MidiList: a cache of a "CONTROL" node. The value is on a 14-bit
    scale (a 7-bit MIDI value v is stored as v * 128); types 0..127 are MIDI controller numbers,
    the others are the special types below.

    Owned by its list's controller list. Message thread only.
*/
class MidiControllerEvent
{
public:
    explicit MidiControllerEvent (const juce::ValueTree& controllerState);
    ~MidiControllerEvent();

    enum SpecialTypes
    {
        programChangeType   = 0x1001,
        noteVelocities      = 0x1003,
        aftertouchType      = 0x1004,
        pitchWheelType      = 0x1005,
        sysExType           = 0x1006,
        channelPressureType = 0x1007
    };

    static bool isSuitableType (const juce::ValueTree&);

    //==============================================================================
    double getBeatPosition() const noexcept     { return beatNumber; }
    int getType() const noexcept                { return type; }
    int getControllerValue() const noexcept     { return value; }
    int getMetadata() const noexcept            { return metadata; }
    double getSortBeat() const noexcept         { return beatNumber; }

    /** A negative beat becomes 0. */
    void setBeatPosition (double newBeat, juce::UndoManager*);
    void setControllerValue (int newValue, juce::UndoManager*);
    void setMetadata (int newMetadata, juce::UndoManager*);

    //==============================================================================
    static juce::ValueTree createControllerState (int type, double beat, int value);
    static juce::ValueTree createControllerState (int type, double beat, int value, int metadata);

    /** A deep copy of the event's node placed at another beat. */
    static juce::ValueTree copyStateAt (const MidiControllerEvent&, double beat);

    /** The beat, quantised by the clip, as an Edit time. */
    double getPlaybackTime (const MidiClipContext&) const;

    /** The name of a controller type in the editors; "(Unnamed)" for unknown types. */
    static juce::String getControllerTypeName (int type);

    /** The text the editors show for the event's value. */
    juce::String getLevelDescription (const MidiClipContext*) const;

    /** Adds the messages this event plays, on a channel, at a time. */
    void addPlaybackMessages (juce::MidiMessageSequence&, const MidiClipContext&, int channel, double time) const;

    /** The same for an event not in any list (note automation copies). */
    static void addPlaybackMessages (juce::MidiMessageSequence&, const MidiClipContext&, int channel, double time,
                                     int type, int value, int metadata);

    //==============================================================================
    void updatePropertiesFromState();
    void stateChildrenChanged() {}
    static bool changesSortOrder (const juce::Identifier&);
    void propertyChanged (const juce::Identifier&)       { updatePropertiesFromState(); }

    juce::ValueTree state;

private:
    //==============================================================================
    double beatNumber = 0.0;
    int type = 0, value = 0, metadata = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerEvent)
};

} // namespace fervaline_engine
