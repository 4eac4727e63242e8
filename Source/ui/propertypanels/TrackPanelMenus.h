#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class AudioTrack;
    class Edit;
    class EditViewState;
    class Track;
}

//==============================================================================
/*
    The menus behind the track panel's buttons that act rather than show a value: inserting
    new tracks, opening space or pasting into the selected tracks, clearing or cutting the
    marked region, ghost tracks, rendering the tracks, and the comp groups with their naming
    and removal questions. Each menu is made by a create function (which tests read) and acted
    on by its handle function with the chosen item id (0: dismissed); the show functions put
    it up through ApplicationServices::showMenu and hand on the choice.

    Every choice is one undo step: the handle functions restart the Edit's undo timer. Objects
    that die while a menu or question is open are dropped before the choice is acted on.
    Message thread.
*/
namespace TrackPanelMenus
{
    /** Item ids that stand apart from the counts and indexes the menus otherwise use. */
    enum ItemIDs
    {
        insertFolderTrackID = 99,
        noGhostTracksID = 9999,

        renderReplacingCompID = 1,
        renderCompToNewTrackID = 2,
        addCompGroupID = 5,
        renameCompGroupID = 6,
        removeCompGroupID = 7,
        noCompGroupID = 8,
        firstCompGroupID = 1000
    };

    /** The track counts the insert menu offers, in menu order. */
    const juce::Array<int>& getInsertTrackCounts();

    /** "Insert 1 new track" (1), the folder item (99), a separator, then 2 ... 24. */
    juce::PopupMenu createInsertTracksMenu();

    /** Inserts the chosen number of audio tracks (each after the selection of that moment) or
        one folder track. The undo timer restarts also on dismissal. */
    void handleInsertTracksMenu (int itemID, fervaline_engine::EditViewState&);
    void showInsertTracksMenu (fervaline_engine::EditViewState&);

    //==============================================================================
    /** 1 and 3 clear the region of the selected or of all tracks; 2 and 4 also close the gap. */
    juce::PopupMenu createDeleteMarkedRegionMenu();
    void handleDeleteMarkedRegionMenu (int itemID, fervaline_engine::EditViewState&);
    void showDeleteMarkedRegionMenu (fervaline_engine::EditViewState&);

    //==============================================================================
    /** 1 opens space between the marks (only when they enclose some time), 2 pastes the
        clipboard inserting at the cursor (only when the clipboard holds something). */
    juce::PopupMenu createInsertIntoTracksMenu (const fervaline_engine::EditViewState&);

    /** Acts on the choice; restarts the undo timer also on dismissal. */
    void handleInsertIntoTracksMenu (int itemID, const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);
    void showInsertIntoTracksMenu (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);

    //==============================================================================
    /** The Edit's audio tracks that are not selected, each with its 1-based audio-track number
        as id (ticked for one selected track when it shows that track), then "None" (9999).
        Empty without selected audio tracks. */
    juce::PopupMenu createGhostTracksMenu (const fervaline_engine::SelectableList&);

    /** 9999 clears every selected track's ghosts; a number toggles that track for one selected
        track and adds it to all of several. Numbers of no audio track do nothing. */
    void handleGhostTracksMenu (int itemID, const fervaline_engine::SelectableList&);
    void showGhostTracksMenu (const fervaline_engine::SelectableList&);

    //==============================================================================
    /** The tracks a render covers: the given ones and, for each folder among them, its
        sub-tracks at any depth that are heard (muting by enclosing folders counts); each once. */
    juce::Array<fervaline_engine::Track*> getTracksToRender (const juce::Array<fervaline_engine::Track*>&);

    /** 1 renders to a new track, 2 replaces the tracks. */
    juce::PopupMenu createRenderTrackMenu();

    /** Checks the tracks over the marked region, asks how to use the result and shows the render
        dialog for the tracks. */
    void showRenderTrackMenu (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);

    //==============================================================================
    /** The comp-group menu of the selected audio tracks: the view items, the render items when
        they share a group, add, rename, remove, none and one item per group. Empty without
        selected audio tracks. */
    juce::PopupMenu createCompGroupMenu (const fervaline_engine::SelectableList&, const fervaline_engine::EditViewState&);

    /** Acts on a choice of the comp-group menu; naming asks through a text box (trimmed; a
        blank name becomes "Unnamed"), removing asks first. */
    void handleCompGroupMenu (int itemID, const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);
    void showCompGroupMenu (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);

    /** What the naming question starts with for a new group: "Comp Group" and the number it
        will have. */
    juce::String getDefaultNewCompGroupName (const fervaline_engine::Edit&);

    /** True when the tracks all have the first one's comp group (also for one track or none). */
    bool allTracksShareCompGroup (const juce::Array<fervaline_engine::AudioTrack*>&);
}
