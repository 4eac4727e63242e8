#pragma once

#include "MidiControllerEditor.h"

namespace fervaline_engine
{
    class MidiNote;
}

//==============================================================================
/**
    The lane over (or under) one note of the note editor that edits the note's own controller
    events, the "NA" sequence under the note's state. Its beats count from the note's start.

    The lane only reads the note's automation to draw and to show values: the list (and its "NA"
    node) is made by the first edit, so that moving the mouse over notes leaves the Edit and its
    undo history alone. A list that an edit made and left empty goes again when the lane closes,
    as one undo step of its own.

    Made and owned by the MidiNoteEditorPanel (showNoteAutomation); it finds its note in the
    clip's current take by the note's state, so a note deleted under it just leaves it empty.
    Message thread only.
*/
class MidiNoteAutomationComponent  : public MidiControllerEditor
{
public:
    MidiNoteAutomationComponent (MidiToolStatus&, MidiStrip&, fervaline_engine::SelectionManager&,
                                 const juce::ValueTree& noteState);
    ~MidiNoteAutomationComponent() override;

    const juce::ValueTree& getNoteState() const noexcept                { return noteState; }

    /** The note in the clip's current take, or null once it has gone. */
    fervaline_engine::MidiNote* getNote() const;

    //==============================================================================
    fervaline_engine::MidiList* getMidiList() override;
    fervaline_engine::MidiList* getMidiListForEdit() override;
    juce::Colour getBackgroundColour() override;

    bool isNoteAutomationLane() override                                { return true; }
    double getContentOffsetBeats() override;
    int getAftertouchNoteOverride() override;

    /** The lane's height is the note editor's to choose. */
    bool isResizableFromTop() override                                  { return false; }

    void mouseEnter (const juce::MouseEvent&) override                  {}
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::ValueTree noteState;
    bool madeList = false;

    void toolPropertyChanged (MidiToolStatus&) override                 { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNoteAutomationComponent)
};
