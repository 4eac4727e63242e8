#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TempoCurveEditor;

//==============================================================================
/**
    One drag of a "Displace Curve" or "Scale Curve" row: the tempo editor is held in preview
    mode from the first value of the drag to its end, and the previewed values are written when
    it ends. Each panel that offers the tools keeps one, so that the tempo point panel and the
    whole-curve panel never end each other's drags.

    The end normally comes with the slider's "release" value; the row also ends the gesture on
    mouse-up and when it loses the keyboard focus, so that a release lost on the way (a grab
    taken over, a window closed mid-drag) cannot leave the editor previewing and the next drag
    writing nothing. Message thread only.
*/
class CurveToolGesture
{
public:
    /** Puts the editor in preview mode unless this gesture already holds it there; a gesture
        on another editor is ended first. */
    void begin (TempoCurveEditor&);

    /** Writes the previewed values (endPreviewMode) and forgets the editor; nothing when no
        gesture is active. */
    void end();

    bool isActive() const noexcept;

private:
    juce::Component::SafePointer<TempoCurveEditor> editor;
};
