#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The look-and-feel's spinning wait animation over the whole component, turning while the
    component is on screen (a 40 ms timer). Message thread.
*/
class SpinningWaitComponent  : public juce::Component,
                               private juce::Timer
{
public:
    SpinningWaitComponent();
    ~SpinningWaitComponent() override;

    /** The spinner's colour; when neither the component nor its look-and-feel sets it, the
        look-and-feel's label text colour. */
    enum ColourIds
    {
        spinnerColourId = 0x3a00100
    };

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpinningWaitComponent)
};
