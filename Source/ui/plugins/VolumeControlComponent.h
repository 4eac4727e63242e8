#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A fader-style volume control, built with or without a pan strip (the top fifth of its height).
    What it controls comes from its hooks: a subclass reads and writes the fader position (0..1)
    and the pan (-1..1) of its own parameters.

    A mouse-down selects the owner (selectOwner); Alt-click resets the volume (resetVolume) or, on
    the pan strip, centres the pan; a vertical drag moves the value from where it was; the wheel
    (when handlesMouseWheel) moves the volume by 0.1 or the pan by 0.15 times the wheel's delta.

    Message thread only.
*/
class VolumeControlComponent  : public juce::Component,
                                public juce::TooltipClient
{
public:
    explicit VolumeControlComponent (bool withPanStrip);
    ~VolumeControlComponent() override;

    //==============================================================================
    virtual void setVolumeFaderPosition (float position) = 0;
    virtual float getVolumeFaderPosition() = 0;
    virtual void resetVolume() = 0;
    virtual juce::String getVolumeText() = 0;
    virtual void setPan (float pan) = 0;
    virtual float getPan() = 0;
    virtual juce::String getVolumeTooltip() = 0;
    virtual juce::String getPanTooltip() = 0;
    virtual bool handlesMouseWheel()                { return false; }
    virtual juce::Colour getBackgroundColour() = 0;
    virtual void selectOwner()                      {}

    //==============================================================================
    bool hasPanStrip() const noexcept               { return withPan; }

    /** The pan strip's area (empty without one) and the volume's. */
    juce::Rectangle<int> getPanArea() const;
    juce::Rectangle<int> getVolumeArea() const;

    /** Pixels of vertical drag that move the volume over its whole range (the pan over half). */
    static constexpr float dragRangePixels = 200.0f;

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    const bool withPan;
    enum class Drag { none, volume, pan } drag = Drag::none;
    float valueAtDragStart = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeControlComponent)
};
