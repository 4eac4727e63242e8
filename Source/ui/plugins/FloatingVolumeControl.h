#pragma once

#include "FloatingComponent.h"

//==============================================================================
/**
    The floating vertical fader (84 x 300) with a decibel scale: a drag of the track's height
    (height - 68 pixels) moves the fader position (0..1) by 1. The owner's subclass reads and
    writes the position.

    Message thread only.
*/
class FloatingVolumeControl  : public FloatingComponent
{
public:
    FloatingVolumeControl();
    ~FloatingVolumeControl() override;

    virtual float getFaderPosition() = 0;
    virtual void setFaderPosition (float newPosition) = 0;

    /** The row of a fader position: 34 pixels from the top at 1, 34 from the bottom at 0. */
    float getRowForPosition (float position) const;

    const juce::GlyphArrangement& getScaleLabels() const noexcept   { return scaleLabels; }

    static constexpr int defaultWidth = 84, defaultHeight = 300;

    //==============================================================================
    /** @internal */
    void startDrag() override;
    /** @internal */
    void dragBy (float dx, float dy) override;
    /** @internal */
    juce::Point<float> getAnchorPoint() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    float startValue = 0.0f;
    juce::GlyphArrangement scaleLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingVolumeControl)
};
