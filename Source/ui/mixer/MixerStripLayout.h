#pragma once

#include <juce_core/juce_core.h>

class MixerViewState;

//==============================================================================
/**
    The vertical division that every mixer strip shares: the name row at the top, then the large
    meter's row (empty while large meters are hidden), and the range the boundary below the
    large meters can be dragged in. Ranges are pixels from the strip's top.

    Owned by the FaderComponentHolder; message thread only.
*/
struct MixerStripLayout
{
    static constexpr int nameHeight = 24;

    /** Works the rows out for strips of height h. */
    void update (const MixerViewState&, int height);

    juce::Range<int> nameRow, bigMeterRow, boundaryRange;
};
