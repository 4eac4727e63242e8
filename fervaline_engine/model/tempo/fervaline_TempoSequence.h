#pragma once

#include "fervaline_TempoSection.h"
#include "fervaline_TempoSetting.h"
#include "fervaline_TimeSigSetting.h"
#include "../../selection/fervaline_Selectable.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace fervaline_engine
{

class Edit;
class EditTempoHost;

//==============================================================================
/**
    The time base of an Edit: a view onto its `TEMPOSEQUENCE` node, with one TempoSetting per
    `TEMPO` child and one TimeSigSetting per `TIMESIG` child. From these it derives a list of
    sections of constant tempo and known bar grid, through which every conversion between
    seconds, beats, bars and quarter notes goes.

    Owned by the Edit, which binds it with setState. Changes and the rebuild run on the message
    thread. The section list is also read by the audio thread while it holds the host's
    processing lock: a rebuild computes the new list outside that lock and swaps it in under it,
    so a reader holding the lock always sees one whole list. Conversions take no lock, never
    allocate and search the sections by bisection.

    Every edit of the map goes through the operations here and TempoSetting::setValues; those
    that change the timing keep the Edit's clips, automation and views on their beats
    (TempoRemapSnapshot). The user selects the tempo curve as a whole as this object.
*/
class TempoSequence  : public Selectable,
                       public juce::ChangeBroadcaster,
                       private juce::AsyncUpdater
{
public:
    /** Makes an empty sequence (no lists, no sections) until setState binds it. */
    TempoSequence();
    ~TempoSequence() override;

    //==============================================================================
    /** Binds the sequence to its node: builds the lists, creates a missing first tempo (120 bpm)
        or time signature (4/4), puts the first of each on beat 0, keeps the start beats in
        order, and rebuilds the sections. Binding again replaces both lists. */
    void setState (EditTempoHost& host, const juce::ValueTree& tempoSequenceNode);

    /** Makes this node a copy of the other's (properties and children), without undo. */
    void copyFrom (const TempoSequence& other);

    EditTempoHost* getHost() const noexcept                 { return host; }
    juce::UndoManager* getUndoManager() const;
    const juce::ValueTree& getState() const noexcept        { return state; }

    /** The Edit of the host; null when the host is no Edit. */
    Edit* getEdit() const;

    /** False once the Edit has died (or before binding); true for a host that is no Edit.
        Editing does nothing on a dead Edit. */
    bool isEditAlive() const;

    /** The Edit while it is alive, else null. */
    Edit* getAliveEdit() const;

    /** Lets the Edit gather the changes of the next 50 ms into one undo step. */
    void startUndoTransactionTimer();

    /** "Tempo Curve", translated. */
    juce::String getDescription() override;

    //==============================================================================
    int getNumTempos() const noexcept;
    TempoSetting* getTempo (int index) const noexcept;
    int indexOfTempo (const TempoSetting*) const noexcept;

    int getNumTimeSigs() const noexcept;
    TimeSigSetting* getTimeSig (int index) const noexcept;
    int indexOfTimeSig (const TimeSigSetting*) const noexcept;
    const juce::Array<TimeSigSetting*>& getTimeSigs() const noexcept;
    const juce::Array<TempoSetting*>& getTempos() const noexcept;

    //==============================================================================
    /** The last tempo starting at or before the time; the first when none does. */
    TempoSetting* getTempoAt (double time) const noexcept;
    TimeSigSetting* getTimeSigAt (double time) const noexcept;
    int indexOfTempoAt (double time) const noexcept;
    int indexOfTimeSigAt (double time) const noexcept;

    /** The first tempo starting at or after the time; getNumTempos() when none does. */
    int indexOfNextTempoAt (double time) const noexcept;

    TempoSetting* getTempoAtBeat (int beat) const noexcept;
    TimeSigSetting* getTimeSigAtBeat (int beat) const noexcept;
    bool isTripletsAt (double time) const noexcept;

    /** The last section starting at or before the time; 0 when none; -1 without sections. */
    int indexOfSectionAt (double time) const noexcept;
    double getBeatsPerSecondAt (double time) const noexcept;

    /** Tempos whose start time lies in [start, end]. */
    int countTemposBetween (double start, double end) const noexcept;

    //==============================================================================
    double timeToBeats (double time) const noexcept;
    double beatsToTime (double beats) const noexcept;

    /** Zero-based bar and the beats into it. */
    void timeToBarsBeats (double time, int& bar, double& beats) const noexcept;
    void timeToBarsBeatsParts (double time, int& bar, int& wholeBeat, double& fraction) const noexcept;
    double barsBeatsToTime (int bar, double beats) const noexcept;

    //==============================================================================
    /** A new `TEMPO` node with the three values set, without undo. */
    static juce::ValueTree createTempoState (int startBeat, float curve, double bpm);

    /** Adds a tempo at the whole beat nearest the time, with the bpm in force there. */
    TempoSetting* insertTempo (double time, juce::UndoManager*);
    TempoSetting* insertTempo (double time);

    /** Adds a time signature at the whole beat nearest the time (a copy of the one in force),
        or returns the one already starting on that beat. */
    TimeSigSetting* insertTimeSig (double time, juce::UndoManager*);
    TimeSigSetting* insertTimeSig (double time);

    /** Removes a tempo; the only one, and invalid indexes, are ignored. With remapEdit the
        Edit keeps its beats around the removal. */
    void removeTempo (int index, bool remapEdit);

    /** Removes the tempos starting in [start, end) but never the first, keeping the Edit on
        its beats. */
    void removeTemposBetween (double start, double end);

    /** Removes a time signature; index 0 and invalid indexes are ignored. */
    void removeTimeSig (int index);

    /** Removes the time signatures starting in [start, end) but never the first. */
    void removeTimeSigsBetween (double start, double end);

    /** Moves a tempo by whole beats, at most onto its neighbours' beats, keeping the Edit on
        its beats. The first tempo never moves. */
    void moveTempoStart (int index, int deltaBeats);

    /** Moves a time signature by whole beats, stopping a beat short of its neighbours (not at
        all when they are a beat apart). The first never moves; nothing is remapped. */
    void moveTimeSigStart (int index, int deltaBeats);

    //==============================================================================
    /** The tempo curve over [start, end] in whole beats, as a `TEMPOCURVESECTION` element for
        the clipboard: one `TEMPOSETTING` per point, beats relative to the first. */
    std::unique_ptr<juce::XmlElement> createTempoCurveSection (double start, double end) const;

    /** Puts a section's points into the map: scaled to fit the range when it is not empty,
        else from the whole beat nearest pasteTime on at their own spacing. The tempos the
        section covers are replaced, duplicates at its edges removed, and the Edit keeps its
        beats. An element of another kind is ignored. */
    void pasteTempoCurveSection (const juce::XmlElement&, juce::Range<double> targetRange, double pasteTime);

    /** Derives the sections now and swaps them in under the processing lock. */
    void rebuildSections();

    /** The current sections. Message thread, or a thread holding the processing lock. */
    const std::vector<TempoSection>& getSections() const noexcept   { return sections; }

    /** Tells listeners (selection, tempo-curve editors) that the map changed. */
    void markChanged() override;

private:
    //==============================================================================
    class TempoSettingList;
    class TimeSigList;

    EditTempoHost* host = nullptr;
    juce::ValueTree state;
    std::unique_ptr<TempoSettingList> tempos;
    std::unique_ptr<TimeSigList> timeSigs;
    std::vector<TempoSection> sections;

    // The sections' start times and beats side by side, so that a look-up bisects a compact
    // array instead of touching a whole section at every step. Swapped with the sections.
    std::vector<double> sectionStartTimes, sectionStartBeats;

    void removeTemposStartingBetween (double start, double end);
    const TempoSection* sectionForTime (double time) const noexcept;
    const TempoSection* sectionForBeat (double beats) const noexcept;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSequence)
};

} // namespace fervaline_engine
