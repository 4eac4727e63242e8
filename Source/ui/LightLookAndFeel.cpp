/*
 * Paints the application's controls, boxes and clips for pale backgrounds, mostly by stacking
 * translucent vertical gradients. Raised boxes and buttons are built in layers: a dark rim, a fill
 * over it, then a light line one pixel further in, so the order of calls makes the bevel. Button
 * methods choose a base colour, tint it for the mouse state and hand it to one shared shape; lamp
 * methods likewise choose only an opacity and a gradient span. Where renderLowDetail is tested,
 * flat colours replace gradients. The palette colours are read on each call, so a change shows at
 * the next repaint.
 */
#include "LightLookAndFeel.h"
#include "ColourVariables.h"
#include "RenderingHelpers.h"

namespace
{
    /** A vertical gradient from top to bottom, with an optional stop between them. */
    juce::ColourGradient vertical (juce::Colour top, float y1, juce::Colour bottom, float y2,
                                   double stopAt = -1.0, juce::Colour stop = {})
    {
        auto gradient = juce::ColourGradient::vertical (top, y1, bottom, y2);

        // The default of -1 means no stop; 0 counts as none too, since the top colour already sits
        // there.
        if (stopAt > 0.0)
            gradient.addColour (stopAt, stop);

        return gradient;
    }

    /** The bevel's dark lower rim: a rounded outline fading in from the middle. */
    void drawLowerRim (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour middle, juce::Colour bottom, juce::Colour stop)
    {
        // The gradient begins at the centre and holds its first colour above that, so the upper
        // half of the outline is evenly coloured. In a box 20 high from y 0 the stop falls at 10 +
        // 0.92 * 10 = 19.2, just above the bottom edge.
        g.setGradientFill (vertical (middle, r.getCentreY(), bottom, r.getBottom(), 0.92, stop));
        // Moved in by half a pixel, a line one pixel thick lies wholly inside r and fills its
        // outermost pixel.
        g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);
    }

    /** The bevel's bright upper line: a rounded outline fading out towards the middle. */
    void drawTopHighlight (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour middle,
                           double stopAt = -1.0, juce::Colour stop = {})
    {
        g.setGradientFill (vertical (top, r.getY(), middle, r.getCentreY(), stopAt, stop));
        // Along the sides this covers the second pixel in from the edge, next to the rim of
        // drawLowerRim rather than over it.
        g.drawRoundedRectangle (r.reduced (1.5f), 2.0f, 1.0f);
    }
}

//==============================================================================
juce::Colour LightLookAndFeel::getLightButtonFill (juce::Colour base, bool isMouseOver, bool isButtonDown)
{
    const auto tint = contrastingTextColour (base, 1.0f);

    // Pressed is tested first, since a pressed button is usually hovered as well, and the two
    // tints do not add up. Overlaying also raises the opacity of a translucent base: 0.6 becomes 1
    // - 0.4 * 0.88 = 0.648 while pressed.
    if (isButtonDown)
        return base.overlaidWith (tint.withAlpha (0.12f));

    return isMouseOver ? base.overlaidWith (tint.withAlpha (0.08f)) : base;
}

void LightLookAndFeel::drawLightButtonShape (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill,
                                             juce::Colour highlight, juce::Colour shadow)
{
    if (area.isEmpty())
        return;

    const auto r = area.toFloat();

    // Only whether the shadow is clear counts, not how opaque it is: withAlpha replaces its alpha
    // at both ends, and the stop uses the palette's dark in any case.
    if (! shadow.isTransparent())
        drawLowerRim (g, r, shadow.withAlpha (0.04f), shadow.withAlpha (0.24f), dark.withAlpha (0.2f));

    g.setColour (fill);
    // With a highlight the fill stays one pixel in and leaves the rim visible around it. Without
    // one it covers the rim too, which then shows only through a translucent fill.
    g.fillRoundedRectangle (highlight.isTransparent() ? r : r.reduced (1.0f), 2.0f);

    if (! highlight.isTransparent())
        drawTopHighlight (g, r, highlight, highlight.withAlpha (0.13f), 0.04, highlight.withAlpha (0.88f));
}

void LightLookAndFeel::drawLightLamp (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area,
                                      const juce::Path& edge, juce::Colour c, juce::Rectangle<float> gradientArea)
{
    if (g.isClipEmpty() || area.isEmpty())
        return;

    const bool lowDetail = renderLowDetail;

    if (! edge.isEmpty())
    {
        // The edge is grown about the lamp's centre and painted before the shape, which then lies
        // over its inner part and leaves a thin dark rim outside.
        g.setColour (dark.withAlpha (0.16f));
        g.fillPath (edge, scaleAboutCentre (area, 1.0f, 1.0f));
    }

    if (! shape.isEmpty())
    {
        // The lamp's colour sits at the middle, lighter above and darker below. The overlays also
        // add opacity: a lamp dimmed to alpha 0.3 has 1 - 0.7 * 0.68 = 0.524 at the top.
        if (lowDetail)
            g.setColour (c);
        else
            g.setGradientFill (vertical (c.overlaidWith (light.withAlpha (0.32f)), gradientArea.getY(),
                                         c.overlaidWith (dark.withAlpha (0.08f)), gradientArea.getBottom(), 0.5, c));

        g.fillPath (shape);
    }

    // The limit is strict: a lamp exactly 50 high has no inner rim. The negative amounts below
    // pull the edge inwards, so it has to be painted after the shape.
    if (! lowDetail && area.getHeight() > 50.0f && ! edge.isEmpty())
    {
        g.setGradientFill (vertical (light.withAlpha (0.32f), gradientArea.getY(), light.withAlpha (0.04f), gradientArea.getBottom()));
        g.fillPath (edge, scaleAboutCentre (area, -1.0f, -1.0f));
    }
}

//==============================================================================
void LightLookAndFeel::updateColours()
{
    // The dark scheme's colours go first, so that the tab outline set next is the one that stays.
    DarkLookAndFeel::updateColours();
    setColour (juce::TabbedButtonBar::tabOutlineColourId, light.withAlpha (0.5f));
}

void LightLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                      bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                      bool isMouseOver, bool isMouseDown)
{
    juce::Path thumb, outline;
    createScrollbarThumbPath (thumb, outline, x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize);

    if (thumb.isEmpty())
        return;

    // Hovering and pressing look alike: either raises the thumb's alpha from 0.3 to 0.3 * 1.5 =
    // 0.45.
    const float emphasis = (isMouseOver || isMouseDown) ? 1.5f : 1.0f;
    fillShapeWithEdges (g, thumb, outline, dark.withAlpha (0.3f * emphasis), juce::Colours::transparentWhite, juce::Colours::transparentWhite);
}

void LightLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    auto fill = button.getTabBackgroundColour();

    // The darkening adds up: a tab that is not in front is dimmed first, and the hover or press
    // shade is laid over that result.
    if (! button.isFrontTab())
        fill = fill.overlaidWith (dark.withAlpha (0.1f));

    if (isMouseDown || isMouseOver)
        fill = fill.overlaidWith (dark.withAlpha (isMouseDown ? 0.16f : 0.08f));

    drawTabButtonWith (button, g, fill, dark.withAlpha (0.08f), light.withAlpha (0.5f), 0.6f);
}

//==============================================================================
juce::Colour LightLookAndFeel::getFaderBackgroundColour (juce::Colour trackColour)
{
    // Over an opaque background the result is about 21% background (0.25 * 0.84), 63% white and
    // 16% track colour, so it stays pale for dark tracks too. The track colour's own alpha is
    // ignored.
    return background.overlaidWith (juce::Colours::white.withAlpha (0.75f)).overlaidWith (trackColour.withAlpha (0.16f));
}

juce::Colour LightLookAndFeel::getWaveformColour (juce::Colour clipColour, bool isSelected, bool isMuted)
{
    // Selection weakens the tint only while the clip is not muted. A muted clip has the 0.5 tint
    // whether selected or not, and the last step then fades the whole colour to 0.3 of its alpha.
    auto tint = quantiseToPaletteColour (clipColour).withAlpha (isSelected && ! isMuted ? 0.3f : 0.5f);
    return laneText.overlaidWith (tint).withMultipliedAlpha (isMuted ? 0.3f : 1.0f);
}

juce::Colour LightLookAndFeel::getHighlightColour (bool useGlow, bool strong)
{
    if (useGlow)
        return glow.withAlpha (strong ? 0.9f : 0.8f);

    return light.withAlpha (strong ? 0.8f : 0.6f);
}

juce::Colour LightLookAndFeel::getInsetBoxColour()
{
    // The same mix that drawInsetBox fills its rounded shape with; change both together, or things
    // drawn in this colour no longer match the box.
    return containerBackground.overlaidWith (light.withAlpha (0.6f));
}

//==============================================================================
void LightLookAndFeel::drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    const auto r = area.toFloat();
    drawLowerRim (g, r, dark.withAlpha (0.08f), dark.withAlpha (0.16f), dark.withAlpha (0.16f));

    g.setGradientFill (vertical (containerBackground.overlaidWith (dark.withAlpha (0.01f)), r.getY(),
                                 containerBackground.overlaidWith (dark.withAlpha (0.02f)), r.getBottom()));
    // One pixel smaller than the rim painted before it, which would otherwise be covered; the
    // highlight then has to come after this fill.
    g.fillRoundedRectangle (r.reduced (1.0f), 2.0f);

    drawTopHighlight (g, r, light.withAlpha (1.0f), light.withAlpha (0.13f));
}

void LightLookAndFeel::drawInsetBox (juce::Graphics& g, juce::Rectangle<int> area, bool drawOuterEdge, bool allowFlat)
{
    // Boxes up to 5 pixels high get the plain fill only: the edge, the top shadow and the flat
    // mode's border all need more height.
    const bool outer = drawOuterEdge && area.getHeight() > 5;
    const auto r = area.toFloat().reduced (1.0f);

    // Losing a pixel on each side empties a box 2 pixels wide or high, which is then not drawn at
    // all, in flat mode either.
    if (r.isEmpty())
        return;

    // Clear from the centre down, so filling a whole shape with it shades only the upper half. For
    // an area 22 high r is 20 high, and the full 0.04 is held for the first 0.08 * 10 = 0.8
    // pixels.
    const auto topShadow = vertical (dark.withAlpha (0.04f), r.getY(), dark.withAlpha (0.0f), r.getCentreY(),
                                     0.08, dark.withAlpha (0.04f));

    // Flat drawing needs both the caller's permission and low detail. It fills the area right to
    // its square corners, without the one-pixel margin of the rounded shape, and shades the top
    // only when the outer edge is wanted.
    if (allowFlat && renderLowDetail)
    {
        g.setColour (light);
        g.fillRect (area);

        if (outer)
        {
            g.setGradientFill (topShadow);
            g.fillRect (area);
        }

        if (area.getHeight() > 5)
        {
            g.setColour (dark.withAlpha (0.08f));
            g.drawRect (area, 1);
        }

        return;
    }

    juce::Path shape;
    shape.addRoundedRectangle (r, 2.0f);

    g.setColour (containerBackground.overlaidWith (light.withAlpha (0.6f)));
    g.fillPath (shape);

    if (area.getHeight() > 5)
    {
        g.setGradientFill (topShadow);
        g.fillPath (shape);
    }

    if (outer)
    {
        auto ring = createStroke (shape);
        ring.applyTransform (scaleAboutCentre (r, -0.5f, -0.5f));
        // Strongest at the centre and above it, and nearly gone at the bottom: the reverse of
        // drawLowerRim, which makes the box look sunken instead of raised.
        g.setGradientFill (vertical (dark.withAlpha (0.16f), r.getCentreY(), dark.withAlpha (0.02f), r.getBottom(),
                                     0.96, dark.withAlpha (0.04f)));
        g.fillPath (ring);
    }
}

void LightLookAndFeel::drawListRowBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill)
{
    if (area.isEmpty())
        return;

    const auto r = area.toFloat();
    // Scaling the alpha instead of setting it keeps a translucent fill translucent; with a clear
    // fill only the outline below is seen.
    g.setGradientFill (vertical (fill.withMultipliedAlpha (0.75f), r.getY(), fill.withMultipliedAlpha (0.85f), r.getBottom()));
    g.fillRoundedRectangle (r, 2.0f);

    // The outline turns from light to dark within 32% of the way to the middle: 3.2 pixels below
    // the top in a row 20 high. From the centre down it stays at 0.16.
    g.setGradientFill (vertical (light.withAlpha (0.32f), r.getY(), dark.withAlpha (0.16f), r.getCentreY(),
                                 0.32, dark.withAlpha (0.22f)));
    g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);
}

void LightLookAndFeel::drawTrackHeaderBackground (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour trackColour)
{
    if (area.isEmpty())
        return;

    const auto fill = getFaderBackgroundColour (trackColour);

    // Low detail uses rectangles only and returns before the track header paths are fetched.
    if (renderLowDetail)
    {
        g.setColour (fill);
        g.fillRect (area.reduced (1));
        g.setColour (background.overlaidWith (dark.withAlpha (0.16f)));
        g.drawRect (area, 1);

        if (area.getHeight() > 50)
        {
            g.setColour (light.withAlpha (0.5f));
            g.drawRect (area.reduced (1), 1);
        }

        return;
    }

    // Painted first, so that whatever the rounded shape leaves open within these two border pixels
    // shows the background colour.
    g.setColour (background);
    g.drawRect (area, 2);

    const auto r = area.toFloat();
    const auto& [shape, edge] = getTrackHeaderShape (area);

    g.setGradientFill (vertical (dark.withAlpha (0.08f), r.getCentreY(), dark.withAlpha (0.16f), r.getBottom(),
                                 0.92, dark.withAlpha (0.16f)));
    // The same edge path serves twice: grown by half a pixel here as the dark rim under the fill,
    // then shrunk by half a pixel as the light line over it on tall headers.
    g.fillPath (edge, scaleAboutCentre (r, 0.5f, 0.5f));

    g.setGradientFill (vertical (fill.overlaidWith (dark.withAlpha (0.01f)), r.getY(),
                                 fill.overlaidWith (dark.withAlpha (0.02f)), r.getBottom()));
    g.fillPath (shape);

    if (area.getHeight() > 50)
    {
        g.setGradientFill (vertical (light.withAlpha (1.0f), r.getY(), light.withAlpha (0.13f), r.getCentreY()));
        g.fillPath (edge, scaleAboutCentre (r, -0.5f, -0.5f));
    }
}

//==============================================================================
void LightLookAndFeel::drawRaisedShape (juce::Graphics& g, const juce::Path& shape, const juce::Path& edge, juce::Colour c)
{
    // withAlpha sets 0.8 whatever alpha the colour came with, unlike the lamps below, which scale
    // it.
    fillShapeWithEdges (g, shape, edge, c.withAlpha (0.8f), c.withAlpha (0.8f), juce::Colours::transparentWhite);
}

void LightLookAndFeel::drawIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                      const juce::Path& edge, juce::Colour c, bool)
{
    // The on flag has no effect here: both states are drawn at 0.3 of the colour's alpha.
    drawLightLamp (g, shape, area, edge, c.withMultipliedAlpha (0.3f), area);
}

void LightLookAndFeel::drawMuteSoloIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                              const juce::Path& edge, juce::Colour c, bool isOn)
{
    // The separate gradient area only places the colours; the lamp's outline and the height test
    // for its inner rim still come from area.
    drawLightLamp (g, shape, area, edge, c.withMultipliedAlpha (isOn ? 1.0f : 0.3f),
                   getUpperLampGradientArea (area));
}

void LightLookAndFeel::drawLowerIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                           const juce::Path& edge, juce::Colour c, bool isOn)
{
    drawLightLamp (g, shape, area, edge, c.withMultipliedAlpha (isOn ? 0.8f : 0.3f),
                   getLowerLampGradientArea (area));
}

void LightLookAndFeel::drawInputIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                           const juce::Path& edge, juce::Colour c, bool isOn)
{
    drawLightLamp (g, shape, area, edge, c.withMultipliedAlpha (isOn ? 0.8f : 0.3f), area);
}

void LightLookAndFeel::drawRackConnector (juce::Graphics& g, const juce::Path& shape, const juce::Path& shadow,
                                          const juce::Path& body, const juce::Path& edge,
                                          bool isMidi, bool isHighlighted, bool isSelected)
{
    drawRackConnectorWith (g, shape, shadow, body, edge, isMidi, isHighlighted, isSelected,
                           juce::Colours::black.withAlpha (0.24f), dark.withAlpha (0.24f), light.withAlpha (0.32f));
}

//==============================================================================
void LightLookAndFeel::drawTrackItemBoxOutline (juce::Graphics& g, juce::Rectangle<int> area, bool openLeft, bool openRight)
{
    drawTrackItemBoxOutlineWith (g, area, openLeft, openRight, dark.withAlpha (0.12f));
}

void LightLookAndFeel::drawTrackItemOutline (juce::Graphics& g, TrackItemComponent& item, juce::Rectangle<int> area,
                                             bool clippedLeft, bool clippedRight)
{
    drawTrackItemOutlineWith (g, item, area, clippedLeft, clippedRight, 0.12f);
}

void LightLookAndFeel::drawClipBody (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c)
{
    if (area.isEmpty())
        return;

    // The flat 0.7 is midway between the gradient's 0.6 and 0.8, so the clip keeps about the same
    // strength at either detail level.
    if (renderLowDetail)
    {
        g.setColour (c.withAlpha (0.7f));
        g.fillRect (area);
        return;
    }

    g.setGradientFill (vertical (c.withAlpha (0.6f), area.getY(), c.withAlpha (0.8f), area.getBottom()));
    fillRoundedRectangleByBands (g, area, 2.0f);
}

//==============================================================================
juce::Colour LightLookAndFeel::getButtonTextColour (int buttonStyle, bool isOn)
{
    // The on state decides first, whatever the style; the style matters only for buttons that are
    // off.
    if (isOn)
        return containerBackground;

    return buttonStyle == 0 || buttonStyle == 2 ? overlayText.withAlpha (1.0f) : textColour;
}

void LightLookAndFeel::drawPlainButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    // The full bevel: with both a highlight and a shadow given, the rim, the inset fill and the
    // top line are all painted.
    drawLightButtonShape (g, area, getLightButtonFill (light.withAlpha (0.6f), isMouseOver, isMouseDown), light, dark);
}

void LightLookAndFeel::drawToggledButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    // The clear highlight lets the fill cover the whole reduced area. An area 2 pixels wide or
    // high becomes empty here, and nothing is drawn.
    drawLightButtonShape (g, area.reduced (1), getLightButtonFill (dark.withAlpha (0.6f), isMouseOver, isMouseDown),
                          juce::Colours::transparentWhite, dark);
}

void LightLookAndFeel::drawGlowButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    drawLightButtonShape (g, area.reduced (1), getLightButtonFill (glow.withAlpha (0.75f), isMouseOver, isMouseDown),
                          juce::Colours::transparentWhite, dark);
}

void LightLookAndFeel::drawFaintGlowButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    // glowMedium keeps its own alpha, where the other glow fill sets one.
    drawLightButtonShape (g, area.reduced (1), getLightButtonFill (glowMedium, isMouseOver, isMouseDown), juce::Colours::transparentWhite, dark);
}

void LightLookAndFeel::drawRedButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    drawLightButtonShape (g, area.reduced (1), getLightButtonFill (red.withAlpha (0.8f), isMouseOver, isMouseDown),
                          juce::Colours::transparentWhite, dark);
}

void LightLookAndFeel::drawColouredButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver,
                                                     bool isMouseDown, juce::Colour c)
{
    // A nearly clear colour would give hardly any visible fill, so below 0.1 the button gets the
    // plain bevel instead, with a light fill of 0.8 rather than 0.6.
    if (c.getFloatAlpha() < 0.1f)
        drawLightButtonShape (g, area, getLightButtonFill (light.withAlpha (0.8f), isMouseOver, isMouseDown), light, dark);
    else
        drawLightButtonShape (g, area.reduced (1), getLightButtonFill (c, isMouseOver, isMouseDown), juce::Colours::transparentWhite, dark);
}

void LightLookAndFeel::drawBorderlessButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    // Nothing is painted at rest, so what lies behind shows. The two clear colours switch off the
    // rim and top line, leaving only the tinted fill.
    if (isMouseOver || isMouseDown)
        drawLightButtonShape (g, area, getLightButtonFill (dark.withAlpha (0.15f), isMouseOver, isMouseDown),
                              juce::Colours::transparentWhite, juce::Colours::transparentWhite);
}

//==============================================================================
void LightLookAndFeel::drawLevelBar (juce::Graphics& g, juce::Rectangle<int> area, float fillWidth)
{
    drawLevelBarWith (g, area, fillWidth, 0.15f, 0.5f);
}

void LightLookAndFeel::drawVolumeBar (juce::Graphics& g, juce::Rectangle<int> area, float level)
{
    drawVolumeBarWith (g, area, level, 0.5f, 0.15f);
}

void LightLookAndFeel::drawPanBar (juce::Graphics& g, juce::Rectangle<int> area, float pan)
{
    drawPanBarWith (g, area, pan, true);
}

//==============================================================================
void LightLookAndFeel::drawMarkerClipBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto shape = createTrackItemOutlinePath (area);

    // The same strengths as drawClipBody, but through the marker's own outline path, which is
    // stroked again for the rim.
    if (renderLowDetail)
        g.setColour (colour.withAlpha (0.7f));
    else
        g.setGradientFill (vertical (colour.withAlpha (0.6f), area.getY(), colour.withAlpha (0.8f), area.getBottom()));

    g.fillPath (shape);

    // One light rim just inside the outline, no dark one.
    g.setGradientFill (vertical (light.withAlpha (0.32f), area.getY(), light.withAlpha (0.04f), area.getBottom()));
    // Painted at both detail levels; only the fill above becomes flat.
    g.fillPath (createStroke (shape), scaleAboutCentre (area, -1.5f, -1.5f));
}

void LightLookAndFeel::drawClipBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // The body goes first, as the outline is laid over its border.
    drawClipBody (g, area, colour);
    drawGradientOutline (g, area, colour, 0.32f, 0.32f);
}

void LightLookAndFeel::drawMarkerClipHighlight (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto edge = createStroke (createTrackItemOutlinePath (area));
    g.setGradientFill (vertical (red.withAlpha (1.0f), area.getY(), red.withAlpha (0.6f), area.getBottom()));
    // One stroke is used twice: red pulled inwards, then a faint dark copy pushed outwards, which
    // sets the red off from a pale background.
    g.fillPath (edge, scaleAboutCentre (area, -1.0f, -1.0f));
    g.setColour (dark.withAlpha (0.12f));
    g.fillPath (edge, scaleAboutCentre (area, 1.0f, 1.0f));
}

void LightLookAndFeel::drawClipHighlight (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Expanding by one pixel on each side puts this outline further out than the one
    // drawClipBackground gives the same area.
    drawGradientOutline (g, area.expanded (1.0f), red, 0.6f, 1.0f);
}
