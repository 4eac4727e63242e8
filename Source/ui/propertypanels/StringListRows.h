#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/*
    What the folder list and the reorderable word list of the property rows share: the row font,
    the row painting and moving the selected entry. Message thread only.
*/
namespace StringListRows
{
    /** The height of a list row in pixels. */
    constexpr int rowHeight = 17;

    /** The row font: height 14 (16.8 with the built-in typeface), horizontally scaled by 0.9. */
    juce::Font getRowFont();

    /** A row's text, on the selection background when selected. */
    void paintRow (juce::Graphics&, juce::ListBox&, const juce::String& text, int width, int height, bool selected);

    /** Moves the list's selected entry one place (delta -1 or 1) and keeps it selected; false
        without a selection or at that end of the list. */
    bool moveSelectedEntry (juce::StringArray& entries, juce::ListBox&, int delta);

    /** Lays out the buttons in a 20-pixel strip at the bottom of the area (reduced by 4), each a
        quarter of the width from the left of the strip (reduced by 10 at both ends), and the
        list above them. */
    void layOut (juce::Rectangle<int> bounds, juce::ListBox&, juce::Array<juce::Component*> buttons);
}
