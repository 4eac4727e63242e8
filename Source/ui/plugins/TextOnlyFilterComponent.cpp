/*
 * Paints a block in layers: the body from the base class, then an optional icon, then the name on
 * top. The name drawn is the component's own, which objectChanged() keeps equal to the plug-in's,
 * so painting the text needs no access to the plug-in. paintExtras() adds what depends on the
 * plug-in's present state: the warning mark and the quick-control bar.
 */
#include "TextOnlyFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"

#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>

using namespace fervaline_engine;

TextOnlyFilterComponent::TextOnlyFilterComponent (AudioFilter& f, SelectionManager& sm, const juce::Colour* colour,
                                                  float darkening, bool repaintOnAnyChange, std::unique_ptr<juce::Path> icon)
    : FilterComponent (f, sm, colour, repaintOnAnyChange), iconPath (std::move (icon)), iconDarkening (darkening),
      nameFont (12.0f)
{
    setName (f.getName());
}

TextOnlyFilterComponent::~TextOnlyFilterComponent() = default;

juce::Rectangle<int> TextOnlyFilterComponent::getNameBox() const
{
    // With no bar and a height of 40, the text area ends at 36, so the box runs from 2 to 36 and
    // is 34 high.
    auto bar = getQuickControlArea();
    const int bottom = bar.isEmpty() ? getTextArea().getBottom() : bar.getY();
    return { 5, 2, getWidth() - 12, bottom - 2 };
}

void TextOnlyFilterComponent::resized()
{
    FilterComponent::resized();
    nameFont = juce::Font (juce::jlimit (0.1f, 10000.0f, 12.0f * LookAndFeelInstances::getBuiltInTypefaceScale()));
}

void TextOnlyFilterComponent::paint (juce::Graphics& g)
{
    StandardFilterDrawComponent::paint (g);

    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    auto text = getTextArea().toFloat();

    if (iconPath != nullptr)
    {
        // The icon gets 62 % of the text height, starting a third of that down: for a text height
        // of 30 it is 18.6 high and spans 6.2 to 24.8.
        const juce::Rectangle<float> box (text.getX() - 2.0f, text.getY() + 0.62f * text.getHeight() / 3.0f,
                                          text.getWidth() + 3.0f, 0.62f * text.getHeight());
        g.setColour (getBlockColour().darker (iconDarkening));
        g.fillPath (*iconPath, iconPath->getTransformToScaleToFit (box, true, juce::Justification::centredBottom));
    }

    if (getHeight() >= minHeightForName)
    {
        g.setColour (textColour);
        g.setFont (nameFont);
        g.drawFittedText (getName(), getNameBox(), juce::Justification::centred, 6);
    }
}

void TextOnlyFilterComponent::paintExtras (juce::Graphics& g)
{
    auto* f = getFilter();

    if (f == nullptr)
        return;

    // The warning applies to hosted plug-ins only; for other kinds the cast gives null and the
    // mark is skipped.
    if (auto* hosted = dynamic_cast<VSTPlugin*> (f); hosted != nullptr && hosted->isUnavailable())
    {
        // A warning triangle with a mark, fitted into the block's top-left 18 x 18 square.
        juce::Path triangle, mark;
        triangle.addTriangle (9.0f, 0.0f, 18.0f, 16.0f, 0.0f, 16.0f);
        mark.addRectangle (8.0f, 5.0f, 2.0f, 6.0f);
        mark.addRectangle (8.0f, 12.0f, 2.0f, 2.0f);
        // Both paths share the triangle's transform, so the mark keeps its place inside it. The 18
        // x 16 triangle keeps its size and moves down by 1.
        auto fit = triangle.getTransformToScaleToFit ({ 0.0f, 0.0f, 18.0f, 18.0f }, true);
        g.setColour (juce::Colours::black);
        g.fillPath (triangle, fit);
        g.setColour (warning.withAlpha (0.7f));
        g.fillPath (mark, fit);
    }

    if (auto* parameter = f->getQuickControlParameter())
    {
        const auto range = parameter->valueRange;
        // A value of 0.5 in a range of 0 to 2 fills a quarter of the bar. An empty range counts as
        // 0, which avoids dividing by zero, and the limit below holds a value outside the range
        // within the bar.
        const auto proportion = range.getLength() > 0.0f
                                  ? (parameter->getCurrentValue() - range.getStart()) / range.getLength() : 0.0f;
        auto bar = getQuickControlArea().toFloat();
        g.setColour (dark.withAlpha (0.5f));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (textColour.withAlpha (0.8f));
        g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * juce::jlimit (0.0f, 1.0f, proportion)), 2.0f);
    }
}

void TextOnlyFilterComponent::objectChanged()
{
    if (auto* f = getFilter(); f != nullptr && f->getName() != getName())
    {
        setName (f->getName());
        repaint();
    }

    FilterComponent::objectChanged();
}
