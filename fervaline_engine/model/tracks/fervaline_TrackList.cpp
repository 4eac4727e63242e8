#include "fervaline_TrackList.h"
#include "fervaline_AudioTrackNumbers.h"
#include "../edit/fervaline_Edit.h"

namespace fervaline_engine
{

TrackList::TrackList (Edit& e, const juce::ValueTree& v)
    : ValueTreeObjectList<Track> (v), edit (e)
{
    rebuildObjects();
    building = false;
    edit.getAudioTrackNumbers().forgetAll();
}

TrackList::~TrackList()
{
    cancelPendingUpdate();
    freeObjects();
    // After the tracks are gone too: a number kept while they went would outlive its track.
    edit.getAudioTrackNumbers().forgetAll();
}

bool TrackList::forEachTrack (const std::function<bool (Track&)>& f) const
{
    for (auto* t : objects)
    {
        if (! f (*t))
            return false;

        if (auto* sub = t->getSubTrackList())
            if (! sub->forEachTrack (f))
                return false;
    }

    return true;
}

bool TrackList::forEachTopLevelTrack (const std::function<bool (Track&)>& f) const
{
    for (auto* t : objects)
        if (! f (*t))
            return false;

    return true;
}

bool TrackList::visitTracks (const std::function<bool (Track&)>& f, bool recursive) const
{
    return recursive ? forEachTrack (f) : forEachTopLevelTrack (f);
}

bool TrackList::isSuitableType (const juce::ValueTree& v) const
{
    return Track::isTrackNode (v);
}

Track* TrackList::createNewObject (const juce::ValueTree& v)
{
    Track::Ptr t;
    auto* registered = dynamic_cast<Track*> (edit.findElementForID (readMediaId (v)));

    if (registered != nullptr && registered->state == v && ! (building && edit.isLoading()))
        t = registered;
    else
        t = edit.createTrackWithUniqueID (v);

    if (t == nullptr)
        return nullptr;

    if (! edit.isLoading())
        edit.triggerTrackStatusUpdate();

    t->incReferenceCount();
    return t.get();
}

void TrackList::deleteObject (Track* t)
{
    // The track has left the list (removed, or the list is being freed).
    edit.getAudioTrackNumbers().forgetAll();
    t->decReferenceCount();

    if (! edit.isLoading())
        edit.triggerTrackStatusUpdate();
}

void TrackList::newObjectAdded (Track*)
{
    edit.getAudioTrackNumbers().forgetAll();

    // Only a track out of place needs the re-sort: sorting because other nodes stand after the
    // tracks would add an undo step to every undo or redo that brings a track back.
    if (! edit.isLoading() && ! areTracksInCanonicalOrder (edit.state))
        triggerAsyncUpdate();
}

void TrackList::objectOrderChanged()
{
    edit.getAudioTrackNumbers().forgetAll();

    if (! edit.isLoading())
        edit.triggerTrackStatusUpdate();
}

void TrackList::handleAsyncUpdate()
{
    if (! edit.isLoading())
    {
        auto editNode = edit.state;
        sortEditChildren (editNode, &edit.getUndoManager());
    }
}

int TrackList::getCanonicalOrderKey (const juce::ValueTree& v)
{
    if (v.hasType (IDs::TEMPOTRACK))    return 1;
    if (v.hasType (IDs::MARKERTRACK))   return 2;

    if (v.hasType (IDs::TRACK) || v.hasType (IDs::FOLDERTRACK) || v.hasType (IDs::AUTOMATIONTRACK))
        return 3;

    return 0;
}

bool TrackList::areTracksInCanonicalOrder (const juce::ValueTree& editNode)
{
    int lastKey = 0;

    for (auto child : editNode)
    {
        auto key = getCanonicalOrderKey (child);

        if (key == 0)
            continue;

        if (key < lastKey)
            return false;

        lastKey = key;
    }

    return true;
}

void TrackList::sortEditChildren (juce::ValueTree& editNode, juce::UndoManager* um)
{
    struct Comparator
    {
        static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            return getCanonicalOrderKey (a) - getCanonicalOrderKey (b);
        }
    };

    // Sorting an already-ordered tree would still add an undo step; skip it.
    for (int i = 1; i < editNode.getNumChildren(); ++i)
    {
        if (getCanonicalOrderKey (editNode.getChild (i - 1)) > getCanonicalOrderKey (editNode.getChild (i)))
        {
            Comparator c;
            editNode.sort (c, um, true);
            return;
        }
    }
}

} // namespace fervaline_engine
