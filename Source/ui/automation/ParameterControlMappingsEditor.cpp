#include "ParameterControlMappingsEditor.h"

ParameterControlMappingsEditor::ParameterControlMappingsEditor (fervaline_engine::ParameterControlMappings& m)
    : mappings (m)
{
    addAndMakeVisible (list);
    list.setRowHeight (22);
    mappings.addChangeListener (this);
    setSize (defaultWidth, defaultHeight);
}

ParameterControlMappingsEditor::~ParameterControlMappingsEditor()
{
    mappings.removeChangeListener (this);
}

void ParameterControlMappingsEditor::resized()
{
    list.setBounds (getLocalBounds().reduced (4));
}

int ParameterControlMappingsEditor::getNumRows()
{
    return mappings.getNumMappings() + 1;
}

void ParameterControlMappingsEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (isSelected || row == mappings.getLearntRow())
        g.fillAll (findColour (juce::TextEditor::highlightColourId));

    const auto texts = mappings.getRowDescriptions (row);
    const int half = width / 2;

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont ((float) height * 0.6f);
    g.drawText (texts.controllerText, 4, 0, half - 8, height, juce::Justification::centredLeft, true);
    g.drawText (texts.parameterText, half + 4, 0, width - half - 8, height, juce::Justification::centredLeft, true);

    g.setColour (findColour (juce::ListBox::outlineColourId).withAlpha (0.5f));
    g.drawVerticalLine (half, 0.0f, (float) height);
}

void ParameterControlMappingsEditor::rowClicked (int row, int x)
{
    mappings.setLearntParam (false);

    if (row < 0)
        return;

    if (x < list.getVisibleRowWidth() / 2)
        mappings.setLearntRow (row);
    else
        mappings.showMappingsListForRow (row);
}

void ParameterControlMappingsEditor::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    rowClicked (row, e.x);
}

void ParameterControlMappingsEditor::backgroundClicked (const juce::MouseEvent&)
{
    rowClicked (-1, 0);
}

void ParameterControlMappingsEditor::deleteKeyPressed (int row)
{
    mappings.setLearntParam (false);
    mappings.removeMapping (row);
    list.updateContent();
    list.repaint();
}

void ParameterControlMappingsEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    list.updateContent();
    list.repaint();
}
