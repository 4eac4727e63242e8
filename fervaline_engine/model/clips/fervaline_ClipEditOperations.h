#pragma once

#include "../../selection/fervaline_Selectable.h"

namespace fervaline_engine
{

class Edit;
class EditViewState;
class SelectionManager;
class Track;
class TrackItem;

//==============================================================================
/*
    The clip menu's editing commands on a selection of clips: moving them to their neighbours
    or the edit cursor, clearing or deleting the marked region of them, splitting them, and
    flattening the automation under clips that are about to be deleted.

    They change clips only through the clips' position setters and the clip tracks' editing
    operations, so every change goes through the Edit's undo manager. Objects of the selection
    that are not clips or collection clips are ignored. Message thread only.
*/

/** The selected objects without duplicates, each collection clip followed by its live members. */
SelectableList expandCollectionClips (const SelectableList& selection);

/** The Edit of the first clip or collection clip of the selection, or null. */
Edit* getEditOfFirstClip (const SelectableList& selection);

//==============================================================================
/** The four ways moveSelectedClips moves the selected clips; the numbers are the menu's. */
enum class ClipMoveMode
{
    meetPreviousClip = 1,   // per track, the first selected clip meets the end of the clip before it
    meetNextClip     = 2,   // per track, the last selected clip meets the start of the clip after it
    startToCursor    = 3,   // the earliest start of the selection goes to the cursor
    endToCursor      = 4    // the latest end of the selection goes to the cursor
};

/** The clip menu's text for a mode. */
juce::String getMenuText (ClipMoveMode);

/** Moves the selected clips (and the members of selected collection clips), keeping their lengths. */
void moveSelectedClips (const SelectableList& selection, EditViewState&, ClipMoveMode);

//==============================================================================
/** The clip menu's text for one of the three uses of editSelectedClipsBetweenMarks. */
juce::String getMarkedRegionMenuText (bool closeGap, bool wholeTracks);

/** Cuts the marked region (from the earlier mark to the later) out of the manager's selected
    clips. With closeGap the clips that start after the region's middle move left by its length:
    the clips selected afterwards, or with wholeTracks every clip of the tracks that were cut.
    Shows a bubble and does nothing when no selected clip overlaps the region. */
void editSelectedClipsBetweenMarks (SelectionManager&, EditViewState&, bool closeGap, bool wholeTracks);

/** Splits every selected clip that the time lies inside and adds the new right-hand pieces to
    the manager's selection. Shows a bubble and does nothing when no clip is cut. */
void splitSelectedClipsAt (SelectionManager&, const SelectableList& selection, double time);

//==============================================================================
/** A time range on one track. */
struct TrackTimeRange
{
    double start = 0.0, end = 0.0;
    Track* track = nullptr;
};

/** The ranges the items cover, built item by item: an item widens the first range of its track
    that it overlaps or touches (within 0.1 ms), else starts a new one. Ranges are not merged
    with each other afterwards. */
juce::Array<TrackTimeRange> getClipRangesPerTrack (const juce::Array<TrackItem*>& items);

/** Called before selected clips are deleted while the Edit's automation is locked: the
    automation of the track plug-ins under them is replaced by a hold of its value at the start
    of each range and a step to its value at the end. Nothing unless the first selected object
    is a clip of an Edit whose "automationLocked" is set. */
void flattenAutomationUnderClips (const SelectableList& selection);

} // namespace fervaline_engine
