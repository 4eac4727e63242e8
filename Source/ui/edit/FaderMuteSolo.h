#pragma once

#include "MuteSoloComponent.h"

//==============================================================================
/**
    The mute and solo buttons of a mixer strip: the same control with two plain rounded boxes,
    mute on the top half, solo on the lower.
*/
class FaderMuteSolo  : public MuteSoloComponent
{
public:
    using MuteSoloComponent::MuteSoloComponent;

protected:
    void layoutButtonShapes (juce::Path& mutePath, juce::Path& soloPath) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderMuteSolo)
};
