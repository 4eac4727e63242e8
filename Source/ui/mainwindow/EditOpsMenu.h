#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class SelectionManager;
}

class EditTab;

//==============================================================================
/**
    The edit-operations menu of a tab's selection: the MIDI tools (for the MIDI editor), cut,
    copy, paste and delete, the pastes and commands that need a selected clip, and the
    clipboard's own items (with an Edit tab). The "Clipboard" button, the clips' right-click
    menus and the MIDI editor strip show it.

    Which items stand in the menu and which are enabled follows from a State read once when the
    menu is made, so the rules are tested on plain values; carrying out a choice is the tab's
    (TabWithMenu::handleEditOpsMenuResult, EditTab's for the Edit's own ids).

    Message thread only.
*/
struct EditOpsMenu
{
    /** The item ids (the "split" item carries its command's id instead). */
    enum ItemID
    {
        cut = 1,
        copy = 2,
        paste = 3,
        del = 4,
        copyMarkedSection = 5,
        deleteWithSourceFiles = 6,
        deselectAll = 7,
        pasteOntoSelection = 10,
        pasteAfterSelection = 11,
        pasteInserting = 12,
        bringObscuredClipsToFront = 14,
        editInExternalEditor = 15,
        showClipboard = 16,
        moveToBwavStartTime = 17,
        selectTool = 20,
        pencilTool = 21,
        eraserTool = 22,
        lineTool = 24,
        clearClipboard = 30
    };

    /** What the menu depends on. */
    struct State
    {
        bool withTools = false, withExternalEditor = false;
        bool hasEditTab = false, hasViewState = false;

        bool anythingSelected = false, clipsSelected = false;
        bool selectedClipUsesSourceFile = false;
        bool firstWaveClipHasBwavTime = false;

        bool clipboardFilled = false, clipboardHasClipSet = false, clipboardHasMidiNotes = false;

        /** The length of the marked region of the tab's view (0 without one). */
        double markedLength = 0.0;

        /** The external audio editor ("audioEditor") when that names an existing file. */
        juce::File externalEditor;

        /** Reads the state of the selection, the clipboard, the tab (null for none: the Projects
            tab) and the settings. */
        static State read (fervaline_engine::SelectionManager&, EditTab*, bool withExternalEditor, bool withTools);
    };

    /** Appends the items for the state, in the menu's order. */
    static void fill (juce::PopupMenu&, const State&);

    /** The shortest marked region worth copying. */
    static constexpr double shortestMarkedRegion = 1.0e-6;
};
