#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

//==============================================================================
/**
    The edit window's layout as plain rectangles: worked out from the window's size, the
    side-panel arrangement and the view's proportions in one pass of integer rectangle arithmetic
    (it runs on every tick of the side-panel slide), then applied by StripWindow. Kept apart from
    the window so that the rules are tested without one.

    Side panels are placed inside their container (container coordinates); everything else in the
    window's. No rectangle comes out with a negative size, however small the window.
*/
struct StripWindowLayout
{
    /** Side-panel arrangements ("sidePanelPosition"); any other value: no side-panel area. */
    enum Mode
    {
        left  = 0,
        right = 1,
        top   = 2
    };

    struct Input
    {
        int width = 0, height = 0;
        int mode = left;
        float openness = 1.0f;              // < 0: no side-panel area at all
        float sidePanelsWidth = 0.2f;       // the view's "sidePanelsWidth", 0 .. 1
        int numSidePanels = 1;              // taken as at least 1
        float pluginAreaStart = 0.8125f;    // the track stack's, 0.4 .. 0.95
        float pluginAreaShown = 1.0f;       // 0 .. 1
        bool filtersVisible = true;
        bool hasMidiLearnTransport = false;
    };

    static StripWindowLayout compute (const Input&);

    /** The side-panel area's share of the window for a "sidePanelsWidth" (0.15 .. 0.40). */
    static float getSidePanelsProportion (float sidePanelsWidth) noexcept;

    //==============================================================================
    juce::Rectangle<int> sidePanelContainer;
    std::vector<juce::Rectangle<int>> sidePanels;   // in the container
    bool firstSidePanelCollapsed = false;
    juce::Rectangle<int> panelAreaResizer;
    bool panelAreaResizerVisible = false;
    juce::Rectangle<int> zoomToFitButton, horizontalZoom, verticalZoom;
    juce::Rectangle<int> trackStack;
    int headerWidth = 0, clipAreaRight = 0, pluginAreaWidth = 0;   // the track stack's columns
    juce::Rectangle<int> timeBarRow, timeBar, itemPanel, snapResolutionBox;
    juce::Rectangle<int> filterAreaResizer;
    bool filterAreaResizerVisible = false;
    juce::Rectangle<int> midiLearnTransport;

    static constexpr int zoomStripSize = 14;
    static constexpr int resizerSize = 3;
    static constexpr int collapsedPanelWidth = 30, collapsedPanelHeight = 38;
    static constexpr int snapBoxWidth = 250, snapBoxHeight = 36;
    static constexpr int maxTopPanelWidth = 400;
};
