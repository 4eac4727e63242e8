#pragma once

#include "../edit/fervaline_EditElement.h"
#include "fervaline_TrackInsertPoint.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../utilities/fervaline_ColourVariantConverter.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_Prefetch.h"

namespace fervaline_engine
{

class TrackList;
class TrackItem;
class FolderTrack;
class AudioTrack;
class LFOList;
class LFO;
class SelectionManager;
class AutomatableParameter;
class AutomatableEditElement;

//==============================================================================
/**
    The base of every track class: a view onto one track node (TRACK, FOLDERTRACK,
    AUTOMATIONTRACK, MARKERTRACK, TEMPOTRACK). It binds the properties every track carries,
    follows its node, keeps a sub-track list for child track nodes and its plug-in chain, and
    answers the queries the rest of the system asks of any track.

    Made by Edit::createTrack; reference counted (the track list holds one reference for as long
    as the node is in the tree). Message thread (or the loading thread, before the Edit is handed
    over).
*/
class Track  : public EditElement,
               protected juce::ValueTree::Listener
{
public:
    /** The kind numbers; fixed at construction. */
    enum Kind
    {
        markerTrackKind          = 0,
        barsBeatsMarkerTrackKind = 1,
        timecodeMarkerTrackKind  = 2,
        audioTrackKind           = 3,
        folderTrackKind          = 4,
        tempoTrackKind           = 6,
        automationTrackKind      = 7
    };

    /** Kinds of freeze: group (Edit-wide) freeze, a track's own freeze, or either. */
    enum FreezeType
    {
        groupFreeze      = 0,
        individualFreeze = 1,
        anyFreeze        = 2
    };

    Track (Edit&, const juce::ValueTree&, int kind, double defaultHeight, double minHeight, double maxHeight);
    ~Track() override;

    using Ptr = juce::ReferenceCountedObjectPtr<Track>;

    /** One of the five track node types. */
    static bool isTrackNode (const juce::ValueTree&);

    /** For pasted tracks: a new "mediaId" in the project for the element and its track
        children; their direct CLIP children lose theirs (the clip factory gives new ones). */
    static void giveNewIDsToTrackXml (juce::XmlElement&, int projectNumber);

    /** TRACK, FOLDERTRACK or AUTOMATIONTRACK: the node types that make a sub-track list. */
    static bool isSubTrackNode (const juce::ValueTree&);

    //==============================================================================
    /** Called by the Edit right after construction; subclasses call the base first. */
    virtual void initialise();

    juce::String getName() override                 { return trackName.get(); }
    virtual void flushPluginStateToValueTree();
    virtual void updateDefaultName()                {}
    virtual bool canContainPlugin (const AudioFilter*) const = 0;
    virtual bool isAudioOrFolderTrack() const       { return true; }
    virtual bool isPinnedTrack() const              { return false; }
    virtual bool acceptsLiveInput() const           { return false; }
    virtual bool canBeOutputDestination() const     { return false; }
    virtual bool showsCurveEditor() const           { return true; }
    virtual bool isSidechainSource() const          { return false; }
    virtual bool isFrozen (int /*freezeType*/) const { return false; }
    virtual void setFrozen (bool, int /*freezeType*/) {}

    /** The item with that id among this track's items and its sub-tracks'. */
    virtual EditElement* findItemForID (ProjectItemID);

    virtual int getNumTrackItems() const            { return 0; }
    virtual TrackItem* getTrackItem (int) const     { return nullptr; }
    virtual int indexOfTrackItem (TrackItem*) const { return -1; }
    virtual int getIndexOfNextTrackItemAt (double)  { return -1; }
    TrackItem* getNextTrackItemAt (double time)     { return getTrackItem (getIndexOfNextTrackItemAt (time)); }
    virtual bool containsTrackItem (const TrackItem*) const { return false; }

    /** Among the items in start order: the index of the first one that ends after the time (the
        item count when none does). Every item before it ends at or before the time, however long
        the items are; later ones may still end before it. */
    virtual int findIndexOfFirstItemEndingAfter (double time) const;
    virtual void insertSpaceIntoTrack (double time, double amount);

    virtual bool isMuted (bool /*includeParents*/) const      { return false; }
    virtual bool isSolo (bool /*includeParents*/) const       { return false; }
    virtual bool isSoloIsolate (bool /*includeParents*/) const { return false; }
    virtual void setMute (bool)                     {}
    virtual void setSolo (bool)                     {}
    virtual void setSoloIsolate (bool)              {}

    virtual bool containsPlugin (const AudioFilter*) const;
    virtual void getAllPlugins (juce::Array<AudioFilter*>&) const;

    /** Takes every freeze point out of the track's chain, the last first. */
    void clearFreezePoints();

    /** Puts the track's one freeze point right after the plug-in, which must be in its chain
        (otherwise nothing happens). */
    void setFreezePointAfter (AudioFilter*);

    /** Not audible when another track is soloed and this one is neither soloed nor isolated;
        otherwise audible unless muted. */
    virtual bool shouldBeAudible (bool anyTrackSoloed) const;

    //==============================================================================
    int getKind() const noexcept                    { return type; }

    /** Cut to 64 characters; written with undo only when it differs. */
    void setName (const juce::String&);
    void clearName();

    juce::Colour getColour() const                  { return colour.get(); }
    void setColour (juce::Colour);

    /** 15 while group-frozen; else the height clamped to the class's limits. */
    double getHeight() const;
    void setHeight (double);

    bool isExpanded() const                         { return expanded.get(); }
    void setExpanded (bool);
    bool isHidden() const                           { return hidden.get(); }

    bool isProcessing (bool includeParents) const;
    void setProcessing (bool);

    const juce::StringArray& getTags() const noexcept   { return tags; }

    /** Takes a comma-separated text; stores the tags joined by "|", trimmed, spaces as "_". */
    void setTags (const juce::String& commaSeparated);

    /** The stored form of a tag list. */
    static juce::String tagsToStoredForm (const juce::StringArray&);

    /** Whether a plug-in may be dropped on the track: a text plug-in always, a VCA only when
        the track has none yet, anything else too (a folder then becomes a submix, which the
        user is told). */
    bool canInsertPlugin (const AudioFilter*) const;

    /** Disables every plug-in but the volume-and-pan ones when any of them is on, else enables them. */
    void toggleAllPluginsEnabled();

    bool canHaveImage() const noexcept              { return type == audioTrackKind || type == folderTrackKind; }
    void setImageIdOrData (const juce::String&);
    bool hasImageChanged() const noexcept           { return imageChanged; }

    TrackList* getSubTrackList() const noexcept     { return trackList.get(); }
    void getSubTracks (juce::Array<Track*>&, bool recursive) const;
    juce::Array<Track*> getAllSubTracks (bool recursive) const;
    juce::Array<AudioTrack*> getAllAudioSubTracks (bool recursive) const;

    Track* getParentTrack() const                   { return cachedParentTrack.get(); }

    /** True when a folder above the track is a submix (holds a processing plug-in). */
    bool isPartOfSubmix() const;

    /** True when a submix above the track is soloed or solo-isolated: the track is heard
        through that submix's mix, so a solo elsewhere does not silence it. */
    bool isInsideSoloedSubmix() const;
    FolderTrack* getParentFolderTrack() const noexcept  { return parentFolder; }

    int getTrackDepth() const;
    bool isAChildOf (const Track* other) const;

    /** The track delta places away: among its siblings, or in the Edit's visit order. */
    Track* getSiblingTrack (int delta, bool sameLevel) const;

    /** The position in the Edit's visit order, or -1 when the Edit does not hold the track. */
    int getIndexInEditTrackList() const;

    /** Moves this track to the insert point through the Edit (with undo). */
    void moveToInsertPoint (TrackInsertPoint);

    /** Takes the sub-tracks, their items and their plug-ins out of every selection: what a
        collapsed track hides cannot stay selected. */
    void deselectSubTrackObjects();

    bool updateAudibility (bool anyTrackSoloed);
    /** The audibility worked out last; the muting nodes read it on the audio thread. */
    bool isAudibleCached() const noexcept           { return audible.load (std::memory_order_relaxed); }

    /** Asks for the audible flag's cache line ahead of an isAudibleCached (see prefetchForReading). */
    void fetchAudibilityAhead() const noexcept      { prefetchForReading (&audible); }

    AudioFilterList& getPluginList() noexcept       { return pluginList; }
    const AudioFilterList& getPluginList() const noexcept   { return pluginList; }

    /** The first plug-in of that class in the track's chain, or null. */
    LevelMeterFilter* getLevelMeterFilter() const       { return pluginList.getLevelMeterFilter(); }
    VcaFilter* getVcaFilter() const                     { return pluginList.getVcaFilter(); }
    VolumeAndPanFilter* getVolumeAndPanFilter() const   { return pluginList.getVolumeAndPanFilter(); }
    EqualiserFilter* getEqualiserFilter() const         { return pluginList.getEqualiserFilter(); }

    /** The tracks the chain's plug-ins take their side-chain input from, each once, in chain
        order; ids that name no track are skipped. */
    juce::Array<Track*> getSidechainSourceTracks() const;

    //==============================================================================
    /** The LFO modulators of the node's LFOS child; null while it has none. */
    LFOList* getLFOList() const noexcept            { return lfoList.get(); }

    /** Makes a new LFO with a fresh id at the index of the LFO list and selects it in the
        manager when one is given; it remaps on tempo changes when the engine's setting for
        plug-in automation says so. With undo. */
    LFO* addNewLFO (int index, SelectionManager*);

    /** Inserts an LFO node at the index, making the LFOS node first when there is none. */
    LFO* insertNewLFO (int index, SelectionManager*, const juce::ValueTree& lfoNode);

    /** The track's plug-ins (all of them, as getAllPlugins lists them), then its LFOs. */
    juce::Array<AutomatableEditElement*> getAllAutomatableEditElements() const;

    /** The parameters of the track's plug-ins, then those of its LFOs, each in order. */
    void getAllAutomatableParams (juce::Array<AutomatableParameter*>&) const;

    /** The parameter whose curve a lane offers by default: the last one with points, else the
        last volume of a volume-and-pan plug-in, else the first; null without parameters. */
    AutomatableParameter* getDefaultAutomatableParam() const;

    /** The parameter whose curve the track shows, worked out from "currentAutoParamFilter" and
        "currentAutoParamTag"; null when they name nothing (they are kept as they are). */
    AutomatableParameter* getCurrentAutomationParameter() const;

    /** Stores the parameter's owner id and its id (null clears both), with undo. */
    void setCurrentAutomationParameter (AutomatableParameter*);

    /** The stored owner id of the shown parameter. */
    ProjectItemID getCurrentAutomationParameterOwnerID() const;

    /** Works the shown parameter out again (after loading, plug-in or LFO changes). */
    void updateCurrentAutomationParameter();

    /** The same, given the Edit's getAllAutomatableParameters (true): a pass over every track
        gathers them once, not once per track. */
    void updateCurrentAutomationParameter (const juce::Array<AutomatableParameter*>& allEditParameters);

    const double defaultHeight, minHeight, maxHeight;
    juce::ValueTree state;

protected:
    /** Mute, solo and isolate nest: a switch set on this track or on any folder above it counts,
        except inside a submix, whose own mix node answers for the folder's switches. */
    bool isSetHereOrInParentFolder (bool setHere, bool includeParents, bool (Track::*query) (bool) const) const;

    void updateTrackList();
    void updateCachedParent();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override;

private:
    const int type;
    AudioFilterList pluginList;
    std::unique_ptr<TrackList> trackList;
    std::unique_ptr<LFOList> lfoList;

    juce::CachedValue<juce::String> trackName, currentAutoParamTag, tagsText, imageIdOrData;
    juce::CachedValue<double> height;
    juce::CachedValue<bool> expanded, hidden, process;
    juce::CachedValue<ProjectItemID> currentAutoParamFilter;
    juce::CachedValue<juce::Colour> colour;

    juce::StringArray tags;
    bool imageChanged = false;
    std::atomic<bool> audible { true };         // written by the message thread (updateAudibility), read by the audio thread
    juce::WeakReference<Track> cachedParentTrack;
    FolderTrack* parentFolder = nullptr;

    // Weak: undo can delete the plug-in or LFO that owns it.
    juce::WeakReference<AutomatableParameter> currentAutoParam;

    double clampHeight (double) const;
    void updateTagsFromProperty();
    void updateLFOList();
    void updateCurrentAutomationParameter (const juce::Array<AutomatableParameter*>*);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Track)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};

} // namespace fervaline_engine
