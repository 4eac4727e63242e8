#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Rectangles of one colour written straight into the image the toolkit's software renderer
    draws on. The toolkit writes an opaque fill one pixel store at a time unless the colour is
    a grey, and walks one-pixel columns row by row through the whole image; the backdrops, clip
    bodies and grid lines of an edit window are such fills, half of its paint. Here each row of
    an opaque fill is one wide store, and columns are blended a pixel row at a time, in the
    order the memory lies.

    Where the context is not the software renderer, is scaled or rotated, clips to anything but
    rectangles, or draws on a pixel format other than 32-bit, a fill is the context's own.
    Either way the pixels are the toolkit's: the same stores and the same blend (on a 32-bit RGB
    image an opaque fill also sets the padding byte beside each pixel), and the graphics' own
    fill is left as it was, as Graphics::fillAll leaves it.

    Made for a run of fills within one paint: the graphics' origin, clip and opacity must not
    change while it lives (it reads them once). Message thread only.
*/
class DirectPixelFills
{
public:
    explicit DirectPixelFills (juce::Graphics&);

    /** Fills the area, in the graphics' coordinates, with the colour, blended where it is not
        opaque, as Graphics::fillRect does. */
    void fill (juce::Rectangle<int> area, juce::Colour);

    /** Fills the whole clip with the colour, as Graphics::fillAll does. */
    void fillAll (juce::Colour colour)          { fill (g.getClipBounds(), colour); }

    /** The same with a fill type's colour; a fill type that is not a colour goes to the context.
        For callers that keep their fills made. */
    void fill (juce::Rectangle<int> area, const juce::FillType&);

    /** One pixel column of a colour. */
    struct Column
    {
        int x;
        juce::Colour colour;
    };

    /** Fills each column over the rows, in the list's order where two share an x: what a
        one-pixel-wide fillRect for each gives. */
    void fillColumns (juce::Range<int> rows, const std::vector<Column>&);

    /** Fills the rectangles with the graphics' current fill, as Graphics::fillRectList does:
        straight to the pixels where the fill is a colour and the rectangles are one-pixel-wide
        columns at whole x positions, left to right (a waveform's), whose ends are blended by
        the fraction of the pixel they cover as the toolkit's edge table reckons it. */
    void fillRectList (const juce::RectangleList<float>&);

    /** Draws an image that is opaque everywhere (the caller vouches) at the point, as
        Graphics::drawImageAt does: with the graphics' opacity, which where it is full makes the
        toolkit's blend of each pixel a copy. */
    void drawOpaqueImageAt (const juce::Image&, juce::Point<int> topLeft);

    /** Draws an image that is opaque everywhere at full opacity, whatever opacity the graphics
        were left at: how kept pictures stand in for a fresh paint. */
    static void drawOpaqueImageAtFullOpacity (juce::Graphics&, const juce::Image&, juce::Point<int> topLeft);

    /** Draws an image that is opaque everywhere (the caller vouches) across the area, its middle
        column standing for as many as the area is wider than the image: the columns left of the
        middle at the area's left, those right of it at the area's right, the middle repeated
        between them. At full opacity whatever the graphics' opacity, as the colour fills it
        stands for are drawn. The image is as tall as the area and no wider. */
    void drawOpaqueImageWithMiddleRepeated (const juce::Image&, juce::Rectangle<int> area);

    /** True when fills go straight to the pixels. */
    bool writesDirectly() const noexcept        { return pixels.has_value(); }

private:
    juce::Graphics& g;
    const juce::RectangleList<int>* clip = nullptr;
    juce::Point<int> origin;
    juce::uint8 opacity = 0;
    std::optional<juce::PixelARGB> fillColour;   // the graphics' fill, where it is a colour
    std::optional<juce::Image::BitmapData> pixels;

    void write (juce::Rectangle<int> area, juce::PixelARGB);
    void blend (juce::Rectangle<int> area, juce::PixelARGB);
    void blendAt (juce::uint8* pixel, juce::PixelARGB) const noexcept;
    void blendAt (juce::uint8* pixel, juce::PixelARGB, juce::uint32 level) const noexcept;
    static bool areColumnsLeftToRight (const juce::RectangleList<float>&) noexcept;

    /** Calls the function with each part of the area (the graphics' coordinates) inside the
        clip, in the image's coordinates. */
    template <typename Function>
    void forEachPartInClip (juce::Rectangle<int> area, Function&&) const;

    JUCE_DECLARE_NON_COPYABLE (DirectPixelFills)
};

} // namespace fervaline_engine
