#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    Where the pieces of a track row's plug-in area go, worked out apart from the row: the
    plug-in blocks (one row, or two when they would be narrower than 36 pixels and than the
    area is high), a connector before each block and one after the last, the LFO strip above
    them with its LFOs and their connectors, and the 30-pixel mute/solo column at the right.

    Plain data, any thread. A block width under 1 pixel (a plug-in area too narrow for its
    blocks) lays out no blocks, rather than dividing by zero.
*/
struct TrackPluginAreaLayout
{
    struct Input
    {
        int clipAreaRight = 0, pluginAreaWidth = 0, rowHeight = 0;
        bool showPlugins = true, hasMuteSolo = false;
        int numBlocks = 0, numLFOs = 0;
    };

    int pluginAreaY = 0, pluginAreaHeight = 0;
    bool visible = false;                   // false: every piece is hidden
    juce::Array<juce::Rectangle<int>> blocks, connectors, lfos, lfoConnectors;
    juce::Rectangle<int> muteSolo;
    bool muteSoloVisible = false;

    static TrackPluginAreaLayout compute (const Input&);

    /** The block area and the LFO strip of an area (its y and height are the plug-in area's). */
    static void splitPluginArea (juce::Rectangle<int> area, const Input&, int pluginAreaY,
                                 juce::Rectangle<int>& blockArea, juce::Rectangle<int>& lfoStrip);

    /** Connectors for components laid out in a row: one left of each by half its width, the
        last right of the last one by half its width (the empty area when there are none). */
    static juce::Array<juce::Rectangle<int>> placeConnectors (const juce::Array<juce::Rectangle<int>>& items,
                                                             juce::Rectangle<int> emptyArea);
};
