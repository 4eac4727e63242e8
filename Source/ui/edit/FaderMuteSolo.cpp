/*
 * Cuts the bounds in half, removeFromTop leaving the lower half in area for the second box.
 */
#include "FaderMuteSolo.h"

void FaderMuteSolo::layoutButtonShapes (juce::Path& mute, juce::Path& solo)
{
    auto area = getLocalBounds().toFloat();
    mute.addRoundedRectangle (area.removeFromTop (area.getHeight() / 2.0f).reduced (1.0f), 2.0f);
    solo.addRoundedRectangle (area.reduced (1.0f), 2.0f);
}
