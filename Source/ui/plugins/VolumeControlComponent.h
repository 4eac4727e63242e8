#pragma once

#include "FloatingHorizontalPopupDragger.h"
#include "FloatingVolumeControl.h"

//==============================================================================
/**
    A fader-style volume control, built with or without a pan strip (the top fifth of its height).
    What it controls comes from its hooks: a subclass reads and writes the fader position (0..1)
    and the pan (-1..1) of its own parameters. A control wider than high keeps a square fader
    and, with room for it, a value label at its right.

    The control is too small to drag precisely: a mouse-down selects the owner (selectOwner) and
    opens a floating fader (or, on the pan strip, a floating pan slider) over the top-level
    window, which the rest of the press moves and which goes on release. Alt-click resets the
    volume (resetToDefault) or centres the pan; the wheel (when canBeChanged) moves the volume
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
    virtual void setFaderPosition (float position) = 0;

    /** With throughSelection, the position a drag or wheel step starts from: that of the
        selection the control acts on (whose first object takes the new level). Without it, the
        control's own value, which it paints. */
    virtual float getFaderPosition (bool throughSelection) = 0;
    virtual void resetToDefault() = 0;

    /** The text of the value label ("+0.0 dB"), shown only when the control is wide enough. */
    virtual juce::String getValueText() = 0;
    virtual void setPan (float pan) = 0;
    virtual float getPan (bool throughSelection) = 0;
    virtual juce::String getVolumeTooltip() = 0;
    virtual juce::String getPanTooltip() = 0;

    /** Whether the wheel acts on this control; otherwise the wheel goes to the parent. */
    virtual bool canBeChanged()                     { return false; }
    virtual juce::Colour getBackgroundColour() = 0;

    /** A press on a block's fader first selects the block (with the press's own modifiers). */
    virtual void selectOwner (const juce::MouseEvent&);

    //==============================================================================
    bool hasPanStrip() const noexcept               { return withPan; }

    /** The pan strip's area (empty without one), the fader's and the value label's (empty
        unless the control is at least 46 pixels wider than high). Set in resized(). */
    juce::Rectangle<int> getPanArea() const noexcept     { return panArea; }
    juce::Rectangle<int> getVolumeArea() const noexcept  { return faderArea; }
    juce::Rectangle<int> getLabelArea() const noexcept   { return labelArea; }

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
    void resized() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    class FloatingVol;
    class FloatingPanControl;

    const bool withPan;
    juce::Rectangle<int> panArea, faderArea, labelArea;
    juce::Component::SafePointer<FloatingVolumeControl> floatingVolume;
    juce::Component::SafePointer<FloatingHorizontalPopupDragger> floatingPan;
    bool floatingDragStarted = false, pressOnPan = false;

    void showFloatingPan (const juce::MouseEvent& press);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeControlComponent)
};
