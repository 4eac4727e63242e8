#pragma once

#include "LabeledPropertyComp.h"
#include "Refreshable.h"

namespace fervaline_engine { class Track; }

//==============================================================================
/**
    The "Image" row of the track panels: the picture the selected tracks show in their headers
    ("Multiple Images" when they differ, "None" without one). An image file dropped on it
    (a PNG) becomes the picture of the selected audio and folder tracks; a click opens the image
    library's chooser for them. Message thread.
*/
class TrackImagePropertyComp  : public LabeledPropertyComp
{
public:
    explicit TrackImagePropertyComp (const fervaline_engine::SelectableList&);
    ~TrackImagePropertyComp() override;

    class ImageComp;
    ImageComp& getImageComp() const noexcept        { return *imageComp; }

    /** The reference a track keeps for a PNG file: the file's bytes as base-64 text, or empty
        when the file is no PNG that decodes (empty, cut off, another kind of file), or is over
        8 MB. Damaged files are read without the toolkit's PNG loader (SafeImageDecoding). */
    static juce::String createReferenceForImageFile (const juce::File&);

    /** Whether the file is a PNG by its name (asked while it is dragged). Other image kinds go
        through decoders that a damaged file can crash, so they are not offered. */
    static bool isImageFileName (const juce::File&);

    /** Gives the selected audio and folder tracks that still exist the picture (an empty
        reference clears it), as one undo step. */
    static void applyImage (const fervaline_engine::SelectableList&, const juce::String& reference);

    /** The selected audio and folder tracks that still exist: those the chooser sets. */
    static juce::ReferenceCountedArray<fervaline_engine::Track> getChosenTracks (const fervaline_engine::SelectableList&);

private:
    ImageComp* imageComp = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackImagePropertyComp)
};

//==============================================================================
/** The picture itself, or the row's message, and the drop target. */
class TrackImagePropertyComp::ImageComp  : public juce::Component,
                                           public juce::FileDragAndDropTarget,
                                           public Refreshable
{
public:
    explicit ImageComp (TrackImagePropertyComp&);

    const juce::String& getMessage() const noexcept     { return message; }
    const juce::String& getImageId() const noexcept     { return imageId; }
    bool isImageShown() const                           { return imageComponent.isVisible(); }
    bool isHovering() const noexcept                    { return hover; }

    void refresh() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    TrackImagePropertyComp& owner;
    bool hover = false;
    juce::String imageId, message;
    juce::ImageComponent imageComponent;
};
