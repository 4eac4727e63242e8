#pragma once

#include "DragClipsOperation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace fervaline_engine { class TrackItem; }

class TrackItemComponent;

//==============================================================================
/**
    The bar across the top of a hovered or selected clip strip: dragging anywhere on it moves
    the selected clips (with Ctrl at the press, copies them), and its small handles trim a start
    or an end, move both edges, slip the contents, make a linked copy, toggle the loop and open
    the clip-effects menu. The offset of each step shows in a bubble at the bar.

    Owned by its strip (TrackItemComponent::setButtons); the bar owns the DragClipsOperation of a
    gesture in progress. Message thread only.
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

    /** Whether the loop (4), link (5) or clip-effects (6) handle shows its state as on. */
    bool isButtonOn (int mode) const;

    /** The action of a click on the loop, link or clip-effects handle. */
    virtual void buttonClicked (int mode);

    /** The clip-effects handle's menu: show and remove the effects (when the clip has some),
        then the "Add effect" sub-menu. */
    juce::PopupMenu createClipEffectsMenu() const;

    DragClipsOperation* getDragOperation() const noexcept   { return dragOperation.get(); }
    juce::String getLastBubbleText() const                  { return lastBubbleText; }

    class StripDraggerButton;

    /** The handle of a mode (0 .. 10), or null. */
    StripDraggerButton* getButton (int mode) const;

    /** Drags may change time / track; Alt on a start or end handle stretches. */
    void setAllowedDirections (bool horizontal, bool vertical)  { allowHorizontal = horizontal; allowVertical = vertical; }
    void setAllowStretch (bool b) noexcept                  { allowStretch = b; }
    bool canStretch() const noexcept                        { return allowStretch; }

    /** The position of an event in the event's component, held to the press where the bar
        does not let the drag change time or track. */
    juce::Point<int> limitToAllowedDirections (const juce::MouseEvent&) const;

    static constexpr int dragThreshold = 3;
    static constexpr int minHandleSize = 5;
    static constexpr int minWidthForEffectsButton = 166;
    static constexpr int showEffectsId = 65281, removeAllEffectsId = 65282;

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

protected:
    /** Adds a hidden handle of the mode, for bars that make their own set (createButtons false). */
    StripDraggerButton& addHandle (int mode);

    fervaline_engine::TrackItem* clip;
    TrackItemComponent* owner;

private:
    bool allowHorizontal = true, allowVertical = true, allowStretch = true;
    juce::OwnedArray<StripDraggerButton> buttons;
    std::unique_ptr<DragClipsOperation> dragOperation;
    juce::String lastBubbleText;

    bool isStartOnScreen() const;
    bool isEndOnScreen() const;
    void showLinkMenu();
    void showClipEffectsMenu();

    JUCE_DECLARE_WEAK_REFERENCEABLE (StripComponentButtons)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripComponentButtons)
};

//==============================================================================
/**
    One small handle on a clip's bar. A press on a dragging handle starts the bar's gesture of
    its mode; drag events are coalesced through an asynchronous update, so that several events
    between two turns of the message loop make one drag step. The loop and clip-effects handles
    act on mouse-up and never drag; the link handle starts its linked copy after 3 pixels and
    opens its menu on a click.

    Owned by its bar. Message thread only.
*/
class StripComponentButtons::StripDraggerButton  : public juce::Component,
                                                   public juce::TooltipClient,
                                                   private juce::AsyncUpdater
{
public:
    StripDraggerButton (StripComponentButtons& bar, int mode);
    ~StripDraggerButton() override;

    int getMode() const noexcept                            { return mode; }
    bool isClickButton() const noexcept                     { return clickButton; }
    const juce::Path& getIcon() const noexcept              { return icon; }

    /** Whether a drag step waits for the message loop (for tests). */
    bool hasPendingStep() const                             { return isUpdatePending(); }

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void handleAsyncUpdate() override;
    void storePendingStep (const juce::MouseEvent&);
    bool isDraggingHandle() const noexcept;

    StripComponentButtons& bar;
    const int mode;
    const bool clickButton;
    bool pressed = false, applyingRelease = false;
    juce::Path icon;
    std::optional<juce::MouseEvent> pendingStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripDraggerButton)
};
