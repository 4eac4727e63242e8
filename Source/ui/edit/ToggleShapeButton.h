#pragma once

#include "EmptyShapeButton.h"

//==============================================================================
/**
    A toggle button (a click flips its state) that shows one path while off and another while
    on. The shape follows every change of the toggle state, also one made by code without a
    notification (the button's own state hook, which the toolkit calls in every case, where a
    listener of itself would miss those).

    Message thread only.
*/
class ToggleShapeButton  : public EmptyShapeButton
{
public:
    ToggleShapeButton (const juce::Path& offShape, const juce::Path& onShape);
    ~ToggleShapeButton() override;

    //==============================================================================
    void buttonStateChanged() override;

private:
    //==============================================================================
    juce::Path offShape, onShape;

    void showShapeForState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleShapeButton)
};
