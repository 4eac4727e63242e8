#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Clip;
    class EditViewState;
    class SelectionManager;
}

//==============================================================================
/*
    The menus behind the clip panel's action buttons: selecting related clips, splitting,
    moving, copying the marked section, deleting, grouping, and setting the Edit's tempo from a
    clip's length. Each menu is made by a create function (which tests read) and acted on by its
    handle function with the chosen item id (0: dismissed, nothing happens); the show functions
    put the menu up through ApplicationServices::showMenu and hand on the choice.

    Objects that die while a menu is open are dropped from the selection before anything is
    done with the choice. Every change goes through the Edit's undo manager. Message thread.
*/
namespace ClipPanelMenus
{
    /** "Select Clips": ids 10, 1-3, 11-14, 4, 5, 6 and (for one linked clip) 15. */
    juce::PopupMenu createSelectClipsMenu (fervaline_engine::EditViewState&, const fervaline_engine::SelectableList&);

    /** Adds the clips the item picks to the view state's selection manager; with replace, the
        manager is cleared first. */
    void handleSelectClipsMenu (int itemID, bool replace, fervaline_engine::EditViewState&, const fervaline_engine::SelectableList&);

    /** Shift or Ctrl held when the menu opens replaces the selection. */
    void showSelectClipsMenu (fervaline_engine::EditViewState&, const fervaline_engine::SelectableList&);

    //==============================================================================
    /** 1 at the cursor, 2 at the earlier mark, 3 at the later mark. */
    juce::PopupMenu createSplitClipsMenu();
    void handleSplitClipsMenu (int itemID, const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);
    void showSplitClipsMenu (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);

    /** Modes 1-4 of moveSelectedClips; offered only when the first object is a clip or a
        collection clip. */
    juce::PopupMenu createMoveClipsMenu();
    void handleMoveClipsMenu (int itemID, fervaline_engine::EditViewState&, const fervaline_engine::SelectableList&);
    void showMoveClipsMenu (fervaline_engine::EditViewState&, const fervaline_engine::SelectableList&);

    /** Replaces the clipboard with the selected clips' parts between the marks; says so when
        there are none (the clipboard is then empty). */
    void copyMarkedSectionToClipboard (fervaline_engine::EditViewState&, const fervaline_engine::SelectableList&);

    //==============================================================================
    /** "Delete": 1 (and 2 when a clip uses a source file), 11, 14, 15, 12 and 13. */
    juce::PopupMenu createDeleteClipsMenu (const fervaline_engine::SelectableList& expandedSelection);
    void handleDeleteClipsMenu (int itemID, fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&,
                                const fervaline_engine::SelectableList& expandedSelection);
    void showDeleteClipsMenu (fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&,
                              const fervaline_engine::SelectableList& expandedSelection);

    /** Removes the clips and, after asking, trashes the source files of the wave clips among
        them; a source that another clip or Edit still uses is kept, and the question names it. */
    void deleteClipsAndMaterial (const fervaline_engine::SelectableList& expandedSelection);

    /** Gives the selected clips one new group id, and selects the group clip that results. */
    void groupSelectedClips (const fervaline_engine::SelectableList&);

    //==============================================================================
    /** The tempo that a beat of b seconds gives. */
    inline double getBpmForBeatLength (double secondsPerBeat)    { return 60.0 / secondsPerBeat; }

    /** The one tempo range the auto-tempo items offer and apply. */
    constexpr double minimumAutoTempo = 20.0, maximumAutoTempo = 300.0;

    /** "Set Edit Tempo": sub-menus for the clip's length (ids 1, 2, 4, 5, 8, 12) and the marked
        region (101 ... 112). Empty when a tempo change lies inside the clip. */
    juce::PopupMenu createAutoTempoMenu (fervaline_engine::Clip&, fervaline_engine::EditViewState&);
    void handleAutoTempoMenu (int itemID, fervaline_engine::Clip&, fervaline_engine::EditViewState&);
    void showAutoTempoMenu (fervaline_engine::Clip&, fervaline_engine::EditViewState&);

    /** The selected objects that are still alive. */
    fervaline_engine::SelectableList withoutDeadObjects (const fervaline_engine::SelectableList&);
}
