/*
 * Stands in for a header block's normal painting: it either copies a stored opaque picture and
 * paints the children live over it, or paints the block afresh. The toolkit calls paint for
 * drawing and the invalidate methods for repaints, and the two sides meet in the
 * unchangedSinceLastPaint flag. After a repaint, the first paint is live, the second makes the
 * picture if conditions allow, and later ones copy it.
 */
#include "HeaderChildPicture.h"
#include "ImageOpacity.h"
#include "TrackComponent.h"

#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>

namespace
{
    bool picturesAllowed = true;
}

HeaderChildPicture::HeaderChildPicture (juce::Component& b, TrackComponent& r)  : block (b), row (r)
{
}

void HeaderChildPicture::setPicturesAllowed (bool allowed) noexcept
{
    picturesAllowed = allowed;
}

bool HeaderChildPicture::arePicturesAllowed() noexcept
{
    return picturesAllowed;
}

bool HeaderChildPicture::isKeepable (juce::Graphics& g) const
{
    if (! picturesAllowed || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f
         || block.isPaintingUnclipped() || block.getComponentEffect() != nullptr || ! row.showsOnlyBackdropBeneath (block))
        return false;

    // The child loop in paintPictureChildrenAndOverlay places children by position alone, so a
    // transformed child would land wrongly there.
    for (auto* child : block.getChildren())
        if (child->isVisible() && child->isTransformed())
            return false;

    return true;
}

void HeaderChildPicture::paint (juce::Graphics& g)
{
    const bool keepable = isKeepable (g);

    // The whole bounds are compared, not just the size: a block that moved has a different piece
    // of backdrop beneath it.
    if (keepable && picture.isValid() && keptBounds == block.getBounds() && keptBackdropSerial == row.getBackdrop().getPartsSerial())
    {
        paintPictureChildrenAndOverlay (g);
        return;
    }

    picture = {};
    // The flag is read, then set before anything is painted, so a repaint requested during a live
    // paint still counts as a change. A new backdrop doesn't clear it, so the picture can be made
    // again in the same paint.
    const bool unchanged = unchangedSinceLastPaint;
    unchangedSinceLastPaint = true;

    if (keepable && unchanged && makePicture())
    {
        paintPictureChildrenAndOverlay (g);
        return;
    }

    // Paints the block directly without consulting its cached image, so this doesn't call back
    // into paint.
    block.paintEntireComponent (g, false);
}

bool HeaderChildPicture::makePicture()
{
    // Drawn as ARGB like the target, so that every blend rounds as it would there; copied as
    // RGB, which the renderer moves without blending.
    juce::Image whole (juce::Image::ARGB, juce::jmax (1, block.getWidth()), juce::jmax (1, block.getHeight()), true);

    {
        // This scope ends the drawing context before the pixels are read below.
        juce::Graphics g (whole);

        {
            juce::Graphics::ScopedSaveState state (g);
            row.paintBackdropBeneath (g, block.getBounds());
        }

        block.paint (g);
    }

    // Converting to RGB drops alpha, so a picture with any see-through pixel would copy wrongly.
    if (! isOpaqueEverywhere (whole))
        return false;

    picture = whole.convertedToFormat (juce::Image::RGB);
    keptBounds = block.getBounds();
    keptBackdropSerial = row.getBackdrop().getPartsSerial();
    return true;
}

void HeaderChildPicture::paintPictureChildrenAndOverlay (juce::Graphics& g)
{
    // In place of the block's own paint, with its state saved around it as the toolkit does
    // (the row's paint may have left the context's opacity below 1).
    fervaline_engine::DirectPixelFills::drawOpaqueImageAtFullOpacity (g, picture, {});

    // What Component::paintComponentAndChildren does after the block's own paint.
    const auto clip = g.getClipBounds();
    const auto& children = block.getChildren();

    for (int i = 0; i < children.size(); ++i)
    {
        // Later children lie in front, so the areas of opaque ones are cut out of this child's
        // clip.
        auto& child = *children.getUnchecked (i);

        if (! child.isVisible() || ! clip.intersects (child.getBounds()))
            continue;

        juce::Graphics::ScopedSaveState state (g);

        if (! child.isPaintingUnclipped() && ! g.reduceClipRegion (child.getBounds()))
            continue;

        for (int j = i + 1; j < children.size() && ! child.isPaintingUnclipped(); ++j)
            if (auto& sibling = *children.getUnchecked (j); sibling.isOpaque() && sibling.isVisible() && ! sibling.isTransformed())
                g.excludeClipRegion (sibling.getBounds());

        if (g.isClipEmpty())
            continue;

        g.setOrigin (child.getPosition());

        if (auto* cached = child.getCachedComponentImage())
            cached->paint (g);
        else
            child.paintEntireComponent (g, false);
    }

    juce::Graphics::ScopedSaveState state (g);
    block.paintOverChildren (g);
}

bool HeaderChildPicture::invalidateAll()
{
    picture = {};
    unchangedSinceLastPaint = false;
    // True lets the repaint travel on to the parent; false would stop it here and the block would
    // not be redrawn.
    return true;
}

bool HeaderChildPicture::invalidate (const juce::Rectangle<int>&)
{
    return invalidateAll();
}

void HeaderChildPicture::releaseResources()
{
    // The flag stays as it is, so the next paint may rebuild the picture at once.
    picture = {};
}
