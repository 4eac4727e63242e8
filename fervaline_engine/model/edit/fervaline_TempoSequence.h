#pragma once

#include "fervaline_TempoSection.h"
#include "fervaline_TempoSetting.h"
#include "fervaline_TimeSigSetting.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace fervaline_engine
{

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
*/
class TempoSequence  : public juce::ChangeBroadcaster,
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

    /** "Tempo Curve", translated. */
    juce::String getDescription() const;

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

    /** Removes a time signature; index 0 and invalid indexes are ignored. */
    void removeTimeSig (int index);

    /** Derives the sections now and swaps them in under the processing lock. */
    void rebuildSections();

    /** The current sections. Message thread, or a thread holding the processing lock. */
    const std::vector<TempoSection>& getSections() const noexcept   { return sections; }

    /** Tells listeners (selection, tempo-curve editors) that the map changed. */
    void markChanged();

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

    const TempoSection* sectionForTime (double time) const noexcept;
    const TempoSection* sectionForBeat (double beats) const noexcept;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSequence)
};

} // namespace fervaline_engine
