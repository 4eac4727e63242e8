/*
 * A component that fills its bounds with `containerBackground` and holds its Edit by reference.
 */
#include "PluginSelector.h"
#include "../ColourVariables.h"

PluginSelector::PluginSelector (fervaline_engine::Edit& e)  : edit (e)
{
}

PluginSelector::~PluginSelector() = default;

void PluginSelector::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
