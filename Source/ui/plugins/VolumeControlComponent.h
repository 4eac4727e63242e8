#pragma once

#include "FloatingHorizontalPopupDragger.h"
#include "FloatingVolumeControl.h"

//==============================================================================
/**
    A fader-style volume control, built with or without a pan strip (the top fifth of its height).
    What it controls comes from its hooks: a subclass reads and writes the fader position (0..1)
    and the pan (-1..1) of its own parameters.

    The control is too small to drag precisely: a mouse-down selects the owner (selectOwner) and
    opens a floating fader (or, on the pan strip, a floating pan slider) over the top-level
    window, which the rest of the press moves and which goes on release. Alt-click resets the
    volume (resetVolume) or centres the pan; the wheel (when handlesMouseWheel) moves the volume
    by 0.1 or the pan by 0.15 times the wheel's delta.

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

    /** The floating controls of the current press, or null. */
    FloatingVolumeControl* getFloatingVolume() const noexcept           { return floatingVolume.getComponent(); }
    FloatingHorizontalPopupDragger* getFloatingPan() const noexcept     { return floatingPan.getComponent(); }

    /** Whichever of the two is open, or null. */
    FloatingComponent* getOpenFloatingControl() const noexcept;

    /** Deletes the open floating controls, if any. */
    void closeFloatingControls();

    /** Closes the floating controls and opens the floating fader for this press. */
    void showFloatingVolume (const juce::MouseEvent& press);

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    class FloatingVol;
    class FloatingPanControl;

    const bool withPan;
    juce::Component::SafePointer<FloatingVolumeControl> floatingVolume;
    juce::Component::SafePointer<FloatingHorizontalPopupDragger> floatingPan;
    bool floatingDragStarted = false, pressOnPan = false;

    void showFloatingPan (const juce::MouseEvent& press);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeControlComponent)
};
