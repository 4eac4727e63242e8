/*
 * Lays out and paints a property row split between a label and one owned editor.
 * getLabelWidthInPixels gives the split both to resized, which places the editor, and to
 * paintLabel, which fits the text, so the two agree. While showLabel is false, as it is at first,
 * the editor takes the whole row and no label is drawn.
 */
#include "LabeledPropertyComp.h"
#include "Refreshable.h"
#include "UIPropertyPanel.h"
#include "../ColourVariables.h"
#include "../RenderingHelpers.h"

LabeledPropertyComp::LabeledPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                          const fervaline_engine::SelectableList& newSelection, float width)
    : PropertyComp (newId, newTooltip, newSelection),
      labelWidth (width),
      labelText (getName().endsWith (":") ? getName() : getName() + ":")
{
}

LabeledPropertyComp::~LabeledPropertyComp() = default;

void LabeledPropertyComp::setLabelText (const juce::String& text)
{
    labelText = text.endsWith (":") ? text : text + ":";
    repaint();
}

void LabeledPropertyComp::setEditor (juce::Component* newEditor)
{
    // Deleting the old component also takes it off this row, and null leaves the row without an
    // editor. The new one must not be the component already held, since reset would delete it.
    editor.reset (newEditor);

    if (editor != nullptr)
        addAndMakeVisible (*editor);

    resized();
}

int LabeledPropertyComp::getLabelWidthInPixels() const
{
    // A label of 3 columns in a 24-column panel 480 pixels wide gets 60 pixels.
    if (auto* panel = findParentComponentOfClass<UIPropertyPanel>())
        return (int) std::nearbyint (labelWidth / (float) panel->getNumColumns() * (float) panel->getWidth());

    return (int) std::nearbyint (labelWidth * 0.125f * (float) getWidth());
}

void LabeledPropertyComp::paintLabel (juce::Graphics& g)
{
    const auto labelPixels = getLabelWidthInPixels();
    auto height = getHeight();

    // A tall row whose editor sits at its top labels only its first grid row.
    if (gridHeight > 1 && editor != nullptr && editor->getY() < 30)
        height /= gridHeight;

    g.setColour (textColour);
    g.setFont (getFontForRowHeight (height));
    g.drawFittedText (labelText, 6, 0, juce::jmax (0, labelPixels - 6), height, juce::Justification::centredLeft, 1);
}

void LabeledPropertyComp::refresh()
{
    // The cast gives null both for a missing editor and for one that is not Refreshable, so either
    // is passed over.
    if (auto* r = dynamic_cast<Refreshable*> (editor.get()))
        r->refresh();
}

void LabeledPropertyComp::paintOverChildren (juce::Graphics& g)
{
    if (drawEditorOutline && editor != nullptr)
    {
        g.setColour (textColourDim);
        g.drawRect (editor->getBounds());
    }

    if (showLabel)
        paintLabel (g);
}

void LabeledPropertyComp::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds().withTrimmedLeft (showLabel ? getLabelWidthInPixels() : 0));
}
