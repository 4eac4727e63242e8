/*
 * Draws the button from its current state: setters and clicks change flags, icons or colours and
 * mostly ask for a repaint, and paintButton works everything out again. It picks a colour, paints
 * the background through the look-and-feel, then draws either the icon or the text. The flash
 * timer only flips flashOn, which counts as lit just as highlighting does. The public constructors
 * all end up in one private constructor, then hand over their icons.
 */
#include "StandardButton.h"
#include "ColourVariables.h"
#include "FervalineLookAndFeel.h"
#include "RenderingHelpers.h"

namespace
{
    const juce::String menuMark ("<p>");
}

//==============================================================================
/** Ticks the button's flash phase; made on the first flash and kept while the button lives. */
class StandardButton::StandardButtonFlashTimer  : public juce::Timer
{
public:
    // The button owns this timer, so the reference stays valid for as long as the timer can tick.
    explicit StandardButtonFlashTimer (StandardButton& b) : button (b) {}

    void timerCallback() override   { button.toggleFlashPhase(); }

private:
    StandardButton& button;
};

//==============================================================================
StandardButton::StandardButton (const juce::String& name, int type, const juce::String& tip, float scale,
                                bool dims)
    : juce::Button (name),
      buttonType (type),
      dimsUnlessHighlighted (dims),
      tooltip (tip),
      iconScale (scale)
{
    setVisible (true);
    setWantsKeyboardFocus (false);
    setPaintingIsUnclipped (true);
    // A button made without a name, as the icon-only constructor does, holds no mark and so
    // triggers on release.
    setTriggeredOnMouseDown (name.contains (menuMark));
}

StandardButton::StandardButton (juce::Path icon, int type, const juce::String& tip, float scale)
    : StandardButton ({}, type, tip, scale, false)
{
    iconPath = std::make_unique<juce::Path> (std::move (icon));
}

StandardButton::StandardButton (const juce::String& name, juce::Path* path, juce::Drawable* drawable,
                                const juce::String& tip, float scale)
    : StandardButton (name, plainButton, tip, scale, true)
{
    // Both raw pointers become the button's property here, so the caller must not delete or share
    // them. With both null, the button draws its name instead.
    iconPath.reset (path);
    iconDrawable.reset (drawable);
}

StandardButton::StandardButton (const juce::String& name, juce::Path* path, int type,
                                const juce::String& tip, float scale)
    : StandardButton (name, type, tip, scale, false)
{
    iconPath.reset (path);
}

// The 0.4 scale has no effect while the button shows text; it sizes the icon if setIconPath adds
// one later.
StandardButton::StandardButton (const juce::String& name, int type, const juce::String& tip)
    : StandardButton (name, type, tip, 0.4f, false)
{
}

// Defaulted here, not in the header, because destroying the unique_ptr needs the full definition
// of the flash timer class.
StandardButton::~StandardButton() = default;

//==============================================================================
void StandardButton::setHighlighted (bool shouldBeHighlighted)
{
    if (highlighted != shouldBeHighlighted)
    {
        highlighted = shouldBeHighlighted;
        repaint();
    }
}

void StandardButton::setIconPath (const juce::Path& newPath)
{
    iconPath = std::make_unique<juce::Path> (newPath);
    repaint();
}

void StandardButton::setIndicatorState (bool isOn)
{
    // The first call must repaint even for a lamp that is off, since the ring appears and the text
    // moves over to make room.
    if (! hasIndicator)
    {
        hasIndicator = true;
        indicatorOn = isOn;
        repaint();
    }
    else if (indicatorOn != isOn)
    {
        indicatorOn = isOn;
        repaint();
    }
}

void StandardButton::setFlashMode (int intervalMs)
{
    if (intervalMs == flashInterval)
        return;

    // Starting from rest shows the lit phase at once instead of after one interval. A change from
    // 500 to 250 ms skips this, so the present phase carries on and only the timer restarts.
    if (flashInterval == 0)
    {
        flashOn = true;
        repaint();
    }

    flashInterval = intervalMs;

    if (intervalMs > 0)
    {
        if (flashTimer == nullptr)
            flashTimer = std::make_unique<StandardButtonFlashTimer> (*this);

        flashTimer->startTimer (intervalMs);
    }
    else
    {
        flashOn = false;

        if (flashTimer != nullptr)
            flashTimer->stopTimer();

        repaint();
    }
}

void StandardButton::toggleFlashPhase()
{
    flashOn = ! flashOn;
    repaint();
}

//==============================================================================
void StandardButton::enablementChanged()
{
    juce::Button::enablementChanged();
    repaint();
}

void StandardButton::resized()
{
    // Worked out here and not in paint, so drawText relies on the button having been given a size.
    font = getFontForRowHeight (getHeight());
}

void StandardButton::clicked()
{
    // A disabled button can still be clicked programmatically; its lamp stays as it is.
    if (isEnabled() && hasIndicator)
    {
        // JUCE calls clicked() before it tells the listeners and onClick, so they already see the
        // lamp's new state.
        indicatorOn = ! indicatorOn;
        repaint();
    }
}

//==============================================================================
juce::Rectangle<float> StandardButton::getIconArea (juce::Rectangle<int> bounds, float scale, float margin)
{
    // For a 100 x 30 button with margin 1.5, a scale of 0.4 gives x 3, y 9, width 94, height 12:
    // the margin counts twice on either side. A scale of -0.5 gives x 25, y 7.5, width 50, height
    // 15 and ignores the margin.
    auto w = (float) bounds.getWidth(), h = (float) bounds.getHeight();

    if (scale >= 0.0f)
        return { 2.0f * margin, (1.0f - scale) * h / 2.0f, w - 4.0f * margin, scale * h };

    return { w * (scale + 1.0f) / 2.0f, h * (scale + 1.0f) / 2.0f, -scale * w, -scale * h };
}

void StandardButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto* lookAndFeel = FervalineLookAndFeel::getFor (this);
    const bool lit = highlighted || flashOn;

    auto colour = lookAndFeel != nullptr ? lookAndFeel->getButtonTextColour (buttonType, lit)
                                         : (lit ? containerBackground : ::textColour);

    // Without the application's look-and-feel there is no background, and the text and icon use
    // the fallback colours chosen above.
    if (lookAndFeel != nullptr)
        drawBackground (g, isMouseOver, isButtonDown, lit);

    if (textColourOverride != nullptr)
        colour = *textColourOverride;

    // Comes after the override so that a disabled button fades whichever colour was chosen.
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    if (iconPath != nullptr || iconDrawable != nullptr)
        drawIcon (g, colour);
    else
        drawText (g, colour);
}

void StandardButton::drawBackground (juce::Graphics& g, bool isMouseOver, bool isButtonDown, bool lit)
{
    // Dereferenced unchecked: paintButton calls this only after finding the look-and-feel.
    auto& methods = *FervalineLookAndFeel::getFor (this);
    auto area = getLocalBounds();

    // The order decides which style wins. A caller's colour beats everything and gives way only to
    // the faint light in the bright flash phase, so highlighting doesn't alter it. A borderless
    // button comes before the lit test, so when lit it changes only its text or icon colour.
    if (backgroundColourOverride != nullptr)
        methods.drawColouredButtonBackground (g, area, isMouseOver, isButtonDown,
                                              flashOn ? light.withAlpha (0.08f) : *backgroundColourOverride);
    else if (buttonType == borderlessButton)
        methods.drawBorderlessButtonBackground (g, area, isMouseOver, isButtonDown);
    else if (lit)
        methods.drawToggledButtonBackground (g, area, isMouseOver, isButtonDown);
    else if (buttonType == glowButton)
        methods.drawGlowButtonBackground (g, area, isMouseOver, isButtonDown);
    else if (buttonType == faintGlowButton)
        methods.drawFaintGlowButtonBackground (g, area, isMouseOver, isButtonDown);
    else if (buttonType == redButton)
        methods.drawRedButtonBackground (g, area, isMouseOver, isButtonDown);
    else
        methods.drawPlainButtonBackground (g, area, isMouseOver, isButtonDown);
}

void StandardButton::drawIcon (juce::Graphics& g, juce::Colour colour)
{
    auto area = getIconArea (getLocalBounds(), iconScale, margin);

    if (area.isEmpty() || g.isClipEmpty())
        return;

    // A drawable wins over a path and keeps its own colours at full opacity, so neither the
    // disabled fade nor the dimming reaches it.
    if (iconDrawable != nullptr)
    {
        iconDrawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    // With no drawable, the test in paintButton guarantees that the path is not null here.
    if (iconPath->isEmpty())
        return;

    // Dark icons need less dimming than light ones to look equally faded.
    if (dimsUnlessHighlighted && ! highlighted)
        colour = colour.withMultipliedAlpha (getPerceivedBrightness (colour) < 0.5f ? 0.75f : 0.25f);

    g.setColour (colour);
    g.fillPath (*iconPath, iconPath->getTransformToScaleToFit (area, true, juce::Justification::centred));
}

void StandardButton::drawText (juce::Graphics& g, juce::Colour colour)
{
    if (dimsUnlessHighlighted && ! highlighted)
        colour = colour.withMultipliedAlpha (0.85f);

    g.setColour (colour);
    g.setFont (font);

    const auto w = getWidth(), h = getHeight();
    // The side inset is a tenth of the width, capped at three tenths of the height: a 100 x 20
    // button gets 6, not 10.
    const auto inset = juce::jmin (juce::roundToInt (w * 0.1), juce::roundToInt (h * 0.3));
    const auto name = getButtonText();

    if (hasIndicator)
    {
        // The lamp takes a square as wide as the button is high. At 100 x 20 the text starts at x
        // 20 and is 74 wide, the ring has radius 4 around (10, 10) and the dot radius 2.4. The
        // jmax keeps the text width from going negative on narrow buttons.
        g.drawFittedText (name, { h, 0, juce::jmax (0, w - h - inset), h }, juce::Justification::centredLeft, 2);

        const auto centre = juce::Point<float> (0.5f, 0.5f) * (float) h;
        const auto ring = 0.2f * (float) h, dot = 0.12f * (float) h;
        g.drawEllipse (juce::Rectangle<float> (2.0f * ring, 2.0f * ring).withCentre (centre), 1.3f);

        if (indicatorOn)
            g.fillEllipse (juce::Rectangle<float> (2.0f * dot, 2.0f * dot).withCentre (centre));
    }
    else if (name.contains (menuMark))
    {
        // Repeated at paint time because the text may have gained the mark after construction.
        setTriggeredOnMouseDown (true);
        g.drawFittedText (name.replace (menuMark, {}), { inset, 0, w - 2 * inset - 3, h }, juce::Justification::left, 2);

        const auto x = (float) w - 13.0f, fh = (float) h;
        juce::Path arrow;
        // At 100 x 20 the arrow's upright side is at x 87 from y 7 to 13, with its tip at x 91.6.
        arrow.addTriangle (x, 0.35f * fh, x, 0.65f * fh, x + 0.23f * fh, 0.5f * fh);
        g.setColour (colour.withMultipliedAlpha (0.75f));
        g.fillPath (arrow);
    }
    else
    {
        g.drawFittedText (name, { inset, 0, w - 2 * inset, h }, juce::Justification::centred, 2);
    }
}
