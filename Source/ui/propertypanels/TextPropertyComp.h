#pragma once

#include "LabeledPropertyComp.h"

class TextComp;

//==============================================================================
/** A labelled row that shows its value as text (TextComp); a font height of -1 takes the row font. */
class TextPropertyComp  : public LabeledPropertyComp
{
public:
    TextPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                      float labelWidth, juce::Colour textColour, float fontHeight);
    ~TextPropertyComp() override;

    TextComp& getTextComp() const noexcept      { return *textComp; }

private:
    TextComp* textComp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextPropertyComp)
};
