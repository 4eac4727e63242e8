#pragma once

#include "TimeWindow.h"

//==============================================================================
/**
    The time ruler over the clip lanes. Its visible range and width define the x-to-time mapping
    of the whole edit window (the track stack converts through it).

    This is the least of it the edit window needs: the mapping (from TimeWindow) and a plain
    background. The ruler's ticks, labels, marker flags and presses are the time bar's own work.
    Message thread only.
*/
class TimeBar  : public TimeWindow
{
public:
    explicit TimeBar (fervaline_engine::EditViewState&);
    ~TimeBar() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeBar)
};
