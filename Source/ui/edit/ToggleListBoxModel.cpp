/*
 * Draws a list of tickable rows and turns clicks on the tick boxes into toggles. The component is
 * its own list model and asks the ToggleListBoxModel it refers to for row count, names and tick
 * states at each repaint, so it holds no copy that could go stale.
 */
#include "ToggleListBoxModel.h"

ToggleListBoxModel::ToggleListBoxComponent::ToggleListBoxComponent (ToggleListBoxModel& m, const juce::String& message)
    : juce::ListBox ({}, nullptr),
      model (m),
      emptyMessage (message)
{
    setModel (this);
    setOutlineThickness (1);

    if (auto* viewport = getViewport())
        viewport->setScrollBarThickness (10);
}

ToggleListBoxModel::ToggleListBoxComponent::~ToggleListBoxComponent()
{
    // The ListBoxModel base is destroyed before the ListBox base, which must not be left pointing
    // at it.
    setModel (nullptr);
}

int ToggleListBoxModel::ToggleListBoxComponent::getNumRows()
{
    return model.getNumRows();
}

void ToggleListBoxModel::ToggleListBoxComponent::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (model.getNumRows() > 0)
        return;

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (13.0f);
    g.drawText (emptyMessage, getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centred, true);
}

void ToggleListBoxModel::ToggleListBoxComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list box may ask for rows past the last one, which have no item to query.
    if (row >= model.getNumRows())
        return;

    const auto tickRight = getTickBoxRight();
    const auto side = juce::roundToInt (0.75f * (float) height);
    const bool ticked = model.isItemTicked (row);

    // Ends at tickRight and is centred vertically: a row 20 high gives side 15 and tickRight 25,
    // so the box covers x 10 to 25 and y 2.5 to 17.5.
    getLookAndFeel().drawTickBox (g, *this, (float) (tickRight - side), (float) (height - side) * 0.5f,
                                  (float) side, (float) side, ticked, true, true, false);

    g.setColour (findColour (juce::ListBox::textColourId).withMultipliedAlpha (ticked ? 1.0f : 0.6f));
    g.setFont ((float) height * 0.6f);
    g.drawText (model.getItemName (row), tickRight, 0, width - model.extraWidth - tickRight - 2, height,
                juce::Justification::centredLeft, true);

    model.paintItemExtra (row, g, width, height, rowIsSelected);
}

void ToggleListBoxModel::ToggleListBoxComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.x < getTickBoxRight())
    {
        model.toggleItem (row);
        // Toggling need not change the selection, so the list itself may see no reason to redraw.
        repaint();
    }
}
