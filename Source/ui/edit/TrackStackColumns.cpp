/*
 * Splits the stack's width by rounding fractions to whole pixels.
 */
#include "TrackStackColumns.h"

#include <algorithm>
#include <cmath>

TrackStackColumns TrackStackColumns::compute (int stackWidth, int stripWindowWidth, float pluginAreaStart, float pluginAreaShown) noexcept
{
    TrackStackColumns c;
    const int width = std::max (0, stackWidth);
    c.clipAreaRight = width;
    // 9% of the window, at most 100: 1000 gives 90.
    c.headerWidth = std::min (100, static_cast<int> (std::nearbyint (0.09 * std::max (0, stripWindowWidth))));

    if (pluginAreaShown > 0.0f)
    {
        auto g = static_cast<int> (std::nearbyint (width * static_cast<double> (pluginAreaStart)));
        c.pluginAreaWidth = width - g;
        // Width 1000, start 0.7, half shown: 700 + 150 = 850.
        c.clipAreaRight = g + static_cast<int> (std::nearbyint ((1.0 - std::min (1.0f, pluginAreaShown)) * (width - g)));
    }

    return c;
}
