/*
 * Keeps a note's pitch, beats, velocity, colour and mute as plain values read from its node, and
 * turns them into Edit times and MIDI messages for a clip. The setters write the node first and
 * the cached value second, while changes made elsewhere arrive through propertyChanged and
 * stateChildrenChanged. Playback takes the cached beats through the clip's quantisation to Edit
 * times, then through its groove, and last makes them relative to the clip's start.
 */
#include "fervaline_MidiNote.h"
#include "fervaline_MidiList.h"
#include "fervaline_MidiStateReading.h"
#include "../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    // The clamp comes before the narrowing cast, which alone would wrap: 300 becomes 127 here, not
    // 44. A missing property reads as 0.
    juce::uint8 readClamped7Bit (const juce::ValueTree& v, const juce::Identifier& property)
    {
        return (juce::uint8) juce::jlimit (0, 127, static_cast<int> (v.getProperty (property)));
    }

    juce::ValueTree getAutomationSequence (const juce::ValueTree& noteState)
    {
        return noteState.getChildWithName (IDs::NA).getChildWithName (IDs::MIDISEQUENCE);
    }
}

MidiNote::MidiNote (const juce::ValueTree& noteState)
    : state (noteState)
{
    updateNoteAutomationList();
    updatePropertiesFromState();
}

// Defined here because the unique_ptr needs the complete MidiList to delete it, and the header
// only forward-declares that class.
MidiNote::~MidiNote() = default;

bool MidiNote::isSuitableType (const juce::ValueTree& v)
{
    return v.hasType (IDs::NOTE) || v.hasType (IDs::NOTE_EXP);
}

bool MidiNote::changesSortOrder (const juce::Identifier& property)
{
    return property == IDs::b;
}

void MidiNote::updatePropertiesFromState()
{
    noteNumber = readClamped7Bit (state, IDs::p);
    startBeat = readMidiEventBeat (state, IDs::b);
    // A negative stored length becomes 0, so the end never lies before the start and canSound
    // turns the note down.
    lengthInBeats = juce::jmax (0.0, readMidiEventBeat (state, IDs::l));
    velocity = readClamped7Bit (state, IDs::v);
    colour = readClamped7Bit (state, IDs::c);
    mute = state.getProperty (IDs::m);
}

bool MidiNote::isBulkWritten (const juce::Identifier& property)
{
    return property == IDs::p || property == IDs::v || property == IDs::c || property == IDs::m;
}

void MidiNote::propertyChanged (const juce::Identifier& property)
{
    // One value re-read, not all: a bulk write re-reads it on every note of the list.
    if (property == IDs::p)
        noteNumber = readClamped7Bit (state, IDs::p);
    else if (property == IDs::v)
        velocity = readClamped7Bit (state, IDs::v);
    else if (property == IDs::c)
        colour = readClamped7Bit (state, IDs::c);
    else if (property == IDs::m)
        mute = state.getProperty (IDs::m);
    else
        updatePropertiesFromState();
}

void MidiNote::stateChildrenChanged()
{
    // Undo and redo add and remove "NA" behind the note's back; the list must follow.
    auto sequence = getAutomationSequence (state);

    // Compares which node the list stands on, not its contents, so an unrelated child coming or
    // going leaves the list, and pointers to it, alive.
    if (noteAutomation == nullptr ? sequence.isValid() : noteAutomation->state != sequence)
        updateNoteAutomationList();
}

void MidiNote::updateNoteAutomationList()
{
    auto sequence = getAutomationSequence (state);

    if (sequence.isValid())
        noteAutomation = std::make_unique<MidiList> (sequence, nullptr);
    else
        noteAutomation.reset();
}

juce::Range<double> MidiNote::getRange() const noexcept
{
    return { startBeat, startBeat + lengthInBeats };
}

//==============================================================================
void MidiNote::setNoteNumber (int newNoteNumber, juce::UndoManager* um)
{
    newNoteNumber = juce::jlimit (0, 127, newNoteNumber);

    if (newNoteNumber != noteNumber)
    {
        state.setProperty (IDs::p, newNoteNumber, um);
        noteNumber = (juce::uint8) newNoteNumber;
    }
}

void MidiNote::setVelocity (int newVelocity, juce::UndoManager* um)
{
    newVelocity = juce::jlimit (0, 127, newVelocity);

    if (newVelocity != velocity)
    {
        state.setProperty (IDs::v, newVelocity, um);
        velocity = (juce::uint8) newVelocity;
    }
}

void MidiNote::setColour (int newColourIndex, juce::UndoManager* um)
{
    newColourIndex = juce::jlimit (0, 127, newColourIndex);

    if (newColourIndex != colour)
    {
        state.setProperty (IDs::c, newColourIndex, um);
        colour = (juce::uint8) newColourIndex;
    }
}

void MidiNote::setMute (bool shouldBeMuted, juce::UndoManager* um)
{
    if (shouldBeMuted != mute)
    {
        state.setProperty (IDs::m, shouldBeMuted, um);
        mute = shouldBeMuted;
    }
}

void MidiNote::setStartAndLength (double newStartBeat, double newLengthInBeats, juce::UndoManager* um)
{
    // Written as comparisons so that a NaN, which fails them, also ends up as 0 or minimumLength.
    newStartBeat = newStartBeat > 0.0 ? newStartBeat : 0.0;
    newLengthInBeats = newLengthInBeats > 0.0 ? newLengthInBeats : minimumLength;

    if (newStartBeat != startBeat)
    {
        state.setProperty (IDs::b, newStartBeat, um);
        startBeat = newStartBeat;
    }

    // Writing the start can lead to propertyChanged, which re-reads the stored length as well; the
    // wanted length is still in the parameter, so this comparison stays right.
    if (newLengthInBeats != lengthInBeats)
    {
        state.setProperty (IDs::l, newLengthInBeats, um);
        lengthInBeats = newLengthInBeats;
    }
}

//==============================================================================
MidiList* MidiNote::getNoteAutomation (bool createIfMissing, juce::UndoManager* um)
{
    if (noteAutomation == nullptr && createIfMissing)
    {
        auto na = state.getOrCreateChildWithName (IDs::NA, um);
        auto sequence = na.getOrCreateChildWithName (IDs::MIDISEQUENCE, um);

        // The note list may already have made one while following the new children; this
        // one writes its own properties through the caller's undo manager.
        noteAutomation = std::make_unique<MidiList> (sequence, um);
    }

    return noteAutomation.get();
}

void MidiNote::removeNoteAutomationIfEmpty (juce::UndoManager* um)
{
    if (noteAutomation != nullptr && isNoteAutomationEmpty())
    {
        auto na = state.getChildWithName (IDs::NA);
        // With the list moved out of the member first, a stateChildrenChanged call set off by the
        // removal finds neither list nor node and does nothing. The list itself lives until this
        // block ends.
        auto list = std::move (noteAutomation);

        if (na.isValid())
            state.removeChild (na, um);
    }
}

bool MidiNote::isNoteAutomationEmpty() const
{
    return noteAutomation == nullptr || noteAutomation->state.getNumChildren() == 0;
}

bool MidiNote::hasExpression() const
{
    return state.getChildWithName (IDs::EXP).isValid();
}

//==============================================================================
double MidiNote::getQuantisedStartBeat (const MidiClipContext* clip) const
{
    if (clip == nullptr)
        return startBeat;

    auto contentStartBeat = clip->getContentStartBeat();
    // Rounding is done on the beat counted with the content start, then taken back to list beats.
    // If roundBeat snapped to quarter beats, a content start of 0.1 and a note at 1.0 would give
    // 1.1, rounded to 1.0, and so 0.9.
    return clip->getQuantisation().roundBeat (contentStartBeat + startBeat) - contentStartBeat;
}

double MidiNote::getQuantisedEndBeat (const MidiClipContext* clip) const
{
    return getQuantisedStartBeat (clip) + lengthInBeats;
}

double MidiNote::getPlaybackTime (const MidiClipContext& clip) const
{
    return clip.getQuantisedEditTime (startBeat);
}

double MidiNote::getEditEndTime (const MidiClipContext& clip) const
{
    auto contentStartBeat = clip.getContentStartBeat();
    auto quantisedStart = clip.getQuantisation().roundBeat (contentStartBeat + startBeat);
    // The length is added after rounding, so quantising moves a note without changing its length
    // in beats.
    return clip.getTimeConverter().beatsToTime (quantisedStart + lengthInBeats);
}

juce::Range<double> MidiNote::getEditTimeRange (const MidiClipContext& clip) const
{
    auto start = getPlaybackTime (clip);
    return { start, juce::jmax (start, getEditEndTime (clip)) };
}

double MidiNote::getLengthInSeconds (const MidiClipContext& clip) const
{
    return getEditTimeRange (clip).getLength();
}

//==============================================================================
bool MidiNote::canSound() const noexcept
{
    // The limit lies well below minimumLength (about 0.00104), so a length written by
    // setStartAndLength always passes.
    return ! mute && lengthInBeats > 0.00001;
}

MidiNote::PlaybackTimes MidiNote::getPlaybackTimes (const MidiClipContext& clip) const
{
    auto clipStart = clip.getClipStartTime();
    // For a clip from 2.0 to 10.0 s and a note ending at 12.0 s this gives 9.9999, which without a
    // groove shift becomes 7.9999 from the clip's start.
    auto end = juce::jmin (clip.getClipEndTime(), getEditEndTime (clip)) - 0.0001;

    return { clip.applyGroove (getPlaybackTime (clip)) - clipStart,
             clip.applyGroove (end) - clipStart };
}

void MidiNote::addPlaybackMessages (juce::MidiMessageSequence& sequence, const MidiClipContext& clip,
                                    int channel, bool sendNoteOff) const
{
    if (! canSound())
        return;

    channel = juce::jlimit (1, 16, channel);
    auto times = getPlaybackTimes (clip);

    if (sendNoteOff)
    {
        // A note reaching into the clip from before it is kept and starts at 0: times of -0.5 and
        // 1.0 give a note-on at 0 and a note-off at 1.0. One that ends by 0 is dropped.
        if (times.start < times.end && times.end > 0.0)
        {
            sequence.addEvent (juce::MidiMessage::noteOn (channel, noteNumber, velocity)
                                   .withTimeStamp (juce::jmax (0.0, times.start)));
            sequence.addEvent (juce::MidiMessage::noteOff (channel, noteNumber, (juce::uint8) 0)
                                   .withTimeStamp (times.end));
        }
    }
    else if (times.start >= 0.0)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (channel, noteNumber, velocity).withTimeStamp (times.start));
    }
}

void MidiNote::addNoteAutomationMessages (juce::MidiMessageSequence& sequence, const MidiClipContext& clip,
                                          int channel) const
{
    if (noteAutomation == nullptr)
        return;

    auto noteStart = getQuantisedStartBeat (&clip);
    auto clipStart = clip.getClipStartTime();

    for (auto* e : noteAutomation->getControllerEvents())
    {
        // Stopping at the first event past the note's length relies on the events coming in beat
        // order.
        if (e->getBeatPosition() >= lengthInBeats)
            break;

        // Aftertouch carries the note it belongs to, so the current pitch is used and the event
        // follows the note when it is transposed.
        auto metadata = e->getType() == MidiControllerEvent::aftertouchType ? (int) noteNumber : e->getMetadata();
        // Events that fall before the clip's start are moved to 0, so their values still reach the
        // channel.
        auto time = juce::jmax (0.0, clip.getQuantisedEditTime (noteStart + e->getBeatPosition()) - clipStart);

        MidiControllerEvent::addPlaybackMessages (sequence, clip, channel, time,
                                                  e->getType(), e->getControllerValue(), metadata);
    }
}

} // namespace fervaline_engine
