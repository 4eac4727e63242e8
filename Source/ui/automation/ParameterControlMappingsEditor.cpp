/*
 * Shows the mapping table as a two-column list and turns clicks and keys into calls on it. Rows
 * are read from the table at each paint, so the editor holds no mapping state. User input passes
 * through stopLearning() before it acts, and the table's change messages come back to refresh the
 * list.
 */
#include "ParameterControlMappingsEditor.h"

#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"
#include "../edit/EditDrawing.h"

ParameterControlMappingsEditor::ParameterControlMappingsEditor (fervaline_engine::ParameterControlMappings& m)
    : mappings (m), list (TRANS ("Mappings"), this)
{
    addAndMakeVisible (list);
    list.setRowHeight (22);
    list.setOutlineThickness (4);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    mappings.addChangeListener (this);
    setSize (defaultWidth, defaultHeight);
}

ParameterControlMappingsEditor::~ParameterControlMappingsEditor()
{
    // Only the table needs detaching from: the list is a member, so it goes before the model base
    // it points to.
    mappings.removeChangeListener (this);
}

void ParameterControlMappingsEditor::resized()
{
    list.setBounds (getLocalBounds());
}

int ParameterControlMappingsEditor::getNumRows()
{
    // With 3 mappings there are rows 0 to 3, and row 3 is the empty one.
    return mappings.getNumMappings() + 1;
}

void ParameterControlMappingsEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (isSelected)
    {
        g.setColour (glow.withMultipliedAlpha (0.8f));
        // The bottom pixel row is left for the separator line.
        g.fillRect (0, 0, width, height - 1);

        if (auto* lf = EditDrawing::findLookAndFeel (list))
            lf->drawSelectionOutline (g, { 0, 0, width, height - 1 });
    }

    // In a row 600 wide the divider is at 300, and the texts span 4 to 296 and 304 to 596.
    const int half = width / 2;
    g.setColour (light.withMultipliedAlpha (0.1f));
    g.fillRect (0, height - 1, width - 2, 1);
    g.fillRect (half, 2, 1, height - 5);

    const auto texts = mappings.getRowDescriptions (row);
    const bool hasParameter = mappings.getMapping (row).parameter != nullptr;
    const bool isExtraRow = row >= mappings.getNumMappings();
    // The row being learnt keeps full-strength controller text even when it is the extra row or
    // has no parameter yet.
    const bool dimController = row != mappings.getLearntRow() && (isExtraRow || ! hasParameter);

    g.setFont ((float) height * 0.6f);
    g.setColour (dimController ? textColour.withMultipliedAlpha (0.4f) : textColour);
    g.drawText (texts.controllerText, 4, 0, half - 8, height, juce::Justification::centredLeft, true);
    g.setColour (hasParameter ? textColour : textColour.withMultipliedAlpha (0.4f));
    g.drawText (texts.parameterText, half + 4, 0, half - 8, height, juce::Justification::centredLeft, true);
}

void ParameterControlMappingsEditor::stopLearning()
{
    mappings.setLearntParam (false);
}

void ParameterControlMappingsEditor::rowClicked (int row, int x)
{
    // Comes before the row check so that a background click (-1) ends learning too, and before
    // setLearntRow() so that it can't cancel the learning this click starts.
    stopLearning();

    if (row < 0)
        return;

    // The middle itself belongs to the left half.
    if (x > list.getVisibleRowWidth() / 2)
        mappings.showMappingsListForRow (row);
    else
        mappings.setLearntRow (row);
}

void ParameterControlMappingsEditor::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    rowClicked (row, e.x);
}

void ParameterControlMappingsEditor::backgroundClicked (const juce::MouseEvent&)
{
    rowClicked (-1, 0);
}

void ParameterControlMappingsEditor::selectedRowsChanged (int)
{
    // ListBox changes the selection before it reports the click, so learning started by that click
    // survives.
    stopLearning();
}

void ParameterControlMappingsEditor::returnKeyPressed (int)
{
    stopLearning();
}

void ParameterControlMappingsEditor::deleteKeyPressed (int row)
{
    stopLearning();
    mappings.removeMapping (row);
    list.updateContent();
    list.repaint();
}

void ParameterControlMappingsEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    list.updateContent();
    list.repaint();
}
