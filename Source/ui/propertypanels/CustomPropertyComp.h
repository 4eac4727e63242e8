#pragma once

#include "LabeledPropertyComp.h"

//==============================================================================
/**
    A labelled row around a component the panel supplies and keeps: the row shows it in the
    editor's place but never owns it, and lets go of it when it dies.
*/
class CustomPropertyComp  : public LabeledPropertyComp
{
public:
    CustomPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        float labelWidth);
    ~CustomPropertyComp() override;

    /** Shows the component (null: none) in place of the previous one, which is only taken out. */
    void setContentComponent (juce::Component*);
    juce::Component* getContentComponent() const noexcept   { return content; }

    /** @internal */
    void resized() override;

private:
    juce::Component* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPropertyComp)
};
