#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/playback/fervaline_TransportControl.h>

namespace fervaline_engine
{
    class SelectedMidiEvents;
    class SelectionManager;
}

class MidiStrip;
class MidiToolStatus;

//==============================================================================
/**
    The base of every panel of a MIDI strip's in-lane editor (notes, velocities, controllers,
    sysex). It routes each mouse gesture to one of the per-tool handlers of the current
    MidiToolStatus tool, keeps the gesture's last positions, and handles what all panels share:
    presses on the edit cursor or beyond the first loop cycle go to the strip's lane, a panel may
    be resized by its top edge, Alt-drag scrolls the track's note range, the cursor follows the
    tool, and a looping clip's loop boundaries are drawn over the panel.

    Each press begins its own undo transaction and holds the transport's graph rebuilds until
    the release, so that a gesture is one undo step and one rebuild.

    Made and owned by the MidiStrip while its editors are shown. Message thread only.
*/
class MidiEditorWindowBase  : public juce::Component
{
public:
    MidiEditorWindowBase (MidiToolStatus&, MidiStrip&, fervaline_engine::SelectionManager&);
    ~MidiEditorWindowBase() override;

    MidiStrip& getStrip() const noexcept                                { return *strip; }
    MidiToolStatus& getToolStatus() const noexcept                      { return *toolStatus; }

    //==============================================================================
    /** A copy of the event, moved back to the end of the first loop cycle when it lies beyond. */
    juce::MouseEvent constrainToEditableRange (const juce::MouseEvent&) const;

    /** False at or right of the panel's width, and beyond the first cycle of a looping clip. */
    bool isInEditableRange (int x) const;

    /** True less than 4 pixels from the edit cursor. */
    bool isNearEditCursor (int x) const;

    /** The x of the end of the clip's first loop cycle. */
    float getFirstLoopCycleEndX() const;

    juce::MouseCursor getCursorForCurrentTool();

    /** Controller values (0..16383) over an area h high, with 2 pixels free at top and bottom. */
    static int yToControllerValue (double y, int h);
    static double controllerValueToY (int value, int h);

    /** The panel's caption in its top-left corner. */
    void drawPanelLabel (juce::Graphics&, const juce::String& text);

    /** The lowest and highest share of the strip a resizable panel may take. */
    static constexpr float minHeightProportion = 0.1f, maxHeightProportion = 0.9f;

    bool isHoldingRebuilds() const noexcept                             { return rebuildHold != nullptr; }

    //==============================================================================
    virtual bool isNoteAutomationLane()                                 { return false; }
    virtual double getContentOffsetBeats()                              { return 0.0; }
    virtual int getAftertouchNoteOverride()                             { return -1; }

    virtual void mouseDownSelect (const juce::MouseEvent&) = 0;
    virtual void mouseUpSelect (const juce::MouseEvent&) = 0;
    virtual void mouseDragSelect (const juce::MouseEvent&) = 0;
    virtual void mouseDoubleClickSelect (const juce::MouseEvent&) {}

    virtual void mouseDownPencil (const juce::MouseEvent&) = 0;
    virtual void mouseUpPencil (const juce::MouseEvent&) = 0;
    virtual void mouseDragPencil (const juce::MouseEvent&) = 0;
    virtual void mouseDoubleClickPencil (const juce::MouseEvent&) {}

    virtual void mouseDownEraser (const juce::MouseEvent&) = 0;
    virtual void mouseUpEraser (const juce::MouseEvent&) = 0;
    virtual void mouseDragEraser (const juce::MouseEvent&) = 0;
    virtual void mouseDoubleClickEraser (const juce::MouseEvent&) {}

    virtual void mouseDownLine (const juce::MouseEvent&) = 0;
    virtual void mouseUpLine (const juce::MouseEvent&) = 0;
    virtual void mouseDragLine (const juce::MouseEvent&) = 0;
    virtual void mouseDoubleClickLine (const juce::MouseEvent&) {}

    virtual juce::MouseCursor getSelectCursor();
    virtual juce::MouseCursor getPencilCursor();
    virtual juce::MouseCursor getEraserCursor();
    virtual juce::MouseCursor getLineCursor();

    /** Forgets the finished gesture; called at the end of every mouse-up. */
    virtual void clearDragState() = 0;

    virtual bool isResizableFromTop()                                   { return false; }
    virtual void setHeightProportion (float)                            {}

    virtual juce::UndoManager* getUndoManager();
    virtual fervaline_engine::SelectedMidiEvents* getSelectedEvents();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;

    /** Draws the loop boundaries; the panels call it after their own contents. */
    void paint (juce::Graphics&) override;

protected:
    //==============================================================================
    MidiToolStatus* toolStatus;
    MidiStrip* strip;
    fervaline_engine::SelectionManager* selectionManager;
    bool overLoopBoundary = false;
    int lastX = 0, lastY = 0, x = 0, y = 0;
    bool altScrolling = false, forwardingToParent = false, resizingFromTop = false;
    int scrollStartOffset = 0, scrollStartY = 0;
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> rebuildHold;

private:
    void updatePositions (const juce::MouseEvent& constrained);
    void forwardToParent (const juce::MouseEvent&, void (juce::Component::*handler) (const juce::MouseEvent&));

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEditorWindowBase)
};
