#pragma once

#include "MidiEditorWindowBase.h"
#include "MidiToolStatus.h"
#include "../MouseHoverDetector.h"

namespace fervaline_engine
{
    class MidiSysexEvent;
}

//==============================================================================
/**
    The system-exclusive panel below a MIDI strip's note editor: the clip's sysex events as
    diamonds along the time line. The select tool picks and moves them (on the snap grid unless
    Ctrl is held), the pencil does the same or adds a new empty event where none lies, and the
    eraser removes what it passes.

    It takes the controller panel's place while the tool status shows controllers of the type
    "SysEx Events". Made and owned by the MidiStrip while its editors show. Message thread only.
*/
class MidiSysexEditorPanel  : public MidiEditorWindowBase,
                              private MidiToolStatus::Listener,
                              private MouseHoverDetector
{
public:
    MidiSysexEditorPanel (MidiToolStatus&, MidiStrip&, fervaline_engine::SelectionManager&);
    ~MidiSysexEditorPanel() override;

    /** True while the tool status shows the controllers of the sysex type. */
    static bool shouldBeShown (const MidiToolStatus&);

    /** The event of the current take nearest the beat of x, within tolerance pixels either side. */
    fervaline_engine::MidiSysexEvent* findEventNear (int x, int tolerance) const;

    //==============================================================================
    void mouseDownSelect (const juce::MouseEvent&) override;
    void mouseUpSelect (const juce::MouseEvent&) override           {}
    void mouseDragSelect (const juce::MouseEvent&) override;

    void mouseDownPencil (const juce::MouseEvent&) override;
    void mouseUpPencil (const juce::MouseEvent&) override           {}
    void mouseDragPencil (const juce::MouseEvent&) override;

    void mouseDownEraser (const juce::MouseEvent&) override;
    void mouseUpEraser (const juce::MouseEvent&) override           {}
    void mouseDragEraser (const juce::MouseEvent&) override;

    void mouseDownLine (const juce::MouseEvent&) override           {}
    void mouseUpLine (const juce::MouseEvent&) override             {}
    void mouseDragLine (const juce::MouseEvent&) override           {}

    void clearDragState() override                                  { dragEvent = {}; }
    bool isResizableFromTop() override                              { return true; }
    void setHeightProportion (float) override;

    void paint (juce::Graphics&) override;

private:
    //==============================================================================
    juce::ValueTree dragEvent;

    void toolPropertyChanged (MidiToolStatus&) override;
    void mouseHovered (int, int) override                           {}
    void mouseMovedAfterHover() override;

    double beatAt (int x) const;
    bool pickEventAt (const juce::MouseEvent&);
    void dragEventTo (const juce::MouseEvent&);
    void eraseEventAt (int x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSysexEditorPanel)
};
