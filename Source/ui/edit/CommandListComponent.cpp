#include "CommandListComponent.h"
#include "../ColourVariables.h"
#include "../RenderingHelpers.h"
#include "../LookAndFeelInstances.h"

CommandListComponent::MenuButton::MenuButton (CommandListComponent& o, const juce::String& name, int s,
                                              const juce::String& tooltip, int c, int row, int w)
    : StandardButton (name, s, tooltip), owner (o), style (s), column (c), gridRow (row), widthUnits (w)
{
}

void CommandListComponent::MenuButton::updatePosition()
{
    auto area = owner.getLocalBounds().reduced (6);
    auto x = area.getX() + (column * area.getWidth()) / 2;
    auto top = area.getY() + (gridRow * area.getHeight()) / 9;
    auto height = ((gridRow + 1) * area.getHeight()) / 9 - (gridRow * area.getHeight()) / 9;
    juce::Rectangle<int> r (x, top, area.getWidth() / 2, height);

    setBounds (column == 1 ? r.withTrimmedLeft (2) : r.withTrimmedRight (2));
}

void CommandListComponent::MenuButton::clicked()
{
    StandardButton::clicked();
    owner.sendActionMessage (getName());
}

//==============================================================================
CommandListComponent::CommandListComponent() = default;

CommandListComponent::~CommandListComponent()
{
    clearButtons();
}

CommandListComponent::MenuButton* CommandListComponent::createMenuButton (const juce::String& name, int style,
                                                                          const juce::String& tooltip,
                                                                          int columnUnit, int row, int widthUnit)
{
    auto* button = buttons.add (new MenuButton (*this, name, style, tooltip, columnUnit / 4, row + 1, widthUnit / 4));
    addAndMakeVisible (button);
    button->updatePosition();
    return button;
}

CommandListComponent::MenuButton* CommandListComponent::createMenuButton (const TableRow& row, const juce::String& shownName)
{
    auto tooltip = TRANS (row.tooltip);

    if (row.helpId != nullptr)
        tooltip << "$" << row.helpId;

    return createMenuButton (shownName, row.style, tooltip, row.column * 4, row.row - 1, 4);
}

CommandListComponent::MenuButton* CommandListComponent::findButton (const juce::String& name) const
{
    for (auto* b : buttons)
        if (b->getName() == name)
            return b;

    return nullptr;
}

void CommandListComponent::clearButtons()
{
    // Last to first, as they were made.
    for (int i = buttons.size(); --i >= 0;)
        buttons.remove (i);
}

void CommandListComponent::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds().toFloat(), containerBackground);

    auto rowHeight = getLocalBounds().reduced (6).getHeight() / 9;
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (TRANS ("MENU"), juce::Rectangle<int> (16, 6, getWidth(), rowHeight),
                juce::Justification::centredLeft, true);
}

void CommandListComponent::resized()
{
    auto rowHeight = getLocalBounds().reduced (6).getHeight() / 9;
    auto height = (float) rowHeight * 0.63f;

    if (auto* lookAndFeels = LookAndFeelInstances::getInstanceWithoutCreating())
        if (lookAndFeels->isUsingBuiltInTypeface())
            height *= 1.2f;

    font.setHeight (juce::jlimit (0.1f, 10000.0f, juce::jmax (10.0f, height)));

    for (auto* b : buttons)
        b->updatePosition();
}
