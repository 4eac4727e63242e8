#pragma once

#include "StripWindow.h"

//==============================================================================
/**
    A 3-pixel drag handle of the edit window: the filter-area handle at the right end of the clip
    lanes (where the plug-in area starts, 0.40 .. 0.95 of the track stack), or the panel-area
    handle beside the side panels (their share of the window, 0.15 .. 0.40). A double click
    flips between the two ends. It is drawn only while the mouse is over it or drags it.

    Made by the frame, whose child it must be for a drag to do anything. Message thread only.
*/
class StripWindow::UprightResizeComponent  : public juce::Component,
                                             public juce::TooltipClient
{
public:
    enum Kind
    {
        filterArea = 0,
        panelArea  = 1
    };

    explicit UprightResizeComponent (Kind);
    ~UprightResizeComponent() override;

    Kind getKind() const noexcept                   { return kind; }

    static constexpr float minFilterArea = 0.40f, maxFilterArea = 0.95f;
    static constexpr float minPanelArea = 0.15f, maxPanelArea = 0.40f;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;

private:
    Kind kind;
    juce::Point<int> positionAtMouseDown;

    static int getSidePanelPosition();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UprightResizeComponent)
};
