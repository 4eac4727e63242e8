#pragma once

#include "ui/automation/AutomationDragDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class EqEditorComponent;

//==============================================================================
/**
    The handle of one equaliser band on the EqEditorComponent: dragging its centre square sets
    the band's frequency and gain, turning its ring sets the Q (0.1 at twelve o'clock, rising
    clockwise to 4). An automation source dropped on it links to the frequency, gain or Q,
    which a menu asks for.

    Owned by its editor; message thread.
*/
class EqPoint  : public juce::Component,
                 public juce::TooltipClient,
                 public AutomationDragDropTarget
{
public:
    EqPoint (EqEditorComponent& editor, int band);

    /** The handle's side and the radius of its centre square, in pixels. */
    static constexpr int size = 44;
    static constexpr float centreRadius = 10.0f;

    /** Reads the band's values and moves the handle so that its centre shows them. */
    void updatePosition();

    /** The Q that turning the ring to that offset from the centre gives, without crossing twelve
        o'clock from the current Q; nothing within sqrt (50) pixels of the centre. */
    static std::optional<float> getQForRingOffset (float currentQ, juce::Point<float> offsetFromCentre);

    float getFrequency() const noexcept     { return frequency; }
    float getGain() const noexcept          { return gain; }
    float getQ() const noexcept             { return q; }
    int getBand() const noexcept            { return band; }

    /** The band's name and values while the mouse is on or dragging the handle, else empty. */
    juce::String getStatusText() const;

    juce::String getTooltip() override;

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    bool hasAnAutomatableParameter() override;

protected:
    /** Asks "Frequency", "Gain" or "Q" in a menu; null when it is dismissed. */
    fervaline_engine::AutomatableParameter::Ptr chooseDropParameter() override;

private:
    EqEditorComponent& editor;
    const int band;
    float frequency = 1000.0f, gain = 0.0f, q = 0.5f;
    juce::Point<float> pressPosition;
    bool centreGrabbed = false, hovered = false, dragging = false;

    juce::Point<float> getCentre() const noexcept   { return { size * 0.5f, size * 0.5f }; }
    void updateInfoText();
    void dragCentre (const juce::MouseEvent&);
    void turnRing (const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqPoint)
};
