/*
 * Draws one row of the chooser's tree and turns a release on it into a choice. A folder's null
 * type switches off its mouse handling in the constructor, so the hover flag and the choice
 * concern plug-in rows alone. paint() places icon, name and instrument mark by the row height and
 * the measured name, and getHighlightWidth() repeats that sum for the highlight behind them.
 */
#include "FilterTreeComponent.h"
#include "FilterPopup.h"
#include "FilterType.h"

#include "ui/PredefinedGraphics.h"

FilterTreeComponent::FilterTreeComponent (FilterType* t, const juce::String& n)
    : type (t), name (n)
{
    if (type == nullptr)
        setInterceptsMouseClicks (false, false);
    else
        setRepaintsOnMouseActivity (true);
}

int FilterTreeComponent::getHighlightWidth (const juce::Font& font) const
{
    // With a height of 18 and a name 60.2 wide, w is 61 + 16 = 77, so the span is 95, or 18 + 77 +
    // 18 + 4 = 117 for an instrument. The font must be the one paint() draws with, or the span no
    // longer fits the text.
    const int h = getHeight();
    const int w = (int) std::ceil (font.getStringWidthFloat (name)) + 16;
    return type != nullptr && type->description.isInstrument ? h + w + h + 4 : h + w;
}

void FilterTreeComponent::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.setFont (g.getCurrentFont().withHeight ((float) h * 0.8f));
    const auto font = g.getCurrentFont();
    const int w = (int) std::ceil (font.getStringWidthFloat (name)) + 16;

    if (type != nullptr && mouseIsOver)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (0, 0, getHighlightWidth (font), h);
    }

    g.setColour (findColour (juce::PopupMenu::textColourId));

    auto& graphics = PredefinedGraphics::getInstance();
    const juce::Drawable* icon = type != nullptr ? type->getIcon() : graphics.folderIcon.get();
    const auto iconArea = juce::Rectangle<int> (4, 2, h, h - 4).toFloat();

    if (icon != nullptr)
    {
        auto outline = icon->getOutlineAsPath();

        if (! outline.isEmpty())
            g.fillPath (outline, outline.getTransformToScaleToFit (iconArea, true));
    }

    g.drawText (name, h + 10, 0, w, h, juce::Justification::centredLeft, true);

    if (type != nullptr && type->description.isInstrument && graphics.midiIcon != nullptr)
    {
        auto mark = graphics.midiIcon->getOutlineAsPath();
        // Stays inside the highlight: for h = 18 and w = 77 it runs from 97 to 116.8, just under
        // 117.
        const juce::Rectangle<float> markArea ((float) (h + w + 2), 4.0f, 1.1f * (float) h, (float) h - 8.0f);

        if (! mark.isEmpty())
            g.fillPath (mark, mark.getTransformToScaleToFit (markArea, true));
    }
}

// Followed from the row's own mouse events (which also repaint it), so that the highlight
// follows the events the row was sent.
void FilterTreeComponent::mouseEnter (const juce::MouseEvent&)  { mouseIsOver = true; }
void FilterTreeComponent::mouseExit (const juce::MouseEvent&)   { mouseIsOver = false; }

void FilterTreeComponent::mouseUp (const juce::MouseEvent& e)
{
    if (type == nullptr || e.mouseWasDraggedSinceMouseDown())
        return;

    if (auto* popup = findParentComponentOfClass<FilterPopup>())
        popup->choose (type);
}
