#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A round knob with a 252-degree track open at the bottom, a pointer line, its name below and
    its value above the pointer's pivot. It keeps its own value (minimum .. maximum) and posts a
    change message after every change; a drag points the knob at the mouse, a double-click
    sets 0 (limited to the range). No wheel or keys.

    Owned by the panel that shows it; message thread.
*/
class CircularKnob  : public juce::Component,
                      public juce::ChangeBroadcaster,
                      public juce::TooltipClient
{
public:
    CircularKnob (float minimum, float maximum, const juce::String& tooltip);
    ~CircularKnob() override;

    /** Limits the value to the range; a change repaints and posts a change message. A value
        that is not a number is ignored. */
    void setValue (float newValue);
    float getValue() const noexcept                         { return value; }

    float getMinimum() const noexcept                       { return minimum; }
    float getMaximum() const noexcept                       { return maximum; }
    const juce::String& getValueText() const noexcept       { return valueText; }

    /** The text shown for a value: two decimals here; subclasses show their units. */
    virtual juce::String getTextForValue (float);

    /** Where the value puts the pointer: radians clockwise from the positive x axis (12 o'clock
        is 1.5 pi). An empty range points at the minimum. */
    float getPointerAngle() const;

    /** The value a mouse at that point asks for, not yet limited to the range. */
    float getValueForPoint (juce::Point<float>) const;

    juce::Point<float> getCentre() const noexcept           { return { centreX, centreY }; }
    float getRadius() const noexcept                        { return radius; }

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override       { repaint(); }
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override        { repaint(); }
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** @internal */
    juce::String getTooltip() override                       { return tooltip; }

    /** Half the angle taken off each side of the bottom. */
    static constexpr float gapAngle = 0.3f * juce::MathConstants<float>::pi;

    /** A press closer to the centre than this changes nothing. */
    static constexpr float deadCentre = 4.0f;

private:
    float minimum, maximum, value;
    juce::Path track;
    float pointerThickness = 2.0f;
    float centreX = 0, centreY = 0, radius = 0;
    juce::String valueText, tooltip;

    void pointAt (const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircularKnob)
};
