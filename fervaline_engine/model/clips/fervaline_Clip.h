#pragma once

#include "../tracks/fervaline_TrackItem.h"
#include "../../project/fervaline_Exportable.h"
#include "../../utilities/fervaline_ColourVariantConverter.h"
#include "../../utilities/fervaline_GroupedCachedValue.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

class ProjectItem;

class ClipTrack;
class AudioFilter;
class AudioFilterList;
class AudioNode;
struct CreateAudioNodeParams;
class EditViewState;
class AudioNode;
struct CreateAudioNodeParams;

//==============================================================================
/**
    The base of every clip on a clip track: a view onto one CLIP node, with the properties every
    clip has (name, position, speed, colour, source, group and link ids, sync type, take display).
    Setters write the tree through the Edit's undo manager; the tree is the truth.

    Made only by createClipFromState, which calls initialise() once. Reference counted: the
    track's clip list holds one reference, selections and jobs may hold more. Message thread (or
    the loading thread before the Edit is handed over).
*/
class Clip  : public TrackItem,
              public Exportable,
              private juce::ValueTree::Listener
{
public:
    /** What a clip keeps when the tempo changes; stored in "sync". */
    enum SyncType
    {
        syncBarsBeats = 0,
        syncAbsolute  = 1
    };

    /** The longest time-line position, 48 hours. */
    static constexpr double maximumLength = 172800.0;

    Clip (const juce::ValueTree&, ClipTrack&, ProjectItemID, Type);
    ~Clip() override;

    using Ptr = juce::ReferenceCountedObjectPtr<Clip>;

    //==============================================================================
    virtual void initialise();

    juce::String getName() override                 { return clipName.get(); }
    Track* getTrack() const override;
    ClipTrack* getClipTrack() const noexcept        { return track; }

    bool isGrouped() const override                 { return groupID.get().isValid(); }
    CollectionClip* getGroupClip() const override;

    double getStart() const override                { return clipStart.get(); }
    double getLength() const override               { return clipLength.get(); }
    double getEnd() const override                  { return getStart() + getLength(); }
    double getOffset() const override               { return clipOffset.get(); }

    void markChanged() override;

    //==============================================================================
    virtual bool isMidi() const = 0;
    virtual bool isSuitableForTrack (const Track&) const = 0;
    virtual bool usesSourceFile() const = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted (bool)                    {}
    virtual juce::Colour getDefaultColour() const = 0;

    virtual void flushPluginStateToValueTree();
    virtual void refreshSourceFilePath();
    virtual double getMaximumLength()               { return maximumLength; }

    /** Appends the start, the start plus each mark point and the end. */
    virtual void appendEditPoints (juce::Array<double>&) const;
    virtual juce::Array<double> getRescaledMarkPoints() const;

    virtual bool canLoop() const                    { return false; }
    virtual bool isLooping() const                  { return false; }
    virtual bool isLoopingInBeats() const           { return false; }
    virtual void setLoopRange (juce::Range<double>) {}
    virtual void setLoopRangeBeats (juce::Range<double>) {}
    virtual void setNumberOfLoops (int)             {}
    virtual void disableLooping()                   {}
    virtual double getLoopStartBeats() const        { return 0.0; }
    virtual double getLoopStart() const             { return 0.0; }
    virtual double getLoopLengthBeats() const       { return 0.0; }
    virtual double getLoopLength() const            { return 0.0; }

    virtual void setSyncType (SyncType, EditViewState&);
    SyncType getSyncType() const                    { return (SyncType) syncType.get(); }

    /** Clamped to 0.01 .. 20. */
    virtual void setSpeedRatio (double);
    double getSpeedRatio() const                    { return speedRatio.get(); }

    /** Scales the position about the pivot time; only MIDI, step and non-auto-tempo audio clips. */
    virtual void rescale (double pivotTime, double factor);

    virtual juce::Colour getColour() const          { return colour.get(); }
    void setColour (juce::Colour);

    virtual bool addClipPlugin (AudioFilter*)       { return false; }
    virtual void getAllPlugins (juce::Array<AudioFilter*>&) const {}
    virtual void sendMirrorUpdateToAllPlugins (AudioFilter&) {}
    virtual AudioFilterList* getPluginList()        { return nullptr; }

    /** The nodes that play the clip, owned by the caller (the track building its part of the
        playback graph), or null when the clip plays nothing this way. Message thread. */
    virtual AudioNode* createAudioNode (CreateAudioNodeParams&)  { return nullptr; }

    virtual void clearTakes()                       {}
    virtual bool hasAnyTakes() const                { return false; }
    virtual juce::StringArray getTakeDescriptions() const { return {}; }
    virtual void setCurrentTake (int)               {}
    virtual int getCurrentTake() const              { return 0; }
    virtual int getNumTakes (bool /*includeComps*/) const { return 0; }
    virtual bool isCurrentTakeComp() const          { return false; }
    virtual void deleteAllUnusedTakes (EditViewState&, bool /*showWarning*/, bool /*deleteSourceFiles*/) {}

    /** Makes a clip of each plain take on the tracks below (or on new ones); the new clips. */
    virtual juce::ReferenceCountedArray<Clip> unpackTakes (EditViewState&, bool /*toNewTracks*/) { return {}; }

    virtual void setShowingTakes (EditViewState&, bool);
    bool isShowingTakes() const                     { return showingTakes.get(); }

    /** Copies the shared properties from a clip of the link group, without undo. */
    virtual void copyPropertiesFrom (const Clip&);

    /** Records the track that holds the clip; folders above the old and new track regenerate
        their collection clips. */
    virtual void setTrack (ClipTrack*);

    //==============================================================================
    /** Renames the clip and, when the user setting "renameClipRenamesSource" is on, its source item. */
    void setName (const juce::String&);

    ProjectItemID getSourceID() const               { return sourceFileReference.get(); }

    /** The project item of the source, from whichever listed project holds it; null without one. */
    juce::ReferenceCountedObjectPtr<ProjectItem> getSourceItem() const;

    /** The project items the clip refers to: its source, when it has one. */
    virtual juce::Array<ProjectItemID> getReferencedItems() const;

    /** The uses that an export copies (Exportable): none in the base; audio clips list theirs. */
    void getReferencedItems (juce::Array<ProjectItemID>&, juce::Array<double>&, juce::Array<double>&) const override {}
    void reassignReferencedItem (int, ProjectItemID, double) override {}

    void setSourceID (ProjectItemID);
    const juce::File& getSourceFile() const noexcept { return sourceFile; }

    /** Points the clip at another file. With updateItem, a source item whose file has gone is
        pointed at it, otherwise the clip takes (or creates) the item for the file in the Edit's
        project; without, the clip takes that project's item for the file if there is one. */
    void setSourceFile (const juce::File&, bool updateItem);

    ProjectItemID getGroupID() const                { return groupID.get(); }
    void setGroupID (ProjectItemID);
    bool isLinked() const                           { return linkID.get().isValid(); }
    ProjectItemID getLinkGroupID() const            { return linkID.get(); }
    void setLinkGroupID (ProjectItemID);

    //==============================================================================
    /** Writes all three, clamped: length at most 48 h, start in 0 .. 48 h - length, offset >= 0. */
    void setPosition (double start, double length, double offset);
    void setStart (double newStart, bool preserveSync, bool keepLength);
    void setLength (double newLength, bool preserveSync);
    void setEnd (double newEnd, bool preserveSync);
    void setOffset (double newOffset);

    /** Cuts the clip back so that it no longer overlaps the range at one end. */
    void trimAwayOverlap (juce::Range<double>);

    /** Beat positions through the Edit's tempo sequence. */
    double getStartBeat() const;
    double getEndBeat() const;
    double getContentStartBeat() const;
    double getOffsetInBeats() const;
    double getBeatOfRelativeTime (double t) const;
    double getTimeOfRelativeBeat (double beats) const;
    double getTimeOfContentBeat (double beats) const;

    bool containsTime (double t) const              { return getStart() <= t && t < getStart() + getLength(); }
    bool endsAfter (double t) const                 { return t < getStart() + getLength(); }

    /** Removes the clip's node from its track (with undo); the object lives on while referenced. */
    void removeFromParentTrack();

    /** False when the track cannot take the clip (or is full); true without moving for its own or
        a frozen track. A refused move leaves the clip where it was. */
    bool moveToTrack (Track&);

    /** Brings the other clips of the link group, of exactly this class, into step with this one. */
    void updateLinkedClips();

    /** 1 when a starts at or after b, else -1; never 0. */
    static int compareClipsByStart (const Clip* a, const Clip* b);

    /** The order of a track node's children: others, AUTOMATIONTRACK, CLIP (by start), FILTER,
        OUTPUTDEVICES, LFOS. */
    static int compareTrackChildren (const juce::ValueTree& a, const juce::ValueTree& b);

    /** The Edit's undo manager, for subclasses' cached values. */
    juce::UndoManager* getUndoManager() const;

    juce::ValueTree state;

protected:
    /** One listener for the cached values of the clip classes (made thousands of times per Edit). */
    CachedValueGroup cachedValues { state };
    GroupedCachedValue<juce::Colour> colour;
    bool initialised = false;
    bool updatingFromLink = false;

    /** The clip's track from its node's parent; subclasses that handle the parent themselves call it. */
    void updateParent();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeParentChanged (juce::ValueTree&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}

private:
    GroupedCachedValue<juce::String> clipName;
    ClipTrack* track = nullptr;
    GroupedCachedValue<double> clipStart, clipLength, clipOffset, speedRatio;
    GroupedCachedValue<ProjectItemID> sourceFileReference, groupID, linkID;
    juce::File sourceFile;
    GroupedCachedValue<int> syncType;
    GroupedCachedValue<bool> showingTakes;

    struct LinkedClipUpdater;
    std::unique_ptr<LinkedClipUpdater> linkedClipUpdater;

    void invalidateCollectionClipsAbove (ClipTrack*);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clip)
};

} // namespace fervaline_engine
