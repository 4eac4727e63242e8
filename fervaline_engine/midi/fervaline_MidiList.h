#pragma once

#include "fervaline_MidiNote.h"
#include "fervaline_MidiControllerEvent.h"
#include "fervaline_MidiSysexEvent.h"
#include "fervaline_SelectedMidiEvents.h"
#include "../utilities/fervaline_ValueTreeObjectList.h"
#include "../utilities/fervaline_Identifiers.h"

#include <algorithm>
#include <functional>
#include <type_traits>

namespace fervaline_engine
{

//==============================================================================
/**
    The MIDI sequence of one take of a MIDI clip: its notes, controller events and
    system-exclusive events, all held in one "MIDISEQUENCE" node. The event objects are caches
    of that node's children, kept in step by listening to it, so undo, paste and loading reach
    them by the same road as the list's own edits. Positions are beats from the clip's content
    start.

    Whoever creates a list deletes it (a clip's takes, a note's automation, an import's caller).
    Message thread; the sorted copies may be requested from another thread while no edit runs.
*/
class MidiList
{
public:
    /** A free-standing list on a new sequence, without undo. */
    MidiList();

    /** Views a sequence; the undo manager is the one the list's own property writes use. */
    MidiList (const juce::ValueTree& sequence, juce::UndoManager*);

    ~MidiList();

    /** A new empty sequence ("ver" 1, channel 1) bound to nothing. */
    static juce::ValueTree createDefaultState();

    /** Reads and corrects the channel, binds the cached values and builds the event lists. */
    void initialise (juce::UndoManager*);

    //==============================================================================
    /** The events ordered by beat (re-sorted first when an edit has marked them). Events at one
        beat come in no defined order. */
    const juce::Array<MidiNote*>& getNotes() const                         { return noteList->getSortedList(); }
    const juce::Array<MidiControllerEvent*>& getControllerEvents() const   { return controllerList->getSortedList(); }
    const juce::Array<MidiSysexEvent*>& getSysexEvents() const             { return sysexList->getSortedList(); }

    int getNumNotes() const noexcept                { return noteList->objects.size(); }
    int getNumControllerEvents() const noexcept     { return controllerList->objects.size(); }
    int getNumSysexEvents() const noexcept          { return sysexList->objects.size(); }

    /** The sequence's channel, 1..16. */
    int getMidiChannel() const                      { return midiChannel.get(); }

    /** Changes the channel of the list and of every note automation list (not clamped). */
    void setMidiChannel (int newChannel);

    bool isComp() const                             { return isCompList.get(); }
    void setComp (bool isCompSequence)              { isCompList = isCompSequence; }

    /** A name set by imports; not stored in the sequence. */
    const juce::String& getImportedName() const noexcept    { return importedName; }
    void setImportedName (const juce::String& newName)      { importedName = newName; }

    MidiNote* getNoteFor (const juce::ValueTree&) const;
    MidiSysexEvent* getSysexEventFor (const juce::ValueTree&) const;

    //==============================================================================
    /** Removes every event and empties the name. */
    void clear (juce::UndoManager*);

    /** Makes this sequence a copy of another's (properties and events), without undo. */
    void copyFrom (const MidiList&, juce::UndoManager*);

    //==============================================================================
    /** Appends a note (a negative length is written as 0) and returns its object. */
    MidiNote* addNote (int pitch, int velocity, int colourIndex, juce::UndoManager*,
                       double startBeat, double lengthInBeats);

    /** Appends a deep copy of a note, with its automation and expression. */
    MidiNote* addNote (const MidiNote&, juce::UndoManager*);

    void removeNote (MidiNote&, juce::UndoManager*);
    void removeAllNotes (juce::UndoManager*);

    /** The values of a note that a bulk write sets; none of them moves a note in the sorted list. */
    enum class NoteValue
    {
        noteNumber,
        velocity,
        colour,
        mute
    };

    /** Writes one value of many of the list's notes as one undoable action with one change
        message, where a write a note would call every listener of the Edit's tree once a note
        (a velocity drag over thousands of notes). Values are clamped as the notes' setters clamp
        them, a mute is any value but 0; notes already at their value and notes of other lists
        are skipped. Undoing the action puts every note back. */
    void setNoteValues (NoteValue, const juce::Array<MidiNote*>&,
                        const std::function<int (const MidiNote&)>& newValueOf, juce::UndoManager*);

    /** The node property of a bulk-written value. */
    static const juce::Identifier& getPropertyFor (NoteValue);

    MidiControllerEvent* addControllerEvent (int type, int value, juce::UndoManager*, double beat);
    MidiControllerEvent* addControllerEvent (int type, int value, int metadata, juce::UndoManager*, double beat);

    /** A run of events along a straight line; the interval may be changed to fit the run. Every
        event carries the metadata (the note of an aftertouch, the bank of a program change). */
    void insertControllerRamp (int type, int startValue, int endValue, double startBeat, double endBeat,
                               double& interval, juce::UndoManager*, int metadata = 0);

    void removeControllerEvent (MidiControllerEvent&, juce::UndoManager*);
    void removeAllControllers (juce::UndoManager*);

    /** Removes the events of a type with startBeat <= beat < endBeat. */
    void removeControllersBetween (int type, juce::UndoManager*, double startBeat, double endBeat);

    /** The last event of the type at or before the beat, or null. */
    MidiControllerEvent* getControllerEventAt (double beat, int type) const;

    /** Changes the value of the event in force at a beat, if there is one. */
    void setControllerValueAt (int type, int value, juce::UndoManager*, double beat);

    bool containsControllerType (int type) const;

    MidiSysexEvent* addSysExEvent (const juce::MidiMessage&, double beat, juce::UndoManager*);
    void removeSysexEvent (MidiSysexEvent&, juce::UndoManager*);
    void removeAllSysexes (juce::UndoManager*);

    //==============================================================================
    /** The earliest event beat, at most 172800 (an empty list gives 172800). */
    double getFirstBeatNumber() const;

    /** The latest event beat (the end of the last-starting note), at least 0. */
    double getLastBeatNumber() const;

    /** Removes what lies outside the range and cuts notes that cross its ends. */
    void trimOutside (double firstBeat, double lastBeat, juce::UndoManager*);

    /** Scales every position (factors strictly between 0.001 and 1000, other than 1). */
    void rescale (double factor, juce::UndoManager*);

    void moveAllBeatPositions (double deltaBeats, juce::UndoManager*);

    bool hasNoteExpression() const;

    //==============================================================================
    /** Adds the messages of the list's channel. Time stamps are Edit seconds (beats without a
        converter); editTimeOfListStart is where beat 0 of the list falls. */
    void importMidiSequence (const juce::MidiMessageSequence&, const BeatTimeConverter*,
                             juce::UndoManager*, double editTimeOfListStart);

    /** Adds the notes of every channel and turns the other channel messages into the note
        automation of the notes that sound on their channel. */
    void importMidiSequenceKeepingChannels (const juce::MidiMessageSequence&, const BeatTimeConverter*,
                                            juce::UndoManager*, double editTimeOfListStart);

    /** Fills a sequence with what the clip plays, in seconds from the clip's start. With
        maxNumChannels above 0 the notes are spread over channels. */
    void exportToPlaybackMidiSequence (juce::MidiMessageSequence&, MidiClipContext&, int maxNumChannels) const;

    //==============================================================================
    /** Reads a Standard MIDI File into one list per track and channel (and per track for its
        system-exclusive messages), and its tempo and time-signature changes. False (with the
        arrays untouched and nothing appended) for a file that cannot be read. */
    static bool readMidiFileIntoLists (const juce::File&, juce::OwnedArray<MidiList>& lists,
                                       juce::Array<double>& tempoChangeBeats, juce::Array<double>& bpms,
                                       juce::Array<int>& numerators, juce::Array<int>& denominators,
                                       double& lengthInBeats);

    /** True when the file parses and holds a tempo or time-signature event. */
    static bool midiFileHasTempoChanges (const juce::File&);

    //==============================================================================
    juce::ValueTree state;

    //==============================================================================
    /** Mirrors one kind of event of the sequence, and keeps a copy sorted by beat that is
        rebuilt lazily, under its own lock, after an edit has marked it. */
    template <typename EventType>
    struct EventList  : public ValueTreeObjectList<EventType, juce::DummyCriticalSection>
    {
        using Base = ValueTreeObjectList<EventType, juce::DummyCriticalSection>;

        explicit EventList (const juce::ValueTree& sequence)
            : Base (sequence)
        {
            Base::rebuildObjects();
        }

        ~EventList() override
        {
            // A selection must not keep pointers to the events of a list that goes away.
            for (auto* e : Base::objects)
                SelectedMidiEvents::eventRemovedFromList (*e);

            Base::freeObjects();
        }

        const juce::Array<EventType*>& getSortedList()
        {
            const juce::ScopedLock sl (sortLock);

            if (needsSorting)
            {
                needsSorting = false;
                juce::Array<EventType*> newList (Base::objects);
                std::sort (newList.begin(), newList.end(),
                           [] (const EventType* a, const EventType* b) { return a->getSortBeat() < b->getSortBeat(); });
                sortedList.swapWith (newList);
            }

            return sortedList;
        }

        /** The index of a child's object, searched outward from a likely index, so that runs
            of edits in list order cost little; -1 when the child has none. */
        int findIndexFor (const juce::ValueTree& child, int likelyIndex = -1) const
        {
            auto& objs = Base::objects;
            auto num = objs.size();

            if (num == 0)
                return -1;

            auto start = juce::jlimit (0, num - 1, likelyIndex < 0 ? lastFoundIndex : likelyIndex);

            for (int distance = 0; distance < num; ++distance)
            {
                auto above = start + distance;
                auto below = start - distance - 1;

                if (above >= num && below < 0)
                    break;

                if (above < num && objs.getUnchecked (above)->state == child)
                    return lastFoundIndex = above;

                if (below >= 0 && objs.getUnchecked (below)->state == child)
                    return lastFoundIndex = below;
            }

            return -1;
        }

        EventType* findObjectFor (const juce::ValueTree& child, int likelyIndex = -1) const
        {
            auto index = findIndexFor (child, likelyIndex);
            return index >= 0 ? Base::objects.getUnchecked (index) : nullptr;
        }

        void markForSorting()
        {
            const juce::ScopedLock sl (sortLock);
            needsSorting = true;
        }

        //==============================================================================
        bool isSuitableType (const juce::ValueTree& v) const override   { return EventType::isSuitableType (v); }
        EventType* createNewObject (const juce::ValueTree& v) override  { return new EventType (v); }
        void deleteObject (EventType* e) override                       { delete e; }
        void newObjectAdded (EventType*) override                       { markForSorting(); }
        void objectOrderChanged() override                              { markForSorting(); }

        void objectRemoved (EventType* e) override
        {
            SelectedMidiEvents::eventRemovedFromList (*e);
            markForSorting();
        }

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property) override
        {
            // A bulk write of notes tells the sequence once for all of them (setNoteValues).
            if constexpr (std::is_same_v<EventType, MidiNote>)
            {
                if (v == Base::parent)
                {
                    if (MidiNote::isBulkWritten (property))
                        for (auto* e : Base::objects)
                            e->propertyChanged (property);

                    return;
                }
            }

            if (! EventType::isSuitableType (v) || v.getParent() != Base::parent)
                return;

            if (auto* e = findObjectFor (v))
            {
                e->propertyChanged (property);

                if (EventType::changesSortOrder (property))
                    markForSorting();
            }
        }

        void valueTreeChildAdded (juce::ValueTree& parentTree, juce::ValueTree& child) override
        {
            if (parentTree == Base::parent)
            {
                // Appending is the common case: avoid the linear index search of the base.
                auto num = parentTree.getNumChildren();

                if (num > 0 && parentTree.getChild (num - 1) == child && EventType::isSuitableType (child))
                {
                    auto* e = createNewObject (child);
                    Base::objects.add (e);
                    lastFoundIndex = Base::objects.size() - 1;
                    newObjectAdded (e);
                    return;
                }

                Base::valueTreeChildAdded (parentTree, child);
                return;
            }

            eventChildrenChanged (parentTree);
        }

        void valueTreeChildRemoved (juce::ValueTree& exParent, juce::ValueTree& child, int formerIndex) override
        {
            if (exParent == Base::parent)
            {
                if (! EventType::isSuitableType (child))
                    return;

                // An object's index is never above its node's index among all the children.
                auto index = findIndexFor (child, juce::jmin (formerIndex, Base::objects.size() - 1));

                if (index >= 0)
                {
                    auto* e = Base::objects.removeAndReturn (index);
                    objectRemoved (e);
                    deleteObject (e);
                }

                return;
            }

            eventChildrenChanged (exParent);
        }

        /** Something inside an event's node changed (a note's "NA" and what it holds). */
        void eventChildrenChanged (const juce::ValueTree& changedParent)
        {
            auto eventState = changedParent;

            while (eventState.isValid() && eventState.getParent() != Base::parent)
                eventState = eventState.getParent();

            if (EventType::isSuitableType (eventState))
                if (auto* e = findObjectFor (eventState))
                    e->stateChildrenChanged();
        }

        bool needsSorting = true;
        juce::Array<EventType*> sortedList;
        juce::CriticalSection sortLock;
        mutable int lastFoundIndex = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventList)
    };

private:
    //==============================================================================
    juce::CachedValue<int> midiChannel;
    juce::CachedValue<bool> isCompList;
    juce::String importedName;

    std::unique_ptr<EventList<MidiNote>> noteList;
    std::unique_ptr<EventList<MidiControllerEvent>> controllerList;
    std::unique_ptr<EventList<MidiSysexEvent>> sysexList;

    void importMessages (const juce::MidiMessageSequence&, const BeatTimeConverter*,
                         juce::UndoManager*, double editTimeOfListStart, bool keepChannels);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiList)
};

} // namespace fervaline_engine
