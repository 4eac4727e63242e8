/*
 * Shows the words as numbered rows and lets the two buttons move the selected one. The layout,
 * painting and moving are left to StringListRows; this class holds the words and tells its
 * listeners.
 */
#include "ReorderingListBox.h"
#include "StringListRows.h"

ReorderingListBox::ReorderingListBox()
    : upButton (TRANS ("Move Up"), StandardButton::plainButton, {}),
      downButton (TRANS ("Move Down"), StandardButton::plainButton, {})
{
    list.setRowHeight (StringListRows::rowHeight);
    addAndMakeVisible (list);

    for (auto* b : { &upButton, &downButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

ReorderingListBox::~ReorderingListBox() = default;

void ReorderingListBox::setItems (const juce::StringArray& newItems)
{
    items = newItems;
    list.updateContent();
    list.repaint();
}

void ReorderingListBox::resized()
{
    StringListRows::layOut (getLocalBounds(), list, { &upButton, &downButton });
}

void ReorderingListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    StringListRows::paintRow (g, list, juce::String (row + 1) + ". " + items[row], width, height, selected);
}

void ReorderingListBox::buttonClicked (juce::Button* b)
{
    // Up moves by -1, down by 1. The message goes out when the move reports a change, so a press
    // without effect stays silent.
    if (StringListRows::moveSelectedEntry (items, list, b == &upButton ? -1 : 1))
        sendChangeMessage();
}
