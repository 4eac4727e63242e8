/*
 * Builds and paints the suite's icon and text button. The constructors differ in where the icon
 * comes from and in the colour mode they set, which picks the resting colour. Painting reads the
 * toggle, hover, press and enabled states afresh, lays the text out first and scales the icon into
 * the space left. Base font and text width come from the current look-and-feel when it is a
 * PluginLookAndFeel, so the button has to be in its parent before its preferred width means much.
 */
#include "fervaline_IconButton.h"
#include "fervaline_PluginLookAndFeel.h"
#include "fervaline_PluginLookAndFeelInstances.h"

namespace fervaline
{

IconButton::IconButton (const juce::String& t, const juce::Path& p, bool stroke, int margin)
    : juce::Button ({}), colourMode (1), text (t), icon (p), iconMargin (margin), strokeIcon (stroke)
{
    setBufferedToImage (true);
}

IconButton::IconButton (const juce::Path& p, bool stroke, int margin)
    : juce::Button ({}), colourMode (0), icon (p), iconMargin (margin), strokeIcon (stroke)
{
    setBufferedToImage (true);
}

IconButton::IconButton (juce::juce_wchar character)
    : juce::Button ({}), colourMode (1), icon (outlineOf (character)), iconMargin (3), strokeIcon (false)
{
    setBufferedToImage (true);
}

// Static because the constructor calls it while the members are still being initialised. With no
// shared look-and-feel instances, no typeface or no glyph, the path stays empty and paintButton
// draws no icon.
juce::Path IconButton::outlineOf (juce::juce_wchar character)
{
    juce::Path outline;
    auto* instances = PluginLookAndFeelInstances::getInstance();

    if (instances == nullptr)
        return outline;

    if (auto typeface = instances->getLookAndFeel (true).getDefaultFont().getTypefacePtr())
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

        if (! glyphs.isEmpty())
            typeface->getOutlineForGlyph (glyphs.getFirst(), outline);
    }

    return outline;
}

int IconButton::getPreferredWidth()
{
    // A text measuring 41.2 is rounded up to 42 and gives 52. Under another kind of look-and-feel
    // the width falls back to 32 even with a text.
    if (text.isNotEmpty())
        if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
            return (int) std::ceil (lf->getDefaultFont().withPointHeight (13.0f).getStringWidthFloat (text)) + 10;

    return 32;
}

void IconButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    auto r = getLocalBounds().reduced (iconMargin);

    if (isDown || isMouseOver)
    {
        // Press wins over hover. The wash covers the whole button, not just the area inside the
        // icon margin.
        g.setColour (juce::Colours::white.withAlpha (isDown ? 0.3f : 0.15f));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 2.5f);
    }

    const bool on = getToggleState();
    juce::Colour colour;

    if (colourMode == 0)
        colour = findColour (on ? PluginLookAndFeel::accentColourId : PluginLookAndFeel::foregroundColourId, false);
    else if (colourMode == 1)
        colour = findColour (on ? PluginLookAndFeel::accentColourId : PluginLookAndFeel::faintForegroundColourId, false);

    if (! isEnabled())
        colour = colour.darker (0.4f);

    g.setColour (colour);

    if (text.isNotEmpty())
    {
        if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
            g.setFont (lf->getDefaultFont().withPointHeight (13.0f));

        // removeFromBottom also shrinks r, so this must run before the icon's transform is made:
        // in a 40 by 50 button with margin 5, r is 30 by 40 and the icon gets the upper 30 by 20.
        const auto textArea = icon.isEmpty() ? r : r.removeFromBottom (20);
        g.drawFittedText (text, textArea, juce::Justification::centred, 2, 0.0f);
    }

    if (! icon.isEmpty())
    {
        const auto transform = icon.getTransformToScaleToFit (r.toFloat(), true, juce::Justification::centred);

        if (strokeIcon)
            g.strokePath (icon, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), transform);
        else
            g.fillPath (icon, transform);
    }
}

} // namespace fervaline
