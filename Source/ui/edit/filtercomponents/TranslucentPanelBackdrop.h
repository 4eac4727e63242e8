#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The background of a translucent panel while its content scrolls: the picture that lies beneath
    the panel with the panel's own fill already drawn over it, kept as one opaque image.

    While the picture is held the panel is marked opaque, so a scroll step repaints only the panel
    (a copy of the image, then its children) and not the window beneath it with the fill blended
    over it again. The picture is taken at the first step and let go once the panel has been still
    for releaseDelayMs; the panel is then translucent again and repainted over the live window, so
    a change beneath shows at most that long after a scroll.

    A picture is taken only when it can be exact: the panel inside a parent, untransformed at scale
    1, nothing painted over it by a later sibling of the panel or of one of its parents, and every
    pixel of the picture opaque.

    Owned by its panel. Message thread only.
*/
class TranslucentPanelBackdrop  : private juce::Timer
{
public:
    /** `fill` draws the panel's own background (what its paint() draws without a picture). */
    TranslucentPanelBackdrop (juce::Component& panel, std::function<void (juce::Graphics&)> fill);
    ~TranslucentPanelBackdrop() override;

    /** Called on each scroll step: takes the picture when none is held and starts the release
        clock again. */
    void hold();

    /** Lets the picture go (the panel translucent again and repainted); its bounds changing, or it
        hiding, should call this. */
    void release();

    bool isHeld() const noexcept                    { return picture.isValid(); }

    /** The panel's background: the held picture, or the fill over what was painted beneath. */
    void paint (juce::Graphics&) const;

    /** Whether the panel's picture can be taken from what its parents paint (see the class note). */
    static bool canBeCaptured (const juce::Component& panel);

    /** What lies beneath the panel, drawn by its parents and their earlier children, with the
        panel and its children left out; transparent where nothing is drawn. */
    static juce::Image paintBeneath (juce::Component& panel);

    static constexpr int releaseDelayMs = 300;

private:
    //==============================================================================
    juce::Component& panel;
    std::function<void (juce::Graphics&)> fill;
    juce::Image picture;
    bool panelWasOpaque = false;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranslucentPanelBackdrop)
};
