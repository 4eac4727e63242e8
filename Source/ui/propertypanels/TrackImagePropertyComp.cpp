/*
 * Shows the picture shared by the selected tracks and lets a dropped file or a click replace it. A
 * drop runs createReferenceForImageFile, which turns a PNG into text, and applyImage writes that
 * text to the tracks; a click hands the tracks from getChosenTracks to the image library instead.
 * Neither path touches imageId or message: those change in refresh(), which reads the tracks
 * again, so a new picture appears here only after refresh() has run. A selection can hold objects
 * deleted since, so both paths test each pointer before using it.
 */
#include "TrackImagePropertyComp.h"
#include "SelectedObjects.h"
#include "TrackSelectableClass.h"
#include "../ColourVariables.h"
#include "../SafeImageDecoding.h"
#include "../edit/sidebar/ImageLibrary.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    /** The picture goes into the Edit file as text: a bigger file is no header picture. */
    constexpr juce::int64 maxImageFileBytes = 8 * 1024 * 1024;
}

//==============================================================================
TrackImagePropertyComp::TrackImagePropertyComp (const SelectableList& selection)
    : LabeledPropertyComp ("Image", TRANS ("Sets the image to display on this track"), selection, 3.0f)
{
    showLabel = true;
    setEditor (imageComp = new ImageComp (*this));
}

TrackImagePropertyComp::~TrackImagePropertyComp() = default;

bool TrackImagePropertyComp::isImageFileName (const juce::File& file)
{
    return file.hasFileExtension ("png");
}

juce::String TrackImagePropertyComp::createReferenceForImageFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // The size is tested before loading, so an oversized file is not read into memory. Exactly
    // 8,388,608 bytes still passes.
    if (! file.existsAsFile() || file.getSize() > maxImageFileBytes || ! file.loadFileAsData (bytes))
        return {};

    // A file that decodes to no picture would show as nothing and stay in the Edit for good.
    if (! SafeImageDecoding::decodePng (bytes.getData(), bytes.getSize(), ImageLibrary::maxImageSide).isValid())
        return {};

    // MemoryBlock's own text form starts with the byte count and a dot, so it has to be read back
    // with fromBase64Encoding. At four characters for three bytes, the largest file becomes about
    // 11.2 million characters.
    return bytes.toBase64Encoding();
}

void TrackImagePropertyComp::applyImage (const SelectableList& selection, const juce::String& reference)
{
    // Dead pointers are dropped first, so that getSelectedTracks works on live objects only.
    SelectableList alive;

    for (auto* s : selection)
        if (Selectable::isSelectableValid (s))
            alive.add (s);

    const auto tracks = getSelectedTracks (alive);

    if (tracks.isEmpty())
        return;

    tracks.getFirst()->edit.startUndoTransactionTimer();

    // Only audio and folder tracks keep a picture; the others refuse it themselves.
    for (auto* t : tracks)
        t->setImageIdOrData (reference);
}

//==============================================================================
TrackImagePropertyComp::ImageComp::ImageComp (TrackImagePropertyComp& o) : owner (o)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    imageComponent.setImagePlacement (juce::RectanglePlacement::centred);
    // Otherwise the picture would take the clicks itself and mouseDown() would not open the
    // chooser.
    imageComponent.setInterceptsMouseClicks (false, false);
    addChildComponent (imageComponent);
    // This runs before the owner has stored its imageComp pointer, so refresh() must not reach
    // this component through the owner.
    refresh();
}

void TrackImagePropertyComp::ImageComp::refresh()
{
    const auto shared = TrackSelectableClass::getSelectedTracksImage (owner.getSelection());

    // imageId starts empty, so a selection without a shared picture skips this block at first and
    // the child stays hidden, as addChildComponent left it.
    if (shared.image != imageId)
    {
        imageId = shared.image;
        imageComponent.setImage (ImageLibrary::getImageForReference (imageId));
        imageComponent.setVisible (imageComponent.getImage().isValid());
        owner.resized();
        owner.repaint();
    }

    // A shared reference clears the message even when it yields no valid image; the row is then
    // blank.
    const auto newMessage = shared.image.isNotEmpty() ? juce::String()
                                                      : shared.anyImage ? TRANS ("Multiple Images") : TRANS ("None");

    if (newMessage != message)
    {
        message = newMessage;
        repaint();
    }
}

bool TrackImagePropertyComp::ImageComp::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The first file alone decides, matching filesDropped, which reads files[0] and ignores the
    // rest.
    return ! files.isEmpty() && isImageFileName (juce::File (files[0]));
}

void TrackImagePropertyComp::ImageComp::fileDragEnter (const juce::StringArray&, int, int)
{
    hover = true;
    repaint();
}

void TrackImagePropertyComp::ImageComp::fileDragExit (const juce::StringArray&)
{
    hover = false;
    repaint();
}

void TrackImagePropertyComp::ImageComp::filesDropped (const juce::StringArray& files, int, int)
{
    hover = false;
    repaint();

    if (auto reference = createReferenceForImageFile (juce::File (files[0])); reference.isNotEmpty())
        applyImage (owner.getSelection(), reference);
    else
        ApplicationServices::get().showBubbleMessage (TRANS ("Couldn't read an image from this file"));
}

void TrackImagePropertyComp::ImageComp::paint (juce::Graphics& g)
{
    if (message.isNotEmpty())
    {
        g.setColour (textColourDim);
        g.setFont (15.0f);
        g.drawText (message, getLocalBounds(), juce::Justification::centred, false);
    }

    // The glow covers the message but lies under the picture, because JUCE paints children after
    // their parent.
    if (hover)
        g.fillAll (glowMedium.withMultipliedAlpha (0.7f));
}

void TrackImagePropertyComp::ImageComp::resized()
{
    imageComponent.setBounds (getLocalBounds());
}

void TrackImagePropertyComp::ImageComp::mouseDown (const juce::MouseEvent&)
{
    // The choice goes to the tracks selected now, whatever the pane shows by then.
    ImageLibrary::showImageChooser (getChosenTracks (owner.getSelection()), getScreenBounds());
}

juce::ReferenceCountedArray<Track> TrackImagePropertyComp::getChosenTracks (const SelectableList& selection)
{
    // Counted references keep these tracks alive for as long as a copy of the array exists.
    juce::ReferenceCountedArray<Track> tracks;

    for (auto* s : selection)
        if (Selectable::isSelectableValid (s))
            if (auto* t = dynamic_cast<Track*> (s); t != nullptr && t->canHaveImage())
                tracks.add (t);

    return tracks;
}
