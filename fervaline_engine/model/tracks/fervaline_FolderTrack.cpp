/*
 * Implements a folder track, which derives its name, audibility and frozen state largely from its
 * plug-ins and the audio tracks nested in it. A plug-in other than a VCA or text one makes it a
 * submix, which changes the default name and the solo rules. For display it merges overlapping
 * clips of the nested tracks into collection clips. invalidateCollectionClips marks those as
 * stale, and the next generateCollectionClips rebuilds them; without that mark it only refreshes
 * their ranges.
 */
#include "fervaline_FolderTrack.h"
#include "fervaline_AudioTrack.h"
#include "fervaline_TrackOutput.h"
#include "../edit/fervaline_Edit.h"
#include "../clips/fervaline_Clip.h"
#include "../clips/fervaline_CollectionClip.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_VcaFilter.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

/** Clips this short (or shorter) take part in no collection. */
static constexpr double minimumCollectedLength = 1.0e-6;

/** A clip's span for the folder's collections: a grouped clip spans its whole group. */
static juce::Range<double> getCollectedRange (const Clip& c)
{
    // A grouped clip without a group clip to ask falls through to its own range.
    if (c.isGrouped())
        if (auto* group = c.getGroupClip())
            return group->getEditTimeRange();

    return c.getEditTimeRange();
}

//==============================================================================
FolderTrack::FolderTrack (Edit& e, const juce::ValueTree& v)
    : Track (e, v, folderTrackKind, 50.0, 13.0, 2000.0)
{
    // The null undo manager keeps mute, solo and solo isolate changes out of the undo history.
    muted.referTo (state, IDs::mute, nullptr, false);
    soloed.referTo (state, IDs::solo, nullptr, false);
    soloIsolated.referTo (state, IDs::soloIsolate, nullptr, false);
}

FolderTrack::~FolderTrack()
{
    // Listeners are told first, while the collection clips still exist.
    notifyListenersOfDeletion();
    collectionClips.clear();
}

juce::String FolderTrack::getName()
{
    auto n = Track::getName();

    if (n.isNotEmpty())
        return n;

    // Counts the folder tracks visited before this one, so the third folder without a stored name
    // is number 3. The number is worked out on each call and shifts when folders are added or
    // moved ahead of it.
    int number = 1;

    edit.forEachTrack ([&] (Track& t)
    {
        if (&t == this)
            return false;

        if (dynamic_cast<FolderTrack*> (&t) != nullptr)
            ++number;

        return true;
    });

    return (containsProcessingPlugins() ? TRANS ("Submix") : TRANS ("Folder")) + " " + juce::String (number);
}

juce::String FolderTrack::getDescription()
{
    return (containsProcessingPlugins() ? TRANS ("Submix") : TRANS ("Folder")) + " - \"" + getName() + "\"";
}

// Drops a stored name that has the form of a default one, so that getName works it out afresh.
// "Folder 3" leaves "3" after the first six characters and is cleared; "Folder Drums" is kept.
void FolderTrack::updateDefaultName()
{
    auto stored = Track::getName();

    for (auto* word : { "Folder", "Submix" })
    {
        if (stored.startsWithIgnoreCase ("Folder ") || stored.startsWithIgnoreCase (TRANS (word) + " "))
        {
            if (stored.substring (6).trim().containsOnly ("0123456789"))
            {
                clearName();
                return;
            }
        }
    }
}

bool FolderTrack::canContainPlugin (const AudioFilter* f) const
{
    return f == nullptr || f->getPluginType() != "freezePoint";
}

bool FolderTrack::isMuted (bool includeParents) const
{
    return isSetHereOrInParentFolder (muted.get(), includeParents, &Track::isMuted);
}

bool FolderTrack::isSolo (bool includeParents) const
{
    return isSetHereOrInParentFolder (soloed.get(), includeParents, &Track::isSolo);
}

bool FolderTrack::isSoloIsolate (bool includeParents) const
{
    return isSetHereOrInParentFolder (soloIsolated.get(), includeParents, &Track::isSoloIsolate);
}

void FolderTrack::setMute (bool b)          { if (muted.get() != b) muted = b; }
void FolderTrack::setSolo (bool b)          { if (soloed.get() != b) soloed = b; }
void FolderTrack::setSoloIsolate (bool b)   { if (soloIsolated.get() != b) soloIsolated = b; }

bool FolderTrack::shouldBeAudible (bool anyTrackSoloed) const
{
    // The sound of a soloed track inside a submix has to pass through the submix, so one such
    // track keeps it audible. A plain folder, or one muted here or by a parent, gets the base
    // class's answer.
    if (anyTrackSoloed && containsProcessingPlugins() && ! isMuted (true))
    {
        if (isInsideSoloedSubmix())
            return true;

        for (auto* t : getAllAudioSubTracks (true))
            if (t->isSolo (true) || t->isSoloIsolate (true) || t->isAnyInputTrackSoloed()
                 || t->isInsideSoloedSubmix())
                return true;
    }

    return Track::shouldBeAudible (anyTrackSoloed);
}

bool FolderTrack::isFrozen (int freezeType) const
{
    // One frozen track at any depth is enough.
    for (auto* t : getAllAudioSubTracks (true))
        if (t->isFrozen (freezeType))
            return true;

    return false;
}

float FolderTrack::getVcaLevelDb (double editTime) const
{
    // No VCA, or a disabled one, counts as 0 dB, which leaves levels unchanged.
    if (auto* vca = getVcaFilter(); vca != nullptr && vca->isEnabled())
        return vca->getVolumeDbAt (editTime);

    return 0.0f;
}

bool FolderTrack::containsProcessingPlugins() const
{
    for (auto* p : getPluginList().getFilters())
    {
        auto t = p->getPluginType();

        // Only the type is looked at, so a disabled plug-in still makes the folder a submix.
        if (t != "vca" && t != "text")
            return true;
    }

    return false;
}

bool FolderTrack::anySubTrackOutputsTo (const OutputDevice& device) const
{
    // Asking must not bring a device manager into being; without one no output can match.
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return false;

    for (auto* t : getAllAudioSubTracks (true))
        if (dm->findOutputDeviceWithName (t->getOutput().getStoredName()) == &device)
            return true;

    return false;
}

//==============================================================================
int FolderTrack::getNumTrackItems() const                   { return collectionClips.size(); }
// An index out of range gives null.
TrackItem* FolderTrack::getTrackItem (int index) const      { return collectionClips[index].get(); }
bool FolderTrack::containsTrackItem (const TrackItem* t) const { return indexOfTrackItem (const_cast<TrackItem*> (t)) >= 0; }

int FolderTrack::indexOfTrackItem (TrackItem* t) const
{
    for (int i = 0; i < collectionClips.size(); ++i)
        if (collectionClips.getObjectPointerUnchecked (i) == t)
            return i;

    return -1;
}

int FolderTrack::getIndexOfNextTrackItemAt (double time)
{
    return TrackItem::findIndexOfNextItemAt (collectionClips, time);
}

void FolderTrack::invalidateCollectionClips()
{
    // Outer folders gather clips from nested tracks at every depth, so their collections go stale
    // along with this one's.
    for (auto* f = this; f != nullptr; f = f->getParentFolderTrack())
        f->collectionClipsNeedRegenerating = true;
}

void FolderTrack::updateCollectionClipRanges()
{
    // Follows clips that moved or changed length without altering membership. Members at 1 to 3
    // and 5 to 8 give 1 to 8; a collection without a member long enough gets an empty range.
    for (auto* cc : collectionClips)
    {
        juce::Range<double> range;
        bool any = false;

        for (int i = 0; i < cc->getNumClips(); ++i)
        {
            if (auto* c = cc->getClip (i))
            {
                auto r = getCollectedRange (*c);

                if (r.getLength() > minimumCollectedLength)
                {
                    range = any ? range.getUnionWith (r) : r;
                    any = true;
                }
            }
        }

        cc->setRange (range);
    }
}

void FolderTrack::generateCollectionClips (SelectionManager& selectionManager)
{
    if (! collectionClipsNeedRegenerating)
    {
        updateCollectionClipRanges();
        return;
    }

    collectionClipsNeedRegenerating = false;
    juce::Array<Clip*> previouslySelected;

    // Runs backwards because removing an item shifts those after it. Locked collections stay in
    // the list.
    for (int i = collectionClips.size(); --i >= 0;)
    {
        auto* cc = collectionClips.getObjectPointerUnchecked (i);

        if (cc->isLocked())
            continue;

        if (selectionManager.isSelected (cc))
        {
            // Deselects before the removal below lets go of the collection. Its members are noted
            // because the rebuilt collections are new objects, recognisable only by the clips they
            // hold.
            selectionManager.deselect (cc);

            for (int j = 0; j < cc->getNumClips(); ++j)
                if (auto* c = cc->getClip (j))
                    previouslySelected.add (c);
        }

        collectionClips.remove (i);
    }

    // Locked collections keep their members, less those that are gone or left their track.
    for (auto* cc : collectionClips)
    {
        juce::Range<double> range;
        bool any = false;

        // Backwards again, since dropMember shortens the list being walked.
        for (int j = cc->getNumClips(); --j >= 0;)
        {
            auto* c = cc->getClip (j);

            if (c == nullptr || c->getTrack() == nullptr)
            {
                cc->dropMember (j);
                continue;
            }

            if (c->getLength() > minimumCollectedLength)
            {
                range = any ? range.getUnionWith (c->getEditTimeRange()) : c->getEditTimeRange();
                any = true;
            }
        }

        cc->setRange (range);
    }

    juce::Array<Clip*> clips;

    for (auto* t : getAllAudioSubTracks (true))
        clips.addArray (t->getClips());

    // The merging pass below compares each clip with the latest collection only, so it needs them
    // in time order. The stable sort keeps clips with equal starts in track order.
    std::stable_sort (clips.begin(), clips.end(),
                      [] (const Clip* a, const Clip* b) { return a->getStart() < b->getStart(); });

    // Only locked collections are left at this point; their members are taken out so that no clip
    // lands in a second collection.
    clips.removeIf ([this] (Clip* c)
    {
        for (auto* cc : collectionClips)
            if (cc->containsClip (c))
                return true;

        return false;
    });

    // Clips at 0 to 4, 3 to 6 and 6 to 8 give two collections: the second clip starts before 4 and
    // stretches the first collection to 0 to 6, while the third starts right at its end and opens
    // a new one.
    CollectionClip* current = nullptr;

    for (auto* c : clips)
    {
        auto range = getCollectedRange (*c);

        if (range.getLength() <= minimumCollectedLength)
            continue;

        // Clips that only touch stay apart.
        if (current == nullptr || current->getEnd() <= range.getStart() + minimumCollectedLength)
        {
            // The array holds the reference; current is a plain pointer to the collection being
            // filled.
            current = collectionClips.add (new CollectionClip (*this, {}));
            current->setRange (range);
        }
        else if (current->getEnd() < range.getEnd())
        {
            current->setRange ({ current->getStart(), range.getEnd() });
        }

        if (! current->isLocked() && ! current->containsClip (c))
            current->addClip (c);
    }

    for (auto* cc : collectionClips)
    {
        for (int j = 0; j < cc->getNumClips(); ++j)
        {
            // One remembered member is enough to select a collection. If a selected collection has
            // come apart, each new one holding a former member is selected. Empty member slots
            // never match, as only non-null clips were noted.
            if (previouslySelected.contains (cc->getClip (j)))
            {
                selectionManager.select (cc, true);
                break;
            }
        }
    }
}

} // namespace fervaline_engine
