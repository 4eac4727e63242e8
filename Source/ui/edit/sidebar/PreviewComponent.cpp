/*
 * Swaps between two kinds of preview according to the item's type, deleting the one before making
 * the other. A preview of the right kind is reused, so it keeps the slot it was made with.
 */
#include "PreviewComponent.h"
#include "AudioPreview.h"
#include "PresetPreview.h"

#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace IDs = fervaline_engine::IDs;

PreviewComponent::PreviewComponent (FilePreviewSet& set)
    : previewSet (set)
{
    setItem (juce::ValueTree (IDs::LOOP));
}

// Defined here because deleting the previews needs their full types, which the header only
// declares.
PreviewComponent::~PreviewComponent()
{
    presetPreview = nullptr;
    audioPreview = nullptr;
}

void PreviewComponent::setItem (const juce::ValueTree& item)
{
    if (item.hasType (IDs::LOOP))
    {
        presetPreview = nullptr;

        if (audioPreview == nullptr)
        {
            audioPreview = std::make_unique<AudioPreview> (previewSet, slotIndex);
            addAndMakeVisible (*audioPreview);
        }

        const auto path = item["path"].toString();

        // An empty or relative path is turned away before a File is made from it, as for the empty
        // loop the constructor shows.
        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            audioPreview->setFile (juce::File (path));
    }
    else if (item.hasType (IDs::PRESET) || item.hasType (IDs::PLUGIN))
    {
        audioPreview = nullptr;

        if (presetPreview == nullptr)
        {
            presetPreview = std::make_unique<PresetPreview> (slotIndex);
            addAndMakeVisible (*presetPreview);
        }

        presetPreview->setItem (item);
    }
    else
    {
        if (audioPreview != nullptr)
            audioPreview->setFile ({});

        if (presetPreview != nullptr)
            presetPreview->setItem ({});
    }

    // A preview just made has no bounds yet, and the strip's own size has not changed.
    resized();
}

void PreviewComponent::setSlotIndex (int slot)
{
    slotIndex = slot;
}

void PreviewComponent::resized()
{
    for (auto* preview : { static_cast<juce::Component*> (audioPreview.get()), static_cast<juce::Component*> (presetPreview.get()) })
        if (preview != nullptr)
            preview->setBounds (getLocalBounds());
}
