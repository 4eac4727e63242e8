#pragma once

#include "fervaline_AudioFilter.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class VolumeAndPanFilter;
class VcaFilter;
class LevelMeterFilter;
class EqualiserFilter;
class SelectionManager;

//==============================================================================
/**
    A plug-in chain over the FILTER children of one owner node (a track, an audio clip or
    MASTERFILTERS), in node order. The objects come from the Edit's plug-in cache, so a plug-in
    moved between chains keeps its identity. FILTER nodes of types that cannot be made are kept
    in the tree without an object.

    Inserts, moves and removals are tree changes with the Edit's undo manager; the object list
    follows them, so undo and redo need nothing more.

    Owned by its track, clip or Edit; message thread (initialise may be called from a loading
    thread: it builds the objects on the message thread and waits for them).
*/
class AudioFilterList
{
public:
    explicit AudioFilterList (Edit&);
    ~AudioFilterList();

    /** Starts following the owner's FILTER children (replacing an earlier owner). Owners are
        TRACK, CLIP, MASTERFILTERS, TEMPOTRACK, FOLDERTRACK, MARKERTRACK and AUTOMATIONTRACK
        nodes; any other node is refused (false) and nothing changes. */
    bool initialise (const juce::ValueTree& ownerNode);

    /** Like initialise(), for an owner that listens to its own node and calls filterNodeAdded()
        for each FILTER child added to it: the objects are followed from the first FILTER child
        on, so the many clips without plug-ins carry no object list of their own. */
    bool initialiseOnDemand (const juce::ValueTree& ownerNode);

    /** From an owner that initialised the list on demand: a FILTER child was added to its node. */
    void filterNodeAdded();

    /** The plug-ins in chain order (callers that keep one take their own reference). */
    juce::Array<AudioFilter*> getFilters() const;
    int size() const;

    /** Appends counted references in chain order. */
    void addFiltersTo (juce::ReferenceCountedArray<AudioFilter>&) const;

    bool contains (const AudioFilter*) const;

    /** The first plug-in of the class in chain order, or null. */
    template <typename FilterType>
    FilterType* getFirstFilterOfType() const
    {
        for (auto* f : getFilters())
            if (auto* found = dynamic_cast<FilterType*> (f))
                return found;

        return nullptr;
    }

    VolumeAndPanFilter* getVolumeAndPanFilter() const;
    VcaFilter* getVcaFilter() const;
    LevelMeterFilter* getLevelMeterFilter() const;
    EqualiserFilter* getEqualiserFilter() const;

    //==============================================================================
    /** The most plug-ins a clip's, a track's and the master chain hold. */
    static constexpr int maxClipFilters = 5, maxTrackFilters = 16, maxMasterFilters = 4;

    /** This chain's limit, from its owner's kind. */
    int getMaximumNumFilters() const;

    /** Puts the plug-in of the FILTER node before the one now at the chain index (-1 or an
        index past the end appends), taking it out of any other chain or rack in the same undo
        step. Refused (null, tree unchanged) when no plug-in can be made, the owner track does
        not take it, or the chain is full (a plug-in already in this chain counts too). */
    AudioFilter::Ptr insertFilter (const juce::ValueTree& filterState, int index);

    /** Inserts the plug-in and, given a selection manager, selects only it there. */
    void insertFilterAndSelect (const AudioFilter::Ptr&, int index, SelectionManager*);

    /** Inserts deep copies of the source's children in order: at the front when atStart,
        else appended; refused children are skipped. */
    void insertFiltersFromTree (const juce::ValueTree& source, bool clearFirst, bool atStart);

    /** Removes every FILTER child, last first, with undo. */
    void removeAllFilters();

    /** A new track's plug-ins: a VCA when vcaOnly, else volume-and-pan then a level meter. */
    void addDefaultFilters (bool vcaOnly);

    //==============================================================================
    /** Wraps the input in one render node per plug-in, in chain order, and returns the
        outermost (the input itself for an empty chain). Only the first node adds the
        anti-denormal noise. Ownership of the input passes to the result. */
    AudioNode* createAudioNode (AudioNode* input, bool addAntiDenormalNoise);

    /** The same for the plug-ins that are left out of the chain's nodes (none are yet). */
    AudioNode* createAudioNodeForExcludedFilters (AudioNode* input);

    /** The widest channel count a block passing through the chain may need: 2 at least, and
        every plug-in's input and output count. */
    int getWidestChannelCount() const;

    /** Whether any plug-in must see whole device blocks. */
    bool anyRequiresFixedBlockSize() const;

    /** Tells every plug-in of the chain that a mirrored plug-in changed. */
    void sendMirrorUpdateToAll (AudioFilter& changed);

    //==============================================================================
    /** The index of a minus that of b in a's chain (0 when a's parent owns no chain). */
    static int compareListOrder (AudioFilter* a, AudioFilter* b);

    /** The selected plug-ins in chain order when they all may go in a rack, none sits in one,
        they share one chain and sit next to each other; otherwise none. */
    static juce::ReferenceCountedArray<AudioFilter> getConsecutiveSelectedFilters (SelectionManager&);

    /** Whether the node type owns a chain. */
    static bool isOwnerNode (const juce::ValueTree&);

    juce::ValueTree getState() const        { return state; }

private:
    struct ObjectList;
    Edit& edit;
    juce::ValueTree state;
    std::unique_ptr<ObjectList> list;

    void followFilterNodes();
    Track* findOwnerTrack() const;
    int getFirstChainIndexInTrack() const;
    bool ownerAccepts (AudioFilter&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilterList)
};

} // namespace fervaline_engine
