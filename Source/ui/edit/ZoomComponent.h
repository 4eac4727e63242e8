#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine { class EditViewState; }

//==============================================================================
/**
    A zoom bar of the edit window: a scroll bar whose thumb shows the visible part of the Edit
    (horizontal: the time range; vertical: the tracks' scroll position) and three buttons, "+",
    "-" and "Z", that run the zoom-in, zoom-out and zoom-to-fit commands. Dragging the thumb
    scrolls the view; a double-click in the scroll bar zooms to fit.

    The frame calls updateFromView whenever the view, the layout or the bar's size changes.
    Message thread only; the view state must outlive the bar.
*/
class ZoomComponent  : public juce::Component,
                       public juce::TooltipClient,
                       private juce::ScrollBar::Listener
{
public:
    ZoomComponent (fervaline_engine::EditViewState&, bool isVertical);
    ~ZoomComponent() override;

    class ZoomButton;

    /** Recomputes the scroll bar's total and visible ranges from the view state. */
    void updateFromView();

    /** Runs a command: by default synchronously through the application's command manager
        (nothing without one). Set for the bar and its buttons alike. */
    using CommandInvoker = std::function<void (juce::CommandID)>;
    void setCommandInvoker (CommandInvoker);

    static void invokeThroughApplication (juce::CommandID);

    bool isVerticalBar() const noexcept                 { return isVertical; }
    juce::ScrollBar& getScrollBar() noexcept            { return scrollBar; }
    ZoomButton& getFitButton() const noexcept           { return *fitButton; }
    ZoomButton& getZoomInButton() const noexcept        { return *zoomInButton; }
    ZoomButton& getZoomOutButton() const noexcept       { return *zoomOutButton; }

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    //==============================================================================
    fervaline_engine::EditViewState& editViewState;
    bool isVertical;
    juce::ScrollBar scrollBar;
    std::unique_ptr<ZoomButton> fitButton, zoomInButton, zoomOutButton;
    CommandInvoker invokeCommand { invokeThroughApplication };

    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomComponent)
};
