#pragma once

#include "Refreshable.h"
#include "../StandardButton.h"

//==============================================================================
/**
    The button of a choice row: it shows "<row name>: <value><p>" and, when clicked, a menu of
    the choices (ids 1 to n); a picked choice is sent to the row as its text, a dismissed menu
    sends nothing.

    Message thread only.
*/
class OptionComp  : public StandardButton,
                    public Refreshable,
                    private juce::Button::Listener
{
public:
    explicit OptionComp (const juce::StringArray& choices);
    ~OptionComp() override;

    const juce::StringArray& getChoices() const noexcept    { return choices; }

    void refresh() override;

    /** @internal */
    void parentHierarchyChanged() override;

private:
    juce::StringArray choices;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionComp)
};
