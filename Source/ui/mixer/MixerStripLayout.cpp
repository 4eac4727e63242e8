/*
 * Divides a strip's height from the top down, with the stored proportion placing the large meters'
 * lower edge.
 */
#include "MixerStripLayout.h"
#include "MixerViewState.h"

void MixerStripLayout::update (const MixerViewState& viewState, int h)
{
    nameRow = { 0, nameHeight };

    if (viewState.areBigMetersVisible() && h > 0)
    {
        const int H = juce::jmax (h, nameHeight);
        // With h = 424 and p = 0.5 the meters get half of 400 pixels: 24 to 224.
        const auto p = viewState.getBigMetersProportion();

        // The boundary moves between 20 % and 80 % of the space below the names.
        bigMeterRow = { nameHeight, juce::jmax (nameHeight, nameHeight + (int) ((0.6 * p + 0.2) * (H - nameHeight))) };
        boundaryRange = { nameHeight, H };
    }
    else
    {
        bigMeterRow = { nameHeight, nameHeight };
    }
}
