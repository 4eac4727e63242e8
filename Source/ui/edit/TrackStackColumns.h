#pragma once

//==============================================================================
/**
    The track stack's three columns: where the clip lanes begin (headerWidth, after the track
    headers), where they end (clipAreaRight, where the plug-in area begins) and the plug-in area's
    full width. The header width follows the edit window's width; the plug-in area slides in from
    the right as pluginAreaShown goes from 0 to 1.
*/
struct TrackStackColumns
{
    int headerWidth = 0, clipAreaRight = 0, pluginAreaWidth = 0;

    static TrackStackColumns compute (int stackWidth, int stripWindowWidth, float pluginAreaStart, float pluginAreaShown) noexcept;

    /** The stored "filterAreaWidth" (0 .. 1) as the plug-in area's start (0.4 .. 0.95) and back. */
    static float filterAreaWidthToStart (float filterAreaWidth) noexcept     { return 0.55f * filterAreaWidth + 0.4f; }
    static float startToFilterAreaWidth (float start) noexcept               { return (start - 0.4f) / 0.55f; }
};
