#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrackComponent;

//==============================================================================
/**
    The picture of a block in a row's header (an input block, the expand box) kept with the
    row's backdrop beneath it: each paint copies it and paints the block's children and what
    the block draws over them live. These blocks repeat on every row and rarely change, while
    their outlines and texts cost path fills and glyph runs on every paint.

    Because the row's backdrop is drawn in too, the kept picture is opaque and its copy gives
    the very pixels a fresh paint gives. That holds only for a block whose own paint draws no
    gradient (the renderer rounds a gradient by where it lands in the target; children, such
    as an arm lamp, are painted live and may draw them). The block is painted whole and live
    whenever something else than the backdrop lies beneath it (its row does not cover itself,
    a sibling or the row's name reaches under it), in a scaled context, and while it changes
    (a repaint since the previous paint, as a meter or a mouse-over gives): a picture is kept
    only once a paint found the block unchanged. The block's own repaints (and its children's)
    drop the picture, and a new backdrop (colour, size, look, scheme) makes it again.

    Owned by its block (set with Component::setCachedComponentImage). Message thread only.
*/
class HeaderChildPicture  : public juce::CachedComponentImage
{
public:
    HeaderChildPicture (juce::Component& block, TrackComponent& row);

    /** Tests switch the keeping off to compare with fresh paints (the rows' name pictures too). */
    static void setPicturesAllowed (bool allowed) noexcept;
    static bool arePicturesAllowed() noexcept;

    /** True while a picture is kept for the block's current look. */
    bool isKept() const noexcept                        { return picture.isValid(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

private:
    //==============================================================================
    juce::Component& block;
    TrackComponent& row;
    juce::Image picture;
    juce::Rectangle<int> keptBounds;
    int keptBackdropSerial = -1;
    bool unchangedSinceLastPaint = false;

    bool isKeepable (juce::Graphics&) const;
    bool makePicture();
    void paintPictureChildrenAndOverlay (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderChildPicture)
};
