/*
 * Implements the behaviour that tracks share on top of one ValueTree node, which holds their
 * lasting state. Setters write to the node, and the tree callbacks at the end bring the derived
 * objects up to date (tags, sub-track list, LFO list, shown parameter, parent pointers), so an
 * undo takes the same path as a direct call. The constructor only ties the properties to the node;
 * initialise has to follow to set up the plug-ins, the sub-tracks and the link to the parent.
 * Questions of mute, solo and processing walk up the parents, those about contents walk down the
 * sub-track list.
 */
#include "fervaline_Track.h"
#include "fervaline_TrackList.h"
#include "fervaline_FolderTrack.h"
#include "fervaline_AudioTrack.h"
#include "fervaline_TrackItem.h"
#include "../edit/fervaline_Edit.h"
#include "../edit/fervaline_LFOList.h"
#include "../../plugins/fervaline_AudioFilterCache.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_FreezePointFilter.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_TempoRemapSettings.h"

namespace fervaline_engine
{

static ProjectItemID takeTrackID (const juce::ValueTree& v, int projectNumber)
{
    // The copy is a second handle on the same node, not a copy of its contents.
    auto tree = v;
    return ProjectItemID::fromProperty (tree, IDs::mediaId, projectNumber);
}

Track::Track (Edit& e, const juce::ValueTree& v, int kind, double defH, double minH, double maxH)
    : EditElement (e, takeTrackID (v, e.getProjectItemID().getProjectNumber())),
      defaultHeight (defH), minHeight (minH), maxHeight (maxH),
      state (v), type (kind), pluginList (e)
{
    auto* um = &edit.getUndoManager();

    trackName.referTo (state, IDs::name, um);
    // Height and expansion are tied without an undo manager, so resizing or folding a track adds
    // no undo step; the other properties here are undoable.
    height.referTo (state, IDs::height, nullptr, 0.0);
    expanded.referTo (state, IDs::expanded, nullptr, true);
    hidden.referTo (state, IDs::hidden, um, false);
    process.referTo (state, IDs::process, um, true);
    currentAutoParamFilter.referTo (state, IDs::currentAutoParamFilter, um);
    currentAutoParamTag.referTo (state, IDs::currentAutoParamTag, um);
    colour.referTo (state, IDs::colour, um);
    tagsText.referTo (state, IDs::tags, um);

    updateLFOList();
    // Listening starts last, so no tree callback reaches the track while its properties are still
    // being tied.
    state.addListener (this);
}

Track::~Track()
{
    parentFolder = nullptr;
    // Weak references to the track turn null here, before the rest of it is taken apart.
    masterReference.clear();
    state.removeListener (this);
    lfoList.reset();

    // The sub-tracks (and their clips) may still ask for their folder while they go, and the
    // folder part of this object is already gone.
    if (trackList != nullptr)
    {
        for (auto* t : trackList->objects)
        {
            t->parentFolder = nullptr;
            t->cachedParentTrack = nullptr;
        }
    }

    trackList.reset();
}

bool Track::isTrackNode (const juce::ValueTree& v)
{
    return v.hasType (IDs::TRACK) || v.hasType (IDs::FOLDERTRACK) || v.hasType (IDs::AUTOMATIONTRACK)
        || v.hasType (IDs::MARKERTRACK) || v.hasType (IDs::TEMPOTRACK);
}

bool Track::isSubTrackNode (const juce::ValueTree& v)
{
    return v.hasType (IDs::TRACK) || v.hasType (IDs::FOLDERTRACK) || v.hasType (IDs::AUTOMATIONTRACK);
}

// Gives the track and each track nested in it a fresh id, going down recursively. Clip ids are
// removed, not replaced.
void Track::giveNewIDsToTrackXml (juce::XmlElement& xml, int projectNumber)
{
    xml.setAttribute (IDs::mediaId, ProjectItemID::createNewID (projectNumber).toString());

    for (auto* child : xml.getChildIterator())
    {
        if (child->hasTagName (IDs::CLIP.toString()))
            child->removeAttribute (IDs::mediaId);
        else if (isTrackNode (juce::ValueTree (child->getTagName())))
            giveNewIDsToTrackXml (*child, projectNumber);
    }
}

//==============================================================================
void Track::initialise()
{
    FERVALINE_CRASH_TRACER

    if (canHaveImage())
    {
        imageIdOrData.referTo (state, IDs::imageIdOrData, &edit.getUndoManager());
        // An image already stored in the node counts as changed, so it is picked up the first time
        // someone looks.
        imageChanged = imageIdOrData.get().isNotEmpty();
    }

    updateTagsFromProperty();
    pluginList.initialise (state);
    updateTrackList();
    updateCachedParent();

    // A track made after loading (undo, paste) finds its shown parameter itself; while loading
    // the Edit does it for every track at once.
    if (! edit.isLoading())
        updateCurrentAutomationParameter();
}

void Track::flushPluginStateToValueTree()
{
    juce::Array<AudioFilter*> plugins;
    getAllPlugins (plugins);

    for (auto* p : plugins)
        p->flushStateToValueTree();
}

// Compares the id with nothing of this track itself; it only hands the question down to the
// sub-tracks and returns the first answer.
EditElement* Track::findItemForID (ProjectItemID id)
{
    if (trackList != nullptr)
        for (auto* t : trackList->objects)
            if (auto* found = t->findItemForID (id))
                return found;

    return nullptr;
}

// The end must lie strictly after the time: with items ending at 2, 5 and 9, time 5 gives index 2,
// and time 9 gives 3, the item count, meaning none.
int Track::findIndexOfFirstItemEndingAfter (double time) const
{
    const int n = getNumTrackItems();

    for (int i = 0; i < n; ++i)
        if (getTrackItem (i)->getEnd() > time)
            return i;

    return n;
}

void Track::insertSpaceIntoTrack (double time, double amount)
{
    // Last to first, so that no point is held back by the one after it.
    auto plugins = pluginList.getFilters();

    for (auto* f : plugins)
    {
        auto params = f->getAutomatableParameters();

        for (int p = params.size(); --p >= 0;)
        {
            auto& curve = params.getUnchecked (p)->getCurve();

            for (int i = curve.getNumPoints(); --i >= 0;)
            {
                auto t = curve.getPointTime (i);

                // A point exactly at the insert time moves too. With points at 4 and 6, time 4 and
                // amount 3, the one at 6 goes to 9 first and the one at 4 then goes to 7; the
                // other way round, 7 would lie beyond the neighbour still at 6.
                if (t >= time)
                    curve.movePoint (i, false, t + amount, curve.getPointValue (i));
            }
        }
    }
}

bool Track::containsPlugin (const AudioFilter* f) const
{
    return pluginList.contains (f);
}

void Track::getAllPlugins (juce::Array<AudioFilter*>& dest) const
{
    dest.addArray (pluginList.getFilters());
}

void Track::clearFreezePoints()
{
    // The loop runs over its own copy of the list, so removing a plug-in from the track does not
    // shift the entries still to be visited.
    auto filters = pluginList.getFilters();

    for (int i = filters.size(); --i >= 0;)
        if (dynamic_cast<FreezePointFilter*> (filters.getUnchecked (i)) != nullptr)
            filters.getUnchecked (i)->removeFromParent();
}

void Track::setFreezePointAfter (AudioFilter* f)
{
    if (f == nullptr || ! pluginList.contains (f))
        return;

    // Holds a reference to f across the clearing, which takes f itself out of the list when it is
    // a freeze point.
    const AudioFilter::Ptr keep (f);
    clearFreezePoints();
    // The position is looked up after the clearing, since removing an earlier freeze point shifts
    // f: with the old point at 1 and f at 2, f moves to 1 and the new point goes in at 2.
    pluginList.insertFilter (FreezePointFilter::createState(), pluginList.getFilters().indexOf (f) + 1);
    edit.markChanged();
}

// An id that finds no track in the Edit is skipped, and a track that feeds several plug-ins is
// listed once.
juce::Array<Track*> Track::getSidechainSourceTracks() const
{
    juce::Array<Track*> sources;

    for (auto* f : pluginList.getFilters())
        if (auto id = f->getSidechainSource(); id.isValid())
            if (auto* source = edit.findTrackForID (id))
                sources.addIfNotAlreadyThere (source);

    return sources;
}

// Solo decides first and mute has the last word: a track that is soloed and muted stays silent
// even while others are soloed.
bool Track::shouldBeAudible (bool anyTrackSoloed) const
{
    if (anyTrackSoloed && ! isSolo (true) && ! isSoloIsolate (true))
        return false;

    return ! isMuted (true);
}

//==============================================================================
void Track::setName (const juce::String& newName)
{
    // Names are cut to 64 characters before the comparison, so setting the same overlong name
    // twice writes once.
    auto n = newName.substring (0, 64);

    if (trackName.get() != n)
        trackName = n;
}

void Track::clearName()
{
    trackName = juce::String();
}

void Track::setColour (juce::Colour c)
{
    if (colour.get() != c)
        colour = c;
}

// A group-frozen track reports a fixed height that ignores its limits; the stored height is left
// alone and counts again once the track is unfrozen.
double Track::getHeight() const
{
    if (isFrozen (groupFreeze))
        return 15.0;

    return clampHeight (height.get());
}

double Track::clampHeight (double h) const
{
    // A NaN passes every comparison of the clamp: it counts as the smallest height.
    return std::isnan (h) ? minHeight : juce::jlimit (minHeight, maxHeight, h);
}

void Track::setHeight (double h)
{
    h = clampHeight (h);

    if (height.get() != h)
        height = h;
}

void Track::setExpanded (bool b)
{
    // CachedValue writes a value equal to the default when the property is absent, so this test
    // keeps a call that changes nothing from touching the node.
    if (expanded.get() != b)
    {
        expanded = b;

        if (! b)
            deselectSubTrackObjects();
    }
}

// Shared walk for switches that nest over folders: query is the member function to ask of the
// parent folder, which then repeats the walk from there. The walk stops at a track inside a
// submix, at any depth, so there only its own switch counts. In two nested plain folders, a switch
// set on the outer one reaches the track by two such steps.
bool Track::isSetHereOrInParentFolder (bool setHere, bool includeParents, bool (Track::*query) (bool) const) const
{
    if (setHere)
        return true;

    if (includeParents && ! isPartOfSubmix())
        if (const Track* folder = getParentFolderTrack())
            return (folder->*query) (true);

    return false;
}

bool Track::isProcessing (bool includeParents) const
{
    if (! process.get())
        return false;

    // Unlike the mute and solo walk, this one does not stop at a submix: a single parent switched
    // off, however far up, is enough.
    if (includeParents)
        for (auto* p = getParentTrack(); p != nullptr; p = p->getParentTrack())
            if (! p->process.get())
                return false;

    return true;
}

void Track::setProcessing (bool b)
{
    if (process.get() != b)
        process = b;
}

// The separator in the node is a bar, and spaces inside a tag become underscores: " lead vocal ",
// "" and "bass" are stored as "lead_vocal|bass".
juce::String Track::tagsToStoredForm (const juce::StringArray& in)
{
    juce::StringArray out;

    for (auto t : in)
    {
        t = t.trim();

        if (t.isNotEmpty())
            out.add (t.replaceCharacter (' ', '_'));
    }

    return out.joinIntoString ("|");
}

void Track::setTags (const juce::String& commaSeparated)
{
    juce::StringArray parts;
    parts.addTokens (commaSeparated, ",", "\"");
    // The tags array is not touched here; it follows from the property callback, which calls
    // updateTagsFromProperty.
    tagsText = tagsToStoredForm (parts);
}

void Track::updateTagsFromProperty()
{
    // The node, not the cached value: this track may hear of a change (undo) before it does.
    tags.clear();
    tags.addTokens (state[IDs::tags].toString(), "|", "\"");
    tags.removeEmptyStrings();
}

void Track::setImageIdOrData (const juce::String& s)
{
    if (canHaveImage())
        imageIdOrData = s;
}

//==============================================================================
// VCA and text plug-ins have no classes of their own yet: they are told apart by their
// type, and a VCA counts from its node, which exists whether or not it has an object.
static bool isVcaType (const juce::String& type)      { return type == "vca"; }
static bool isTextType (const juce::String& type)     { return type == "text"; }

// More than a plain query: for a processing plug-in on a track that has none yet, it also shows a
// message. Text plug-ins are accepted in any number, a VCA only while the node holds no other.
bool Track::canInsertPlugin (const AudioFilter* f) const
{
    if (f == nullptr || ! canContainPlugin (f))
        return false;

    auto type = f->getPluginType();

    if (isTextType (type))
        return true;

    if (isVcaType (type))
    {
        for (auto child : state)
            if (child.hasType (IDs::FILTER) && isVcaType (child[IDs::type].toString()))
                return false;

        return true;
    }

    bool hasProcessingPlugin = false;

    for (auto child : state)
        if (child.hasType (IDs::FILTER) && ! isVcaType (child[IDs::type]) && ! isTextType (child[IDs::type]))
            hasProcessingPlugin = true;

    if (! hasProcessingPlugin)
        GlobalFunctions::showBubbleMessage (TRANS ("Converted to submix track"));

    return true;
}

void Track::toggleAllPluginsEnabled()
{
    // The set is fixed before anything is switched: volume-and-pan plug-ins and those that cannot
    // be disabled take no part, in the test or in the change.
    juce::Array<AudioFilter*> toggled;

    for (auto* f : pluginList.getFilters())
        if (dynamic_cast<VolumeAndPanFilter*> (f) == nullptr && f->canBeDisabled())
            toggled.add (f);

    bool anyEnabled = false;

    for (auto* f : toggled)
        anyEnabled = anyEnabled || f->isEnabled();

    // One enabled plug-in is enough to turn the whole set off: on, off, on becomes all off, and
    // the next call turns all three on. The earlier mixture is not remembered.
    for (auto* f : toggled)
        f->setEnabled (! anyEnabled);
}

//==============================================================================
void Track::getSubTracks (juce::Array<Track*>& dest, bool recursive) const
{
    if (trackList == nullptr)
        return;

    for (auto* t : trackList->objects)
    {
        // Appends to what dest already holds, each track directly before its own sub-tracks, so
        // the order is that of a tree read from top to bottom.
        dest.add (t);

        if (recursive)
            t->getSubTracks (dest, true);
    }
}

juce::Array<Track*> Track::getAllSubTracks (bool recursive) const
{
    juce::Array<Track*> result;
    getSubTracks (result, recursive);
    return result;
}

// The recursive form also finds audio tracks inside sub-folders; the other form looks at direct
// children only.
juce::Array<AudioTrack*> Track::getAllAudioSubTracks (bool recursive) const
{
    juce::Array<AudioTrack*> result;

    for (auto* t : getAllSubTracks (recursive))
        if (auto* at = dynamic_cast<AudioTrack*> (t))
            result.add (at);

    return result;
}

// Asks only the folders above: a folder with a processing chain is not part of its own submix.
bool Track::isPartOfSubmix() const
{
    for (auto* f = getParentFolderTrack(); f != nullptr; f = f->getParentFolderTrack())
        if (f->containsProcessingPlugins())
            return true;

    return false;
}

bool Track::isInsideSoloedSubmix() const
{
    // Both conditions have to hold for the same folder; a soloed plain folder does not count here
    // unless it passes its solo on to a submix below it.
    for (auto* f = getParentFolderTrack(); f != nullptr; f = f->getParentFolderTrack())
        if (f->containsProcessingPlugins() && (f->isSolo (true) || f->isSoloIsolate (true)))
            return true;

    return false;
}

int Track::getTrackDepth() const
{
    if (auto* p = getParentTrack())
        return p->getTrackDepth() + 1;

    return 0;
}

// A track is not a child of itself, and a null argument gives false because the walk ends before
// comparing it.
bool Track::isAChildOf (const Track* other) const
{
    for (auto* p = getParentTrack(); p != nullptr; p = p->getParentTrack())
        if (p == other)
            return true;

    return false;
}

Track* Track::getSiblingTrack (int delta, bool sameLevel) const
{
    juce::Array<Track*> list;

    if (sameLevel)
    {
        if (parentFolder != nullptr)
            parentFolder->getSubTracks (list, false);
        else
            list = edit.getTopLevelTracks();
    }
    else
    {
        list = collectAllTracks (edit);
    }

    // A track missing from the chosen list has no sibling at all. Without this exit, index -1 plus
    // a delta of 1 would wrongly give the first track.
    auto i = list.indexOf (const_cast<Track*> (this));

    if (i < 0)
        return nullptr;

    // There is no wrapping at the ends: from index 4 of 5 tracks, a delta of 1 gives 5, which is
    // out of range, hence null.
    return juce::isPositiveAndBelow (i + delta, list.size()) ? list[i + delta] : nullptr;
}

int Track::getIndexInEditTrackList() const
{
    return collectAllTracks (edit).indexOf (const_cast<Track*> (this));
}

void Track::moveToInsertPoint (TrackInsertPoint ip)
{
    edit.moveTrack (this, ip);
}

// Clears from each selection whatever belongs to the tracks inside, at any depth: the tracks,
// their items and their plug-ins. This track itself stays selected.
void Track::deselectSubTrackObjects()
{
    auto subTracks = getAllSubTracks (true);

    if (subTracks.isEmpty())
        return;

    juce::Array<AudioFilter*> subTrackPlugins;

    for (auto* t : subTracks)
        t->getAllPlugins (subTrackPlugins);

    for (SelectionManager::Iterator i; i.next();)
    {
        auto* sm = i.get();
        // Collected first and deselected afterwards, so the selection does not change while it is
        // being walked.
        juce::Array<Selectable*> hidden;

        for (auto* s : sm->getSelectedObjects())
        {
            if (auto* t = dynamic_cast<Track*> (s))
            {
                if (subTracks.contains (t))
                    hidden.add (s);
            }
            else if (auto* item = dynamic_cast<TrackItem*> (s))
            {
                if (subTracks.contains (item->getTrack()))
                    hidden.add (s);
            }
            else if (auto* plugin = dynamic_cast<AudioFilter*> (s))
            {
                if (subTrackPlugins.contains (plugin))
                    hidden.add (s);
            }
        }

        for (auto* s : hidden)
            sm->deselect (s);
    }
}

bool Track::updateAudibility (bool anyTrackSoloed)
{
    auto nowAudible = shouldBeAudible (anyTrackSoloed);
    // Relaxed order carries the flag alone: a thread that reads it may not conclude that other
    // changes made before it are visible too.
    audible.store (nowAudible, std::memory_order_relaxed);
    return nowAudible;
}

//==============================================================================
juce::Array<AutomatableEditElement*> Track::getAllAutomatableEditElements() const
{
    juce::Array<AudioFilter*> plugins;
    getAllPlugins (plugins);

    // Plug-ins come before LFOs, and getDefaultAutomatableParam depends on that order because it
    // searches from the end.
    juce::Array<AutomatableEditElement*> elements;

    for (auto* f : plugins)
        elements.add (f);

    if (lfoList != nullptr)
        for (auto* lfo : lfoList->getLFOs())
            elements.add (lfo);

    return elements;
}

void Track::getAllAutomatableParams (juce::Array<AutomatableParameter*>& dest) const
{
    for (auto* element : getAllAutomatableEditElements())
        dest.addArray (element->getAutomatableParameters());
}

// Picks in three steps: the last parameter whose curve has points, then the last volume parameter
// of a volume-and-pan plug-in, then simply the first parameter. A track without parameters gives
// null.
AutomatableParameter* Track::getDefaultAutomatableParam() const
{
    juce::Array<AutomatableParameter*> params;
    getAllAutomatableParams (params);

    for (int i = params.size(); --i >= 0;)
        if (params.getUnchecked (i)->getCurve().getNumPoints() > 0)
            return params.getUnchecked (i);

    for (int i = params.size(); --i >= 0;)
    {
        auto* p = params.getUnchecked (i);

        if (dynamic_cast<VolumeAndPanFilter*> (p->getOwnerFilter()) != nullptr
             && p->getParameterName().containsIgnoreCase (TRANS ("Volume")))
            return p;
    }

    return params.getFirst();
}

AutomatableParameter* Track::getCurrentAutomationParameter() const
{
    return currentAutoParam.get();
}

// Writes the two properties only; the pointer follows through the property callback. When both
// change, the first write already starts a search with the new owner and the old tag, so the
// pointer can pass through null before the second write settles it. A null p stores an empty tag,
// which the search takes as no parameter.
void Track::setCurrentAutomationParameter (AutomatableParameter* p)
{
    auto* um = &edit.getUndoManager();
    auto ownerID = p != nullptr ? p->getOwnerID() : ProjectItemID();
    auto tag = p != nullptr ? p->paramID : juce::String();

    if (getCurrentAutomationParameterOwnerID() != ownerID)
        state.setProperty (IDs::currentAutoParamFilter, ownerID.toString(), um);

    if (state[IDs::currentAutoParamTag].toString() != tag)
        state.setProperty (IDs::currentAutoParamTag, tag, um);
}

ProjectItemID Track::getCurrentAutomationParameterOwnerID() const
{
    return ProjectItemID (state[IDs::currentAutoParamFilter].toString());
}

/** The parameter of the Edit with that owner and id text: among all parameters first, then a
    plug-in known to the cache but in no list, then the LFOs. */
static AutomatableParameter* findAutomatableParameter (Edit& edit, const juce::Array<AutomatableParameter*>& allParameters,
                                                       ProjectItemID ownerID, const juce::String& tag)
{
    for (auto* p : allParameters)
        if (p->getOwnerID() == ownerID && p->paramID == tag)
            return p;

    // This answer is final even when the plug-in lacks the tag; the LFOs are tried only when the
    // cache has no plug-in with that id.
    if (auto f = edit.getPluginCache().getFilterForID (ownerID))
        return f->getAutomatableParameterByID (tag);

    for (auto* lfo : edit.getAllLFOs())
        if (lfo->itemID == ownerID)
            if (auto* p = lfo->getAutomatableParameterByID (tag))
                return p;

    return nullptr;
}

void Track::updateCurrentAutomationParameter()
{
    updateCurrentAutomationParameter (nullptr);
}

// Takes a list the caller has gathered once, which spares a pass over many tracks from gathering
// the Edit's parameters anew for each.
void Track::updateCurrentAutomationParameter (const juce::Array<AutomatableParameter*>& allEditParameters)
{
    updateCurrentAutomationParameter (&allEditParameters);
}

void Track::updateCurrentAutomationParameter (const juce::Array<AutomatableParameter*>* allEditParameters)
{
    // From the node: after an undo this track may be told before its cached values are.
    auto ownerID = getCurrentAutomationParameterOwnerID();
    auto tag = state[IDs::currentAutoParamTag].toString();
    AutomatableParameter* found = nullptr;

    if (ownerID.isValid() && tag.isNotEmpty())
        found = findAutomatableParameter (edit, allEditParameters != nullptr ? *allEditParameters
                                                                             : edit.getAllAutomatableParameters (true),
                                          ownerID, tag);

    // Listeners hear of a change only when another parameter was found, or none where there was
    // one.
    if (found != currentAutoParam.get())
    {
        currentAutoParam = found;
        markChanged();
    }
}

LFO* Track::addNewLFO (int index, SelectionManager* selectionManager)
{
    juce::ValueTree node (IDs::LFO);
    // Set without undo, as the node is not in the Edit's tree yet; the undoable step is its
    // insertion.
    node.setProperty (IDs::mediaId,
                      edit.createNewProjectItemID().toString(), nullptr);

    auto* lfo = insertNewLFO (index, selectionManager, node);

    if (lfo != nullptr && getTempoRemapSettings().get (TempoRemapSettings::Option::pluginAutomation))
        lfo->remapOnTempoChange = true;

    return lfo;
}

LFO* Track::insertNewLFO (int index, SelectionManager* selectionManager, const juce::ValueTree& lfoNode)
{
    // The LFOS node is made on first use, as an undoable step of its own.
    if (! state.getChildWithName (IDs::LFOS).isValid())
        state.appendChild (juce::ValueTree (IDs::LFOS), &edit.getUndoManager());

    // Adding LFOS makes the list at once.
    return lfoList != nullptr ? lfoList->insertLFO (lfoNode, index, selectionManager) : nullptr;
}

void Track::updateLFOList()
{
    auto lfos = state.getChildWithName (IDs::LFOS);

    // ValueTree equality means the same node, not equal contents, so a list that already serves
    // this node is kept together with its LFO objects.
    if (lfoList != nullptr && lfos == lfoList->getParentState())
        return;

    lfoList.reset();

    if (lfos.isValid())
        lfoList = std::make_unique<LFOList> (*this, lfos);
}

//==============================================================================
void Track::updateTrackList()
{
    // The list exists only while the node has a child that can be a sub-track: the first such
    // child creates it and the removal of the last drops it. An existing list is left as it is.
    bool hasSubTrackNodes = false;

    for (auto child : state)
        if (isSubTrackNode (child))
            hasSubTrackNodes = true;

    if (hasSubTrackNodes && trackList == nullptr)
        trackList = std::make_unique<TrackList> (edit, state);
    else if (! hasSubTrackNodes)
        trackList.reset();
}

void Track::updateCachedParent()
{
    auto parent = state.getParent();
    Track* newParent = nullptr;

    // The parent is found by its id among the Edit's elements. A detached node, or a parent the
    // Edit cannot find, leaves both pointers null; a parent that is no folder sets only
    // cachedParentTrack.
    if (isTrackNode (parent))
        newParent = dynamic_cast<Track*> (edit.findElementForID (readMediaId (parent)));

    cachedParentTrack = newParent;

    auto* newFolder = dynamic_cast<FolderTrack*> (newParent);

    if (newFolder != parentFolder)
    {
        // A move changes the clips inside both folders, so the old one is marked before the
        // pointer is replaced and the new one after.
        if (parentFolder != nullptr)
            parentFolder->invalidateCollectionClips();

        parentFolder = newFolder;

        if (parentFolder != nullptr)
            parentFolder->invalidateCollectionClips();
    }
}

void Track::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // A ValueTree listener also hears of changes in nodes further down, such as sub-tracks, which
    // have to be ignored here.
    if (v != state)
        return;

    if (id == IDs::tags)
    {
        updateTagsFromProperty();
        markChanged();
    }
    else if (id == IDs::name)
    {
        markChanged();

        // The refresh runs later from the message loop. The lambda captures nothing, so it does
        // not matter if the track is gone by then.
        if (! edit.isLoading())
            juce::MessageManager::callAsync ([] { SelectionManager::refreshAllSelectionManagers(); });
    }
    else if (id == IDs::colour || id == IDs::expanded
              || id == IDs::mute || id == IDs::solo || id == IDs::soloIsolate)
    {
        // Panels showing the switches follow them, however they were changed.
        markChanged();
    }
    else if (id == IDs::imageIdOrData)
    {
        imageChanged = true;
        markChanged();
    }
    else if (id == IDs::currentAutoParamFilter || id == IDs::currentAutoParamTag)
    {
        updateCurrentAutomationParameter();
    }
    else if (id == IDs::process)
    {
        // Tracks inside are included because their result depends on this switch: with a folder
        // turned off, the plug-ins of a track in it get false even though that track's own switch
        // is on.
        juce::Array<Track*> tracks { this };
        getSubTracks (tracks, true);

        for (auto* t : tracks)
        {
            juce::Array<AudioFilter*> plugins;
            t->getAllPlugins (plugins);

            // The track that lists a plug-in holds it: no search of the Edit for its owner.
            for (auto* p : plugins)
                p->setProcessFlag (t->isProcessing (true));
        }
    }
}

void Track::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != state)
        return;

    if (isTrackNode (child))
    {
        updateTrackList();
    }
    else if (child.hasType (IDs::LFOS))
    {
        // The old list is destroyed before the new one is built, so there are never two at once.
        lfoList.reset();
        lfoList = std::make_unique<LFOList> (*this, child);
    }
}

void Track::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != state)
        return;

    if (isTrackNode (child))
    {
        // JUCE sends this message after the child has left the node, so the scan no longer counts
        // it.
        updateTrackList();
    }
    else if (child.hasType (IDs::LFOS) && lfoList != nullptr && lfoList->getParentState() == child)
    {
        lfoList.reset();
        // Looks for another LFOS node that may remain and builds a list for it; without one, the
        // track is left with no list.
        updateLFOList();
        markChanged();
    }
}

void Track::valueTreeParentChanged (juce::ValueTree& v)
{
    // Also runs when the node is taken out of its parent: the parent is then invalid and the
    // cached pointers are cleared.
    if (v == state)
        updateCachedParent();
}

} // namespace fervaline_engine
