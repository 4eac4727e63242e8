#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace fervaline_engine
{
    class EditViewState;
    class MidiClip;
    class MidiNote;
    class MidiSysexEvent;
    class SelectedMidiEvents;
    class SelectionManager;
}

struct RenderRequest;

//==============================================================================
/**
    One MIDI-event selection as the notes panel acts on it: the selection, its clip and copies
    of its events that are still in the clip's current take, in selection order.

    Menus and dialogs run modal loops in which notes, the selection or the clip may go; a setter
    takes a new snapshot after each of them and acts on that one. A small value type; message
    thread.
*/
struct SelectedNotesSnapshot
{
    /** Empty (not valid) unless the object is a live selection of a live MIDI clip. */
    static SelectedNotesSnapshot take (fervaline_engine::Selectable*);

    /** The same selection taken again, or an empty snapshot when it or its clip has gone. */
    SelectedNotesSnapshot retake() const;

    bool isValid() const noexcept           { return events != nullptr && clip != nullptr; }

    fervaline_engine::SelectedMidiEvents* events = nullptr;
    fervaline_engine::MidiClip* clip = nullptr;
    juce::Array<fervaline_engine::MidiNote*> notes;
    juce::Array<fervaline_engine::MidiSysexEvent*> sysexes;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::Selectable> safeEvents;
};

//==============================================================================
/**
    The note tools of the selected notes panel: each menu is made by a create function and acted
    on by an apply function, so that tests need no modal loop. The apply functions take the
    snapshot made after the menu closed and change the notes through the clip's Edit and its undo
    manager; an item id of 0 (a dismissed menu) or one the menu does not hold changes nothing.

    Static functions only; message thread.
*/
struct SelectedNoteTools
{
    //==============================================================================
    /** "+1 octave" (12) .. "-1 octave" (-12): the id is the pitch change. */
    static juce::PopupMenu createTransposeMenu();
    static void applyTransposeChoice (int itemID, const SelectedNotesSnapshot&);

    //==============================================================================
    /** Four sub-menus (base ids 100 starts, 200 lengths, 300 starts keeping ends, 400 ends
        keeping starts), each listing the grids from "1 beat" (base + 12) to "(none)" (base + 0). */
    static juce::PopupMenu createQuantiseMenu();
    static void applyQuantiseChoice (int itemID, const SelectedNotesSnapshot&);

    /** The new start and length in clip beats of one note (start t, length u, both in beats from
        the clip's content start m) for a quantise item, with the grid step in beats. */
    struct NoteTimes { double start, length; };
    static NoteTimes quantiseNoteTimes (int itemID, double gridBeats, double contentStartBeat, NoteTimes);

    //==============================================================================
    /** The groove templates by name (ids 1.. in the manager's order), then "Edit groove
        templates..." (9999). */
    static juce::PopupMenu createGrooveMenu();
    static void applyGrooveChoice (int itemID, const SelectedNotesSnapshot&);
    static constexpr int editGroovesId = 9999;

    //==============================================================================
    /** 1 lengths, 2 velocities to their average. */
    static juce::PopupMenu createEqualiseMenu();
    static void applyEqualiseChoice (int itemID, const SelectedNotesSnapshot&);

    /** 1 vertically (pitches), 2 horizontally (times) within the notes' span. */
    static juce::PopupMenu createMirrorMenu();
    static void applyMirrorChoice (int itemID, const SelectedNotesSnapshot&);

    /** Equalise and mirror need two notes: false (with a bubble) with fewer. */
    static bool checkAtLeastTwoNotes (const SelectedNotesSnapshot&);

    //==============================================================================
    /** 5 every note of the clip; notes sharing the pitch (1), start (2), length (3) or velocity (4)
        of any selected note; starts and lengths within one tick count as the same. */
    static juce::PopupMenu createSelectMenu();
    static void applySelectChoice (int itemID, const SelectedNotesSnapshot&);

    /** The notes of the current take (in start order) that the select item adds to the selected
        ones, in start order, without those already selected. Sorts the selected values once, so
        it takes n log n for n notes. */
    static juce::Array<fervaline_engine::MidiNote*> findRelatedNotes (int itemID, const juce::Array<fervaline_engine::MidiNote*>& selected,
                                                                      const juce::Array<fervaline_engine::MidiNote*>& allInStartOrder);

    /** Makes the notes the selection's notes, in the manager holding it (one change). */
    static void replaceSelectedNotes (const SelectedNotesSnapshot&, const juce::Array<fervaline_engine::MidiNote*>&);

    //==============================================================================
    /** Each note to process reaches the start of the next target note (selected notes when more
        than one is selected, else every note of the clip); the last note of the clip ends at the
        content length. */
    static void makeNotesLegato (const SelectedNotesSnapshot&);

    //==============================================================================
    /** 1 renders the selected notes, 2 also replaces the rendered region of the clip. */
    static juce::PopupMenu createRenderMenu();

    /** How the render dialog is shown: GeneralExporter's modal dialog (tests put their own). */
    using ExportDialogRunner = std::function<void (fervaline_engine::EditViewState&, RenderRequest&)>;
    static ExportDialogRunner& getExportDialogRunner();

    /** Renders only the selected notes (the clip's events to render are set for the dialog and
        cleared when it closes, however it closes) and puts the result into the Edit: over the
        notes' range when silence is removed, else over the clip's range. */
    static void applyRenderChoice (int itemID, const SelectedNotesSnapshot&, fervaline_engine::EditViewState&);

    //==============================================================================
    /** The bytes of a typed sysex message: hex digit pairs (other characters are skipped), F0
        first, F7 last and data bytes below 0x80 between. None for anything else. */
    static std::optional<juce::MemoryBlock> parseSysexHexText (const juce::String&);

    /** Replaces the first selected sysex event's bytes; refuses other text with a bubble. */
    static bool setSysexDataFromHexText (const SelectedNotesSnapshot&, const juce::String& text);

    //==============================================================================
    /** The translated bubble texts. */
    static juce::String getNoNotesMessage();
    static juce::String getTwoNotesMessage();
    static juce::String getBadSysexMessage();
};
