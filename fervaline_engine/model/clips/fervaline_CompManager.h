#pragma once

#include "../../utilities/fervaline_ValueTreeAllEventListener.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace juce { class Component; }

namespace fervaline_engine
{

class Clip;
class EditViewState;

//==============================================================================
/**
    The comp model of one clip with takes: a take tree ("TAKES" of a wave clip, "COMPS" of a MIDI
    clip) whose TAKE children with "isComp" hold COMPSECTION children ("takeIndex", the take that
    plays; "endTime", the section's end from the clip's start in clip units: seconds for audio,
    beats for MIDI). Section i plays from the end of section i - 1 (0 for the first).

    Keeps section times on the same material when the clip's offset or speed changes, hashes a
    comp so that an unchanged comp is never built twice, and offers the section edits of the comp
    editor and the takes menu (all through the Edit's undo manager). Subclasses build the comp.
    A change of the clip's timing is followed once the message is handled: the clip's own cached
    values may hear of it after this manager does (listeners of a tree have no fixed order).

    Made by CompFactory for a clip that asks (Clip's getCompManager), which holds a reference and
    calls initialise once. Message thread only: the count is single-threaded, so render jobs get a
    snapshot, never the manager.
*/
class CompManager  : public juce::SingleThreadedReferenceCountedObject,
                     private juce::ValueTree::Listener,
                     private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CompManager>;

    CompManager (Clip&, juce::ValueTree takesTree);
    ~CompManager() override;

    //==============================================================================
    /** Follows the current take, then starts listening; subclasses call it last. */
    virtual void initialise();

    /** The part of a comp's hash that comes from the clip and the take. */
    virtual juce::int64 getBaseTakeHash (int takeIndex) const = 0;
    /** A take's length in take units. */
    virtual double getTakeLength (int takeIndex) const = 0;
    /** The clip's offset in section units. */
    virtual double getOffset() const = 0;
    /** The length that bounds a comp while the clip loops. */
    virtual double getLoopLength() const = 0;
    virtual bool isAutoTempo() const = 0;
    /** The tempo of the takes in bpm. */
    virtual double getSourceTempo() const = 0;

    /** A text the comp editor shows above the comp; empty when all is well. */
    virtual juce::String getWarning() const         { return {}; }
    /** The progress of building the current comp, 1 when nothing is being built. */
    virtual float getRenderProgress() const         { return 1.0f; }
    /** Drops what was derived from the takes. */
    virtual void discardCachedData()                {}
    /** Builds the current comp again when it changed. */
    virtual void triggerCompRender() = 0;
    /** Replaces all takes by the comp at takeIndex. */
    virtual void flattenTake (EditViewState&, int takeIndex, bool deleteSourceFiles) = 0;
    /** Puts a copied comp in place of the active comp (or a new one); invalid when refused. */
    virtual juce::ValueTree pasteComp (const juce::ValueTree&)  { return {}; }
    /** A component to repaint while a comp is being built. */
    virtual void setComponentToUpdate (juce::Component*) {}
    /** Adds a new comp (one silent section) and makes it current. */
    virtual juce::ValueTree addNewComp() = 0;

    //==============================================================================
    Clip& getClip() const noexcept                  { return clip; }
    juce::ValueTree getTakesTree() const            { return takesTree; }

    /** The TAKE at the clip's current take; invalid when out of range. */
    juce::ValueTree getActiveTakeTree() const;

    /** The index of the first comp, or the number of takes: the number of plain takes. */
    int findIndexOfFirstComp() const;

    bool isTakeComp (int takeIndex) const;

    /** What a take would sound like: -1 for a missing take, the base hash for a plain take,
        and for a comp each section's take and its length in whole thousandths. */
    juce::int64 getTakeHash (int takeIndex) const;

    /** The clip time a comp may cover: -offset to the end of the longest take (or the loop). */
    juce::Range<double> getCompRange() const;

    /** From the end of the previous section (0 for the first) to the section's end. */
    juce::Range<double> getSectionRange (int takeIndex, int sectionIndex) const;

    /** The active comp's first section ending after t (invalid when none does); the active take
        itself when it is no comp. */
    juce::ValueTree findSectionAtTime (double t) const;

    /** The section whose end lies in [rangeStart, rangeEnd) and borders takeIndex (-1: any);
        takeStartsThere says whether the next section plays takeIndex. -1 when there is none. */
    int findBoundaryInRange (int takeIndex, bool& takeStartsThere, double rangeStart, double rangeEnd) const;

    double getMaxTakeLength() const noexcept        { return maxTakeLength; }
    double getTimeRatio() const noexcept            { return timeRatio; }
    bool hasTempoChangesInRange() const noexcept    { return tempoChangesInRange; }

    //==============================================================================
    /** Makes take i current (building it when it is a comp). */
    void setActiveTakeIndex (int takeIndex);

    /** A detached TAKE with one silent section over the longest take. */
    juce::ValueTree createNewCompTree() const;

    /** Splits the section at t in two of the same take; its index, or -1 (also when the active
        take is no comp: splitting a plain take would put a section into the take tree). */
    int splitSectionAt (double t);

    /** Inserts a section in end order (adding a comp first when the current take is none). */
    int addSection (double endTime, int takeIndex);

    /** Moves a whole section, swallowing the sections it passes over; its new index. */
    int moveSection (double delta, int sectionIndex);
    int moveSectionEndTo (int sectionIndex, double newEnd);

    /** Moves a section's end: later up to the comp's end (swallowing sections), earlier down to
        minSectionLength of length. Its new index. */
    int setSectionEndTime (double newEnd, int sectionIndex);

    /** Removes the section at t (when it plays takeIndex, or -1 for any), merging neighbours. */
    void removeSectionAt (double t, int takeIndex);

    /** Makes the section at t play takeIndex (or makes the take current when no comp is). */
    void setTakeAtTime (double t, int takeIndex);

    /** Removes the sections of a take lying inside the range, or empty, except keep; how many. */
    int removeSectionsInRange (int takeIndex, const juce::ValueTree& keep, double rangeStart, double rangeEnd);

    /** Keeps the active comp inside the comp range and its sections in end order. */
    void trimActiveComp();

    /** The shortest length setSectionEndTime gives a section. */
    static constexpr double minSectionLength = 0.01;

    //==============================================================================
    /** Waits for 10 ms of calm in the take tree and a released mouse, then asks for a render:
        a drag in the comp editor rebuilds once, after mouse-up. Message thread. */
    class RenderTrigger  : private ValueTreeAllEventListener,
                           private juce::Timer
    {
    public:
        explicit RenderTrigger (CompManager&);
        ~RenderTrigger() override;

    private:
        CompManager& owner;
        juce::ValueTree tree;

        void valueTreeChanged() override;
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (RenderTrigger)
    };

protected:
    //==============================================================================
    juce::ValueTree takesTree;
    int lastCompTakeIndex = -1;
    juce::int64 lastCompHash = 0;
    double maxTakeLength = 0.0;
    double timeRatio = 1.0;
    double lastOffset = 0.0, lastTimeRatio = 1.0;
    Clip& clip;
    bool tempoChangesInRange = false;

    juce::UndoManager* getUndoManager() const;

    /** The longest plain take and the clip time per take time (with the tempo when auto-tempo). */
    void updateTimeRatio();

    /** Keeps every comp's section ends on the same material after an offset or ratio change. */
    void updateSectionTimes();

    /** The index of a section among its siblings, or -1. */
    static int indexOfSection (const juce::ValueTree& section);

private:
    //==============================================================================
    std::unique_ptr<RenderTrigger> renderTrigger;
    juce::ValueTree clipState;     // kept, so that a manager outliving its clip can still let go of its tree
    bool listening = false;

    juce::ValueTree getSection (int takeIndex, int sectionIndex) const;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void takesTreeChildrenChanged (const juce::ValueTree& parent);
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompManager)
};

} // namespace fervaline_engine
