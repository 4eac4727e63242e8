/*
 * Holds a clip's MIDI events as children of one ValueTree and shows them as note, controller and
 * sysex objects through three event lists built over that same tree. Edits are made on the tree or
 * through the objects' setters, and the lists follow, so an adder appends a node and then looks up
 * its object. Import turns a message sequence into such nodes; export walks the lists in beat
 * order and writes what falls near the clip into a playback sequence. Reading a file splits it by
 * track and channel and runs the same import on each part.
 */
#include "fervaline_MidiList.h"
#include "fervaline_NoteChannelAssigner.h"
#include "fervaline_MPEChannelAssigner.h"
#include "../utilities/fervaline_CrashTracer.h"
#include "../utilities/fervaline_OutsideText.h"

#include <map>
#include <memory>
#include <vector>
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

MidiList::MidiList()
    : state (IDs::MIDISEQUENCE)
{
    state.setProperty (IDs::ver, 1, nullptr);
    // The new state has no channel yet; initialise gives it channel 1.
    initialise (nullptr);
}

// A ValueTree is a shared handle, so this list works on the caller's own tree and not on a copy of
// it.
MidiList::MidiList (const juce::ValueTree& sequence, juce::UndoManager* um)
    : state (sequence)
{
    jassert (state.hasType (IDs::MIDISEQUENCE));
    state.setProperty (IDs::ver, 1, um);
    initialise (um);
}

MidiList::~MidiList()
{
    // The lists go in the reverse order of their making, while the state they were built on is
    // still alive.
    sysexList.reset();
    controllerList.reset();
    noteList.reset();
}

juce::ValueTree MidiList::createDefaultState()
{
    return juce::ValueTree (IDs::MIDISEQUENCE, { { IDs::ver, 1 }, { IDs::channelNumber, 1 } });
}

void MidiList::initialise (juce::UndoManager* um)
{
    FERVALINE_CRASH_TRACER
    auto channel = juce::jlimit (1, 16, static_cast<int> (state.getProperty (IDs::channelNumber)));

    midiChannel.referTo (state, IDs::channelNumber, um);

    // Writes only to repair: a missing channel becomes 1 and a stored 20 becomes 16. A valid state
    // is left alone, so wrapping it adds no channel change to the undo history.
    if (channel != midiChannel.get() || ! state.hasProperty (IDs::channelNumber))
        midiChannel = channel;

    isCompList.referTo (state, IDs::isComp, um, false);

    noteList = std::make_unique<EventList<MidiNote>> (state);
    controllerList = std::make_unique<EventList<MidiControllerEvent>> (state);
    sysexList = std::make_unique<EventList<MidiSysexEvent>> (state);
}

void MidiList::setMidiChannel (int newChannel)
{
    if (newChannel != midiChannel.get())
    {
        midiChannel = newChannel;

        // Notes that carry automation keep a channel of their own there, which has to follow the
        // list's. Passing false asks only for automation that exists already, so the change
        // creates none.
        for (auto* n : getNotes())
            if (auto* automation = n->getNoteAutomation (false, nullptr))
                automation->setMidiChannel (newChannel);
    }
}

MidiNote* MidiList::getNoteFor (const juce::ValueTree& noteState) const
{
    // Compares node identity, not content: a copy of a note's state with equal properties is not
    // found.
    for (auto* n : getNotes())
        if (n->state == noteState)
            return n;

    return nullptr;
}

MidiSysexEvent* MidiList::getSysexEventFor (const juce::ValueTree& sysexState) const
{
    for (auto* e : getSysexEvents())
        if (e->state == sysexState)
            return e;

    return nullptr;
}

//==============================================================================
void MidiList::clear (juce::UndoManager* um)
{
    // Only the events go; the channel and the other properties of the sequence stay.
    state.removeAllChildren (um);
    importedName = {};
}

void MidiList::copyFrom (const MidiList& other, juce::UndoManager*)
{
    FERVALINE_CRASH_TRACER

    if (&other == this)
        return;

    // The old children go first, which is why copying a list onto itself is turned away above: it
    // would empty its own source.
    state.removeAllChildren (nullptr);
    importedName = {};

    if (other.state.isValid())
        state.copyPropertiesFrom (other.state, nullptr);
    else
        state.removeAllProperties (nullptr);

    for (const auto& child : other.state)
        state.appendChild (child.createCopy(), nullptr);
}

//==============================================================================
MidiNote* MidiList::addNote (int pitch, int velocity, int colourIndex, juce::UndoManager* um,
                             double startBeat, double lengthInBeats)
{
    // A negative length becomes 0; the other values are stored as given. Limits on pitch and
    // velocity are up to the caller, as importMessages does with its sevenBit.
    juce::ValueTree note (IDs::NOTE, { { IDs::p, pitch },
                                       { IDs::b, startBeat },
                                       { IDs::l, juce::jmax (0.0, lengthInBeats) },
                                       { IDs::v, velocity },
                                       { IDs::c, colourIndex } });
    state.appendChild (note, um);
    // Has to follow the append, since the object looked for is the one that belongs to the node
    // just added.
    return noteList->findObjectFor (note, noteList->objects.size() - 1);
}

MidiNote* MidiList::addNote (const MidiNote& other, juce::UndoManager* um)
{
    // Copies the node with its children, so the new note brings its expression along.
    auto note = other.state.createCopy();
    state.appendChild (note, um);
    return noteList->findObjectFor (note, noteList->objects.size() - 1);
}

void MidiList::removeNote (MidiNote& note, juce::UndoManager* um)
{
    state.removeChild (note.state, um);
}

//==============================================================================
namespace
{
    /** A bulk write of one note property: the values are set on the notes' nodes in place and
        the sequence's listeners are told once, by a change message of that property on the
        sequence node (the lists re-read it on each of their notes, the clip and the Edit's
        watcher react as to a note's change). The toolkit has no batched write: each
        ValueTree::setProperty calls every listener of every ancestor, and the Edit's nodes carry
        dozens (each CachedValue is one), so a message a note made a velocity drag over 10,000
        notes cost several frames. A node without the property gets it, or loses it again on
        undo, through the tree's own calls. */
    class NoteValuesAction  : public juce::UndoableAction
    {
    public:
        // The handle keeps the node alive while the action sits in the undo history, even after
        // the note has left the list. A void "before" means that the node had no such property.
        struct Entry
        {
            juce::ValueTree note;
            juce::var before, after;
        };

        NoteValuesAction (const juce::ValueTree& sequenceState, const juce::Identifier& propertyName, std::vector<Entry> changes)
            : sequence (sequenceState), property (propertyName), entries (std::move (changes))
        {
        }

        // Runs again on redo, so it depends on nothing but the stored entries. The message follows
        // the last write, so listeners find every note at its new value.
        bool perform() override
        {
            for (auto& e : entries)
                write (e.note, e.after);

            sequence.sendPropertyChangeMessage (property);
            return true;
        }

        bool undo() override
        {
            for (auto e = entries.rbegin(); e != entries.rend(); ++e)
                write (e->note, e->before);

            sequence.sendPropertyChangeMessage (property);
            return true;
        }

        // The undo manager weighs its history by this size, so a change over thousands of notes
        // counts for more than one over a few.
        int getSizeInUnits() override   { return (int) (sizeof (*this) + entries.size() * sizeof (Entry)); }

    private:
        juce::ValueTree sequence;
        juce::Identifier property;
        std::vector<Entry> entries;

        // Overwriting the value in place tells no listener. Whoever calls this has to send the
        // sequence's change message afterwards, or the note objects keep their old values.
        void write (juce::ValueTree& note, const juce::var& value) const
        {
            if (value.isVoid())
                note.removeProperty (property, nullptr);
            else if (auto* existing = note.getPropertyPointer (property))
                *const_cast<juce::var*> (existing) = value;     // the node's own value: no message here
            else
                note.setProperty (property, value, nullptr);
        }
    };

    int getNoteValue (const MidiNote& n, MidiList::NoteValue which)
    {
        switch (which)
        {
            case MidiList::NoteValue::noteNumber:   return n.getNoteNumber();
            case MidiList::NoteValue::velocity:     return n.getVelocity();
            case MidiList::NoteValue::colour:       return n.getColour();
            // Mute is reported as 0 or 1 so that setNoteValues can compare it like the numeric
            // values.
            case MidiList::NoteValue::mute:         return n.isMute() ? 1 : 0;
        }

        return 0;
    }
}

const juce::Identifier& MidiList::getPropertyFor (NoteValue which)
{
    switch (which)
    {
        case NoteValue::noteNumber:     return IDs::p;
        case NoteValue::velocity:       return IDs::v;
        case NoteValue::colour:         return IDs::c;
        case NoteValue::mute:           return IDs::m;
    }

    // Reached only by a value outside the enum, as the switch covers every case.
    return IDs::v;
}

void MidiList::setNoteValues (NoteValue which, const juce::Array<MidiNote*>& notes,
                              const std::function<int (const MidiNote&)>& newValueOf, juce::UndoManager* um)
{
    const auto& property = getPropertyFor (which);
    const bool isMute = which == NoteValue::mute;
    std::vector<NoteValuesAction::Entry> entries;
    entries.reserve ((size_t) notes.size());

    // All new values are worked out before the first write, so newValueOf sees each note as it
    // was. A note passed twice gets entries with the same "before", and undo still restores it.
    for (auto* n : notes)
    {
        // Nulls and notes of other lists are skipped; the single change message goes out on this
        // list's sequence and would not reach another list.
        if (n == nullptr || n->state.getParent() != state)
            continue;

        // Numbers are held to 0..127, so raising a velocity of 120 by 20 gives 127. For mute, any
        // non-zero result counts as true.
        const auto wanted = isMute ? (newValueOf (*n) != 0 ? 1 : 0) : juce::jlimit (0, 127, newValueOf (*n));

        if (wanted != getNoteValue (*n, which))
            entries.push_back ({ n->state, n->state.getProperty (property),
                                 isMute ? juce::var (wanted != 0) : juce::var (wanted) });
    }

    // When nothing changes, the undo manager receives no empty step and listeners hear nothing.
    if (entries.empty())
        return;

    auto action = std::make_unique<NoteValuesAction> (state, property, std::move (entries));

    // The undo manager takes ownership of the action, hence the release. Without one, the action
    // runs once and is freed here.
    if (um != nullptr)
        um->perform (action.release());
    else
        action->perform();
}

namespace
{
    void removeChildrenOfType (juce::ValueTree& sequence, const juce::Identifier& type, juce::UndoManager* um)
    {
        // Counts down because removing a child shifts the indices of those after it.
        for (int i = sequence.getNumChildren(); --i >= 0;)
            if (sequence.getChild (i).hasType (type))
                sequence.removeChild (i, um);
    }
}

void MidiList::removeAllNotes (juce::UndoManager* um)          { removeChildrenOfType (state, IDs::NOTE, um); }
void MidiList::removeAllControllers (juce::UndoManager* um)    { removeChildrenOfType (state, IDs::CONTROL, um); }
void MidiList::removeAllSysexes (juce::UndoManager* um)        { removeChildrenOfType (state, IDs::SYSEX, um); }

//==============================================================================
MidiControllerEvent* MidiList::addControllerEvent (int type, int value, juce::UndoManager* um, double beat)
{
    auto v = MidiControllerEvent::createControllerState (type, beat, value);
    state.appendChild (v, um);
    return controllerList->findObjectFor (v, controllerList->objects.size() - 1);
}

MidiControllerEvent* MidiList::addControllerEvent (int type, int value, int metadata, juce::UndoManager* um, double beat)
{
    auto v = MidiControllerEvent::createControllerState (type, beat, value, metadata);
    state.appendChild (v, um);
    return controllerList->findObjectFor (v, controllerList->objects.size() - 1);
}

// Writes a straight line of events and hands the spacing it used back through interval. For a
// controller going from 0 to 1280 over beats 0 to 4 with interval 0.25, n is 16 but only 10 values
// differ, so count is 10 and interval becomes 0.4: events at 0, 0.4 up to 3.6 rise by 128 each,
// and a last one at 4 holds 1280.
void MidiList::insertControllerRamp (int type, int startValue, int endValue, double startBeat, double endBeat,
                                     double& interval, juce::UndoManager* um, int metadata)
{
    FERVALINE_CRASH_TRACER
    auto length = endBeat - startBeat;

    // A ramp without length is a jump: both values share the beat, in order. It also keeps the
    // divisions by length below away from zero.
    if (length == 0.0)
    {
        addControllerEvent (type, startValue, metadata, um, startBeat);
        addControllerEvent (type, endValue, metadata, um, startBeat);
        return;
    }

    auto delta = endValue - startValue;
    auto steps = std::abs (delta);

    // Only the top seven bits of these types are played, so 128 units make one audible step. Pitch
    // bend plays all 14 bits and keeps the full count.
    if (type != MidiControllerEvent::pitchWheelType)
        steps >>= 7;

    // A degenerate interval would ask for an endless ramp: take the whole length as one step.
    if (! (interval > 0.0) || ! std::isfinite (interval))
        interval = std::abs (length);

    // Limited before the cast, since a tiny interval could give a quotient too large for an int.
    auto n = (int) juce::jlimit (-1.0e6, 1.0e6, std::round (length / interval));
    int count;

    if (n <= 1)
        count = 2;
    else
        count = juce::jmin (juce::jmax (steps < 3 ? 2 : steps, 2), n);

    // Fewer events than intervals are spread evenly over the whole length.
    if (count != n)
        interval = length / count;

    double lastBeatAdded = startBeat;

    for (int i = 0; i < count; ++i)
    {
        auto x = startBeat + i * interval;
        addControllerEvent (type, juce::roundToInt ((x - startBeat) * delta / length + startValue), metadata, um, x);
        lastBeatAdded = x;
    }

    // The loop stops one spacing short of the end, so the exact end value is added here.
    if (endBeat > lastBeatAdded)
        addControllerEvent (type, endValue, metadata, um, endBeat);
}

void MidiList::removeControllerEvent (MidiControllerEvent& e, juce::UndoManager* um)
{
    state.removeChild (e.state, um);
}

void MidiList::removeControllersBetween (int type, juce::UndoManager* um, double startBeat, double endBeat)
{
    // Nodes are gathered first, because removing one changes the list being walked.
    juce::Array<juce::ValueTree> toRemove;

    for (auto* e : getControllerEvents())
        if (e->getType() == type && e->getBeatPosition() >= startBeat && e->getBeatPosition() < endBeat)
            toRemove.add (e->state);

    for (auto& v : toRemove)
        state.removeChild (v, um);
}

// Finds the event in force at a beat: the last of its type at or before it, or null when there is
// none. Leaving the loop early relies on beat order. Of several events at one beat, the last in
// the list wins.
MidiControllerEvent* MidiList::getControllerEventAt (double beat, int type) const
{
    MidiControllerEvent* found = nullptr;

    for (auto* e : getControllerEvents())
    {
        if (e->getBeatPosition() > beat)
            break;

        if (e->getType() == type)
            found = e;
    }

    return found;
}

void MidiList::setControllerValueAt (int type, int value, juce::UndoManager* um, double beat)
{
    // Changes the event in force at the beat, which may lie well before it. Where there is none,
    // nothing is added.
    if (auto* e = getControllerEventAt (juce::jmax (0.0, beat), type))
        e->setControllerValue (value, um);
}

bool MidiList::containsControllerType (int type) const
{
    for (auto* e : controllerList->objects)
        if (e->getType() == type)
            return true;

    return false;
}

MidiSysexEvent* MidiList::addSysExEvent (const juce::MidiMessage& message, double beat, juce::UndoManager* um)
{
    auto v = MidiSysexEvent::createSysexState (message, beat);
    state.appendChild (v, um);
    return sysexList->findObjectFor (v, sysexList->objects.size() - 1);
}

void MidiList::removeSysexEvent (MidiSysexEvent& e, juce::UndoManager* um)
{
    state.removeChild (e.state, um);
}

//==============================================================================
double MidiList::getFirstBeatNumber() const
{
    // This is also the result for a list without events, so callers must not expect 0 there.
    double first = 172800.0;

    // The lists are in order of beat, so the first entry of each is enough.
    if (auto* n = getNotes().getFirst())                first = juce::jmin (first, n->getStartBeat());
    if (auto* c = getControllerEvents().getFirst())     first = juce::jmin (first, c->getBeatPosition());
    if (auto* s = getSysexEvents().getFirst())          first = juce::jmin (first, s->getBeatPosition());

    return first;
}

double MidiList::getLastBeatNumber() const
{
    double last = 0.0;

    if (auto* n = getNotes().getLast())                 last = juce::jmax (last, n->getEndBeat());
    if (auto* c = getControllerEvents().getLast())      last = juce::jmax (last, c->getBeatPosition());
    if (auto* s = getSysexEvents().getLast())           last = juce::jmax (last, s->getBeatPosition());

    return last;
}

void MidiList::trimOutside (double firstBeat, double lastBeat, juce::UndoManager* um)
{
    FERVALINE_CRASH_TRACER
    juce::Array<juce::ValueTree> toRemove;

    // Walks a copy of the array, since changing a note's start can reorder the list.
    for (auto* n : juce::Array<MidiNote*> (getNotes()))
    {
        auto start = n->getStartBeat();
        auto end = n->getEndBeat();

        // The tolerance removes notes that would be left as slivers by rounding. With a window of
        // 4..8, a note at 2..4.00005 goes, while one at 3..6 is cut to start at 4 with length 2.
        if (lastBeat - 0.0001 <= start || firstBeat + 0.0001 >= end)
        {
            toRemove.add (n->state);
        }
        else if (start < firstBeat || end > lastBeat)
        {
            auto newStart = juce::jmax (firstBeat, start);
            n->setStartAndLength (newStart, juce::jmin (end, lastBeat) - newStart, um);
        }
    }

    // Events without length belong to the window if they lie at its start but not at its end.
    for (auto* c : getControllerEvents())
        if (c->getBeatPosition() < firstBeat || c->getBeatPosition() >= lastBeat)
            toRemove.add (c->state);

    for (auto* s : getSysexEvents())
        if (s->getBeatPosition() < firstBeat || s->getBeatPosition() >= lastBeat)
            toRemove.add (s->state);

    for (auto& v : toRemove)
        state.removeChild (v, um);
}

// Scales positions and lengths alike: a factor of 2 takes a note at 1.5 with length 0.5 to 3 with
// length 1. The range test is negated so that a NaN factor is turned away with those out of range.
void MidiList::rescale (double factor, juce::UndoManager* um)
{
    FERVALINE_CRASH_TRACER

    if (factor == 1.0 || ! (factor > 0.001 && factor < 1000.0))
        return;

    for (auto* n : juce::Array<MidiNote*> (getNotes()))
        n->setStartAndLength (n->getStartBeat() * factor, n->getLengthBeats() * factor, um);

    // Copies of the arrays again, because each new beat can change the order of the list being
    // walked.
    for (auto* c : juce::Array<MidiControllerEvent*> (getControllerEvents()))
        c->setBeatPosition (c->getBeatPosition() * factor, um);

    for (auto* s : juce::Array<MidiSysexEvent*> (getSysexEvents()))
        s->setBeatPosition (s->getBeatPosition() * factor, um);
}

void MidiList::moveAllBeatPositions (double delta, juce::UndoManager* um)
{
    FERVALINE_CRASH_TRACER

    if (delta == 0.0)
        return;

    for (auto* n : juce::Array<MidiNote*> (getNotes()))
        n->setStartAndLength (n->getStartBeat() + delta, n->getLengthBeats(), um);

    // Controllers stop at beat 0: one at beat 1 moved by -2 ends at 0, so the distances between
    // events are not kept past the start.
    for (auto* c : juce::Array<MidiControllerEvent*> (getControllerEvents()))
        c->setBeatPosition (c->getBeatPosition() + delta, um);

    for (auto* s : juce::Array<MidiSysexEvent*> (getSysexEvents()))
        s->setBeatPosition (s->getBeatPosition() + delta, um);
}

// One such note is enough to make the export use the per-note expression assigner for the whole
// list.
bool MidiList::hasNoteExpression() const
{
    for (auto* n : noteList->objects)
        if (n->hasExpression())
            return true;

    return false;
}

//==============================================================================
void MidiList::importMidiSequence (const juce::MidiMessageSequence& sequence, const BeatTimeConverter* converter,
                                   juce::UndoManager* um, double editTimeOfListStart)
{
    // With false, only messages on the list's own channel are taken, and controllers become events
    // of the list.
    importMessages (sequence, converter, um, editTimeOfListStart, false);
}

void MidiList::importMidiSequenceKeepingChannels (const juce::MidiMessageSequence& sequence,
                                                  const BeatTimeConverter* converter,
                                                  juce::UndoManager* um, double editTimeOfListStart)
{
    // With true, notes of every channel are taken, and controllers are kept only as automation of
    // the notes they sound with.
    importMessages (sequence, converter, um, editTimeOfListStart, true);
}

void MidiList::importMessages (const juce::MidiMessageSequence& sequence, const BeatTimeConverter* converter,
                               juce::UndoManager* um, double editTimeOfListStart, bool keepChannels)
{
    FERVALINE_CRASH_TRACER
    auto offset = converter != nullptr ? converter->timeToBeats (editTimeOfListStart) : 0.0;

    auto positionOf = [&] (double timeStamp)
    {
        // Without a converter the timestamps are taken as list beats already, and the list's start
        // time plays no part.
        return converter != nullptr ? converter->timeToBeats (timeStamp) - offset : timeStamp;
    };

    struct RememberedNote
    {
        MidiNote* note;
        int channel;
    };

    // Data bytes of damaged files can have the top bit set.
    auto sevenBit = [] (int value) { return juce::jlimit (0, 127, value); };

    // A note's node has no place for its source channel, so it is remembered here for matching
    // later expression messages.
    std::vector<RememberedNote> importedNotes;
    auto channel = getMidiChannel();

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        auto* holder = sequence.getEventPointer (i);
        const auto& m = holder->message;
        auto position = positionOf (m.getTimeStamp());

        // Sysex has no channel, so it is taken before the channel filter, which would drop it.
        if (m.isSysEx())
        {
            importedName = TRANS ("SysEx");
            state.appendChild (MidiSysexEvent::createSysexState (m, position), um);
            continue;
        }

        if (m.isTrackNameEvent())
        {
            // Not the toolkit's getTextFromTextMetaEvent: it decodes broken UTF-8 past the event's end.
            importedName = OutsideText::fromBytes (m.getMetaEventData(), (size_t) juce::jmax (0, m.getMetaEventLength()));
            continue;
        }

        if (m.getChannel() == 0 || (! keepChannels && m.getChannel() != channel))
            continue;

        // Channel 10 is the drum channel of General MIDI. This replaces a track name met earlier.
        if (channel == 10)
            importedName = TRANS ("Drums");

        if (m.isNoteOn())
        {
            // Relies on the sequence's note-ons having been matched to their note-offs. One
            // without a partner counts as ending at time 0, which for a later note gives a
            // negative length that addNote turns into 0.
            auto noteOffTime = holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : 0.0;

            if (auto* note = addNote (sevenBit (m.getNoteNumber()), sevenBit (m.getVelocity()), 0, um,
                                      position, positionOf (noteOffTime) - position))
                importedNotes.push_back ({ note, m.getChannel() });

            continue;
        }

        // A type still at -1 after the tests marks a message to skip, such as a note-off, whose
        // time was already read through its note-on.
        int type = -1, value = 0, metadata = 0;

        if (m.isAftertouch())
        {
            type = MidiControllerEvent::aftertouchType;
            // Brings a 7-bit value to the list's 14-bit scale: 100 becomes 12800. Pitch bend below
            // has 14 bits from the start.
            value = sevenBit (m.getAfterTouchValue()) * 128;
            metadata = sevenBit (m.getNoteNumber());
        }
        else if (m.isPitchWheel())
        {
            type = MidiControllerEvent::pitchWheelType;
            value = juce::jlimit (0, 16383, m.getPitchWheelValue());
        }
        else if (m.isController())
        {
            type = sevenBit (m.getControllerNumber());
            value = sevenBit (m.getControllerValue()) * 128;
        }
        else if (m.isProgramChange())
        {
            // A program name only fills in where no other name has been found.
            if (importedName.isEmpty())
                importedName = TRANS (juce::MidiMessage::getGMInstrumentName (sevenBit (m.getProgramChangeNumber())));

            type = MidiControllerEvent::programChangeType;
            value = sevenBit (m.getProgramChangeNumber()) * 128;
        }
        else if (m.isChannelPressure())
        {
            type = MidiControllerEvent::channelPressureType;
            value = sevenBit (m.getChannelPressureValue()) * 128;
        }

        if (type < 0)
            continue;

        if (! keepChannels)
        {
            addControllerEvent (type, value, metadata, um, position);
            continue;
        }

        // Expression messages become the automation of the notes sounding on their channel.
        for (auto& remembered : importedNotes)
        {
            auto* note = remembered.note;

            // A note counts as sounding from its start up to, but not including, its end.
            // Aftertouch also has to match the pitch, while the other types reach all notes
            // sounding on the channel.
            if (remembered.channel != m.getChannel()
                 || position < note->getStartBeat() || position >= note->getEndBeat()
                 || (type == MidiControllerEvent::aftertouchType && note->getNoteNumber() != metadata))
                continue;

            if (auto* automation = note->getNoteAutomation (true, um))
                automation->addControllerEvent (type, value, type == MidiControllerEvent::aftertouchType ? metadata : 0,
                                                um, position - note->getStartBeat());
        }
    }

    if (importedName.isEmpty())
        importedName = TRANS ("channel") + " " + juce::String (channel);
}

//==============================================================================
void MidiList::exportToPlaybackMidiSequence (juce::MidiMessageSequence& destination, MidiClipContext& clip,
                                             int maxNumChannels) const
{
    FERVALINE_CRASH_TRACER
    auto& converter = clip.getTimeConverter();
    auto contentStartBeat = clip.getContentStartBeat();
    auto clipStart = clip.getClipStartTime();
    // The window reaches half a beat past the clip on both sides, so events that quantisation can
    // move over its edges are considered too. With content starting at beat 6 and a clip from 8 to
    // 12, it runs from 1.5 to 6.5.
    auto firstBeat = converter.timeToBeats (clipStart) - contentStartBeat - 0.5;
    auto lastBeat = converter.timeToBeats (clip.getClipEndTime()) - contentStartBeat + 0.5;
    auto channel = getMidiChannel();

    auto* selection = clip.getPlaybackSelection();

    auto passesFilter = [selection] (const MidiNote* n)
    {
        return selection == nullptr || selection->isNoteSelected (n);
    };

    // Notes go straight in (each insertion scans back only past the note-offs still pending);
    // controllers and sysex are gathered apart and merged after them, so that at equal times
    // notes come first, then controllers, then sysex, and nothing scans back through the notes.
    auto& notes = destination;
    juce::MidiMessageSequence controllers, sysexes;
    auto& sortedNotes = getNotes();

    if (maxNumChannels > 0)
    {
        std::unique_ptr<MidiNoteAutomationAssigner> assigner;

        if (hasNoteExpression())
            assigner = std::make_unique<MPEChannelAssigner> (notes, clip, juce::jmin (maxNumChannels, 15));
        else
            assigner = std::make_unique<NoteChannelAssigner> (notes, clip, maxNumChannels);

        bool anyNoteWithoutChannel = false;

        // Order of start matters here, because an assigner frees channels by the start of the note
        // it is placing. The filter comes first so that unselected notes take no channel, and one
        // failure does not stop the rest.
        for (auto* n : sortedNotes)
            if (passesFilter (n) && ! assigner->assignChannel (*n))
                anyNoteWithoutChannel = true;

        // Set on every run of this branch, so a warning from an earlier export is also cleared.
        clip.setHasOverlappingNotes (anyNoteWithoutChannel);
    }
    else
    {
        for (int i = 0; i < sortedNotes.size(); ++i)
        {
            auto* n = sortedNotes.getUnchecked (i);

            if (! passesFilter (n))
                continue;

            // Notes are sorted by start, so no later one can begin inside the window.
            if (n->getStartBeat() >= lastBeat)
                break;

            auto end = n->getEndBeat();
            bool sendNoteOff = true;

            // A later note of the same pitch starting before this one ends takes over its note-off.
            for (int j = i + 1; j < sortedNotes.size(); ++j)
            {
                auto* next = sortedNotes.getUnchecked (j);

                // A note beyond the window is not played, so it cannot take over a note-off.
                if (next->getStartBeat() >= end || next->getStartBeat() >= lastBeat)
                    break;

                // Unselected notes cannot take it over either. With one pitch at 0..4 and again at
                // 2..3, the first note sends no note-off and the second one's, at 3, ends the
                // sound.
                if (next->getNoteNumber() == n->getNoteNumber() && passesFilter (next))
                {
                    sendNoteOff = false;
                    break;
                }
            }

            // Tests the end and not the start, so a long note begun before the window still
            // sounds.
            if (end > firstBeat)
            {
                n->addPlaybackMessages (notes, clip, channel, sendNoteOff);
                n->addNoteAutomationMessages (notes, clip, channel);
            }
        }
    }

    // Playback times count from the clip's start, and what lies before it is moved to 0.
    auto timeInClip = [&] (double editTime) { return juce::jmax (0.0, editTime - clipStart); };

    {
        // The state of each controller at the start: the last event of its type before the window.
        std::map<int, MidiControllerEvent*> chased;
        auto& events = getControllerEvents();
        int i = 0;

        for (; i < events.size() && events.getUnchecked (i)->getBeatPosition() < firstBeat; ++i)
            chased[events.getUnchecked (i)->getType()] = events.getUnchecked (i);

        juce::Array<MidiControllerEvent*> chasedInOrder;

        for (auto& [type, e] : chased)
            chasedInOrder.add (e);

        // The map is ordered by type number, so the beat order is restored. A program change must
        // still follow the bank-select controllers that came before it.
        std::sort (chasedInOrder.begin(), chasedInOrder.end(),
                   [] (auto* a, auto* b) { return a->getBeatPosition() < b->getBeatPosition(); });

        for (auto* e : chasedInOrder)
            e->addPlaybackMessages (controllers, clip, channel, 0.0);

        // Goes on where the first loop stopped, so no event is both chased and played in its
        // place.
        for (; i < events.size() && events.getUnchecked (i)->getBeatPosition() < lastBeat; ++i)
            events.getUnchecked (i)->addPlaybackMessages (controllers, clip, channel,
                                                          timeInClip (events.getUnchecked (i)->getPlaybackTime (clip)));
    }

    for (auto* s : getSysexEvents())
    {
        auto beat = s->getBeatPosition();

        if (beat >= lastBeat)
            break;

        // Sysex from before the window is dropped and not chased like controllers.
        if (beat >= firstBeat)
            sysexes.addEvent (s->getMessage().withTimeStamp (timeInClip (s->getPlaybackTime (clip))));
    }

    if (controllers.getNumEvents() > 0)
        destination.addSequence (controllers, 0.0);

    if (sysexes.getNumEvents() > 0)
        destination.addSequence (sysexes, 0.0);
}

//==============================================================================
namespace
{
    bool readMidiFile (const juce::File& file, juce::MidiFile& midiFile)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
        {
            logError ("Cannot open the MIDI file " + file.getFullPathName());
            return false;
        }

        // Passing true has the toolkit supply matching note-offs. Both ways of failing are logged
        // here, so callers only return.
        if (! midiFile.readFrom (in, true))
        {
            logError ("Not a readable MIDI file (damaged or truncated): "
                      + file.getFullPathName());
            return false;
        }

        return true;
    }

    /** The tempo map of a file: tempo events first, then time signatures, each after the events
        already at its time. */
    juce::MidiMessageSequence getTempoAndTimeSigEvents (const juce::MidiFile& midiFile)
    {
        juce::MidiMessageSequence tempos, timeSigs, all;
        midiFile.findAllTempoEvents (tempos);
        midiFile.findAllTimeSigEvents (timeSigs);
        all.addSequence (tempos, 0.0);
        all.addSequence (timeSigs, 0.0);
        return all;
    }
}

bool MidiList::readMidiFileIntoLists (const juce::File& file, juce::OwnedArray<MidiList>& lists,
                                      juce::Array<double>& tempoChangeBeats, juce::Array<double>& bpms,
                                      juce::Array<int>& numerators, juce::Array<int>& denominators,
                                      double& lengthInBeats)
{
    FERVALINE_CRASH_TRACER
    lengthInBeats = 0.0;

    juce::MidiFile midiFile;

    if (! readMidiFile (file, midiFile))
        return false;

    // Frame-based (SMPTE) time and a division of 0 have no ticks-per-beat to convert with.
    auto division = (int) midiFile.getTimeFormat();

    // A positive format gives ticks per quarter note; with 480, tick 960 becomes beat 2.
    if (division <= 0)
    {
        logError ("MIDI files with frame-based or zero time division are not supported: "
                  + file.getFullPathName());
        return false;
    }

    auto beatsPerTick = 1.0 / division;

    // Emptied only once the file is accepted, so a failed read leaves the caller's arrays as they
    // were. The lists are added to and never emptied.
    tempoChangeBeats.clearQuick();
    bpms.clearQuick();
    numerators.clearQuick();
    denominators.clearQuick();

    {
        auto tempoMap = getTempoAndTimeSigEvents (midiFile);
        // A MIDI file starts at 120 bpm in 4/4 until told otherwise. The values carry over from
        // entry to entry, so a lone time signature keeps the tempo before it.
        double secondsPerQuarter = 0.5;
        int numerator = 4, denominator = 4;

        for (int i = 0; i < tempoMap.getNumEvents();)
        {
            auto tick = tempoMap.getEventTime (i);

            // Merges everything at one tick into a single entry. This loop advances i for the
            // outer one too, and its first test is true, so the outer loop cannot stall.
            for (; i < tempoMap.getNumEvents() && tempoMap.getEventTime (i) == tick; ++i)
            {
                const auto& m = tempoMap.getEventPointer (i)->message;

                if (m.isTempoMetaEvent())
                {
                    // Tempos from files are held to the range the tempo settings allow (20..300 bpm).
                    secondsPerQuarter = juce::jlimit (0.2, 3.0, m.getTempoSecondsPerQuarterNote());
                }
                else if (m.getMetaEventLength() >= 2)
                {
                    auto* d = m.getMetaEventData();
                    numerator = juce::jmax (1, (int) d[0]);
                    // The file stores the denominator as a power of two: 6/8 arrives as 6 and 3,
                    // and 1 << 3 is 8. The exponent is limited, which holds the result to 64.
                    denominator = 1 << juce::jlimit (0, 6, (int) d[1]);
                }
            }

            tempoChangeBeats.add (tick * beatsPerTick);
            bpms.add (240.0 / (denominator * secondsPerQuarter));
            numerators.add (numerator);
            denominators.add (denominator);
        }
    }

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto& track = *midiFile.getTrack (t);

        // Pass 0 gathers a track's sysex, and passes 1 to 16 gather one channel each.
        for (int pass = 0; pass <= 16; ++pass)
        {
            juce::MidiMessageSequence candidate;

            for (auto* holder : track)
            {
                const auto& m = holder->message;

                // Meta events join every channel's pass, so each list made from the track can take
                // its name from the track.
                if (pass == 0 ? m.isSysEx() : (m.isForChannel (pass) || m.isMetaEvent()))
                    candidate.addEvent (m.withTimeStamp (m.getTimeStamp() * beatsPerTick));
            }

            if (candidate.getNumEvents() == 0)
                continue;

            candidate.sort();
            // The copied events have lost their note-off links, and the import needs them to find
            // note lengths.
            candidate.updateMatchedPairs();
            // Measured before empty lists are dropped, so a track that holds nothing but meta
            // events can still set the length.
            lengthInBeats = juce::jmax (lengthInBeats, candidate.getEndTime());

            auto list = std::make_unique<MidiList>();
            // Has to come before the import, which filters by the list's channel. Sysex from pass
            // 0 goes to a list on channel 1.
            list->setMidiChannel (juce::jmax (pass, 1));
            list->importMidiSequence (candidate, nullptr, nullptr, 0.0);

            // Meta events alone produce no children, so channels that the track does not use leave
            // no list. A list that is kept passes to the array, which owns it.
            if (list->state.getNumChildren() > 0)
                lists.add (list.release());
        }
    }

    return true;
}

bool MidiList::midiFileHasTempoChanges (const juce::File& file)
{
    juce::MidiFile midiFile;

    if (! readMidiFile (file, midiFile))
        return false;

    // A single tempo or time signature is enough, even one at the very start. An unreadable file
    // also answers false.
    return getTempoAndTimeSigEvents (midiFile).getNumEvents() > 0;
}

} // namespace fervaline_engine
