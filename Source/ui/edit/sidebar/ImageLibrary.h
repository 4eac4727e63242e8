#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Track; }

//==============================================================================
/**
    The pictures tracks show in their headers and in the Tracks page. A track keeps its picture
    as a text reference in "imageIdOrData": "id:" and the name of a built-in drawing (the thirty
    embedded "TrackImage..." SVGs), or a thumbnail's bytes in the toolkit's base-64 text form;
    empty for none.

    Beside the built-in drawings the library keeps the user's own pictures as thumbnails 128
    pixels wide in "TrackImages.fvlnimages" (root IMAGES, children IMAGE with name, thumb and
    thumbMd5), read on a pool thread when the library is first used. Pictures are numbered: the
    built-in ones first, in resource order, then the user's in the order they were added.

    One per process, made on first use and deleted at shut-down. Message thread, apart from the
    static reading functions (any thread).
*/
class ImageLibrary  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (ImageLibrary, fervaline_engine::SingletonPolicy::recreatable)

    ~ImageLibrary() override;

    //==============================================================================
    /** "TrackImages.fvlnimages" in the application's data folder. */
    static juce::File getImagesFile();

    /** False until the pool thread's read has been installed: until then there are no user pictures. */
    bool isLoaded() const noexcept                          { return images.isValid(); }

    /** The IMAGES tree (invalid while loading). */
    juce::ValueTree getImagesTree() const                   { return images; }

    /** Puts a tree in place of the library's (what the load does on the message thread); a tree
        of another type gives an empty library. */
    void installTree (const juce::ValueTree&);

    /** Writes the tree to the file atomically; false, with an error line and a bubble, when
        it could not be written (the previous file then stays), or when the file could not be
        read at the start and no copy of it could be kept. */
    bool saveImagesFile();

    //==============================================================================
    /** The built-in drawings' resource names, in resource order. */
    static juce::StringArray getBuiltInImageNames();
    static int getNumBuiltInImages();

    /** Built-in pictures, then user pictures. */
    int getNumImages() const;
    int getNumUserImages() const                            { return images.getNumChildren(); }

    /** The reference of picture index: "id:" + name for a built-in one (for a negative index
        "id:" alone), the thumb's text for a user one; empty past the end. */
    juce::String getImageReference (int index) const;

    /** The picture at the index (user pictures decoded through the image cache). */
    juce::Image getImage (int index) const;

    /** The thumbnail of the user picture at that child index; a null image when it has none. */
    juce::Image getThumbnailImage (int childIndex) const;

    /** Removes a user picture (by child index) and saves; tracks using it keep their reference,
        which holds the thumbnail's bytes. */
    void deleteUserImage (int childIndex);

    //==============================================================================
    /** A built-in drawing drawn centred into 128 x 128 pixels, or the picture whose bytes the
        base-64 text holds; both through the toolkit's image cache, keyed by the reference. An
        invalid image for anything else. Any thread. */
    static juce::Image getImageForReference (const juce::String& reference);

    /** The picture whose bytes base-64 text holds, through the toolkit's image cache. Any thread. */
    static juce::Image getImageFromText (const juce::String& text);

    /** The picture the bytes hold, in any format the toolkit reads; a null image for pictures
        larger than maxImageSide a side or that do not decode. Any thread. */
    static juce::Image decodeImage (const void* data, size_t size);

    /** The thumbnail's bytes for a picture file: 128 pixels wide, the height keeping the
        proportions, written as the file's own format (PNG for a GIF, whose format the toolkit
        cannot write). Empty for a file that is no readable picture. Any thread. */
    static juce::MemoryBlock createThumbnailData (const juce::File&);

    /** The thumbnail's height for a picture of that size (at least 1, at most maxImageSide). */
    static int getThumbnailHeight (int width, int height);

    /** Adds the picture of a JPEG, PNG or GIF file (once: the same bytes again give the first
        one's reference) and returns its reference; for anything else shows "Unable to add
        image" and returns an empty reference. */
    juce::String addImageFromFile (const juce::File&);

    /** Asks for a picture file and adds it; empty when cancelled or refused. */
    juce::String browseForImage();

    /** Opens the picture grid in a call-out box pointing at the screen area; a choice gives
        the tracks that picture (with undo). */
    static void showImageChooser (const juce::ReferenceCountedArray<fervaline_engine::Track>&, juce::Rectangle<int> screenArea);

    /** Gives every track the picture (with undo); tracks of kinds without pictures keep none. */
    static void setTracksImage (const juce::ReferenceCountedArray<fervaline_engine::Track>&, const juce::String& reference);

    static constexpr int builtInImageSize = 128, thumbnailWidth = 128;

    /** Pictures claiming more pixels a side than this are not decoded. */
    static constexpr int maxImageSide = 8192;

    /** Picture files and library files larger than this are not read. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

    class ImageChooser;

private:
    //==============================================================================
    ImageLibrary();

    class LoadTask;

    juce::ValueTree images;
    bool mayReplaceFile = true;     // false when an unreadable file could not be kept aside

    JUCE_DECLARE_WEAK_REFERENCEABLE (ImageLibrary)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageLibrary)
};
