/*
 * Keeps a counted list of member clips and the time range they cover. Adding or removing members
 * leaves the range as it was, so updateRange() has to follow. Holding a reference keeps a clip
 * object in memory after it has left its track, which is why getClip() checks the clip's tree as
 * well.
 */
#include "fervaline_CollectionClip.h"
#include "fervaline_Clip.h"
#include "../tracks/fervaline_Track.h"

namespace fervaline_engine
{

// The collection's own id is never registered: it is not stored and not found by id.
CollectionClip::CollectionClip (Track& t, ProjectItemID gid)
    : TrackItem (t.edit, {}, Type::collection), track (t), groupID (gid)
{
}

CollectionClip::~CollectionClip()
{
    // Done here and not left to the base, while the object is still a whole CollectionClip.
    notifyListenersOfDeletion();
}

Track* CollectionClip::getTrack() const
{
    return &track;
}

Clip* CollectionClip::getClip (int index) const
{
    if (auto* c = clips[index].get())
        if (c->state.getParent().isValid())     // still on a track: alive for the model
            return c;

    return nullptr;
}

bool CollectionClip::containsClip (const Clip* c) const
{
    return clips.contains (c);
}

void CollectionClip::addClip (Clip* c)
{
    if (c != nullptr && ! clips.contains (c))
        clips.add (c);
}

void CollectionClip::removeClip (Clip* c)
{
    if (! locked)
        clips.removeObject (c);
}

bool CollectionClip::removeClipWithID (ProjectItemID clipID)
{
    if (locked)
        return false;

    for (int i = 0; i < clips.size(); ++i)
    {
        if (clips.getObjectPointerUnchecked (i)->itemID == clipID)
        {
            clips.remove (i);
            return true;
        }
    }

    return false;
}

void CollectionClip::updateRange()
{
    if (clips.isEmpty())
        return;

    // The first member seeds both ends; starting from zero would stretch clips at 4 to 6 into 0 to
    // 6.
    auto start = clips.getFirst()->getStart();
    auto end = clips.getFirst()->getEnd();

    for (auto* c : clips)
    {
        start = juce::jmin (start, c->getStart());
        end = juce::jmax (end, c->getEnd());
    }

    range = { start, end };
}

void CollectionClip::dropMember (int index)
{
    clips.remove (index);
}

} // namespace fervaline_engine
