/*
 * Builds a panel row out of a single button and passes refreshing, layout and drop highlighting on
 * to it. Both public constructors only create the ButtonComp, one that asks for its state or one
 * with a type and shortcut, and then delegate to the private constructor, which does the shared
 * setup. The row owns the button for its whole life.
 */
#include "ButtonPropertyComp.h"
#include "ButtonComp.h"

// Dereferences the button at once, so the caller must hand over a non-null one; a null parameter
// is allowed.
ButtonPropertyComp::ButtonPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection, std::unique_ptr<ButtonComp> b,
                                        fervaline_engine::AutomatableParameter::Ptr parameter)
    : PropertyComp (newId, newTooltip, newSelection),
      AutomationParameterDropTargetComp (std::move (parameter)),
      button (std::move (b))
{
    addAndMakeVisible (*button);
}

ButtonPropertyComp::ButtonPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection,
                                        juce::Path* icon, float iconProportion, fervaline_engine::AutomatableParameter::Ptr parameter)
    : ButtonPropertyComp (newId, newTooltip, newSelection,
                          std::make_unique<ButtonComp> (newId, newSelection, newTooltip, icon, iconProportion,
                                                        StandardButton::plainButton),
                          std::move (parameter))
{
}

ButtonPropertyComp::ButtonPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection,
                                        int buttonType, int shortcutKey, juce::ModifierKeys shortcutModifiers, bool isToggle,
                                        juce::Path* icon, float iconProportion, fervaline_engine::AutomatableParameter::Ptr parameter)
    : ButtonPropertyComp (newId, newTooltip, newSelection,
                          std::make_unique<ButtonComp> (newId, newSelection, buttonType, newTooltip, shortcutKey,
                                                        shortcutModifiers, isToggle, icon, iconProportion),
                          std::move (parameter))
{
}

// Defined here because the header only forward-declares ButtonComp, and unique_ptr needs the
// complete type to delete it.
ButtonPropertyComp::~ButtonPropertyComp() = default;

void ButtonPropertyComp::refresh()
{
    button->refresh();
}

void ButtonPropertyComp::resized()
{
    button->setBounds (getLocalBounds());
}

// The button covers the whole row, so a highlight drawn in paint() would be hidden behind it.
void ButtonPropertyComp::paintOverChildren (juce::Graphics& g)
{
    paintDropHighlight (g, *this);
}
