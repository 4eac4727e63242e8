#pragma once

#include "ui/propertypanels/DetailComponentHolder.h"

class StandardButton;
class ToggleShapeButton;

//==============================================================================
/**
    The floating properties pane of the transport bar: the selection's properties in a speech
    bubble whose arrow points at the bar's Properties button, with a close button and a lock
    that keeps the pane open when the focus moves elsewhere (its state starts as the user
    setting "defaultPanelLockState"). Keys go to the application's key mappings.

    Owned by TransportBar::PropertiesPanelShower, shown as a window of its own. Message thread only.
*/
class DetailHolderWrapper  : public juce::Component
{
public:
    explicit DetailHolderWrapper (fervaline_engine::SelectionManager&);
    ~DetailHolderWrapper() override;

    static constexpr const char* lockSettingName = "defaultPanelLockState";

    DetailComponentHolder& getHolder() noexcept             { return holder; }
    StandardButton& getCloseButton() const noexcept         { return *closeButton; }
    ToggleShapeButton& getLockButton() const noexcept       { return *lockButton; }

    /** Points the bubble's arrow at that point (the pane's coordinates). */
    void setArrowTip (float x, float y);
    juce::Point<float> getArrowTip() const noexcept         { return arrowTip; }
    const juce::Path& getBubble() const noexcept            { return bubble; }

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

private:
    DetailComponentHolder holder;
    std::unique_ptr<StandardButton> closeButton;
    std::unique_ptr<ToggleShapeButton> lockButton;
    juce::BorderSize<int> border { 5, 5, 15, 5 };
    juce::Point<float> arrowTip;
    juce::Path bubble, outline;

    void rebuildBubble();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailHolderWrapper)
};
