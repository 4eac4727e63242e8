/*
 * Keeps a clip's tree node, its cached values and its place on a track in step. Setters write the
 * tree, and the property callback then does the follow-up work: it refreshes the source file,
 * invalidates collection clips in the folder above and calls markChanged. That unfreezes the track
 * and, for a linked clip, schedules a later copy of the shared properties to its link group.
 * Position edits meet in setPosition, which holds the limits. The constructor only binds and
 * repairs values; initialise must follow, because it calls virtual methods.
 */
#include "fervaline_Clip.h"
#include "fervaline_CollectionClip.h"
#include "fervaline_AudioClipBase.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../tracks/fervaline_FolderTrack.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

// Puts the link update off to the message loop, so several triggers before it runs end in one call
// of updateLinkedClips. The clip owns this object, and the destructor cancels a waiting call that
// would otherwise reach a dead clip.
struct Clip::LinkedClipUpdater  : public juce::AsyncUpdater
{
    explicit LinkedClipUpdater (Clip& c) : clip (c) {}
    ~LinkedClipUpdater() override   { cancelPendingUpdate(); }

    void handleAsyncUpdate() override   { clip.updateLinkedClips(); }

    Clip& clip;
};

//==============================================================================
Clip::Clip (const juce::ValueTree& v, ClipTrack& targetTrack, ProjectItemID id, Type t)
    : TrackItem (targetTrack.edit, id, t),
      state (v),
      track (&targetTrack)
{
    auto* um = getUndoManager();

    clipName.referTo (cachedValues, IDs::name, um);
    clipStart.referTo (cachedValues, IDs::start, um);
    clipLength.referTo (cachedValues, IDs::length, um);
    clipOffset.referTo (cachedValues, IDs::offset, um);
    colour.referTo (cachedValues, IDs::colour, um);
    sourceFileReference.referTo (cachedValues, IDs::source, um);
    speedRatio.referTo (cachedValues, IDs::speed, um, 1.0);
    syncType.referTo (cachedValues, IDs::sync, um, (int) syncBarsBeats);
    showingTakes.referTo (cachedValues, IDs::showingTakes, um, false);
    groupID.referTo (cachedValues, IDs::groupId, um);
    linkID.referTo (cachedValues, IDs::linkId, um);

    // A broken length or start from a file would poison every position sum that follows, and a
    // start that is not a number would leave the track's items without an order to sort by.
    auto len = clipLength.get();

    // A negative, NaN or infinite length, or one of 1e10 seconds and up, becomes 0. The write
    // passes no undo manager, so an undo cannot bring the broken value back.
    if (len < 0.0 || std::isnan (len) || ! (len < 1.0e10))
        clipLength.setValue (0.0, nullptr);

    if (! std::isfinite (clipStart.get()))
        clipStart.setValue (0.0, nullptr);

    // Listening starts after the repairs, so they do not come back through
    // valueTreePropertyChanged while the object is still being built.
    cachedValues.addListener (this);
}

Clip::~Clip()
{
    cachedValues.removeListener (this);
    linkedClipUpdater.reset();
}

juce::UndoManager* Clip::getUndoManager() const
{
    return &edit.getUndoManager();
}

Track* Clip::getTrack() const
{
    return track;
}

CollectionClip* Clip::getGroupClip() const
{
    return track != nullptr ? track->getCollectionClip (const_cast<Clip*> (this)) : nullptr;
}

//==============================================================================
void Clip::initialise()
{
    FERVALINE_CRASH_TRACER
    initialised = false;

    // getDefaultColour is virtual, so it has to wait until the subclass is built. A colour already
    // in the node is kept.
    if (! state.hasProperty (IDs::colour))
        colour = getDefaultColour();

    if (getSourceID().isValid())
        refreshSourceFilePath();

    if (track != nullptr)
    {
        invalidateCollectionClipsAbove (track);
        track->setFrozen (false, Track::groupFreeze);
    }

    initialised = true;
}

void Clip::markChanged()
{
    TrackItem::markChanged();

    if (track != nullptr)
        track->setFrozen (false, Track::groupFreeze);

    // A clip that is receiving values from its link group must not answer with a round of its own,
    // and changes made while the Edit loads are not passed on.
    if (! updatingFromLink && linkID.get().isValid() && ! edit.isLoading())
    {
        // Made on first use: most clips are never linked.
        if (linkedClipUpdater == nullptr)
            linkedClipUpdater = std::make_unique<LinkedClipUpdater> (*this);

        linkedClipUpdater->triggerAsyncUpdate();
    }
}

void Clip::flushPluginStateToValueTree()
{
    juce::Array<AudioFilter*> plugins;
    getAllPlugins (plugins);

    for (auto* p : plugins)
        p->flushStateToValueTree();
}

void Clip::refreshSourceFilePath()
{
    auto newFile = edit.findSourceFileForItem (getSourceID());

    if (newFile.getFullPathName() != sourceFile.getFullPathName())
    {
        sourceFile = newFile;
        markChanged();
    }
}

void Clip::appendEditPoints (juce::Array<double>& times) const
{
    times.add (getStart());

    for (auto t : getRescaledMarkPoints())
        times.add (getStart() + t);

    times.add (getEnd());
}

juce::Array<double> Clip::getRescaledMarkPoints() const
{
    juce::Array<double> result;

    // Marks are times in the source; dividing by the speed and taking off the offset gives times
    // from the clip's start. A mark at 6 s, with speed 2 and offset 1 s, lies at 2 s.
    for (auto mark : edit.getMarksForItem (getSourceID()))
        result.add (mark / getSpeedRatio() - getOffset());

    return result;
}

void Clip::setSyncType (SyncType newType, EditViewState&)
{
    if (getSyncType() != newType)
        syncType = (int) newType;
}

void Clip::setSpeedRatio (double newSpeed)
{
    newSpeed = juce::jlimit (0.01, 20.0, newSpeed);

    if (speedRatio.get() != newSpeed)
        speedRatio = newSpeed;
}

void Clip::rescale (double pivot, double factor)
{
    auto start = getStart();

    // Stretching about a later pivot can push the start below zero, so the factor is cut to the
    // one that lands it on 0. With start 2, pivot 4 and factor 3 the start would be -2; the factor
    // becomes 4 / (4 - 2) = 2. The check below must see this reduced value.
    if ((start - pivot) * factor + pivot < 0.0)
        factor = pivot / (pivot - start);

    if (factor <= 0.01 || factor == 1.0)
        return;

    bool canRescale = type == Type::midi || type == Type::step;

    if (auto* audio = dynamic_cast<AudioClipBase*> (this))
        canRescale = ! audio->getAutoTempo();

    if (! canRescale)
        return;

    // Length and offset grow by the factor while the speed falls by it, so the same content fills
    // the new length: factor 2 turns 3 s at speed 1 into 6 s at speed 0.5.
    setPosition ((start - pivot) * factor + pivot, getLength() * factor, getOffset() * factor);
    setSpeedRatio (getSpeedRatio() / factor);
}

juce::ReferenceCountedObjectPtr<ProjectItem> Clip::getSourceItem() const
{
    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
        return pm->getProjectItem (getSourceID());

    return {};
}

void Clip::setColour (juce::Colour newColour)
{
    if (colour.get().getARGB() != newColour.getARGB())
        colour = newColour;
}

void Clip::setShowingTakes (EditViewState&, bool show)
{
    if (track != nullptr)
    {
        int maxLanes = 1;

        for (auto* other : track->getClips())
            if (other != this && other->hasAnyTakes() && other->isShowingTakes())
                maxLanes = juce::jmax (maxLanes, other->getNumTakes (false) + 1);

        auto lanes = getNumTakes (false) + 1;
        auto currentHeight = track->getHeight();

        // Growth is relative to the lanes already on show: 3 takes need 4 lanes, and if another
        // clip has 2 open, 4 * height / 2 doubles the track, with the height counted as at most
        // twice the default. Hiding shrinks the track only when no other clip has its takes open.
        if (lanes > maxLanes && show)
            track->setHeight (lanes * juce::jmin (2.0 * track->defaultHeight, currentHeight) / maxLanes);
        else if (maxLanes == 1 && ! show)
            track->setHeight (currentHeight / lanes);

        // The qualified call goes past Clip::markChanged, so a change of display neither unfreezes
        // the track nor schedules a link update.
        TrackItem::markChanged();
    }

    if (showingTakes.get() != show)
    {
        showingTakes = show;
        // Its own undo step: an edit made in the takes next must not take the takes view with it.
        edit.startUndoTransactionTimer();
    }
}

void Clip::copyPropertiesFrom (const Clip& other)
{
    // Writes the node directly and without undo. A property the other clip lacks is removed here
    // too, so both fall back to the same default. Position, group id and link id are not in the
    // list below: linked clips keep their own place.
    auto copy = [this, &other] (const juce::Identifier& id)
    {
        if (! other.state.hasProperty (id))
            state.removeProperty (id, nullptr);
        else if (state[id] != other.state[id])
            state.setProperty (id, other.state[id], nullptr);
    };

    copy (IDs::name);
    copy (IDs::speed);
    copy (IDs::source);
    copy (IDs::colour);
    copy (IDs::sync);
    copy (IDs::showingTakes);
}

void Clip::setTrack (ClipTrack* newTrack)
{
    if (track == newTrack)
        return;

    invalidateCollectionClipsAbove (track);
    track = newTrack;
    invalidateCollectionClipsAbove (track);
}

void Clip::invalidateCollectionClipsAbove (ClipTrack* t)
{
    if (t != nullptr)
        if (auto* folder = t->getParentFolderTrack())
            folder->invalidateCollectionClips();
}

//==============================================================================
void Clip::setName (const juce::String& newName)
{
    if (clipName.get() == newName)
        return;

    clipName = newName;

    if (! GlobalFunctions::getUserSetting (SettingKeys::renameClipRenamesSource))
        return;

    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
    {
        // A clip with takes renames every take: "name", "name #2", "name #3", ...
        if (hasAnyTakes())
        {
            if (auto* audioClip = dynamic_cast<AudioClipBase*> (this))
            {
                auto takes = audioClip->getTakes();

                for (int i = 0; i < takes.size(); ++i)
                    if (auto item = pm->getProjectItem (takes.getReference (i)))
                        item->setName (i == 0 ? newName : newName + " #" + juce::String (i + 1), 0);
            }

            return;
        }

        if (auto item = pm->getProjectItem (getSourceID()))
            item->setName (newName, 0);
    }
}

void Clip::setSourceFile (const juce::File& newFile, bool updateItem)
{
    FERVALINE_CRASH_TRACER

    if (newFile.getFullPathName() == sourceFile.getFullPathName())
        return;

    // Late in the shut-down there are no projects: the clip just takes the file.
    Project::Ptr project;
    ProjectItem::Ptr item;

    if (auto* pm = ProjectManager::getInstance())
    {
        project = pm->getProject (edit.getProjectItemID().getProjectNumber());

        if (updateItem)
            item = pm->getProjectItem (getSourceID());
    }

    if (updateItem)
    {
        // Repointing an item affects other clips with the same source id, so it happens only when
        // the item's file is gone. Otherwise this clip alone changes to the project's item for the
        // new file.
        if (item != nullptr && ! item->getSourceFile().existsAsFile())
        {
            item->setSourceFile (newFile);
        }
        else if (project != nullptr)
        {
            auto target = project->getProjectItemForFile (newFile);

            if (target == nullptr)
                target = project->createNewItem (newFile, "wave", newFile.getFileNameWithoutExtension(), {}, 5, false);

            if (target != nullptr)
                setSourceID (target->getID());
        }
    }
    else if (project != nullptr)
    {
        if (auto item = project->getProjectItemForFile (newFile))
            setSourceID (item->getID());
    }

    // A changed id comes back through valueTreePropertyChanged to refreshSourceFilePath, which
    // takes the file the Edit finds for that id. Assigning afterwards makes the requested file
    // stand.
    sourceFile = newFile;

    // A graph built on the old file keeps playing it until it is rebuilt.
    edit.requestGraphRebuild();
}

juce::Array<ProjectItemID> Clip::getReferencedItems() const
{
    juce::Array<ProjectItemID> items;

    if (getSourceID().isValid())
        items.add (getSourceID());

    return items;
}

void Clip::setSourceID (ProjectItemID id)
{
    if (sourceFileReference.get() != id)
        sourceFileReference = id;
}

void Clip::setGroupID (ProjectItemID id)
{
    if (groupID.get() != id)
        groupID = id;
}

void Clip::setLinkGroupID (ProjectItemID id)
{
    if (linkID.get() != id)
        linkID = id;
}

//==============================================================================
void Clip::setPosition (double start, double length, double offset)
{
    // The length is settled before the start, whose upper limit depends on it: length 100 at start
    // 172750 gives start 172700. A start that is NaN or negative becomes 0.
    if (! (length < maximumLength))     // also catches NaN
        length = maximumLength;

    if (length < 0.0)
        length = 0.0;

    if (std::isnan (start) || start < 0.0)
        start = 0.0;

    if (start > maximumLength - length)
        start = maximumLength - length;

    if (! (offset > 0.0))
        offset = 0.0;

    if (clipLength.get() != length)     clipLength = length;
    if (clipOffset.get() != offset)     clipOffset = offset;
    if (clipStart.get() != start)       clipStart = start;
}

void Clip::setStart (double newStart, bool preserveSync, bool keepLength)
{
    newStart = std::isnan (newStart) ? 0.0 : juce::jlimit (0.0, maximumLength, newStart);

    auto oldStart = getStart();
    auto offset = getOffset();
    auto length = getLength();

    // preserveSync moves the offset with the start, so the content stays put on the time line;
    // without keepLength the end stays put. From start 10, length 5 and offset 1, a new start of
    // 12 with preserveSync and no keepLength gives length 3, offset 3 and the end still at 15.
    if (preserveSync)
        offset = juce::jmax (0.0, offset + (newStart - oldStart));

    if (! keepLength)
        length = juce::jmax (0.0, oldStart + length - newStart);

    setPosition (newStart, length, offset);
}

void Clip::setLength (double newLength, bool preserveSync)
{
    auto start = getStart();
    newLength = std::isnan (newLength) ? 0.0 : juce::jlimit (0.0, maximumLength - start, newLength);

    auto offset = getOffset();

    // Without preserveSync the offset takes up the difference, keeping the content aligned with
    // the clip's end: offset 2 and length 5 cut to 4 gives offset 3. Lengthening lowers the
    // offset, which setPosition stops at 0.
    if (! preserveSync)
        offset += getLength() - newLength;

    setPosition (start, newLength, offset);
}

void Clip::setEnd (double newEnd, bool preserveSync)
{
    setLength (newEnd - getStart(), preserveSync);
}

void Clip::setOffset (double newOffset)
{
    setPosition (getStart(), getLength(), newOffset > 0.0 ? newOffset : 0.0);
}

void Clip::trimAwayOverlap (juce::Range<double> r)
{
    if (r.getEnd() > getStart())
    {
        if (getEnd() > r.getEnd())
            setStart (r.getEnd(), true, false);
        else if (r.getStart() > getStart())
            setEnd (r.getStart(), true);
    }
}

// Beats are added before converting back to time, so tempo changes in between are counted. Content
// beats run from the start minus the offset: start 10 and offset 2 count from 8 s.
double Clip::getStartBeat() const                   { return edit.getTempoSequence().timeToBeats (getStart()); }
double Clip::getEndBeat() const                     { return edit.getTempoSequence().timeToBeats (getEnd()); }
double Clip::getContentStartBeat() const            { return edit.getTempoSequence().timeToBeats (getStart() - getOffset()); }
double Clip::getBeatOfRelativeTime (double t) const { return edit.getTempoSequence().timeToBeats (getStart() + t); }
double Clip::getTimeOfRelativeBeat (double b) const { return edit.getTempoSequence().beatsToTime (getStartBeat() + b); }
double Clip::getTimeOfContentBeat (double b) const  { return edit.getTempoSequence().beatsToTime (getContentStartBeat() + b); }

double Clip::getOffsetInBeats() const
{
    auto& ts = edit.getTempoSequence();

    // Without tempo sections 2 beats per second are used, so an offset of 1.5 s is 3 beats.
    // Otherwise the rate at the clip's start applies to the whole offset, even if the tempo
    // changes within it.
    if (ts.getSections().empty())
        return getOffset() * 2.0;

    return getOffset() * ts.getBeatsPerSecondAt (getStart());
}

void Clip::removeFromParentTrack()
{
    auto parent = state.getParent();

    // Removing the node raises valueTreeParentChanged, and updateParent then clears the track
    // pointer. A caller that still needs the clip afterwards should hold a Ptr to it.
    if (parent.isValid())
        parent.removeChild (state, getUndoManager());
}

bool Clip::moveToTrack (Track& target)
{
    auto* ct = dynamic_cast<ClipTrack*> (&target);

    if (ct == nullptr || ! isSuitableForTrack (target))
        return false;

    if (ct == track || ct->isFrozen (Track::anyFreeze))
        return true;

    return ct->addClip (this);
}

void Clip::updateLinkedClips()
{
    FERVALINE_CRASH_TRACER

    if (! linkID.get().isValid())
        return;

    for (auto& other : edit.getClipsInLinkGroup (linkID.get()))
    {
        if (other == this || typeid (*other) != typeid (*this))
            continue;

        // While the flag is set, callbacks from the copy still mark the other clip changed but
        // schedule no link update from it. The earlier value is restored, so an outer update that
        // had set the flag keeps it.
        auto wasUpdating = other->updatingFromLink;
        other->updatingFromLink = true;
        other->copyPropertiesFrom (*this);
        other->updatingFromLink = wasUpdating;
    }
}

int Clip::compareClipsByStart (const Clip* a, const Clip* b)
{
    return a->getStart() >= b->getStart() ? 1 : -1;
}

int Clip::compareTrackChildren (const juce::ValueTree& a, const juce::ValueTree& b)
{
    auto kindOrder = [] (const juce::ValueTree& v)
    {
        if (v.hasType (IDs::AUTOMATIONTRACK))  return 0;
        if (v.hasType (IDs::CLIP))             return 1;
        if (v.hasType (IDs::FILTER))           return 2;
        if (v.hasType (IDs::OUTPUTDEVICES))    return 3;
        if (v.hasType (IDs::LFOS))             return 4;
        return -1;
    };

    auto ka = kindOrder (a), kb = kindOrder (b);

    if (ka != kb)
        return ka < kb ? -1 : 1;

    // Clips are ordered by the start in their nodes, where a missing start reads as 0. Other kinds
    // compare equal among themselves, so a stable sort leaves them as they stand.
    if (ka == 1)
        return static_cast<double> (a[IDs::start]) < static_cast<double> (b[IDs::start]) ? -1 : 1;

    return 0;
}

//==============================================================================
void Clip::updateParent()
{
    auto parent = state.getParent();
    ClipTrack* newTrack = nullptr;

    // A clip taken off its track, or put under a node that is no track, ends up with a null track.
    if (parent.isValid() && Track::isTrackNode (parent))
        newTrack = dynamic_cast<ClipTrack*> (edit.findElementForID (readMediaId (parent)));

    setTrack (newTrack);
}

void Clip::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (v != state)
        return;

    if (id == IDs::start || id == IDs::length || id == IDs::offset)
    {
        if (track != nullptr)
        {
            invalidateCollectionClipsAbove (track);
            markChanged();
        }
    }
    else if (id == IDs::source)
    {
        // The cached id may still be the old one when this callback runs, and
        // refreshSourceFilePath looks the file up by it.
        sourceFileReference.forceUpdateOfCachedValue();
        refreshSourceFilePath();
    }
    else if (id == IDs::colour || id == IDs::speed || id == IDs::sync || id == IDs::linkId)
    {
        markChanged();
    }
    else if (id == IDs::name)
    {
        clipName.forceUpdateOfCachedValue();
        markChanged();

        // Property panels show the new name, if the clip is still there by then.
        if (! edit.isLoading())
            juce::MessageManager::callAsync ([safe = SafeSelectable<Clip> (this)]
        {
            if (safe.get() != nullptr)
                SelectionManager::refreshAllSelectionManagers();
        });
    }
}

void Clip::valueTreeParentChanged (juce::ValueTree& v)
{
    if (v == state)
        updateParent();
}

} // namespace fervaline_engine
