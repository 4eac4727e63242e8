#pragma once

#include "PresetPreview.h"

//==============================================================================
/**
    The chain a preset holds, as a row of plug-in blocks (a bar notched on the left, pointed on
    the right) with their names. A plug-in's block carries a "P" badge: dragged from the badge,
    it is a preset of that one plug-in (a PRESET holding VSTDATA); dragged from elsewhere, the
    plug-in (or rack) itself. Racks have no badge.

    Owned by the preset preview. Message thread only.
*/
class PreviewComponent::PresetPreview::PresetThumbnail  : public juce::Component
{
public:
    PresetThumbnail();
    ~PresetThumbnail() override;

    struct Entry
    {
        juce::ValueTree plugin;
        juce::String name;
        bool isRack = false;
    };

    /** Shows the item's chain (rebuilt only for another tree). */
    void setItem (const juce::ValueTree&);

    const juce::Array<Entry>& getEntries() const noexcept       { return entries; }

    /** The area block i is drawn in, and its badge's square (for a plug-in). */
    juce::Rectangle<float> getBlockArea (int index) const;
    static juce::Rectangle<float> getBadgeSquare (juce::Rectangle<float> block);

    /** What a drag pressed at that point carries: a PRESET tree, or an invalid one (no block). */
    juce::ValueTree createDraggedPreset (juce::Point<int> pressedAt) const;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;

private:
    juce::ValueTree item;
    juce::Array<Entry> entries;
    juce::Path blockShape, blockOutline;

    int getBlockIndexAt (int x) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetThumbnail)
};
