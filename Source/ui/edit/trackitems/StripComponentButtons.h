#pragma once

#include "DragClipsOperation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class TrackItem; }

class TrackItemComponent;

//==============================================================================
/**
    The bar across the top of a hovered or selected clip strip: dragging anywhere on it moves
    the selected clips (with Ctrl at the press, copies them). The offset of each step shows in a
    bubble at the bar. The small handles that trim, slip and stretch sit on this bar.

    Owned by its strip (TrackItemComponent::setButtons). Message thread only.
*/
class StripComponentButtons  : public juce::Component,
                               public juce::TooltipClient
{
public:
    StripComponentButtons (fervaline_engine::TrackItem* clip, TrackItemComponent* owner, bool createButtons);
    ~StripComponentButtons() override;

    /** Starts a drag gesture of the mode (replacing one in progress) when the bar is inside an
        edit window. */
    void startDrag (const juce::MouseEvent&, int mode, bool stretch);

    /** One step of the gesture; its text goes to a bubble at the bar. */
    void dragTo (const juce::MouseEvent&);

    /** Commits the gesture. */
    void endDrag();

    DragClipsOperation* getDragOperation() const noexcept   { return dragOperation.get(); }
    juce::String getLastBubbleText() const                  { return lastBubbleText; }

    static constexpr int dragThreshold = 3;

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    fervaline_engine::TrackItem* clip;
    TrackItemComponent* owner;
    bool allowHorizontal = true, allowVertical = true, allowStretch = true;
    bool dragStarted = false;
    std::unique_ptr<DragClipsOperation> dragOperation;
    juce::String lastBubbleText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripComponentButtons)
};
