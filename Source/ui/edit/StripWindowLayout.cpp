#include "StripWindowLayout.h"
#include "TrackStackColumns.h"

#include <cmath>

namespace
{
    // Round to nearest with halves to even, as the rest of the window's arithmetic does.
    int roundEven (double v)
    {
        return static_cast<int> (std::nearbyint (v));
    }
}

float StripWindowLayout::getSidePanelsProportion (float sidePanelsWidth) noexcept
{
    return juce::jlimit (0.0f, 1.0f, sidePanelsWidth) * 0.25f + 0.15f;
}

StripWindowLayout StripWindowLayout::compute (const Input& in)
{
    StripWindowLayout out;
    const int W = juce::jmax (0, in.width), H = juce::jmax (0, in.height);
    const int numPanels = juce::jmax (1, in.numSidePanels);
    auto area = juce::Rectangle<int> (0, 0, W, H);

    juce::Rectangle<int> container;

    if (in.openness >= 0.0f)
    {
        const auto proportion = getSidePanelsProportion (in.sidePanelsWidth);
        const auto openness = juce::jlimit (0.0f, 1.0f, in.openness);

        auto sideWidth = [&]
        {
            auto a = roundEven (0.2 * W);
            auto b = roundEven (proportion * W);
            return std::abs (a - 4 - b) < 15 ? a - 4 : b;
        };

        if (in.mode == left)
        {
            container = area.removeFromLeft (juce::jmax (0, sideWidth()));
            auto off = roundEven ((1.0 - openness) * container.getWidth());
            container.translate (-off, 0);
            area.setLeft (area.getX() - off);
            out.panelAreaResizer = area.removeFromLeft (resizerSize);
        }
        else if (in.mode == right)
        {
            container = area.removeFromRight (juce::jmax (0, sideWidth()));
            auto off = roundEven ((1.0 - openness) * container.getWidth());
            container.translate (off, 0);
            area.setRight (area.getRight() + off);
            out.panelAreaResizer = area.removeFromRight (resizerSize);
        }
        else if (in.mode == top)
        {
            container = area.removeFromTop (juce::jmax (0, roundEven (proportion * H)));
            auto off = roundEven ((1.0 - openness) * container.getHeight());
            container.translate (0, -off);
            area.setTop (area.getY() - off);
            out.panelAreaResizer = area.removeFromTop (resizerSize);
        }

        auto inside = container.withZeroOrigin();

        for (int i = 0; i < numPanels; ++i)
            out.sidePanels.push_back (in.mode == top ? inside.removeFromLeft (juce::jmin (container.getWidth() / numPanels, maxTopPanelWidth))
                                                     : inside.removeFromTop (container.getHeight() / numPanels));

        out.panelAreaResizerVisible = true;
    }

    auto bottom = area.removeFromBottom (zoomStripSize);
    out.zoomToFitButton = bottom.removeFromRight (zoomStripSize);
    out.horizontalZoom = bottom;

    auto row = area.removeFromTop (40).withTrimmedTop (4).reduced (0, 4).translated (0, -1);

    if (in.openness == 0.0f)
    {
        container = {};

        if (in.mode == left || in.mode == top)
        {
            out.firstSidePanelCollapsed = true;
            container = { 0, 0, collapsedPanelWidth, collapsedPanelHeight };
            out.sidePanels[0] = container;
        }
    }

    out.sidePanelContainer = container;
    out.verticalZoom = area.removeFromRight (zoomStripSize);
    out.trackStack = area.withTop (area.getY() - 1);

    auto columns = TrackStackColumns::compute (out.trackStack.getWidth(), W, in.pluginAreaStart, in.pluginAreaShown);
    out.headerWidth = columns.headerWidth;
    out.clipAreaRight = columns.clipAreaRight;
    out.pluginAreaWidth = columns.pluginAreaWidth;

    out.timeBarRow = row;
    row.removeFromLeft (out.headerWidth);
    out.timeBar = row.withWidth (juce::jmax (0, out.clipAreaRight - out.headerWidth)).translated (0, -3).withTrimmedTop (2);
    out.itemPanel = row.removeFromRight (juce::jlimit (190, 295, roundEven (0.16 * W))).withTrimmedBottom (4);
    out.snapResolutionBox = { row.getX() + 30, row.getBottom(), snapBoxWidth, snapBoxHeight };

    out.filterAreaResizerVisible = in.filtersVisible;
    out.filterAreaResizer = { out.trackStack.getX() + out.clipAreaRight, 0, resizerSize, juce::jmax (0, out.trackStack.getBottom()) };

    if (in.hasMidiLearnTransport)
    {
        auto y = juce::jmin (out.horizontalZoom.getY(), out.trackStack.getY());
        out.midiLearnTransport = { out.trackStack.getX() + out.headerWidth, y,
                                   juce::jmax (0, out.clipAreaRight - out.headerWidth),
                                   juce::jmax (0, out.horizontalZoom.getY() - y) };
    }

    return out;
}
