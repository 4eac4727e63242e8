#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

//==============================================================================
/**
    The speech bubble of the pop-up help: the laid-out help text in a rounded body with an arrow
    pointing at the control it explains.

    It is a child of the nearest main window above the control, on the side of the control with
    the most room, kept inside the window. Clicks pass through it. A control outside any main
    window gets a bubble that is never placed, so nothing shows. PopupHelp owns it. Message
    thread only.
*/
class PopupHelpComponent  : public juce::BubbleMessageComponent
{
public:
    PopupHelpComponent (const juce::AttributedString& text, juce::Component& target);
    ~PopupHelpComponent() override;

    /** The side of the control on which the bubble sits. */
    enum Placement
    {
        below = 0,
        leftOf = 1,
        above = 2,
        rightOf = 3
    };

    struct Position
    {
        Placement placement;
        juce::Rectangle<int> bounds;
    };

    /** Where a bubble of that size goes for a control with those bounds in a parent of that size:
        the side with the largest share of free space (left, then right, then above win ties),
        then moved inside the parent. */
    static Position findPosition (juce::Rectangle<int> target, int parentWidth, int parentHeight,
                                  int bubbleWidth, int bubbleHeight);

    Placement getPlacement() const noexcept             { return placement; }

    /** The control's centre in the bubble's coordinates. */
    juce::Point<int> getArrowTip() const noexcept       { return arrowTip; }

    /** Where the arrow meets the edge: the tip held 42 pixels away from the corners. */
    juce::Point<float> getArrowPosition() const noexcept;

    //==============================================================================
    bool hitTest (int, int) override                    { return false; }
    void paint (juce::Graphics&) override;

private:
    //==============================================================================
    juce::TextLayout layout;
    Placement placement = below;
    juce::Point<int> arrowTip;

    juce::Path createOutline() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupHelpComponent)
};
