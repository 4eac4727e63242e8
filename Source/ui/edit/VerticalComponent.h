#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A thin vertical line over the time bar and the track area of the edit window that marks one
    time (the play cursor, a mark point). The owner sets the time, converts it to x with its time
    bar and calls setPosition; the line stands in front of its siblings.

    Message thread only.
*/
class VerticalComponent  : public juce::Component
{
public:
    VerticalComponent();
    ~VerticalComponent() override;

    /** Places the line: x of its time in the parent, the top of the time bar, the height from
        there down to the bottom of the track area. */
    virtual void setPosition (float x, int top, int height) = 0;

    /** The time the line marks, in seconds. */
    double time = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalComponent)
};
