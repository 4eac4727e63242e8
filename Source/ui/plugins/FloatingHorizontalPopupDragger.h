#pragma once

#include "FloatingComponent.h"

//==============================================================================
/**
    The floating horizontal slider (408 x 70) of parameters and pan: a drag of the track's width
    (width - 68 pixels) moves the value (0..1) by 1. In centred mode the fill runs from the middle.

    Subclasses give the text and read and write the value; setValue gets the value unlimited,
    the receiver keeps it in range.

    Message thread only.
*/
class FloatingHorizontalPopupDragger  : public FloatingComponent
{
public:
    FloatingHorizontalPopupDragger();
    ~FloatingHorizontalPopupDragger() override;

    virtual juce::String getText() = 0;
    virtual double getValue() = 0;
    virtual void setValue (double newValue) = 0;

    /** Fill from the middle to the marker (pan) rather than from the left. */
    void setCentredMode (bool isCentred)                { centredMode = isCentred; }
    bool isCentredMode() const noexcept                 { return centredMode; }

    /** The marker's x for a value. */
    int getMarkerX (double value) const;

    static constexpr int defaultWidth = 408, defaultHeight = 70;

    //==============================================================================
    /** @internal */
    void startDrag() override;
    /** @internal */
    void dragBy (float dx, float dy) override;
    /** @internal */
    juce::Point<float> getAnchorPoint() override;
    /** @internal */
    void paint (juce::Graphics&) override;

private:
    bool centredMode = false;
    double startValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingHorizontalPopupDragger)
};
