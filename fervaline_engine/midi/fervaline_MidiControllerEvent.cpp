/*
 * Mirrors one controller node in plain fields and turns them into editor text or MIDI messages.
 * The setters write the node first and the field second, while changes made to the node elsewhere
 * come in through updatePropertiesFromState. The static creators build loose nodes that gain an
 * undo history only once a list appends them. For playback, the caller asks for the event's time,
 * shifts it as it needs, and passes it back in with the channel.
 */
#include "fervaline_MidiControllerEvent.h"
#include "fervaline_MidiStateReading.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

MidiControllerEvent::MidiControllerEvent (const juce::ValueTree& controllerState)
    : state (controllerState)
{
    updatePropertiesFromState();
}

MidiControllerEvent::~MidiControllerEvent() = default;

bool MidiControllerEvent::isSuitableType (const juce::ValueTree& v)
{
    return v.hasType (IDs::CONTROL);
}

// The beat is the one property that getSortBeat depends on, so a change of type or value leaves
// the order alone.
bool MidiControllerEvent::changesSortOrder (const juce::Identifier& property)
{
    return property == IDs::b;
}

// Rereads all the fields whichever property changed. A missing type, value or metadata reads as 0.
void MidiControllerEvent::updatePropertiesFromState()
{
    beatNumber = readMidiEventBeat (state, IDs::b);
    type = state.getProperty (IDs::type);
    value = state.getProperty (IDs::val);
    metadata = state.getProperty (IDs::metadata);
}

void MidiControllerEvent::setBeatPosition (double newBeat, juce::UndoManager* um)
{
    // Limited before the comparison, so dragging an event already at 0 further left writes nothing
    // and adds no undo step.
    newBeat = juce::jmax (0.0, newBeat);

    if (newBeat != beatNumber)
    {
        state.setProperty (IDs::b, newBeat, um);
        // Set here as well, so that the getter is right even when nothing passes the node's change
        // back to this object.
        beatNumber = newBeat;
    }
}

// The value is stored without a range check, and playback masks it instead of limiting it: 16384
// would play as 0. Keep it within 0..16383.
void MidiControllerEvent::setControllerValue (int newValue, juce::UndoManager* um)
{
    if (newValue != value)
    {
        state.setProperty (IDs::val, newValue, um);
        value = newValue;
    }
}

void MidiControllerEvent::setMetadata (int newMetadata, juce::UndoManager* um)
{
    if (newMetadata != metadata)
    {
        state.setProperty (IDs::metadata, newMetadata, um);
        metadata = newMetadata;
    }
}

//==============================================================================
juce::ValueTree MidiControllerEvent::createControllerState (int type, double beat, int value)
{
    return juce::ValueTree (IDs::CONTROL, { { IDs::b, beat }, { IDs::type, type }, { IDs::val, value } });
}

juce::ValueTree MidiControllerEvent::createControllerState (int type, double beat, int value, int metadata)
{
    auto v = createControllerState (type, beat, value);
    // Needs no undo manager, since the node is not in a tree yet; appending it is the step that
    // can be undone.
    v.setProperty (IDs::metadata, metadata, nullptr);
    return v;
}

juce::ValueTree MidiControllerEvent::copyStateAt (const MidiControllerEvent& event, double beat)
{
    // Copying the node, instead of building one from the fields, keeps properties that this class
    // does not read.
    auto v = event.state.createCopy();
    v.setProperty (IDs::b, beat, nullptr);
    return v;
}

double MidiControllerEvent::getPlaybackTime (const MidiClipContext& clip) const
{
    // The result is an absolute Edit time with quantisation but no groove; the export subtracts
    // the clip's start from it.
    return clip.getQuantisedEditTime (beatNumber);
}

//==============================================================================
juce::String MidiControllerEvent::getControllerTypeName (int type)
{
    if (juce::isPositiveAndBelow (type, 128))
    {
        // A number without a standard name gives an empty string, which getLevelDescription tests
        // for to show the number instead.
        if (auto* name = juce::MidiMessage::getControllerName (type))
            return TRANS (name);

        return {};
    }

    switch (type)
    {
        case programChangeType:     return TRANS ("Program Change");
        case noteVelocities:        return TRANS ("Note Velocities");
        case aftertouchType:        return TRANS ("Aftertouch");
        case pitchWheelType:        return TRANS ("Pitch Wheel");
        case sysExType:             return TRANS ("SysEx Events");
        case channelPressureType:   return TRANS ("Channel Pressure");
        default:                    break;
    }

    return "(" + TRANS ("Unnamed") + ")";
}

juce::String MidiControllerEvent::getLevelDescription (const MidiClipContext* clip) const
{
    // Drops the lower seven bits of the 14-bit scale: a stored 12800 shows as 100.
    auto v = value >> 7;

    switch (type)
    {
        case programChangeType:
        {
            juce::String bankText, programName;

            if (clip != nullptr && clip->canNamePrograms())
            {
                bankText = clip->getBankName (metadata);
                programName = clip->getProgramName (metadata, v);
            }
            else
            {
                // Banks count from 1 in the editors, as programs do.
                bankText = TRANS ("Bank") + " " + juce::String (metadata + 1);

                if (juce::isPositiveAndBelow (v, 128))
                    programName = TRANS (juce::MidiMessage::getGMInstrumentName (v));
            }

            return bankText + ": " + juce::String (v + 1) + " - " + programName;
        }

        case pitchWheelType:
        {
            // The factor lies slightly above 100 / 8192 because the cast truncates: the top value
            // 16383 gives 8191 * 0.012268 = 100.49, so 100, where an exact factor would stop at
            // 99. The centre 8192 gives 0 and 12288 gives +50.
            auto percent = juce::jlimit (-100, 100, (int) ((value - 8192) * 0.01226806640625));
            return TRANS ("Pitch Wheel") + ": " + (percent > 0 ? "+" : "") + juce::String (percent) + "%";
        }

        case channelPressureType:   return TRANS ("Channel Pressure") + " - " + juce::String (v);
        case aftertouchType:        return TRANS ("Aftertouch") + " - " + juce::String (v);
        default:                    break;
    }

    if (juce::isPositiveAndBelow (type, 128))
    {
        auto name = getControllerTypeName (type);

        if (name.isEmpty())
            name = TRANS ("Controller Number") + " " + juce::String (type);

        return name + " - " + juce::String (v);
    }

    return juce::String (v);
}

//==============================================================================
void MidiControllerEvent::addPlaybackMessages (juce::MidiMessageSequence& sequence, const MidiClipContext& clip,
                                               int channel, double time) const
{
    addPlaybackMessages (sequence, clip, channel, time, type, value, metadata);
}

void MidiControllerEvent::addPlaybackMessages (juce::MidiMessageSequence& sequence, const MidiClipContext& clip,
                                               int channel, double time, int type, int value, int metadata)
{
    channel = juce::jlimit (1, 16, channel);
    auto v = (value >> 7) & 0x7f;

    // Every message of the event gets the same time, so the order of these calls is the order in
    // which they play.
    auto add = [&] (const juce::MidiMessage& m) { sequence.addEvent (m.withTimeStamp (time)); };

    if (juce::isPositiveAndBelow (type, 128))
    {
        add (juce::MidiMessage::controllerEvent (channel, type, v));
        return;
    }

    switch (type)
    {
        case programChangeType:
            // The bank goes out ahead of the program change, because a receiver applies a bank
            // select at the next program change.
            if (clip.sendsBankChanges())
            {
                auto bank = clip.getBankSelectNumber (metadata);
                add (juce::MidiMessage::controllerEvent (channel, 0, (bank >> 8) & 0x7f));
                add (juce::MidiMessage::controllerEvent (channel, 32, bank & 0x7f));
            }

            add (juce::MidiMessage::programChange (channel, v));
            break;

        case aftertouchType:
            // For aftertouch the metadata holds the note number.
            add (juce::MidiMessage::aftertouchChange (channel, metadata & 0x7f, v));
            break;

        case pitchWheelType:
            // Pitch bend alone uses the full 14 bits; v would lose the fine part.
            add (juce::MidiMessage::pitchWheel (channel, value & 0x3fff));
            break;

        case channelPressureType:
            add (juce::MidiMessage::channelPressureChange (channel, v));
            break;

        // Note velocities and sysex are types for the editors and have no controller message to
        // send.
        default:
            break;
    }
}

} // namespace fervaline_engine
