/*
 * Links an editable time display with the view's cursor and the transport, in both directions.
 * Cursor changes arrive through the listened value and are written to the display, while an edit
 * passes through the begin, change and end hooks, which send the displayed time to the transport.
 */
#include "CurrentTimeDisplay.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

CurrentTimeDisplay::CurrentTimeDisplay (fervaline_engine::EditViewState& viewState, fervaline_engine::TransportControl& tc)
    : TimeCodeComponent ("Current time", viewState.edit, false, false, true, viewState.edit.getTimecodeFormat()),
      transport (tc),
      cursorPosition (viewState.getCursorPositionAsValue())
{
    setOwnerComponent (this);
    setSingleAssignment (fervaline_engine::CustomControlSurface::toggleBeatsSecondsMode,
                         TRANS ("Toggle beats/seconds mode"));
    cursorPosition.addListener (this);
    // The listener hears of later changes only, so the starting time is read here.
    setTime ((double) cursorPosition.getValue(), false);
}

CurrentTimeDisplay::~CurrentTimeDisplay()
{
    cursorPosition.removeListener (this);
}

void CurrentTimeDisplay::valueChanged (juce::Value&)
{
    setTime ((double) cursorPosition.getValue(), false);
}

void CurrentTimeDisplay::paintOverChildren (juce::Graphics& g)
{
    paintOverlay (g, getLocalBounds());
}

void CurrentTimeDisplay::beginChange()
{
    transport.setUserDragging (true);
}

void CurrentTimeDisplay::timeChanged()
{
    transport.setCurrentPosition (getTime(), false, false);
}

void CurrentTimeDisplay::endChange()
{
    // The flag is cleared first, so the transport receives the final position with the gesture
    // already over.
    transport.setUserDragging (false);
    transport.setCurrentPosition (getTime(), false, false);
}
