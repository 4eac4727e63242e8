#pragma once

#include "PropertyComp.h"

class OptionComp;

//==============================================================================
/** A row that is one button offering a list of choices (OptionComp), filling the row. */
class ChoicePropertyComp  : public PropertyComp
{
public:
    ChoicePropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        const juce::StringArray& choices);
    ~ChoicePropertyComp() override;

    OptionComp& getOptionButton() const noexcept        { return *option; }

    void refresh() override;
    /** @internal */
    void resized() override;

private:
    std::unique_ptr<OptionComp> option;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoicePropertyComp)
};
