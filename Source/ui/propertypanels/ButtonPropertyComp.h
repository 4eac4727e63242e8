#pragma once

#include "AutomationParameterDropTargetComp.h"
#include "PropertyComp.h"

class ButtonComp;

//==============================================================================
/** A row that is one button (ButtonComp), filling the row. With a parameter (may be null) it
    also takes a dragged automatable parameter. */
class ButtonPropertyComp  : public PropertyComp,
                            public AutomationParameterDropTargetComp
{
public:
    /** A toggle that shows the selection's state and asks for it on each click. */
    ButtonPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        juce::Path* icon, float iconProportion, fervaline_engine::AutomatableParameter::Ptr parameter);

    /** A push button or toggle; a shortcut key code of 0 means none. */
    ButtonPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        int buttonType, int shortcutKey, juce::ModifierKeys shortcutModifiers, bool isToggle,
                        juce::Path* icon, float iconProportion, fervaline_engine::AutomatableParameter::Ptr parameter);
    ~ButtonPropertyComp() override;

    ButtonComp& getButton() const noexcept              { return *button; }

    void refresh() override;
    /** @internal */
    void resized() override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;

private:
    std::unique_ptr<ButtonComp> button;

    ButtonPropertyComp (const PropertyId&, const juce::String&, const fervaline_engine::SelectableList&, std::unique_ptr<ButtonComp>,
                        fervaline_engine::AutomatableParameter::Ptr);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonPropertyComp)
};
