#pragma once

#include "TrackComponent.h"

//==============================================================================
/**
    The picture the user gave an audio or folder track, in its header: the image library's
    image for the track's reference, centred in the bounds. It shows itself only while the
    reference gives an image, and lets clicks through to the header.

    Owned by the row. Message thread only.
*/
class TrackComponent::TrackImage  : public juce::Component
{
public:
    explicit TrackImage (const juce::String& imageReference);

    /** Takes a new reference: loads its image, shows or hides itself and has the owning row
        lay out again. The same reference again does nothing. */
    void setImageReference (const juce::String&);
    const juce::String& getImageReference() const noexcept  { return imageReference; }

    const juce::Image& getImage() const noexcept             { return imageComponent.getImage(); }

    void resized() override;

private:
    juce::String imageReference;
    juce::ImageComponent imageComponent;

    void loadImage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackImage)
};
