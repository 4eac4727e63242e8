#pragma once

#include "fervaline_Clip.h"

namespace fervaline_engine
{

/** The clip for a CLIP node: the live clip already registered under the node's "mediaId"
    (so a clip keeps its identity across moves and undo), else a new, initialised object of the
    class its "type" names. A missing or invalid "mediaId" gets a new id in the project first
    (written without undo). Types that name no clip class give null; the node stays as it came.

    Called by a clip track's clip list, on the thread that changes the Edit's tree. */
Clip::Ptr createClipFromState (const juce::ValueTree& clipState, ClipTrack&, int projectNumber);

} // namespace fervaline_engine
