#pragma once

#include "AutomationParameterDropTargetComp.h"
#include "PropertyComp.h"

class OptionComp;

//==============================================================================
/** A row that is one button offering a list of choices (OptionComp), filling the row. With a
    parameter (may be null) it also takes a dragged automatable parameter. */
class ChoicePropertyComp  : public PropertyComp,
                            public AutomationParameterDropTargetComp
{
public:
    ChoicePropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        const juce::StringArray& choices, fervaline_engine::AutomatableParameter::Ptr parameter);
    ~ChoicePropertyComp() override;

    OptionComp& getOptionButton() const noexcept        { return *option; }

    void refresh() override;
    /** @internal */
    void resized() override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;

private:
    std::unique_ptr<OptionComp> option;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoicePropertyComp)
};
