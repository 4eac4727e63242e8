#pragma once

#include "MidiEditorWindowBase.h"
#include "MidiNoteAutomationComponent.h"
#include "MidiToolStatus.h"
#include "../edit/trackitems/MidiStrip.h"

namespace fervaline_engine
{
    class AudioTrack;
    class MidiNote;
}

class MidiPopoutKeyboard;

//==============================================================================
/**
    The piano-roll panel of a MIDI strip: the key rows, the beat grid and the notes of the
    clip's current take, edited with the four tools. The pencil (and the select tool on a note)
    adds a note where nothing lies, and drags a note to move it (the selection with it), its edges
    to resize it, Ctrl to copy and Shift to set velocities; the select tool draws a marquee
    elsewhere; the eraser deletes what it passes; the line tool draws a staircase of notes.

    Which note lies at which y is the track row's note view (TrackComponent); which beat at which
    x is the strip's. Made and owned by the MidiStrip while its editors show. Message thread only.
*/
class MidiNoteEditorPanel  : public MidiEditorWindowBase,
                             private MidiToolStatus::Listener,
                             private MidiStrip::Listener
{
public:
    MidiNoteEditorPanel (MidiToolStatus&, MidiStrip&, fervaline_engine::SelectionManager&);
    ~MidiNoteEditorPanel() override;

    enum class NoteDragMode
    {
        none = 0,
        move,
        copy,
        resizeStart,
        resizeEnd,
        setVelocity
    };

    /** A note narrower than this can only be moved, copied or re-velocitied. */
    static constexpr int minWidthForResizing = 16;

    /** The reach of a note's edges for resizing. */
    static constexpr int edgeReach = 8;

    /** The most notes one stroke of the line tool adds. */
    static constexpr int maxNotesPerLine = 10000;

    //==============================================================================
    int getNoteRowHeight() const;
    int yToNoteNumber (int y) const;

    /** The bottom edge of the note's row; noteNumberToY (n + 1) is its top. */
    int noteNumberToY (int note) const;

    /** The note of the current take at the row of y whose quantised range includes the beat of x. */
    fervaline_engine::MidiNote* findNoteAt (int x, int y) const;

    /** The notes that meet the rectangle (last to first in beat order). */
    void findNotesInRegion (juce::Array<fervaline_engine::MidiNote*>&, int x, int y, int w, int h) const;

    NoteDragMode getDragMode() const noexcept                   { return dragMode; }

    //==============================================================================
    /** Shows the automation lane of a note (an invalid state hides it); the same note keeps it. */
    void showNoteAutomation (const juce::ValueTree& note);

    /** Deletes the lane, unless it follows the mouse and the mouse is over it. */
    void hideNoteAutomation();

    /** Ten note rows high, above the note (below it near the top), from its start to its end. */
    void layoutNoteAutomation();

    MidiNoteAutomationComponent* getNoteAutomationLane() const noexcept { return automationLane.get(); }

    /** The user's choice that the lane follows the note under the mouse rather than the selection. */
    static bool isAutoHidingNoteAutomation();

    //==============================================================================
    void mouseDownSelect (const juce::MouseEvent&) override;
    void mouseUpSelect (const juce::MouseEvent&) override;
    void mouseDragSelect (const juce::MouseEvent&) override;
    void mouseDoubleClickSelect (const juce::MouseEvent&) override;

    void mouseDownPencil (const juce::MouseEvent&) override;
    void mouseUpPencil (const juce::MouseEvent&) override;
    void mouseDragPencil (const juce::MouseEvent&) override;
    void mouseDoubleClickPencil (const juce::MouseEvent&) override;

    void mouseDownEraser (const juce::MouseEvent&) override;
    void mouseUpEraser (const juce::MouseEvent&) override       {}
    void mouseDragEraser (const juce::MouseEvent&) override;

    void mouseDownLine (const juce::MouseEvent&) override;
    void mouseUpLine (const juce::MouseEvent&) override;
    void mouseDragLine (const juce::MouseEvent&) override;

    juce::MouseCursor getSelectCursor() override;
    juce::MouseCursor getPencilCursor() override;
    juce::MouseCursor getLineCursor() override                  { return juce::MouseCursor::CrosshairCursor; }

    void clearDragState() override;
    void paint (juce::Graphics&) override;
    void resized() override                                     { layoutNoteAutomation(); }
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    //==============================================================================
    struct NoteAtPress
    {
        double start, length;
        int note;
    };

    int downNote = 0;
    double downBeat = 0.0, dragNoteStartBeat = 0.0;
    juce::ValueTree dragNote;
    int dragStartX = 0, dragEndX = 0, dragStartY = 0, dragEndY = 0;
    NoteDragMode dragMode = NoteDragMode::none;
    bool dragStarted = false, noteCreated = false, noteClicked = false, lineActive = false;
    bool selectedOnPress = false, firstClickCreatedNote = false;
    juce::Array<fervaline_engine::MidiNote*> selectionAtPress;
    juce::Array<NoteAtPress> atPress;
    fervaline_engine::AudioTrack* track = nullptr;
    std::unique_ptr<MidiNoteAutomationComponent> automationLane;

    void toolPropertyChanged (MidiToolStatus&) override;
    void stripViewChanged() override                            { layoutNoteAutomation(); repaint(); }

    fervaline_engine::MidiList& getNotes() const;
    MidiPopoutKeyboard* getPopoutKeyboard() const;
    fervaline_engine::MidiNote* getDragNote() const;
    fervaline_engine::MidiNote* addNoteAt (int x, int y);
    void dragBehaviourSelector (const juce::MouseEvent&);
    void performNoteDrag (NoteDragMode, const juce::MouseEvent&);
    double getDragOffsetBeats (const juce::MouseEvent&) const;
    void playGuideNote (const fervaline_engine::MidiNote&);
    void scrollIfNeeded (const juce::MouseEvent&);
    void dragMarquee (const juce::MouseEvent&);
    juce::Rectangle<int> getDragRect() const;
    bool hasMovedSincePress (const juce::MouseEvent&) const;

    void paintKeyRows (juce::Graphics&, int right);
    void paintBeatLines (juce::Graphics&, int right);
    void paintNotes (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNoteEditorPanel)
};
