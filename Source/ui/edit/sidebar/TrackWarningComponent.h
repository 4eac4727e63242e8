#pragma once

#include "WarningComponent.h"

//==============================================================================
/**
    The warning sign on a track row's lane. A press on it is the row's press, so a click selects
    the track as a click on the row does; everything else is the plain warning sign's.

    Owned by its TrackComponent, which keeps it on top of its other children. Message thread only.
*/
class TrackWarningComponent  : public WarningComponent
{
public:
    TrackWarningComponent() = default;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackWarningComponent)
};
