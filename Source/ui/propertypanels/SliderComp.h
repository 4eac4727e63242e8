#pragma once

#include "Refreshable.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The flat bar of a slider row: its fill shows the row's value within the range, with the
    caption "<row name>: <text>" over it. Dragging sets the value from the pointer's place (skewed),
    with Ctrl or Shift in small steps, and a drag more than 80 pixels off the bar puts back the value
    of the press. While a button is down it holds the given Edit's playback graph from rebuilding.

    Lives in its row (the parent), which it reads and writes. Message thread only.
*/
class SliderComp  : public juce::Component,
                    public Refreshable,
                    public juce::TooltipClient
{
public:
    SliderComp (double minimum, double maximum, fervaline_engine::Edit* edit, double skew);
    ~SliderComp() override;

    /** The bar's fill as last read or set, 0 .. 1. */
    float getProportion() const noexcept                    { return proportion; }
    const juce::String& getCaption() const noexcept         { return caption; }

    void refresh() override;

    //==============================================================================
    /** @internal */
    juce::String getTooltip() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;

private:
    fervaline_engine::Edit* edit;
    float proportion = 0.0f, proportionAtMouseDown = 0.0f;
    int lastMouseX = 0;
    juce::String caption;
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> rebuildHold;
    const float minimum, maximum, skew;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderComp)
};
