#pragma once

#include "CDPlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The track list of the CD import dialog: a row per track of the disc, with a bar on which the
    user marks the range to copy and clicks or drags to preview. A click in the label area
    selects or clears the whole track; Shift and a drag in the bar move the nearer edge of the
    range; a plain click or drag in the bar plays from there. The preview position is marked on
    its row while the player plays.

    Positions are disc samples at 44,100 Hz. A range whose start lies after its end is kept as
    the user dragged it and read with its ends ordered. Owns the preview player; the reader is
    the dialog's. Message thread only.
*/
class CDTrackComp  : public juce::Component,
                     private juce::Timer
{
public:
    explicit CDTrackComp (fervaline_engine::CdReader&);
    ~CDTrackComp() override;

    struct TrackRow
    {
        int start = 0, length = 0, number = 0;
        bool isAudio = false;
        juce::String text;
        int selectionStart = 0, selectionEnd = 0;

        bool hasSelection() const noexcept      { return selectionStart != selectionEnd; }
        int getLowerEnd() const noexcept        { return juce::jmin (selectionStart, selectionEnd); }
        int getHigherEnd() const noexcept       { return juce::jmax (selectionStart, selectionEnd); }
    };

    /** Builds the rows from the reader's tracks and sizes the list to its parent's width. */
    void rebuildRows();

    const juce::Array<TrackRow>& getRows() const noexcept       { return rows; }

    /** Sets a row's range (tests and the dialog's operations). */
    void setSelection (int row, int start, int end);

    void selectAll();
    void selectNone();

    /** The sum of the audio rows' ranges, in seconds. */
    double getTotalSelectedSeconds() const;

    /** The row at a point (-1 for none): within the rows, from 16 pixels left of the bar to its end. */
    int getRowAt (juce::Point<int>) const;

    /** The disc sample under a point along a row's bar (clamped to the bar). */
    int getSampleAt (int row, int x) const;

    /** The preview position (a disc sample, -1 for none). */
    int getPreviewPosition() const noexcept                     { return previewPosition; }
    void setPreviewPosition (int sample);

    /** True once the user has clicked in a bar. */
    bool hasBeenClicked() const noexcept                        { return clicked; }

    CDPlayer& getPlayer() noexcept                              { return *player; }

    int getLabelWidth() const noexcept                          { return labelWidth; }
    int getBarWidth() const noexcept                            { return barWidth; }

    /** "4:05", or from an hour on "1:02:03". */
    static juce::String formatTrackTime (double seconds);

    static constexpr int topMargin = 4, rowHeight = 22, rowBoxHeight = 20;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    fervaline_engine::CdReader& reader;
    std::unique_ptr<CDPlayer> player;
    juce::Array<TrackRow> rows;
    int labelWidth = 0, barWidth = 0;
    int previewPosition = -1;
    bool clicked = false;
    int dragRow = -1, dragEdge = 0;

    float getProportionAlongBar (int x) const;
    void paintRow (juce::Graphics&, const TrackRow&, int y);
    void paintPreviewMarker (juce::Graphics&, const TrackRow&, int y);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CDTrackComp)
};
