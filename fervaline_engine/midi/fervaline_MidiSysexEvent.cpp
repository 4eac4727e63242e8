/*
 * Keeps a cached MIDI message in step with one event node of a value tree. The setters write only
 * to the tree, and the cache follows when propertyChanged or updatePropertiesFromState reads the
 * node back, so until then the getters give the old value. The static functions build detached
 * nodes for a caller to insert.
 */
#include "fervaline_MidiSysexEvent.h"
#include "fervaline_MidiStateReading.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

MidiSysexEvent::MidiSysexEvent (const juce::ValueTree& sysexState)
    : state (sysexState)
{
    updatePropertiesFromState();
}

MidiSysexEvent::~MidiSysexEvent() = default;

bool MidiSysexEvent::isSuitableType (const juce::ValueTree& v)
{
    return v.hasType (IDs::SYSEX);
}

bool MidiSysexEvent::changesSortOrder (const juce::Identifier& property)
{
    return property == IDs::time;
}

void MidiSysexEvent::updatePropertiesFromState()
{
    // The time goes first, as updateData copies the message's current time stamp into the new
    // message it builds.
    updateTime();
    updateData();
}

void MidiSysexEvent::propertyChanged (const juce::Identifier& property)
{
    if (property == IDs::time)
        updateTime();
    else if (property == IDs::data)
        updatePropertiesFromState();
}

void MidiSysexEvent::updateTime()
{
    message.setTimeStamp (readMidiEventBeat (state, IDs::time));
}

void MidiSysexEvent::updateData()
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (state.getProperty (IDs::data).toString());

    // Text without hex digits gives no bytes, and the previous message then stays as it was.
    if (bytes.getSize() > 0)
        message = juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), message.getTimeStamp());
}

void MidiSysexEvent::setBeatPosition (double newBeat, juce::UndoManager* um)
{
    state.setProperty (IDs::time, juce::jmax (0.0, newBeat), um);
}

void MidiSysexEvent::setMessage (const juce::MidiMessage& newMessage, juce::UndoManager* um)
{
    state.setProperty (IDs::data, juce::String::toHexString (newMessage.getRawData(), newMessage.getRawDataSize(), 0), um);
}

juce::ValueTree MidiSysexEvent::createSysexState (const juce::MidiMessage& m, double beat)
{
    return juce::ValueTree (IDs::SYSEX, { { IDs::time, beat },
                                          { IDs::data, juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0) } });
}

juce::ValueTree MidiSysexEvent::copyStateAt (const MidiSysexEvent& event, double beat)
{
    // The copy is deep and has no parent, so its time is written without undo. Unlike
    // setBeatPosition, this takes a negative beat as it is.
    auto v = event.state.createCopy();
    v.setProperty (IDs::time, beat, nullptr);
    return v;
}

double MidiSysexEvent::getPlaybackTime (const MidiClipContext& clip) const
{
    return clip.getQuantisedEditTime (message.getTimeStamp());
}

} // namespace fervaline_engine
