#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class FervalineLookAndFeelMethods;

//==============================================================================
/**
    What a clip lane shows beneath its items: the track stack's background, its row's header
    background over it (not quite opaque at its rounded edge) and the lane's shadow blended over
    both.

    Between the row's rounded ends every pixel row of that picture is one colour, so the backdrop
    works it out once as a column of pixels (drawn by the look-and-feel itself, so the colours are
    exactly the layered drawing's) and paints it with opaque fills; the few columns near the row's
    ends are kept as drawn. The lane can then be opaque:
    neither its row nor the stack paints beneath it, and the shadow is no longer blended over a
    row-wide shape on every paint.

    Owned by its lane (TrackItemHolder). Message thread only.
*/
class LaneBackdrop
{
public:
    LaneBackdrop() = default;

    /** Works the column out for a lane at `laneInRow` (its bounds in the row) of a row `rowSize`
        big in a stack filled with `stackColour`. True when the whole picture is opaque, so that the lane may be marked opaque and
        paint() stands for everything beneath it. */
    bool update (FervalineLookAndFeelMethods&, juce::Rectangle<int> laneInRow, juce::Point<int> rowSize,
                 juce::Colour trackColour, juce::Colour stackColour);

    /** Paints the picture into the lane's graphics (origin at the lane's top left) for the last
        update() that returned true. */
    void paint (juce::Graphics&, FervalineLookAndFeelMethods&) const;

    /** The header's rounded corners and edges lie within this many pixels of the row's ends:
        the lane's columns there are kept as drawn, the rest as one column. */
    static constexpr int rowEndMargin = 6;

    /** After an update() that returned true: the lane's columns (in its coordinates) where every
        pixel row is one colour, that column of pixels, and the lane's size. */
    juce::Range<int> getUniformColumns() const noexcept     { return uniform; }
    const juce::Image& getColumn() const noexcept           { return column; }
    juce::Point<int> getLaneSize() const noexcept           { return { lane.getWidth(), lane.getHeight() }; }

private:
    //==============================================================================
    juce::Image column, leftEnd, rightEnd;

    /** The column's runs of pixel rows of one colour, with their fills made once. */
    struct Run
    {
        int y, height;
        juce::FillType fill;
    };

    std::vector<Run> runs;
    juce::Range<int> uniform;   // in the lane's coordinates
    juce::Rectangle<int> lane;
    juce::Point<int> rowSize;
    juce::Colour trackColour, stackColour;

    void drawLayered (juce::Graphics&, FervalineLookAndFeelMethods&) const;
    juce::Image drawPart (juce::Range<int> laneColumns, FervalineLookAndFeelMethods&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneBackdrop)
};
