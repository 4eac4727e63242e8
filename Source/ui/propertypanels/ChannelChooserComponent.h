#pragma once

#include "LabeledPropertyComp.h"
#include "../StandardButton.h"

//==============================================================================
/**
    The channel row of a stereo audio clip: "Left Ch" and "Right Ch" side by side, each lit
    while the first selected audio clip uses that channel; a click switches it. The clip never
    ends with neither channel: switching one off leaves the other alone in use.

    Message thread only.
*/
class ChannelChooserComponent  : public LabeledPropertyComp,
                                 private juce::Button::Listener
{
public:
    explicit ChannelChooserComponent (const fervaline_engine::SelectableList& selection);
    ~ChannelChooserComponent() override;

    StandardButton& getLeftButton() noexcept            { return leftButton; }
    StandardButton& getRightButton() noexcept           { return rightButton; }

    void refresh() override;
    /** @internal */
    void resized() override;

private:
    StandardButton leftButton, rightButton;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelChooserComponent)
};
