#pragma once

#include "../../project/fervaline_ProjectItemID.h"

namespace fervaline_engine
{

class Track;

//==============================================================================
/**
    Where a new or moved track goes: into the folder (or other track) named by the parent id,
    right after the sibling named by the preceding id. An invalid parent id means the Edit's
    top level; an invalid preceding id means first among the parent's tracks.

    The ids stay meaningful after the tracks they name have gone: an id naming no track then
    falls back to the top level or to the front. A plain value; message thread.
*/
struct TrackInsertPoint
{
    TrackInsertPoint() = default;
    TrackInsertPoint (ProjectItemID parent, ProjectItemID preceding) noexcept
        : parentTrackID (parent), precedingTrackID (preceding) {}

    bool operator== (const TrackInsertPoint& other) const noexcept
    {
        return parentTrackID == other.parentTrackID && precedingTrackID == other.precedingTrackID;
    }

    bool operator!= (const TrackInsertPoint& other) const noexcept   { return ! operator== (other); }

    ProjectItemID parentTrackID, precedingTrackID;
};

/** The insert point of the two tracks' ids; a null track gives an invalid id. */
TrackInsertPoint makeTrackInsertPoint (const Track* parent, const Track* preceding);

/** The place right before or right after a track, among the siblings of its own parent. */
TrackInsertPoint getTrackInsertPointNextTo (const Track&, bool insertBefore);

} // namespace fervaline_engine
