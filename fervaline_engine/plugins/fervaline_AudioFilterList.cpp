/*
 * Turns the FILTER children of an owner node into an ordered chain of plug-in objects and builds
 * the audio nodes that play it. Edits change only the tree; the nested object list then takes
 * objects from the plug-in cache or gives them back, and the queries and node builders read that
 * list. Two kinds of index are in use: chain indices count plug-in objects, tree indices count
 * every child of the owner, so insertion converts one into the other.
 */
#include "fervaline_AudioFilterList.h"
#include "fervaline_AudioFilterCache.h"
#include "fervaline_EqualiserFilter.h"
#include "fervaline_LevelMeterFilter.h"
#include "fervaline_VcaFilter.h"
#include "fervaline_VolumeAndPanFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/clips/fervaline_Clip.h"
#include "../model/tracks/fervaline_Track.h"
#include "../model/tracks/fervaline_FolderTrack.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_BlockingFunction.h"
#include "../utilities/fervaline_TempoRemapSettings.h"
#include "../utilities/fervaline_ValueTreeObjectList.h"

namespace fervaline_engine
{

// Its array holds plain pointers, so each object in it carries one reference counted by hand:
// taken in createNewObject, given back in deleteObject.
struct AudioFilterList::ObjectList  : public ValueTreeObjectList<AudioFilter>
{
    ObjectList (Edit& e, const juce::ValueTree& v)
        : ValueTreeObjectList<AudioFilter> (v), edit (e)
    {
        // Plug-in objects are made on the message thread; a loading thread waits for them.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
             || juce::MessageManager::getInstance()->isThisTheMessageThread())
            rebuildObjects();
        else
            callOnMessageThreadBlocking ([this] { rebuildObjects(); });
    }

    ~ObjectList() override
    {
        // Has to happen here: once the base destructor runs, its virtual calls no longer reach
        // this class's deleteObject.
        freeObjects();
    }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::FILTER); }

    AudioFilter* createNewObject (const juce::ValueTree& v) override
    {
        if (auto f = edit.getPluginCache().getOrCreateFilterFor (v))
        {
            // The local pointer drops its reference on return. This extra one outlives it, so the
            // cache is not the sole holder and its purge leaves the plug-in alone.
            f->incReferenceCount();
            return f.get();
        }

        return nullptr;
    }

    void deleteObject (AudioFilter* f) override
    {
        // Removed rather than moved: nothing may stay selected that the user cannot see.
        if (! f->state.getParent().isValid())
            SelectionManager::deselectFromAllManagers (f);

        // The cache still has its own reference until its next purge, so a node that comes back
        // before then (a move, a quick undo) finds the same object.
        f->decReferenceCount();
    }

    void newObjectAdded (AudioFilter*) override     {}
    void objectRemoved (AudioFilter*) override      {}
    void objectOrderChanged() override              {}

    Edit& edit;
};

//==============================================================================
AudioFilterList::AudioFilterList (Edit& e) : edit (e) {}
// Defaulted here rather than in the header, because unique_ptr can only delete ObjectList where
// its definition is known.
AudioFilterList::~AudioFilterList() = default;

bool AudioFilterList::isOwnerNode (const juce::ValueTree& v)
{
    // Pointers: a list of the identifiers themselves would copy each one, for every clip loaded.
    for (auto* type : { &IDs::TRACK, &IDs::CLIP, &IDs::MASTERFILTERS, &IDs::TEMPOTRACK,
                        &IDs::FOLDERTRACK, &IDs::MARKERTRACK, &IDs::AUTOMATIONTRACK })
        if (v.hasType (*type))
            return true;

    return false;
}

bool AudioFilterList::initialise (const juce::ValueTree& v)
{
    if (! isOwnerNode (v))
        return false;

    list.reset();
    state = v;
    followFilterNodes();
    return true;
}

bool AudioFilterList::initialiseOnDemand (const juce::ValueTree& v)
{
    if (! isOwnerNode (v))
        return false;

    // A null list with a valid state is the waiting condition that filterNodeAdded() looks for.
    list.reset();
    state = v;

    for (const auto& child : state)
    {
        if (child.hasType (IDs::FILTER))
        {
            // One FILTER child is enough to start: the new list reads all the children itself.
            followFilterNodes();
            break;
        }
    }

    return true;
}

// Does nothing once the list exists, since the list then follows the node by itself.
void AudioFilterList::filterNodeAdded()
{
    // The new list reads the children as they are now, the added one included.
    if (list == nullptr && state.isValid())
        followFilterNodes();
}

void AudioFilterList::followFilterNodes()
{
    list = std::make_unique<ObjectList> (edit, state);
}

juce::Array<AudioFilter*> AudioFilterList::getFilters() const
{
    if (list == nullptr)
        return {};

    return list->objects;
}

int AudioFilterList::size() const
{
    return list != nullptr ? list->objects.size() : 0;
}

void AudioFilterList::addFiltersTo (juce::ReferenceCountedArray<AudioFilter>& dest) const
{
    for (auto* f : getFilters())
        dest.add (f);
}

bool AudioFilterList::contains (const AudioFilter* f) const
{
    return getFilters().contains (const_cast<AudioFilter*> (f));
}

VolumeAndPanFilter* AudioFilterList::getVolumeAndPanFilter() const  { return getFirstFilterOfType<VolumeAndPanFilter>(); }
VcaFilter* AudioFilterList::getVcaFilter() const                    { return getFirstFilterOfType<VcaFilter>(); }
LevelMeterFilter* AudioFilterList::getLevelMeterFilter() const      { return getFirstFilterOfType<LevelMeterFilter>(); }
EqualiserFilter* AudioFilterList::getEqualiserFilter() const        { return getFirstFilterOfType<EqualiserFilter>(); }

//==============================================================================
int AudioFilterList::getMaximumNumFilters() const
{
    if (state.hasType (IDs::CLIP))
        return maxClipFilters;

    if (state.hasType (IDs::MASTERFILTERS))
        return maxMasterFilters;

    return maxTrackFilters;
}

// Null for the master chain, and also for a clip that is not found or has no track; ownerAccepts
// tells these cases apart by the node type.
Track* AudioFilterList::findOwnerTrack() const
{
    if (state.hasType (IDs::CLIP))
    {
        auto* clip = edit.findClipForState (state);
        return clip != nullptr ? clip->getTrack() : nullptr;
    }

    if (state.hasType (IDs::MASTERFILTERS))
        return nullptr;

    return edit.findTrackForState (state);
}

// With a track, the track decides. Without one, a clip's plug-in passes on allowedOnClips alone,
// and any other owner falls through to the master test.
bool AudioFilterList::ownerAccepts (AudioFilter& f) const
{
    // Some kinds (VCAs, sends, racks) play only on a track or the master.
    if (state.hasType (IDs::CLIP) && ! f.allowedOnClips())
        return false;

    if (auto* track = findOwnerTrack())
    {
        // A folder's own test also tells the user when a plug-in turns it into a submix.
        if (dynamic_cast<FolderTrack*> (track) != nullptr && ! track->canInsertPlugin (&f))
            return false;

        if (! track->canContainPlugin (&f))
            return false;
    }
    else if (! state.hasType (IDs::CLIP) && ! f.allowedOnMaster())
    {
        // The master chain: kinds that mark a track's chain (the freeze point) have no place here.
        return false;
    }

    return true;
}

// The tree index of the first child that a FILTER sorts before, or -1 to append. If a FILTER sorts
// after the first child but before the second, the result is 1.
int AudioFilterList::getFirstChainIndexInTrack() const
{
    // A track's first plug-in goes where a saved Edit keeps plug-ins: before its outputs and LFOs.
    if (! Track::isTrackNode (state))
        return -1;

    // Only a probe for the comparison; it is not added to the tree.
    juce::ValueTree filterNode (IDs::FILTER);

    for (int i = 0; i < state.getNumChildren(); ++i)
        if (Clip::compareTrackChildren (filterNode, state.getChild (i)) < 0)
            return i;

    return -1;
}

AudioFilter::Ptr AudioFilterList::insertFilter (const juce::ValueTree& filterState, int index)
{
    if (! state.isValid() || ! filterState.hasType (IDs::FILTER))
        return {};

    // Made before the checks because they ask the object itself. When a new plug-in is refused,
    // only the cache is left holding it, and the purge releases it.
    auto filter = edit.getPluginCache().getOrCreateFilterFor (filterState);

    if (filter == nullptr)
        return {};

    auto filters = getFilters();

    // A plug-in already in this chain counts: a full chain refuses even its own plug-ins.
    if (! ownerAccepts (*filter) || filters.size() >= getMaximumNumFilters())
        return {};

    // ValueTree::addChild appends for -1, which is what an empty chain gets when no child has to
    // come after it.
    int treeIndex = -1;

    // Other children and FILTER nodes without an object shift the tree index. With children clip,
    // A, B, chain index 1 is B at tree index 2, while -1 gives 3, just after B.
    if (juce::isPositiveAndBelow (index, filters.size()))
        treeIndex = state.indexOf (filters.getUnchecked (index)->state);
    else if (! filters.isEmpty())
        treeIndex = state.indexOf (filters.getLast()->state) + 1;
    else
        treeIndex = getFirstChainIndexInTrack();

    // Within one parent, removal moves the later children down by one. Moving A (tree index 1)
    // before C (tree index 3) leaves C at 2, so the target must drop from 3 to 2.
    auto node = filter->state;

    // Taking it out first moves it: out of another chain or a rack, or within this one.
    if (node.getParent() == state && treeIndex > state.indexOf (node))
        --treeIndex;

    // Must come before addChild, which expects a node without a parent. The local reference keeps
    // the plug-in alive while it is in no chain.
    filter->removeFromParent();
    state.addChild (node, treeIndex, &edit.getUndoManager());
    return filter;
}

void AudioFilterList::insertFilterAndSelect (const AudioFilter::Ptr& f, int index, SelectionManager* sm)
{
    if (f == nullptr)
        return;

    if (auto added = insertFilter (f->state, index))
        if (sm != nullptr)
            sm->selectOnly (added.get());
}

void AudioFilterList::insertFiltersFromTree (const juce::ValueTree& source, bool clearFirst, bool atStart)
{
    if (clearFirst)
        removeAllFilters();

    int index = 0;

    // Copies are inserted because the source's children still belong to the source. The index
    // moves on only after a success, so with A, B, C and B refused, atStart puts A at 0 and C at
    // 1.
    for (auto child : source)
        if (insertFilter (child.createCopy(), atStart ? index : -1) != nullptr)
            ++index;
}

void AudioFilterList::removeAllFilters()
{
    // Works on nodes, so FILTERs without an object go too. Counting down keeps the indices still
    // to be visited valid after each removal.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (IDs::FILTER))
            state.removeChild (i, &edit.getUndoManager());
}

void AudioFilterList::addDefaultFilters (bool vcaOnly)
{
    auto add = [this] (const juce::ValueTree& node)
    {
        // Null can mean refused or impossible to make. The cache is asked again below to tell them
        // apart: a plug-in that exists but was refused is not added.
        if (insertFilter (node, -1) != nullptr)
            return;

        // A type whose class is not built yet is kept as a node (after the other FILTERs), as a
        // loaded Edit keeps it.
        if (edit.getPluginCache().getOrCreateFilterFor (node) == nullptr)
        {
            auto index = getFirstChainIndexInTrack();

            // Searches the nodes rather than getFilters(), since kept nodes have no object. Two
            // such defaults in a row therefore still end up in the order they were added.
            for (int i = state.getNumChildren(); --i >= 0;)
            {
                if (state.getChild (i).hasType (IDs::FILTER))
                {
                    index = i + 1;
                    break;
                }
            }

            state.addChild (node, index, &edit.getUndoManager());
        }
    };

    if (vcaOnly)
    {
        add (VcaFilter::createState());
    }
    else
    {
        add (VolumeAndPanFilter::createState());
        add (LevelMeterFilter::createState());
    }

    if (getTempoRemapSettings().get (TempoRemapSettings::Option::pluginAutomation))
    {
        // Flags the first node of each type only; the break leaves the inner loop, so the other
        // type is still looked for. A ValueTree is a handle, so setting the property on the loop's
        // copy changes the real node.
        for (auto type : { "vca", "volume" })
        {
            for (auto child : state)
            {
                if (child.hasType (IDs::FILTER) && child[IDs::type].toString() == type)
                {
                    child.setProperty (IDs::remapOnTempoChange, true, &edit.getUndoManager());
                    break;
                }
            }
        }
    }
}

//==============================================================================
AudioNode* AudioFilterList::createAudioNode (AudioNode* input, bool addAntiDenormalNoise)
{
    // Each plug-in wraps the node made so far. For a chain X, A, B with X excluded, the result is
    // B around A around the input, and A is the one that receives the noise flag.
    auto* node = input;

    for (auto* f : getFilters())
    {
        if (f->isExcludedFromChain())
            continue;

        node = f->createAudioNode (node, addAntiDenormalNoise);
        addAntiDenormalNoise = false;
    }

    return node;
}

// Uses the opposite test to createAudioNode, so each plug-in gets its node from one of the two
// methods and not from both.
AudioNode* AudioFilterList::createAudioNodeForExcludedFilters (AudioNode* input)
{
    auto* node = input;

    for (auto* f : getFilters())
        if (f->isExcludedFromChain())
            node = f->createAudioNode (node, false);

    return node;
}

int AudioFilterList::getWidestChannelCount() const
{
    int widest = 2;

    // The width found so far is handed to each plug-in when asking for its outputs. If the first
    // has 6 inputs, it is itself asked with 2, and the next one with 6.
    for (auto* f : getFilters())
        widest = juce::jmax (widest, f->getInputChannelNames().size(), f->getNumOutputChannels (widest));

    return widest;
}

bool AudioFilterList::anyRequiresFixedBlockSize() const
{
    for (auto* f : getFilters())
        if (f->requiresFixedBlockSize())
            return true;

    return false;
}

// The changed plug-in gets the call as well when it sits in this chain.
void AudioFilterList::sendMirrorUpdateToAll (AudioFilter& changed)
{
    for (auto* f : getFilters())
        f->updateFromMirroredPlugin (changed);
}

//==============================================================================
int AudioFilterList::compareListOrder (AudioFilter* a, AudioFilter* b)
{
    if (a == nullptr || b == nullptr)
        return 0;

    // A plug-in outside a chain has an invalid or non-owner parent, which ends in 0, the same as
    // equal.
    auto parent = a->state.getParent();

    if (! isOwnerNode (parent))
        return 0;

    // Indices among the FILTER children are the chain's order; no objects need making.
    auto indexIn = [&parent] (AudioFilter* f)
    {
        int i = 0;

        for (auto child : parent)
        {
            if (child == f->state)
                return i;

            if (child.hasType (IDs::FILTER))
                ++i;
        }

        // A b from another chain counts as -1, so a sorts after it: with a third in its chain, 2 -
        // (-1) gives 3.
        return -1;
    };

    return indexIn (a) - indexIn (b);
}

juce::ReferenceCountedArray<AudioFilter> AudioFilterList::getConsecutiveSelectedFilters (SelectionManager& sm)
{
    auto selected = sm.getSelectedObjectsOf<AudioFilter>();

    if (selected.isEmpty())
        return {};

    auto parent = selected.getFirst()->state.getParent();

    if (! isOwnerNode (parent))
        return {};

    // One unsuitable plug-in empties the whole result; the selection is not narrowed down to the
    // usable ones.
    for (auto* f : selected)
        if (! f->allowedInRacks() || f->sitsInRack() || f->state.getParent() != parent)
            return {};

    juce::Array<int> indices;
    juce::ReferenceCountedArray<AudioFilter> result;
    int index = 0;

    // Walking the nodes on the outside gives chain order whatever order the plug-ins were selected
    // in.
    for (auto child : parent)
    {
        if (! child.hasType (IDs::FILTER))
            continue;

        for (auto* f : selected)
        {
            if (f->state == child)
            {
                indices.add (index);
                result.add (f);
            }
        }

        // Counts FILTER nodes only, so a clip between two plug-ins does not part them (0, 1), but
        // an unselected FILTER does (0, 2).
        ++index;
    }

    for (int i = 1; i < indices.size(); ++i)
        if (indices[i] != indices[i - 1] + 1)
            return {};

    return result;
}

} // namespace fervaline_engine
