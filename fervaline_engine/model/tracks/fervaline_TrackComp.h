#pragma once

#include "fervaline_CompSection.h"
#include "../../selection/fervaline_ReferenceCountedSelectable.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"
#include "../../utilities/fervaline_ColourVariantConverter.h"

namespace fervaline_engine
{

class AudioNode;

//==============================================================================
/**
    One comp group over its TRACKCOMP node: its name, colours and time unit, and its sections
    (COMPSECTION children, kept sorted by end) that tile the timeline from 0. The editing
    operations change the tree through the Edit's undo manager and let the section list follow;
    createAudioNode gates a track of the group so that it is heard only in its own sections.

    Made by the TrackCompList, which holds a reference while the node is in the tree.
    Message thread.
*/
class TrackCompManager::TrackComp  : public ReferenceCountedSelectable,
                                     public ValueTreeObjectList<CompSection>
{
public:
    TrackComp (Edit&, const juce::ValueTree&);
    ~TrackComp() override;

    using Ptr = juce::ReferenceCountedObjectPtr<TrackComp>;

    /** The unit of the section ends (the "timecodeFormat" property). */
    enum TimeFormat
    {
        seconds = 0,
        beats   = 1
    };

    /** A section with the times it covers, in the group's unit. */
    struct TimedSection
    {
        CompSection* section = nullptr;
        double start = 0.0, end = 0.0;
    };

    //==============================================================================
    /** "Track Comp Group", translated. */
    juce::String getDescription() override;

    /** The sections in order with their times; only those of one track when it is given. Each
        section starts at the latest end before it, so a file whose ends are out of order still
        gives ranges that follow each other and never turn inside out. */
    juce::Array<TimedSection> getSectionsWithTimes (const Track* onlyFor = nullptr) const;

    /** The section whose range holds the time (start inclusive, end exclusive), or null. */
    CompSection* findSectionAt (double time) const;

    /** The first boundary of the track's sections that lies in [from, to): for a start edge the
        section before it in the group (null for the first section) with isStartEdge set; for an
        end edge the section itself. Null when none lies there. */
    CompSection* findSectionBoundary (const Track*, double from, double to, bool& isStartEdge) const;

    /** Inserts a section ending at the time for the track (none when null). */
    CompSection* addSectionAt (double end, const Track*);

    /** Inserts a section ending at the time for the track of the section that holds it. */
    CompSection* splitSectionAt (double time);

    /** The track heard in the section; null for none. */
    void setSectionTrack (CompSection*, const Track*);

    /** Moves the end of a section. Later: the sections it now covers go. Earlier: never shorter
        than 0.01 in the group's unit. */
    void setSectionEnd (double newEnd, CompSection*);

    /** Shifts a section (keeping its length, not before 0): its neighbours give way, sections it
        passes over go, and a first section moved later leaves a section without track before it. */
    void moveSection (double delta, CompSection*);
    void moveSectionTo (double newEnd, CompSection*);

    /** Takes the section's time away from its track: it loses its track when the next section has
        one, otherwise its node goes (the neighbours take over its time). The only section stays. */
    void removeSection (CompSection*);

    /** Removes the sections other than `except` that lie within [start, end] (and any whose end
        lies before its start), searching back from the last; returns how many went. */
    int removeSectionsWithinRange (CompSection* except, double start, double end);

    /** Switches the unit and converts every end through the Edit's tempo sequence. */
    void setTimeFormat (int newFormat);
    bool isInBeats() const                      { return timeFormat.get() == beats; }

    /** In seconds: the union of the sections that have a track, widened by half the crossfade. */
    juce::Range<double> getTimeRange() const;

    /** Wraps the track's node so that it is heard only in its own sections, with crossfades at
        their boundaries (takes ownership of the input). */
    AudioNode* createAudioNode (Track&, AudioNode* input);

    /** A section's times in seconds. */
    juce::Range<double> toSeconds (const TimedSection&) const;

    //==============================================================================
    juce::ValueTree state;
    juce::CachedValue<juce::String> name;
    juce::CachedValue<juce::Colour> includedColour, excludedColour;
    Edit& edit;
    juce::CachedValue<int> timeFormat;

    //==============================================================================
    bool isSuitableType (const juce::ValueTree&) const override;
    CompSection* createNewObject (const juce::ValueTree&) override;
    void deleteObject (CompSection*) override;
    void newObjectAdded (CompSection*) override         {}
    void objectRemoved (CompSection*) override          {}
    void objectOrderChanged() override                  {}

private:
    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::UndoManager* getUndoManager() const;
    CompSection* insertSection (double end, ProjectItemID);
    void setEnd (CompSection&, double newEnd);
    void sortSections();
    double getEndBefore (const CompSection&) const;
    CompSection* getSectionForNode (const juce::ValueTree&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackComp)
};

} // namespace fervaline_engine
