/*
 * Puts a read-only TextComp into a labelled row as its editor; the label is switched on only for a
 * label width above 0.
 */
#include "TextPropertyComp.h"
#include "TextComp.h"

TextPropertyComp::TextPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                                    float labelWidth, juce::Colour textColour, float fontHeight)
    : LabeledPropertyComp (id, tooltip, selection, labelWidth),
      textComp (new TextComp (*this, textColour, fontHeight))
{
    showLabel = labelWidth > 0.0f;
    setEditor (textComp);
}

TextPropertyComp::~TextPropertyComp() = default;
