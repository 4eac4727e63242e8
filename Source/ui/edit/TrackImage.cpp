/*
 * Keeps one picture in step with a string reference: the constructor and a changed reference both
 * go through loadImage, the one place that fetches the picture and sets the visibility from its
 * validity.
 */
#include "TrackImage.h"
#include "sidebar/ImageLibrary.h"

TrackComponent::TrackImage::TrackImage (const juce::String& reference)
    : imageReference (reference)
{
    setInterceptsMouseClicks (false, false);
    imageComponent.setInterceptsMouseClicks (false, false);
    imageComponent.setImagePlacement (juce::RectanglePlacement::centred);
    addAndMakeVisible (imageComponent);
    loadImage();
}

void TrackComponent::TrackImage::setImageReference (const juce::String& reference)
{
    if (reference == imageReference)
        return;

    imageReference = reference;
    loadImage();

    // Comes after loadImage, so that the parent's layout already sees the new visibility.
    if (auto* parent = getParentComponent())
        parent->resized();
}

void TrackComponent::TrackImage::loadImage()
{
    auto image = ImageLibrary::getImageForReference (imageReference);

    if (image != imageComponent.getImage())
    {
        imageComponent.setImage (image);
        imageComponent.repaint();
    }

    setVisible (image.isValid());
}

void TrackComponent::TrackImage::resized()
{
    imageComponent.setBounds (getLocalBounds());
}
