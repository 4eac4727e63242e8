/*
 * Builds the edit-operations menu in two steps. State::read takes one snapshot of the selection,
 * the clipboard, the tab's view and the audio editor setting; fill then turns that snapshot into
 * items without looking at any live object. Some conditions leave an item out and others only grey
 * it, so a change to a rule has to pick the right one of the two.
 */
#include "EditOpsMenu.h"
#include "EditTab.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../macros/BuiltInCommandTable.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    juce::CommandID commandNamed (const char* acceleratorName)
    {
        auto* command = BuiltInCommandTable::findCommandByAcceleratorName (acceleratorName);
        // An unknown name gives 0, the same value addItem passes for an item without a command.
        return command != nullptr ? command->commandID : 0;
    }

    std::unique_ptr<juce::Drawable> createToolIcon (const juce::Path& shape)
    {
        auto icon = std::make_unique<juce::DrawablePath>();
        icon->setPath (shape);
        icon->setFill (textColour);
        return icon;
    }

    void addItem (juce::PopupMenu& m, const char* text, int id, const char* command, bool enabled)
    {
        addPopupMenuItem (m, TRANS (text), id, command != nullptr ? commandNamed (command) : 0, enabled);
    }
}

//==============================================================================
EditOpsMenu::State EditOpsMenu::State::read (SelectionManager& selection, EditTab* tab, bool withExternalEditor, bool withTools)
{
    State s;
    s.withTools = withTools;
    s.withExternalEditor = withExternalEditor;
    s.hasEditTab = tab != nullptr;

    if (auto* view = tab != nullptr ? tab->getEditViewState() : nullptr)
    {
        s.hasViewState = true;
        // The marks may stand in either order: in at 8.0 and out at 5.0 still gives a length of
        // 3.0.
        s.markedLength = std::abs (view->markOut.get() - view->markIn.get());
    }

    s.anythingSelected = selection.getNumObjectsSelected() > 0;

    auto clips = selection.getSelectedObjectsOf<Clip>();
    s.clipsSelected = ! clips.isEmpty();

    // One clip that uses a source file is enough to set the flag, however many others do not.
    for (auto* c : clips)
        s.selectedClipUsesSourceFile = s.selectedClipUsesSourceFile || c->usesSourceFile();

    // Only the first wave clip of the selection is asked, so a later one with a BWAV time does not
    // bring up the item.
    if (auto* wave = selection.getFirstItemOfType<WaveAudioClip>())
        s.firstWaveClipHasBwavTime = wave->hasBwavTimeReference();

    // With no clipboard instance the three flags keep their false defaults, as for an empty
    // clipboard.
    if (auto* clipboard = Clipboard::getInstance())
    {
        s.clipboardFilled = clipboard->getNumEntries() > 0;
        s.clipboardHasClipSet = clipboard->hasContentOfType ("CLIPSET");
        s.clipboardHasMidiNotes = clipboard->hasContentOfType ("MIDINOTES");
    }

    const juce::File editor (GlobalFunctions::getSettingValue (SettingKeys::audioEditor).toString().trim());

    // A setting that names no existing file leaves externalEditor as the default File, which fill
    // takes as having no editor.
    if (editor.existsAsFile())
        s.externalEditor = editor;

    return s;
}

//==============================================================================
void EditOpsMenu::fill (juce::PopupMenu& m, const State& s)
{
    if (s.withTools)
    {
        const auto& graphics = PredefinedGraphics::getInstance();
        addPopupMenuItem (m, TRANS ("Selection Tool"), selectTool, commandNamed ("midiSelect"), true, createToolIcon (graphics.selectToolShape));
        addPopupMenuItem (m, TRANS ("Pencil Tool"), pencilTool, commandNamed ("midiPencil"), true, createToolIcon (graphics.pencilToolShape));
        addPopupMenuItem (m, TRANS ("Eraser Tool"), eraserTool, commandNamed ("midiEraser"), true, createToolIcon (graphics.eraserToolShape));
        addPopupMenuItem (m, TRANS ("Line Tool"), lineTool, 0, true, createToolIcon (graphics.diagonalLineShape));
        m.addSeparator();
    }

    // Cut also needs an Edit tab; Copy works on any selection, so without a tab Copy can be
    // enabled while Cut is greyed.
    addItem (m, "Cut", cut, "cut", s.anythingSelected && s.hasEditTab);
    addItem (m, "Copy", copy, "copy", s.anythingSelected);

    // The two items labelled "Paste" exclude each other: this one shows with no clip selected, the
    // one with the id pasteOntoSelection only with clips selected. With a clip selected and a clip
    // set on the clipboard, the menu offers ids 10, 11 and 12; with only MIDI notes there, just
    // 10.
    if (! s.clipsSelected)
        addItem (m, "Paste", paste, "paste", s.clipboardFilled);

    // Without a view state the item is absent; with one, a marked length of 0 leaves it visible
    // but greyed.
    if (s.clipsSelected && s.hasViewState)
        addItem (m, "Copy Marked Section", copyMarkedSection, nullptr, s.markedLength > shortestMarkedRegion);

    if (s.clipsSelected && (s.clipboardHasClipSet || s.clipboardHasMidiNotes))
        addItem (m, "Paste", pasteOntoSelection, nullptr, s.clipboardFilled);

    if (s.clipsSelected && s.clipboardHasClipSet)
        addItem (m, "Paste (after selected)", pasteAfterSelection, nullptr, s.clipboardFilled);

    if (! s.clipboardHasMidiNotes)
        addItem (m, "Paste (inserting at cursor position)", pasteInserting, "pasteInsert", s.hasEditTab);

    addItem (m, "Delete", del, "del", s.anythingSelected);

    // Left out rather than greyed when no selected clip uses a source file, hence always enabled
    // when present.
    if (s.selectedClipUsesSourceFile)
        addItem (m, "Delete (also deleting source files)", deleteWithSourceFiles, "delWithSource", true);

    m.addSeparator();
    addItem (m, "Deselect All", deselectAll, "deselectAll", s.anythingSelected);

    if (s.clipsSelected)
    {
        m.addSeparator();
        addCommandItemToMenu (m, commandNamed ("split"));
        addItem (m, "Bring obscured clips to front", bringObscuredClipsToFront, "moveToBack", true);

        // Needs both the caller's request and an editor found by State::read, since the label is
        // made from the editor's file name.
        if (s.withExternalEditor && s.externalEditor != juce::File())
            addPopupMenuItem (m, TRANS ("Edit using") + " " + s.externalEditor.getFileName(), editInExternalEditor,
                              commandNamed ("launchExternalEditor"), true);

        if (s.firstWaveClipHasBwavTime)
            addItem (m, "Set start time to original start time of source BWAV", moveToBwavStartTime, nullptr, true);
    }

    if (s.hasEditTab)
    {
        m.addSeparator();
        addItem (m, "Show clipboard contents", showClipboard, "showClipboard", true);
        addItem (m, "Clear clipboard", clearClipboard, nullptr, s.clipboardFilled);
    }
}
