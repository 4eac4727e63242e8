#pragma once

#include "TrackComponent.h"

//==============================================================================
/**
    The pale cover with "(Frozen)" over the lane of a frozen track. A click on it selects the
    track, as a click on the header does. Owned by the row. Message thread only.
*/
class TrackComponent::FrozenTrackCover  : public juce::Component
{
public:
    FrozenTrackCover() = default;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrozenTrackCover)
};
