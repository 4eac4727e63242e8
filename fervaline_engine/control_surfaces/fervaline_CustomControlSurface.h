#pragma once

#include "fervaline_ControlSurface.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A control surface that the user makes out of any MIDI controller by binding incoming
    controller and note-on messages to actions (the mappings). It needs a MIDI input and sends
    nothing back.

    Saved as a MIDICUSTOMCONTROLSURFACE element ("name", "eatsMidi", "channels", "parameters"
    and one MAPPING child per row with "id", "channel", "function", "note").

    Owned by its ExternalController. Message thread.
*/
class CustomControlSurface  : public ControlSurface
{
public:
    /** Restores a saved surface; its name comes from the element. */
    CustomControlSurface (ExternalControllerManager&, const juce::XmlElement&);

    /** A new surface without mappings. */
    CustomControlSurface (ExternalControllerManager&, const juce::String& name);

    ~CustomControlSurface() override;

    //==============================================================================
    /** The actions a row can drive, by the numbers stored in MAPPING's "function" (those MIDI
        learn assigns to the transport's controls). */
    enum ActionID
    {
        play = 1,
        record = 3,
        home = 4,
        rewind = 6,
        fastForward = 7,
        masterVolume = 8,
        masterPan = 9,
        automationRead = 12,
        abort = 18,
        abortAndRestart = 19,
        automationRecord = 23,
        toggleBeatsSecondsMode = 50,
        toggleLoop = 51,
        togglePunch = 52,
        toggleClick = 53,
        toggleSnap = 54,
        toggleSlave = 55,
        toggleScroll = 57,
        none = 9999
    };

    /** The action's name in the surface's action list; empty for none and for numbers the list
        lacks. */
    static juce::String getNameForActionID (ActionID);

    //==============================================================================
    /** One row: the message it listens to and the action it drives. */
    struct Mapping
    {
        int id = 0;         // 0x10000 + controller number; 0 for no controller
        int note = -1;      // -1 for no note
        int channel = 0;    // 1 .. 16
        int function = 0;   // the action; 0 for none
    };

    /** A row driving a target, as the MIDI-learn overlays list it. */
    struct MappingRecord
    {
        int targetId = 0;
        int id = 0, note = -1, channel = 0;
        juce::Colour colour;
        juce::String controllerName;
    };

    /** The key the surface looks its rows up by, with the message's channel and value. */
    struct MessageKey
    {
        int key = 0;
        int channel = 0;    // 1 .. 16; 0 for a system message
        int value = 0;
    };

    /** key = 0x10000 + the first data byte, value = the second (0 where the message is too
        short to have one). */
    static MessageKey getMessageKey (const juce::MidiMessage&);

    //==============================================================================
    /** Reads the switches and counts and appends the element's MAPPING rows to the present ones. */
    void loadFromXml (const juce::XmlElement&);

    int getNumMappings() const noexcept             { return mappings.size(); }

    /** The row at the index, or null. */
    Mapping* getMapping (int index) const noexcept  { return mappings[index]; }

    /** Appends a row. */
    void addMapping (const Mapping&);

    /** Deletes the row at the index (nothing when out of range). */
    void removeMapping (int index);

    /** Deletes the last row that has exactly these four values; false when none has. */
    bool removeMapping (int targetId, int id, int note, int channel);

    /** Appends a record for each row driving the target, from the last row to the first,
        coloured and named after the surface's controller; nothing without a controller. */
    void addMappingsForAction (int targetId, juce::Array<MappingRecord>&) const;

    /** Every message from the input is consumed when set. */
    bool eatsMidi = false;

private:
    juce::OwnedArray<Mapping> mappings;

    void setBaseConfiguration();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomControlSurface)
};

} // namespace fervaline_engine
