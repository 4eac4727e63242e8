/*
 * Shows the surface's mappings in two columns and turns clicks and keys into calls on the surface.
 * No copy of the mappings is kept: the row count, texts and learn row are read from the surface
 * when needed, and its change messages refresh the list. The input handlers call applyLearnt()
 * before anything else, so a pending learn is settled before rows are removed or another row
 * starts learning.
 */
#include "CustomControlSurfaceMappingsEditor.h"

#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"
#include "../edit/EditDrawing.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>

using fervaline_engine::CustomControlSurface;

CustomControlSurfaceMappingsEditor::CustomControlSurfaceMappingsEditor (CustomControlSurface& s)
    : surface (s), list (TRANS ("Mappings"), this)
{
    addAndMakeVisible (list);
    list.setRowHeight (22);
    list.setOutlineThickness (4);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    surface.addChangeListener (this);
    setSize (defaultWidth, defaultHeight);
}

CustomControlSurfaceMappingsEditor::~CustomControlSurfaceMappingsEditor()
{
    surface.removeChangeListener (this);
}

void CustomControlSurfaceMappingsEditor::resized()
{
    list.setBounds (getLocalBounds());
}

int CustomControlSurfaceMappingsEditor::getNumRows()
{
    // With three mappings, rows 0 to 2 show them and row 3 is the empty one, for which getMapping
    // may give null when painting.
    return surface.getNumMappings() + 1;
}

void CustomControlSurfaceMappingsEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (isSelected)
    {
        g.setColour (glow.withMultipliedAlpha (0.8f));
        g.fillRect (0, 0, width, height - 1);

        if (auto* lf = EditDrawing::findLookAndFeel (list))
            lf->drawSelectionOutline (g, { 0, 0, width, height - 1 });
    }

    // The texts keep 4 pixels clear of the edges and the divider: at width 600 the left one spans
    // 4 to 296 and the right one 304 to 596.
    const int half = width / 2;
    g.setColour (light.withMultipliedAlpha (0.1f));
    g.fillRect (0, height - 1, width, 1);
    g.fillRect (half, 2, 1, height - 5);

    const auto texts = surface.getTextForRow (row);
    auto* mapping = surface.getMapping (row);
    // An id of 0 together with a note of -1 counts as no source. Such a row has its left text
    // dimmed, unless it is the row being learnt.
    const bool hasSource = mapping != nullptr && (mapping->id != 0 || mapping->note != -1);
    const bool dimSource = row != surface.getLearnRow() && ! hasSource;

    g.setFont ((float) height * 0.6f);
    g.setColour (dimSource ? textColour.withMultipliedAlpha (0.4f) : textColour);
    g.drawText (texts.controller, 4, 0, half - 8, height, juce::Justification::centredLeft, true);
    g.setColour (texts.action.isEmpty() ? textColour.withMultipliedAlpha (0.4f) : textColour);
    g.drawText (texts.action, half + 4, 0, half - 8, height, juce::Justification::centredLeft, true);
}

void CustomControlSurfaceMappingsEditor::applyLearnt()
{
    surface.applyLearnedMapping (false);
}

void CustomControlSurfaceMappingsEditor::rowClicked (int row, int x)
{
    // Comes before the row check, so a click with a negative row still settles a pending learn.
    applyLearnt();

    if (row < 0)
        return;

    // The middle itself belongs to the left half.
    if (x > list.getVisibleRowWidth() / 2)
        surface.showFunctionMenuForRow (row);
    else
        surface.setLearnRow (row);
}

void CustomControlSurfaceMappingsEditor::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    rowClicked (row, e.x);
}

void CustomControlSurfaceMappingsEditor::selectedRowsChanged (int)
{
    applyLearnt();
}

void CustomControlSurfaceMappingsEditor::returnKeyPressed (int)
{
    applyLearnt();
}

void CustomControlSurfaceMappingsEditor::deleteKeyPressed (int row)
{
    applyLearnt();
    surface.removeMapping (row);
    // Refreshes at once instead of waiting for the surface's change message.
    list.updateContent();
    list.repaint();
}

void CustomControlSurfaceMappingsEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    list.updateContent();
    // updateContent() deals with the row count; the repaint is needed when a mapping's text
    // changed but the count did not.
    list.repaint();
}
