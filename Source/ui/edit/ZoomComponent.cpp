#include "ZoomComponent.h"
#include "../ColourVariables.h"

ZoomComponent::ZoomComponent (fervaline_engine::EditViewState& v, int o)  : viewState (v), orientation (o)
{
}

ZoomComponent::~ZoomComponent() = default;

void ZoomComponent::updateFromView()
{
    ++numUpdates;
    repaint();
}

void ZoomComponent::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
