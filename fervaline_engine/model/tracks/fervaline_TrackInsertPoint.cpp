/*
 * Turns track pointers into a place made of ids. A place can only name the sibling in front, so
 * "before a track" becomes "after its predecessor": among A, B, C, before C names B, and before A
 * names no sibling.
 */
#include "fervaline_TrackInsertPoint.h"
#include "fervaline_Track.h"
#include "../edit/fervaline_Edit.h"

namespace fervaline_engine
{

TrackInsertPoint makeTrackInsertPoint (const Track* parent, const Track* preceding)
{
    return { parent != nullptr ? parent->itemID : ProjectItemID(),
             preceding != nullptr ? preceding->itemID : ProjectItemID() };
}

TrackInsertPoint getTrackInsertPointNextTo (const Track& track, bool insertBefore)
{
    auto* parent = track.getParentTrack();

    if (! insertBefore)
        return makeTrackInsertPoint (parent, &track);

    auto siblings = parent != nullptr ? parent->getAllSubTracks (false)
                                      : track.edit.getTopLevelTracks();

    auto i = siblings.indexOf (const_cast<Track*> (&track));
    return makeTrackInsertPoint (parent, i > 0 ? siblings[i - 1] : nullptr);
}

} // namespace fervaline_engine
