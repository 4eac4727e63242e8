/*
 * Draws a time-signature change as a start line with the numerator stacked over the denominator,
 * and words its tooltip by whether the change sits at beat 0.
 */
#include "TimeSigStrip.h"

using namespace fervaline_engine;

TimeSigStrip::TimeSigStrip (TimeSigSetting::Ptr s, SelectionManager& sm)
    : DraggableTrackItemComponent (*s, sm), setting (s)
{
}

TimeSigStrip::~TimeSigStrip() = default;

juce::String TimeSigStrip::getTooltip()
{
    if (setting->getStartBeat() == 0)
        return TRANS ("Click to select") + "$globaltimesignaturechange";

    return TRANS ("Click and drag to change the position of this time signature") + "$globaltimesignaturechange";
}

void TimeSigStrip::paint (juce::Graphics& g)
{
    auto area = drawStartLine (g);
    // Half the height for each of the two lines lets the numbers share the strip.
    g.setFont (g.getCurrentFont().withHeight (getHeight() * 0.5f));
    g.drawFittedText (juce::String (setting->getNumerator()) + "\n" + juce::String (setting->getDenominator()),
                      area, juce::Justification::centredLeft, 2);
}
