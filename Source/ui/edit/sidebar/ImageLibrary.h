#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The pictures tracks show in their headers, from the text reference a track keeps in its
    "imageIdOrData": "id:" and the name of a built-in drawing (the embedded "TrackImage..."
    SVGs), or a picture's bytes in the toolkit's base-64 text form; empty for none.

    So far it only turns references into images; the library file of the user's own pictures
    and the chooser are not here yet. Message thread.
*/
class ImageLibrary
{
public:
    /** The built-in drawings' resource names, in resource order. */
    static juce::StringArray getBuiltInImageNames();

    /** A built-in drawing drawn centred into 128 x 128 pixels (not cached), or the picture whose
        bytes the base-64 text holds; an invalid image for anything else. */
    static juce::Image getImageForReference (const juce::String& reference);

    /** The picture whose bytes base-64 text holds, through the toolkit's image cache. */
    static juce::Image getImageFromText (const juce::String& text);

    static constexpr int builtInImageSize = 128;

    /** Pictures claiming more pixels a side than this are not decoded. */
    static constexpr int maxImageSide = 8192;
};
