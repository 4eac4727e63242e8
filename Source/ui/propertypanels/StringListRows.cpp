#include "StringListRows.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"

juce::Font StringListRows::getRowFont()
{
    return juce::Font (14.0f * LookAndFeelInstances::getBuiltInTypefaceScale()).withHorizontalScale (0.9f);
}

void StringListRows::paintRow (juce::Graphics& g, juce::ListBox& list, const juce::String& text, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (list.getLookAndFeel().findColour (juce::TextEditor::highlightColourId));

    g.setColour (selected ? list.getLookAndFeel().findColour (juce::TextEditor::highlightedTextColourId) : textColour);
    g.setFont (getRowFont());
    g.drawText (text, 4, 0, juce::jmax (0, width - 4), height, juce::Justification::centredLeft, true);
}

bool StringListRows::moveSelectedEntry (juce::StringArray& entries, juce::ListBox& list, int delta)
{
    const auto row = list.getSelectedRow();
    const auto target = row + delta;

    if (row < 0 || row >= entries.size() || target < 0 || target >= entries.size())
        return false;

    entries.move (row, target);
    list.updateContent();
    list.selectRow (target);
    list.repaint();
    return true;
}

void StringListRows::layOut (juce::Rectangle<int> bounds, juce::ListBox& list, juce::Array<juce::Component*> buttons)
{
    auto inner = bounds.reduced (4);
    const auto quarter = inner.getWidth() / 4;
    auto strip = inner.removeFromBottom (20).reduced (10, 0);

    // The strip is 20 pixels narrower than four quarters: a last fourth button takes what remains.
    for (auto* b : buttons)
        b->setBounds (strip.removeFromLeft (juce::jmin (quarter, strip.getWidth())));

    list.setBounds (inner);
}
