/*
 * Keeps a drag's two corners as time and track position, so updateBounds() can place the rectangle
 * afresh from the holder's current mapping.
 */
#include "MarquisComponent.h"
#include "../ColourVariables.h"

TrackComponentHolder::MarquisComponent::MarquisComponent (TrackComponentHolder& h, int m)
    : mode (m), holder (h)
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

TrackComponentHolder::MarquisComponent::~MarquisComponent() = default;

void TrackComponentHolder::MarquisComponent::updateBounds()
{
    auto x1 = holder.timeToX (startTime), x2 = holder.timeToX (endTime);
    auto y1 = holder.trackPositionToY (startTrackPosition), y2 = holder.trackPositionToY (endTrackPosition);
    // The drag may run in any direction: from x = 300 back to 120 the left edge is 120 and the
    // width 180.
    setBounds (juce::Rectangle<int>::leftTopRightBottom (juce::jmin (x1, x2), juce::jmin (y1, y2),
                                                         juce::jmax (x1, x2), juce::jmax (y1, y2)));
}

void TrackComponentHolder::MarquisComponent::paint (juce::Graphics& g)
{
    g.fillAll (marqueeColour);
}
