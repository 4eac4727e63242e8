/*
 * Makes the list box its own row model and forwards row counts, texts, ticks and clicks to the
 * toggle model, keeping no copy of them. A click toggles through the model and repaints one row,
 * whereas a changed row count has to come through refresh().
 */
#include "ToggleListBox.h"
#include "ColourVariables.h"

ToggleListBox::ToggleListBox (ToggleListBoxModel& m, const juce::String& emptyListText)
    : toggleModel (m), emptyText (emptyListText)
{
    setModel (this);
    setRowHeight (20);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
}

ToggleListBox::~ToggleListBox()
{
    // The ListBoxModel base is destroyed before the ListBox base, which must not keep a pointer to
    // it.
    setModel (nullptr);
}

void ToggleListBox::refresh()
{
    updateContent();
    repaint();
}

void ToggleListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (toggleModel.getNumRows() == 0)
    {
        g.setColour (textColour);
        g.setFont (14.0f);
        g.drawText (emptyText, getLocalBounds(), juce::Justification::centred, true);
    }
}

int ToggleListBox::getNumRows()
{
    return toggleModel.getNumRows();
}

void ToggleListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row < 0 || row >= toggleModel.getNumRows())
        return;

    // At height 20 the box is 14 pixels square at (4, 3) and the text starts at x = 24.
    const auto box = (float) height - 6.0f;
    getLookAndFeel().drawTickBox (g, *this, 4.0f, 3.0f, box, box, toggleModel.isRowTicked (row), true, false, false);

    g.setColour (textColour);
    g.setFont ((float) height * 0.6f);
    g.drawText (toggleModel.getRowText (row), height + 4, 0, width - height - 6, height, juce::Justification::centredLeft, true);
}

void ToggleListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= toggleModel.getNumRows())
        return;

    // Toggled first, so rowToggled() already finds the new state.
    toggleModel.toggleRow (row);
    toggleModel.rowToggled (row);
    repaintRow (row);
}
