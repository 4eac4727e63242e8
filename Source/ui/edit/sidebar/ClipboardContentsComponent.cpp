#include "ClipboardContentsComponent.h"
#include "../../ColourVariables.h"

#include <fervaline_engine/selection/fervaline_Clipboard.h>

ClipboardContentsComponent::ClipboardContentsComponent()
{
    setModel (this);
    setRowHeight (20);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    if (auto* clipboard = fervaline_engine::Clipboard::getInstance())
        clipboard->addChangeListener (this);
}

ClipboardContentsComponent::~ClipboardContentsComponent()
{
    if (auto* clipboard = fervaline_engine::Clipboard::getInstanceWithoutCreating())
        clipboard->removeChangeListener (this);

    setModel (nullptr);
}

juce::String ClipboardContentsComponent::getHeading (int numItems)
{
    return TRANS ("Clipboard") + " (" + juce::String (numItems) + " " + (numItems == 1 ? TRANS ("Item") : TRANS ("Items")) + ")";
}

juce::String ClipboardContentsComponent::getTooltip()
{
    return TRANS ("Shows the current contents of the clipboard") + "$clipboard";
}

int ClipboardContentsComponent::getNumRows()
{
    auto* clipboard = fervaline_engine::Clipboard::getInstance();
    return clipboard != nullptr ? clipboard->getNumItems() : 0;
}

void ClipboardContentsComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* clipboard = fervaline_engine::Clipboard::getInstance();

    if (clipboard == nullptr || row < 0)
        return;

    if (selected)
        g.fillAll (mediaListHighlight);

    g.setColour (selected ? selectedRowText : textColour);
    g.setFont ((float) height * 0.6f);
    g.drawText (clipboard->getItemName (row), 10, 0, width - 12, height, juce::Justification::centredLeft, true);
}

juce::PopupMenu ClipboardContentsComponent::createRowMenu()
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Remove item from clipboard"));
    m.addItem (2, TRANS ("Clear clipboard"));
    return m;
}

void ClipboardContentsComponent::handleRowMenuResult (int result, int row)
{
    auto* clipboard = fervaline_engine::Clipboard::getInstance();

    if (result == 1 && juce::isPositiveAndBelow (row, clipboard->getNumItems()))
        clipboard->removeItem (row);
    else if (result == 2)
        clipboard->clear();
}

void ClipboardContentsComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    selectRow (row);
    createRowMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (getComponentForRowNumber (row)),
                                   [row] (int result) { handleRowMenuResult (result, row); });
}

void ClipboardContentsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateContent();
    repaint();
}
