/*
 * Lays out a strip's name and optional icon as cached glyphs and a cached shape, and draws later
 * paints from that cache. paint narrows the strip to the part its parent shows and hands that area
 * to paintInArea, which compares area, text and icon bounds with the last layout and calls layOut
 * when one differs. The colour and the background flag play no part in the layout, so changing
 * them costs only a redraw.
 */
#include "StripLabel.h"
#include "TrackItemComponent.h"
#include "../../LookAndFeelInstances.h"

StripLabel::StripLabel() = default;

void StripLabel::paint (juce::Graphics& g, TrackItemComponent& c, const juce::String& text, bool withBackground,
                        const juce::Path* icon, juce::Colour colour)
{
    auto shown = c.getLocalBounds();

    if (auto* parent = c.getParentComponent())
        shown = shown.getIntersection (c.getLocalArea (parent, parent->getLocalBounds()));

    if (! shown.isEmpty())
        paintInArea (g, shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight(), text, withBackground, icon, colour);
}

void StripLabel::layOut (int x, int y, int width, int height, const juce::String& text, const juce::Path* icon)
{
    ++numLayouts;
    area = { x, y, width, height };
    laidOutText = text;
    iconBounds = icon != nullptr ? icon->getBounds() : juce::Rectangle<float>();

    const float fontHeight = 13.0f * LookAndFeelInstances::getBuiltInTypefaceScale();

    glyphs.clear();
    // The baseline sits 6 px above the bottom but at least 11 px below the top: a height of 20
    // gives y + 14, a height of 12 gives y + 11.
    const float baseline = (float) (y + juce::jmax (height - 6, 11));
    float left = (float) x + 4.0f;
    iconShape.clear();

    if (icon != nullptr && ! icon->isEmpty())
    {
        auto square = juce::Rectangle<float> (left, baseline - fontHeight * 0.8f, fontHeight * 0.8f, fontHeight * 0.8f);
        iconShape = *icon;
        iconShape.applyTransform (iconShape.getTransformToScaleToFit (square, true));
        left = square.getRight() + 2.0f;
    }

    // The text ends 6 px before the right edge; in a very narrow strip the width left is clamped
    // to 0 instead of going negative.
    glyphs.addCurtailedLineOfText (juce::Font (fontHeight), text, left, baseline,
                                   juce::jmax (0.0f, (float) (x + width - 6) - left), true);

    textBounds = glyphs.getBoundingBox (0, -1, true).expanded (2.0f, 0.0f);

    if (! iconShape.isEmpty())
        textBounds = textBounds.getUnion (iconShape.getBounds());
}

void StripLabel::paintInArea (juce::Graphics& g, int x, int y, int width, int height, const juce::String& text,
                              bool withBackground, const juce::Path* icon, juce::Colour colour)
{
    const auto newIconBounds = icon != nullptr ? icon->getBounds() : juce::Rectangle<float>();

    if (area.getWidth() != width || area.getHeight() != height || area.getPosition() != juce::Point<int> (x, y)
         || newIconBounds != iconBounds || text != laidOutText)
        layOut (x, y, width, height, text, icon);

    if (withBackground)
    {
        g.setColour (colour.withAlpha (0.95f));
        g.fillRect (textBounds);
    }

    g.setColour (colour.contrasting (1.0f));
    glyphs.draw (g);

    if (! iconShape.isEmpty())
        g.fillPath (iconShape);
}
