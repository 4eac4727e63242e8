#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine
{
    class MidiNote;
}

struct SelectedNotesSnapshot;

//==============================================================================
/**
    The panel class of the notes or sysex events selected in a MIDI editor: pitch, velocity,
    mute, start, length and end of the notes as a group, the note tools behind buttons (their
    menus are SelectedNoteTools'), and a sysex event's bytes as hex text and its time. It also
    copies the notes to the clipboard ("MIDINOTES"), deletes and pastes them and moves the
    selection between neighbouring notes.

    Its only state is the reference of a relative velocity drag. Message thread.
*/
class SelectedMidiEventsSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    /** Enters this class for SelectedMidiEvents (with both members at 0). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    /** One "MIDINOTES" entry holding the selected notes' NOTE trees in selection order; sysex
        events are not copied. */
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;

    /** Pastes through the MIDI editor pressed last; false when none is open. */
    bool pasteClipboard (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*) override;

    /** With one selection: 0 up and 1 down to the nearest pitch among the notes overlapping the
        first selected one, 2 left and 3 right to the nearest start at its pitch, 6 every note. */
    void selectOtherObjects (const SelectOtherObjectsParams&) override;

    //==============================================================================
    /** The earliest start and the latest end (Edit seconds) over the selected notes and sysex
        events; (0, 0) without events. */
    static juce::Range<double> getSelectedEventsTimeRange (const SelectedNotesSnapshot&);

    /** The user flag that hides note automation away from the mouse; "Keep on Selected Note" is
        its inverse. */
    static constexpr int autoHideNoteAutomationFlag = 9;

    /** The average velocity when a relative velocity drag began, and the selection manager's
        change count it was taken at (0 asks for a new one). */
    float referenceVelocity = 0.0f;
    int referenceChangeCount = 0;

private:
    // The notes the reference was taken over: an editor keeps one selection object and changes
    // its notes, which the manager's change count does not see.
    juce::Array<const fervaline_engine::MidiNote*> referenceNotes;

    //==============================================================================
    void setVelocity (const SelectedNotesSnapshot&, const juce::var& value);
    void refreshVelocityReference (const SelectedNotesSnapshot&);
};
