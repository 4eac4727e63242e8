#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrackComponent;

//==============================================================================
/**
    A row's name kept as a picture over the row's backdrop: a paint copies it instead of drawing
    the name's glyphs, a glyph run on every row at every paint while the names rarely change.

    Made as a header block's picture is (HeaderChildPicture): drawn as ARGB over the row's kept
    backdrop, so that every blend rounds as a fresh paint's does, and copied as RGB, which gives
    the very pixels a fresh paint gives. Kept only while the backdrop covers the row with opaque
    colour and the context is unscaled; made again when the glyphs (text, font, place), their
    colour, the name's area or the backdrop change.

    Owned by its row. Message thread only.
*/
class RowNamePicture
{
public:
    RowNamePicture() = default;

    /** Draws the row's name glyphs in `colour` into its graphics, whose backdrop is painted
        already: from the kept picture of `area` (the name's boxes, and whatever the glyphs draw
        past them) where it can, else live. */
    void paint (juce::Graphics&, const TrackComponent& row, const juce::GlyphArrangement& glyphs,
                juce::Rectangle<int> area, juce::Colour colour);

    /** True while a picture is kept. */
    bool isKept() const noexcept                { return picture.isValid(); }

private:
    //==============================================================================
    juce::Image picture;
    juce::GlyphArrangement keptGlyphs;
    juce::Rectangle<int> keptArea, pictureArea;
    juce::Colour keptColour;
    int keptBackdropSerial = -1;

    bool isKeptFor (const TrackComponent&, const juce::GlyphArrangement&, juce::Rectangle<int>, juce::Colour) const;
    bool makePicture (const TrackComponent&, const juce::GlyphArrangement&, juce::Rectangle<int>, juce::Colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowNamePicture)
};
