#pragma once

#include "MidiEditorWindowBase.h"
#include "MidiToolStatus.h"
#include "../MouseHoverDetector.h"

namespace fervaline_engine
{
    class MidiList;
    class MidiNote;
}

//==============================================================================
/**
    The velocity panel below a MIDI strip's note editor: every note of the clip as a stem whose
    height is its velocity. The select tool drags the velocity of the note nearest the press (the
    selected notes by the same amount, or with a modifier that note alone); the pencil sets the
    velocities along the line it draws; the line tool sets them along a straight line from the
    press to the release. While notes are selected, only they change.

    Shown while the tool status shows velocities. Made and owned by the MidiStrip while its
    editors show. Message thread only.
*/
class MidiVelocityEditorPanel  : public MidiEditorWindowBase,
                                 private MidiToolStatus::Listener,
                                 private MouseHoverDetector
{
public:
    MidiVelocityEditorPanel (MidiToolStatus&, MidiStrip&, fervaline_engine::SelectionManager&);
    ~MidiVelocityEditorPanel() override;

    /** The rest before the velocity under the pointer is shown. */
    static constexpr int hoverTimeMs = 400;

    //==============================================================================
    /** The note of the current take whose quantised start lies nearest the beat of x, within
        tolerance pixels either side; only selected notes count while any are selected. */
    fervaline_engine::MidiNote* findNoteNear (int x, int tolerance) const;

    /** Sets the velocities of the notes starting from the earlier of the two beats up to (not
        including) the later one along the straight line between the two heights, as the
        selection allows. */
    void applyVelocityLine (int y1, int y2, double beat2, double beat1);

    /** The velocity a height of the panel stands for, and back. */
    static int yToVelocity (double y, int height);
    static double velocityToY (int velocity, int height);

    //==============================================================================
    void mouseDownSelect (const juce::MouseEvent&) override;
    void mouseUpSelect (const juce::MouseEvent&) override;
    void mouseDragSelect (const juce::MouseEvent&) override;

    void mouseDownPencil (const juce::MouseEvent&) override;
    void mouseUpPencil (const juce::MouseEvent&) override;
    void mouseDragPencil (const juce::MouseEvent&) override;

    void mouseDownEraser (const juce::MouseEvent&) override;
    void mouseUpEraser (const juce::MouseEvent&) override          {}
    void mouseDragEraser (const juce::MouseEvent&) override        {}

    void mouseDownLine (const juce::MouseEvent&) override;
    void mouseUpLine (const juce::MouseEvent&) override;
    void mouseDragLine (const juce::MouseEvent&) override;

    juce::MouseCursor getLineCursor() override                     { return juce::MouseCursor::CrosshairCursor; }
    juce::MouseCursor getEraserCursor() override                   { return juce::MouseCursor::NormalCursor; }

    void clearDragState() override                                 {}
    bool isResizableFromTop() override                             { return true; }
    void setHeightProportion (float) override;

    void paint (juce::Graphics&) override;

private:
    //==============================================================================
    double currentBeat = 0.0, lineStartBeat = 0.0;
    int currentY = 0, lineStartY = 0;
    juce::ValueTree grabbedNote;   // the state, so that a note deleted mid-drag is simply gone
    bool lineActive = false;

    void toolPropertyChanged (MidiToolStatus&) override;
    void mouseHovered (int x, int y) override;
    void mouseMovedAfterHover() override;

    fervaline_engine::MidiList& getNotes() const;
    double beatAt (int x) const;
    float beatToPanelX (double beat) const;
    void dragGrabbedVelocity (const juce::MouseEvent&);
    void updateVisibility();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiVelocityEditorPanel)
};
