#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    Table headers with an empty strip of stripHeight pixels along their bottom, over the dark or
    the light look-and-feel (Base): the base's separators and columns drawn above it.
    LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class TableListBoxHeaderLookAndFeel  : public Base
{
public:
    TableListBoxHeaderLookAndFeel() = default;

    static constexpr int stripHeight = 8;

    void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, 0, header.getWidth(), juce::jmax (0, header.getHeight() - stripHeight));
        Base::drawTableHeaderBackground (g, header);
    }

    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override
    {
        const int shortened = juce::jmax (0, height - stripHeight);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, 0, width, shortened);
        Base::drawTableHeaderColumn (g, header, columnName, columnId, width, shortened, isMouseOver, isMouseDown, columnFlags);
    }
};
