#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A thin drag handle that turns a vertical drag into a proportion of a pixel range and hands it
    to its owner (the search page's tag area, a settings page, the fader area).

    The range getter gives the pixels the handle moves in, in the parent's coordinates; a drag to
    y reports (y - start) / (end - start), or 1 minus that when inverted. The handle shows only
    while the mouse is over it or drags it, in highlightColourId (the container background made
    contrasting at 40 %, which the look-and-feel sets from the colour scheme).

    Owned by the component it resizes. Message thread only.
*/
class Resizer  : public juce::Component
{
public:
    using ProportionCallback = std::function<void (float)>;
    using RangeGetter = std::function<juce::Range<int>()>;

    Resizer (bool notInverted, ProportionCallback onProportion, RangeGetter getRange);
    ~Resizer() override;

    enum ColourIds
    {
        highlightColourId = 0x1f00100
    };

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    //==============================================================================
    const bool inverted;
    ProportionCallback callback;
    RangeGetter rangeGetter;
    int yAtMouseDown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Resizer)
};
