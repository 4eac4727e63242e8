#include "ButtonPropertyComp.h"
#include "ButtonComp.h"

ButtonPropertyComp::ButtonPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection, std::unique_ptr<ButtonComp> b)
    : PropertyComp (newId, newTooltip, newSelection), button (std::move (b))
{
    addAndMakeVisible (*button);
}

ButtonPropertyComp::ButtonPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection,
                                        juce::Path* icon, float iconProportion)
    : ButtonPropertyComp (newId, newTooltip, newSelection,
                          std::make_unique<ButtonComp> (newId, newSelection, newTooltip, icon, iconProportion,
                                                        StandardButton::plainButton))
{
}

ButtonPropertyComp::ButtonPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection,
                                        int buttonType, int shortcutKey, juce::ModifierKeys shortcutModifiers, bool isToggle,
                                        juce::Path* icon, float iconProportion)
    : ButtonPropertyComp (newId, newTooltip, newSelection,
                          std::make_unique<ButtonComp> (newId, newSelection, buttonType, newTooltip, shortcutKey,
                                                        shortcutModifiers, isToggle, icon, iconProportion))
{
}

ButtonPropertyComp::~ButtonPropertyComp() = default;

void ButtonPropertyComp::refresh()
{
    button->refresh();
}

void ButtonPropertyComp::resized()
{
    button->setBounds (getLocalBounds());
}
