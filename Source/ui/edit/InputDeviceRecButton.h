#pragma once

#include "InputDeviceComponent.h"
#include "ui/MidiLearnOverlay.h"

//==============================================================================
/**
    The record-arm button at the right of an input block: an arrow whose point follows the
    block's own outline, light with a red dot while off, red with a dot in the text colour
    while armed. Its clicks go to the block, which arms or disarms the input.

    MIDI learn: "Arm" 1300. Owned by its InputDeviceComponent. Message thread only.
*/
class InputDeviceComponent::RecButton  : public juce::Button,     // a SettableTooltipClient already
                                         public MidiLearnOverlay
{
public:
    explicit RecButton (InputDeviceComponent& owner);

    /** The depth of the arrow's point in pixels; the block sets it from its own outline. */
    void setArrowDepth (float depth);
    float getArrowDepth() const noexcept                { return arrowDepth; }
    const juce::Path& getShapePath() const noexcept     { return shapePath; }

    fervaline_engine::Track* getTrack() override;
    juce::String getAssignableName() override;

    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    InputDeviceComponent& owner;
    juce::Path shapePath, shapeOutline;
    float arrowDepth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecButton)
};
