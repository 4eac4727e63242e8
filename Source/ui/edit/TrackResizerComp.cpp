/*
 * Turns vertical drags on the bar into a new height for one track or a rescaling of them all.
 * mouseDown stores the track's index, bottom edge and height, and mouseDrag works out each step
 * from those stored values, so it relies on a press having recorded them. Holding Alt keeps the
 * bar passive: normal cursor, no highlight, no resizing.
 */
#include "TrackResizerComp.h"
#include "DragStepYield.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

TrackComponentHolder::TrackResizerComp::TrackResizerComp (Track& t, EditViewState& v)
    : track (&t), viewState (v)
{
}

TrackComponentHolder::TrackResizerComp::~TrackResizerComp()
{
    track = nullptr;
}

juce::String TrackComponentHolder::TrackResizerComp::getTooltip()
{
    return TRANS ("Drag with the left button to resize a track.") + "\n"
             + TRANS ("Drag with the right-button to rescale all the tracks") + "$trackresizer";
}

juce::MouseCursor TrackComponentHolder::TrackResizerComp::getMouseCursor()
{
    return juce::ModifierKeys::getCurrentModifiers().isAltDown() ? juce::MouseCursor::NormalCursor
                                                                 : juce::MouseCursor::UpDownResizeCursor;
}

void TrackComponentHolder::TrackResizerComp::paint (juce::Graphics& g)
{
    // A separator returns before the hover test, so it looks the same with the mouse over it.
    if (isSeparator)
    {
        g.fillAll (textColourSoft);
        return;
    }

    g.fillAll (background);

    if (isMouseOver (true) && ! juce::ModifierKeys::getCurrentModifiers().isAltDown())
        g.fillAll (resizerHighlight);
}

void TrackComponentHolder::TrackResizerComp::mouseDown (const juce::MouseEvent& e)
{
    repaint();

    if (e.mods.isAltDown())
        return;

    trackIndex = track->getIndexInEditTrackList();
    // The bottom edge is looked up as the position of index + 1, the same index that mouseDrag
    // moves.
    bottomAtMouseDown = viewState.trackPositionToY (trackIndex + 1);

    // The height the track shows (15 while group-frozen), so that the first step of a drag
    // never jumps: a track frozen on its own keeps its own height.
    heightAtMouseDown = track->getHeight();
}

void TrackComponentHolder::TrackResizerComp::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        return;

    // This is the whole travel since the press, not the step since the last event. It must
    // therefore be added to the stored height: from 60, travels of 5 and then 12 ask for 65 and
    // then 72.
    auto d = juce::roundToInt (e.position.y - e.mouseDownPosition.y);

    // Modifiers are read on each event, so a drag can change mode midway; both starting values
    // were stored at the press.
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isRightButtonDown())
        viewState.moveTrackToY (trackIndex + 1, true, bottomAtMouseDown + d);
    else
        track->setHeight (heightAtMouseDown + d);

    yieldAfterDragStep();
}
