#pragma once

#include "ui/automation/ParameterisableDragDropSource.h"
#include "ui/edit/DragFocusKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class AutomatableParameter;
    class Track;
}

//==============================================================================
/**
    The base of the small lettered buttons in the corner of an automation curve editor ("A", "+",
    "-"): draws the letter in bold italic on the button colour, runs clicked() on a release
    without a drag, and, when draggable, carries "automatableParamDrag" after 5 pixels so that a
    drop on a plug-in or a control hands the button a parameter.

    Made and placed by the curve editor. Message thread only.
*/
class AutomationButtonBase  : public juce::Component,
                              public ParameterisableDragDropSource
{
public:
    /** iconText: the letter drawn, inset: the room kept around it on every side. */
    AutomationButtonBase (fervaline_engine::Track*, bool draggable, const juce::String& iconText, float inset);
    ~AutomationButtonBase() override;

    static constexpr int dragThreshold = 5;
    static constexpr int dragImageSize = 20;

    fervaline_engine::Track* getTrack() const noexcept      { return track; }
    bool hasStartedDrag() const noexcept                    { return dragStarted; }

    /** A click's action; the base runs onClick. */
    virtual void clicked();

    std::function<void()> onClick;

    /** True once any automation button of this run has been dropped on a target. */
    static bool hasEverBeenDraggedOntoTarget() noexcept;

    /** The icon's letters as a path laid out from (0, 0), in the face the buttons use. */
    static juce::Path createGlyphPath (const juce::String& text);

    /** The picture that follows the mouse while a button is dragged. */
    juce::Image createDragImage() const;

    //==============================================================================
    void draggedOntoTarget() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override     { repaint(); }
    void mouseExit (const juce::MouseEvent&) override      { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** The modifier keys of the release that made the current click. */
    juce::ModifierKeys getClickModifiers() const noexcept  { return clickModifiers; }

    /** False for a parameter of another Edit (a drop from another window), which a track of
        this one cannot show. */
    bool isOfSameEdit (const fervaline_engine::AutomatableParameter&) const;

    /** Refuses a parameter an LFO modulates with the "Error" box; true when it was refused. */
    static bool refuseIfModulated (fervaline_engine::AutomatableParameter&);

private:
    fervaline_engine::Track* track;
    const bool draggable;
    const juce::String iconText;
    const float inset;
    juce::Path iconPath;
    bool dragStarted = false;
    DragFocusKeeper focusKeeper;
    juce::ModifierKeys clickModifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationButtonBase)
};
