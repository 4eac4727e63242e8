#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Track;
}

class TrackItemComponent;

namespace fervaline
{
    class PluginLookAndFeel;
}

//==============================================================================
/*
    Drawing helpers that the look-and-feels, the track headers and the lanes share: edged shapes,
    button and panel backgrounds, lamps, the row font, the colour palettes and the colours of
    tracks. They read the colour variables and FervalineLookAndFeel::renderLowDetail at the
    moment of drawing. Message thread only.
*/

/** Scales by (w + deltaWidth) / w and (h + deltaHeight) / h about the centre of the bounds: how
    the rims of edged shapes are made from their edge paths. The identity for empty bounds. */
juce::AffineTransform scaleAboutCentre (juce::Rectangle<float> bounds, float deltaWidth, float deltaHeight);

/** A shape with a one-pixel rim outside and inside it: edge scaled up by a pixel in outerEdge,
    the shape in fill, edge scaled down by a pixel in innerEdge (fully transparent rims are left
    out). */
void fillShapeWithEdges (juce::Graphics&, const juce::Path& shape, const juce::Path& edge,
                         juce::Colour fill, juce::Colour outerEdge, juce::Colour innerEdge);

/** Fills a rounded rectangle with the context's fill as Graphics::fillRoundedRectangle does,
    pixel for pixel, where the rectangle lies on whole pixels of an unscaled context: the rows
    clear of the corners as one rectangle, the corner rows through the rounded path clipped to
    them, so that no edge table of the whole height is made and walked. Elsewhere it is
    fillRoundedRectangle itself. Clip bodies are drawn with it: many on a lane, and tall. */
void fillRoundedRectangleByBands (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);

/** Fills the stroke of a rectangle's rounded outline with the context's fill as Graphics::fillPath
    does, pixel for pixel, where the stroke runs a pixel wide along the whole-pixel edges of the
    area (the caller vouches) and its corners lie within cornerRows of the top and the bottom, on
    an unscaled context: the corner rows through the path clipped to them, the sides between them
    as one-pixel columns. Elsewhere it is fillPath itself. Clip frames are drawn with it. */
void fillRectangleOutlineByBands (juce::Graphics&, const juce::Path& outline, juce::Rectangle<int> area, int cornerRows);

/** A white text icon: the look-and-feel's tag shape with the text cut out, its black made white. */
std::unique_ptr<juce::DrawablePath> createWhiteIcon (const fervaline::PluginLookAndFeel&, const juce::String& text);

/** The three-layer rounded button: a dark outline, the base tinted while hovered or pressed, and
    an inner edge; a fully transparent base draws only the tint. */
void drawButtonShape (juce::Graphics&, bool isMouseOver, juce::Rectangle<int> area, bool isButtonDown,
                      juce::Colour base, juce::Colour edge);

/** The standard panel: rounded where the desktop can show translucent windows, else square. */
void drawPanelBackground (juce::Graphics&, juce::Rectangle<float> area, juce::Colour);

/** The font of list and button rows: 0.78 of the row height held to 20..23. */
juce::Font getFontForRowHeight (int rowHeight);

/** The nine palette colours (red to fuchsia), white for any other index. */
juce::Colour getPaletteColour (int index);

/** The five-colour palette: lime, cyan, purple and red at 1 to 4, orange for any other index. */
juce::Colour getAltPaletteColour (int index);

/** The palette colour nearest to the colour's hue. Hues near 1 wrap round to red (index 9 is
    index 0), so red-magenta colours do not draw white. */
juce::Colour quantiseToPaletteColour (juce::Colour);

/** A track's colour for drawing: the tempo and marker tracks' scheme colour, the default track
    colour for a transparent one, else its palette colour. */
juce::Colour getTrackDisplayColour (const fervaline_engine::Track&);

/** The display colour tinted with the colour of the control surfaces whose bank shows the
    track. */
juce::Colour getTrackColourWithSurfaceHighlight (const fervaline_engine::Track&);

/** A marker clip's outline: a rectangle with its top-right corner cut off. */
juce::Path createTrackItemOutlinePath (juce::Rectangle<float> area);

/** Strokes a marker clip's outline, 1 pixel wide in the current colour, between the x of the
    item's start and of its end (at most 10 pixels beyond the component's edges). */
void drawMarkerOutline (juce::Graphics&, TrackItemComponent&, int width, int height);

/** The capsule-shaped scroll-bar thumb and its outline; both empty for a thumb size of 0 or
    less. */
void createScrollbarThumbPath (juce::Path& thumb, juce::Path& outline, int x, int y, int width, int height,
                               bool isVertical, int thumbStart, int thumbSize);

/** The path's outline as a filled shape: how the edges of edged shapes are made. */
juce::Path createStroke (const juce::Path&, float width = 1.0f);

/** The gradient area of the upper and the lower half of a split lamp (mute/solo above, the
    lower indicator below): the lamp's area doubled towards the other half, so that the two
    halves read as one lamp. */
juce::Rectangle<float> getUpperLampGradientArea (juce::Rectangle<float> lampArea);
juce::Rectangle<float> getLowerLampGradientArea (juce::Rectangle<float> lampArea);

/** A lamp: a dark rim, the shape in a vertical gradient of the colour across gradientArea, and
    a faint light rim on tall lamps. */
void drawLamp (juce::Graphics&, const juce::Path& shape, juce::Rectangle<float> area, const juce::Path& edge,
               juce::Colour, juce::Rectangle<float> gradientArea);

/** The two halves of the split mute/solo button of track headers, in the button's own
    coordinates. */
void createMuteSoloButtonShapes (juce::Path& top, juce::Path& bottom, float indent, juce::Rectangle<int> bounds);
