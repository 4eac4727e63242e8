#pragma once

#include "MidiEditorWindowBase.h"
#include "MidiToolStatus.h"
#include "../MouseHoverDetector.h"

namespace fervaline_engine
{
    class MidiControllerEvent;
    class MidiList;
}

//==============================================================================
/**
    The shared part of the lanes that edit controller events of one type (the type the tool
    status names) as a stepped line. The select tool changes the value in force at the pointer;
    the pencil writes one event per drag step, replacing what lies between the last position
    and this one; the eraser removes the events it passes; the line tool writes a ramp from the
    press to the release, one event per grid step (or per pixel without snapping).

    A gesture that changed events ends with the clip marked changed and a rebuild of the
    playback graph asked for, so that playback follows. Message thread only.
*/
class MidiControllerEditor  : public MidiEditorWindowBase,
                              protected MidiToolStatus::Listener,
                              private MouseHoverDetector
{
public:
    MidiControllerEditor (MidiToolStatus&, MidiStrip&, fervaline_engine::SelectionManager&);
    ~MidiControllerEditor() override;

    /** The rest before the value under the pointer is shown. */
    static constexpr int hoverTimeMs = 400;

    /** True while the tool status shows controllers of a type other than sysex. */
    static bool shouldBeShown (const MidiToolStatus&);

    /** The sequence the lane shows; hovering and painting read it and never make one. */
    virtual fervaline_engine::MidiList* getMidiList() = 0;

    /** The sequence an edit writes into, made when the lane's owner needs one first. */
    virtual fervaline_engine::MidiList* getMidiListForEdit()            { return getMidiList(); }

    virtual juce::Colour getBackgroundColour();

    /** A note-automation lane keeps a band of this height free at its top. */
    static constexpr int noteListBand = 10;

    /** The beats between the last and the current pointer positions, in order, the lower one
        snapped down and the upper one snapped to the nearest line (Ctrl inverts snapping);
        never less than one tick apart. */
    void getDragBeatRange (bool ctrl, double& b1, double& b2) const;

    /** The lane's caption: the controller's number and name, the program's or the note's name. */
    juce::String getCaption() const;

    //==============================================================================
    void mouseDownSelect (const juce::MouseEvent& e) override       { mouseDragSelect (e); }
    void mouseUpSelect (const juce::MouseEvent&) override;
    void mouseDragSelect (const juce::MouseEvent&) override;

    void mouseDownPencil (const juce::MouseEvent& e) override       { mouseDragPencil (e); }
    void mouseUpPencil (const juce::MouseEvent&) override;
    void mouseDragPencil (const juce::MouseEvent&) override;

    void mouseDownEraser (const juce::MouseEvent& e) override       { mouseDragEraser (e); }
    void mouseUpEraser (const juce::MouseEvent&) override           { endGesture(); }
    void mouseDragEraser (const juce::MouseEvent&) override;

    void mouseDownLine (const juce::MouseEvent&) override;
    void mouseUpLine (const juce::MouseEvent&) override;
    void mouseDragLine (const juce::MouseEvent&) override;

    juce::MouseCursor getLineCursor() override                      { return juce::MouseCursor::CrosshairCursor; }

    void clearDragState() override;
    bool isResizableFromTop() override                              { return true; }
    void setHeightProportion (float) override;

    void paint (juce::Graphics&) override;

protected:
    //==============================================================================
    double lineStartBeat = 0.0;
    int lineStartX = -1;
    bool lineActive = false, lineDragStarted = false, changed = false;
    juce::Line<int> lineRect;

    /** The beat of the list at an x of the lane: for a note list from the note's start. */
    double beatAt (int x) const;
    double beatToLaneX (double beat) const;
    int valueAtY (double y) const;
    double yOfValue (int value) const;

    /** The events drawn and edited: of the shown type, for Aftertouch of the shown note only. */
    bool isShownType (int type, int metadata) const;
    fervaline_engine::MidiControllerEvent* findShownEventAt (const fervaline_engine::MidiList&, double beat) const;
    void removeShownEventsBetween (fervaline_engine::MidiList&, double b1, double b2);
    int getMetadataForNewEvents() const;

    void addControllerEventAt (double beat, fervaline_engine::MidiList&);
    void showValueBubble (int x);
    void clearBubble();
    void endGesture();
    void paintSteppedLine (juce::Graphics&, const fervaline_engine::MidiList&, juce::Colour);

private:
    void mouseHovered (int x, int) override                         { showValueBubble (x); }
    void mouseMovedAfterHover() override                            { clearBubble(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerEditor)
};
