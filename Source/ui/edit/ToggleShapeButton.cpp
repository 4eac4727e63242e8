/*
 * Shows one of two paths according to the toggle state, chosen at construction and again in each
 * state callback, after the base class has handled it.
 */
#include "ToggleShapeButton.h"

ToggleShapeButton::ToggleShapeButton (const juce::Path& off, const juce::Path& on)
    : EmptyShapeButton (off, 0),
      offShape (off),
      onShape (on)
{
    setClickingTogglesState (true);
    showShapeForState();
}

ToggleShapeButton::~ToggleShapeButton() = default;

void ToggleShapeButton::buttonStateChanged()
{
    EmptyShapeButton::buttonStateChanged();
    showShapeForState();
}

void ToggleShapeButton::showShapeForState()
{
    showShape (getToggleState() ? onShape : offShape);
}
