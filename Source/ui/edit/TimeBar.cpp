#include "TimeBar.h"
#include "../ColourVariables.h"

TimeBar::TimeBar (fervaline_engine::EditViewState& v)  : TimeWindow (v)
{
}

TimeBar::~TimeBar() = default;

void TimeBar::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
