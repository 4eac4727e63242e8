/*
 * Draws an item's plug-ins and racks as a row of equal blocks and turns a press on one into a
 * draggable PRESET tree. setItem fills the entries, and painting, hit testing and dragging then
 * work from them by index. One block shape is built in resized and stretched onto each block's
 * area; its width depends on the number of entries, which is why setItem calls resized itself. A
 * drag hands over copies, leaving the shown tree as it was.
 */
#include "PresetThumbnail.h"

#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/plugins/BlockColours.h"

#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

namespace IDs = fervaline_engine::IDs;

namespace
{
    const juce::Identifier vstDataType ("VSTDATA");
    constexpr float badgeSize = 12.0f;

    /** The badge of a block: a circle 15 pixels in from the right edge, 3 below the top. */
    juce::Rectangle<float> badgeCircle (juce::Rectangle<float> block)
    {
        return { block.getRight() - 15.0f, block.getY() + 3.0f, badgeSize, badgeSize };
    }
}

PreviewComponent::PresetPreview::PresetThumbnail::PresetThumbnail() = default;
PreviewComponent::PresetPreview::PresetThumbnail::~PresetThumbnail() = default;

void PreviewComponent::PresetPreview::PresetThumbnail::setItem (const juce::ValueTree& newItem)
{
    // Trees compare by the node they refer to, not by content, so a chain edited inside the same
    // tree leaves the entries as they are.
    if (newItem != item)
    {
        item = newItem;
        entries.clear();

        if (PresetPreview::getPreviewContent (item).isValid())
        {
            // A chain wrapped in a TRACK is read from that track's children, otherwise from the
            // item's own. Children of other types are passed over, so an entry's index need not be
            // its child index.
            const auto first = item.getChild (0);
            const auto chain = first.hasType (IDs::TRACK) ? first : item;

            for (const auto& child : chain)
                if (child.hasType (IDs::FILTER) || child.hasType (IDs::RACKFILTER))
                    entries.add ({ child, child["name"].toString().isNotEmpty() ? child["name"].toString() : child["type"].toString(),
                                   child.hasType (IDs::RACKFILTER) });
        }
    }

    resized();
    repaint();
}

juce::Rectangle<float> PreviewComponent::PresetPreview::PresetThumbnail::getBlockArea (int index) const
{
    // At least 1, so an empty chain does not divide by zero. With 202 pixels and 4 entries each
    // block is 50 wide, and the one at index 2 starts at 101.
    const float n = (float) juce::jmax (1, entries.size());
    const float w = (float) (getWidth() - 2) / n;
    return juce::Rectangle<float> (1.0f + (float) index * w, 0.0f, w, (float) getHeight()).reduced (0.0f, 2.0f);
}

juce::Rectangle<float> PreviewComponent::PresetPreview::PresetThumbnail::getBadgeSquare (juce::Rectangle<float> block)
{
    return { block.getRight() - 17.0f, block.getY() + 1.0f, badgeSize, badgeSize };
}

void PreviewComponent::PresetPreview::PresetThumbnail::resized()
{
    const float w = (float) getWidth() / (float) juce::jmax (1, entries.size()), h = (float) getHeight();

    // Runs from the tip at the middle of the right edge round by the top; the point at x = 5 is
    // the notch.
    blockShape.clear();
    blockShape.startNewSubPath (w, h / 2.0f);
    blockShape.lineTo (w - 5.0f, 0.0f);
    blockShape.lineTo (0.0f, 0.0f);
    blockShape.lineTo (5.0f, h / 2.0f);
    blockShape.lineTo (0.0f, h);
    blockShape.lineTo (w - 5.0f, h);
    blockShape.closeSubPath();

    blockOutline.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (blockOutline, blockShape);
}

void PreviewComponent::PresetPreview::PresetThumbnail::paint (juce::Graphics& g)
{
    if (getWidth() - 2 < 1 || entries.isEmpty())
        return;

    auto* looks = FervalineLookAndFeel::getFor (this);

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        const auto block = getBlockArea (i);
        const auto colour = entry.isRack ? rackFilterBackground : defaultBlockColour;
        const auto fit = blockShape.getTransformToScaleToFit (block, false);
        // Copies, because applyTransform changes a path in place and the next block needs the
        // unscaled ones. The outline takes the shape's transform, not a fit of its own, which
        // keeps the stroke on the shape's edge.
        auto shape = blockShape, outline = blockOutline;
        shape.applyTransform (fit);
        outline.applyTransform (fit);

        if (looks != nullptr)
        {
            looks->drawRaisedShape (g, shape, outline, colour);
        }
        else
        {
            g.setColour (colour);
            g.fillPath (shape);
        }

        g.setColour (textColour);
        g.setFont (12.0f);
        g.drawFittedText (entry.name, block.reduced (6.0f).toNearestInt(), juce::Justification::centred, 6);

        if (! entry.isRack)
        {
            const auto badge = badgeCircle (block);
            g.setColour (glow.withAlpha (0.6f));
            g.fillEllipse (badge);
            g.setColour (textColour.withMultipliedAlpha (0.7f));
            g.setFont (12.0f);
            g.drawText ("P", badge, juce::Justification::centred, false);
        }
    }
}

//==============================================================================
int PreviewComponent::PresetPreview::PresetThumbnail::getBlockIndexAt (int x) const
{
    if (entries.isEmpty() || getWidth() <= 0 || x < 0)
        return -1;

    // With 202 pixels and 4 entries, x = 101 gives 404 / 202 = 2; x = 202 gives 4, which is past
    // the last entry and becomes -1.
    const int index = x * entries.size() / getWidth();
    return index < entries.size() ? index : -1;
}

juce::ValueTree PreviewComponent::PresetPreview::PresetThumbnail::createDraggedPreset (juce::Point<int> pressedAt) const
{
    const int index = getBlockIndexAt (pressedAt.x);

    if (index < 0)
        return {};

    const auto& entry = entries.getReference (index);
    juce::ValueTree preset (IDs::PRESET);

    // For a block from x = 1 to 51 in a component 34 high, the square spans x 34 to 46 and y 3 to
    // 15: a press at (40, 8) wraps the plug-in in VSTDATA, one at (20, 8) does not.
    if (! entry.isRack && getBadgeSquare (getBlockArea (index)).contains (pressedAt.toFloat()))
    {
        juce::ValueTree data (vstDataType);
        // A tree has one parent at most, so adding the entry itself would take it out of the shown
        // item.
        data.appendChild (entry.plugin.createCopy(), nullptr);
        preset.appendChild (data, nullptr);
    }
    else
    {
        preset.appendChild (entry.plugin.createCopy(), nullptr);
    }

    return preset;
}

void PreviewComponent::PresetPreview::PresetThumbnail::mouseDrag (const juce::MouseEvent& e)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // mouseDrag keeps arriving while the mouse moves; one drag is started per press, not one per
    // move.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    const auto pressedAt = e.getMouseDownPosition();
    const auto preset = createDraggedPreset (pressedAt);

    if (! preset.isValid())
        return;

    // A valid preset means the press hit a block, so this index is not -1.
    const int index = getBlockIndexAt (pressedAt.x);
    const auto block = getBlockArea (index);
    const bool fromBadge = preset.getChild (0).hasType (vstDataType);
    juce::Image image (juce::Image::ARGB, fromBadge ? (int) badgeSize : juce::jmax (1, (int) block.getWidth()),
                       fromBadge ? (int) badgeSize : juce::jmax (1, (int) block.getHeight()), true);

    {
        juce::Graphics g (image);
        g.setColour ((entries[index].isRack ? rackFilterBackground : defaultBlockColour).withAlpha (0.6f));

        if (fromBadge)
            g.fillEllipse (image.getBounds().toFloat());
        else
            g.fillPath (blockShape, blockShape.getTransformToScaleToFit (image.getBounds().toFloat(), false));
    }

    container->startDragging (juce::var (new fervaline_engine::ReferenceCountedValueTree (preset)), this,
                              juce::ScaledImage (image), true);
}
