#pragma once

#include "fervaline_MidiClipContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace fervaline_engine
{

class MidiList;

//==============================================================================
/**
    One note of a MidiList: a cache of a "NOTE" (or "NOTE_EXP") node, re-read by its list when
    the node changes and changed only by writing the node through an undo manager.

    Owned by its list's note list; may own a nested MidiList for its note automation (the
    "MIDISEQUENCE" inside its "NA" child). Message thread only.
*/
class MidiNote
{
public:
    explicit MidiNote (const juce::ValueTree& noteState);
    ~MidiNote();

    /** True for the node types a note list mirrors. */
    static bool isSuitableType (const juce::ValueTree&);

    //==============================================================================
    int getNoteNumber() const noexcept          { return noteNumber; }
    int getVelocity() const noexcept            { return velocity; }
    int getColour() const noexcept              { return colour; }
    bool isMute() const noexcept                { return mute; }
    double getStartBeat() const noexcept        { return startBeat; }
    double getLengthBeats() const noexcept      { return lengthInBeats; }
    double getEndBeat() const noexcept          { return startBeat + lengthInBeats; }

    /** The beat range from the start to the end. */
    juce::Range<double> getRange() const noexcept;

    /** The sort key of the note list. */
    double getSortBeat() const noexcept         { return startBeat; }

    //==============================================================================
    /** Each setter clamps to 0..127 and writes only a changed value. */
    void setNoteNumber (int newNoteNumber, juce::UndoManager*);
    void setVelocity (int newVelocity, juce::UndoManager*);
    void setColour (int newColourIndex, juce::UndoManager*);
    void setMute (bool shouldBeMuted, juce::UndoManager*);

    /** A start not above 0 becomes 0, a length not above 0 becomes 1/960 beat. */
    void setStartAndLength (double newStartBeat, double newLengthInBeats, juce::UndoManager*);

    /** The shortest length a setter writes. */
    static constexpr double minimumLength = 1.0 / 960.0;

    //==============================================================================
    /** The note's automation list; created (with its "NA" node) when asked to. */
    MidiList* getNoteAutomation (bool createIfMissing, juce::UndoManager*);

    /** Removes the "NA" node and the list when the automation holds no event. */
    void removeNoteAutomationIfEmpty (juce::UndoManager*);

    bool isNoteAutomationEmpty() const;

    /** True when the note has per-note expression ("EXP" children). */
    bool hasExpression() const;

    //==============================================================================
    /** The start, with the clip's quantisation applied, in list beats; the stored start without a clip. */
    double getQuantisedStartBeat (const MidiClipContext*) const;
    double getQuantisedEndBeat (const MidiClipContext*) const;

    /** The quantised start as an Edit time. */
    double getPlaybackTime (const MidiClipContext&) const;

    /** The quantised start plus the length as an Edit time. */
    double getEditEndTime (const MidiClipContext&) const;

    /** Start and end time; the end never before the start. */
    juce::Range<double> getEditTimeRange (const MidiClipContext&) const;
    double getLengthInSeconds (const MidiClipContext&) const;

    //==============================================================================
    /** Times of the note's messages in a playback sequence: seconds from the clip's start,
        grooved, the end cut at the clip's end and pulled in by 0.0001 s. */
    struct PlaybackTimes
    {
        double start = 0.0, end = 0.0;
    };

    PlaybackTimes getPlaybackTimes (const MidiClipContext&) const;

    /** True unless the note is muted or too short to sound. */
    bool canSound() const noexcept;

    /** Adds the note's note-on (and its note-off, when asked to) on a channel. */
    void addPlaybackMessages (juce::MidiMessageSequence&, const MidiClipContext&,
                              int channel, bool sendNoteOff) const;

    /** Adds the note's automation events, placed from the note's start, on a channel. */
    void addNoteAutomationMessages (juce::MidiMessageSequence&, const MidiClipContext&, int channel) const;

    //==============================================================================
    /** Re-reads every property of the node (the list calls this when the node changes). */
    void updatePropertiesFromState();

    /** Called by the list when a child of the node was added or removed: follows "NA". */
    void stateChildrenChanged();

    /** True when a change of the property moves the note in the sorted list. */
    static bool changesSortOrder (const juce::Identifier&);

    /** Re-reads what a changed property affects. */
    void propertyChanged (const juce::Identifier&);

    /** True for the properties MidiList::setNoteValues writes: pitch, velocity, colour, mute. */
    static bool isBulkWritten (const juce::Identifier&);

    //==============================================================================
    juce::ValueTree state;

    /** The node this note was copied from, in a derived list such as a clip's looped copy. */
    juce::ValueTree sourceState;

private:
    //==============================================================================
    std::unique_ptr<MidiList> noteAutomation;

    double startBeat = 0.0, lengthInBeats = 0.0;
    juce::uint8 noteNumber = 0, velocity = 0, colour = 0;
    bool mute = false;

    void updateNoteAutomationList();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNote)
};

} // namespace fervaline_engine
