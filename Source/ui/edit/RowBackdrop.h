#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FervalineLookAndFeelMethods;

//==============================================================================
/**
    What a row of the track stack paints beneath its header text, blocks and lane: the stack's
    fill, the folder indent and the header background over them.

    Between the row's rounded ends (and right of the indent) every pixel row of that picture is
    one colour. It is drawn once through the look-and-feel, whole, into an image and kept as the
    two ends and one column; a paint then copies the ends and fills each run of equal pixel rows
    with one opaque rectangle, instead of filling the row-wide rounded shape and its edges on
    every paint. A scaled context, or a picture that is not opaque everywhere, gets the layers
    drawn as before.

    Owned by its row (TrackComponent). Message thread only.
*/
class RowBackdrop
{
public:
    RowBackdrop() = default;

    /** What the picture depends on. */
    struct Look
    {
        juce::Point<int> rowSize;
        int indentWidth = 0;
        juce::Colour trackColour, stackColour;
        FervalineLookAndFeelMethods* lookAndFeel = nullptr;
    };

    /** Paints the picture for the look into the row's graphics (origin at the row's top left);
        with kept parts only while the row lies in a stack filled with `look.stackColour`. */
    void paint (juce::Graphics&, const Look&, bool insideStack);

    /** The layers themselves: the indent's fill, then the look-and-feel's header background
        (a plain fill without one). */
    static void drawLayers (juce::Graphics&, const Look&);

    /** True when a paint for the look covers every pixel of the row with opaque colour (its
        parts are kept and opaque), so that what lies beneath needs no painting. */
    bool coversRowFor (const Look& look) const          { return partsAllowed && partsValid && isKeptFor (look); }

    /** Changes each time the kept parts are drawn again, so that pictures made over them
        know when to be made again. */
    int getPartsSerial() const noexcept                 { return partsSerial; }

    /** Tests paint the layers every time to compare. */
    void setPartsAllowed (bool allowed) noexcept        { partsAllowed = allowed; }

    /** The header's rounded corners and edges lie within this many pixels of the row's ends. */
    static constexpr int rowEndMargin = 6;

private:
    //==============================================================================
    juce::Image leftEnd, column, rightEnd;
    juce::Range<int> uniform;
    Look kept;
    juce::Array<juce::Colour> keptScheme;
    bool keptLowDetail = false, partsValid = false, partsAllowed = true;
    int partsSerial = 0;

    bool isKeptFor (const Look&) const;
    void makeParts (const Look&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowBackdrop)
};
