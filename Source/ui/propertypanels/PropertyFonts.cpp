#include "PropertyFonts.h"
#include "PropertyComp.h"
#include "../RenderingHelpers.h"

juce::Font getFontForEditorHeight (const juce::TextEditor& editor)
{
    return getFontForRowHeight (editor.getHeight());
}

juce::Font getFontForTextComp (const juce::Component& c)
{
    // A text spanning several grid rows still gets the font of one.
    auto* row = c.findParentComponentOfClass<PropertyComp>();
    const auto rowsHigh = row != nullptr ? juce::jmax (1, row->gridHeight) : 1;
    return getFontForRowHeight (juce::jlimit (6, 25, c.getHeight() / rowsHigh));
}
