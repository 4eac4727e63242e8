#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The background of a translucent panel: the picture that lies beneath the panel with the panel's
    own fill already drawn over it, kept as one opaque image.

    While the picture is held the panel is marked opaque, so a repaint of the panel (a scroll step
    of its content) copies the image under its children and does not paint the window beneath
    again with the fill blended over it.

    The picture is kept true by following every repaint of the window: a repaint that starts
    outside the panel and touches its area marks that part of the picture, and the panel's next
    paint draws the window beneath again there, and only there. The whole picture is taken at the
    first paint after the panel is shown, moved or resized, and again after the window is brought
    to the front (off the screen, the toolkit moves components without repainting them).

    To see the repaints it puts a pass-through CachedComponentImage on the panel and on the top
    level component; where either already has one, no picture is held and the panel stays
    translucent.

    A picture is held only when it can be exact: the panel inside a parent, untransformed at scale
    1 and fully opaque, nothing painted over it by a later sibling of the panel or of one of its
    parents, and every pixel of the picture opaque.

    Owned by its panel. Message thread only.
*/
class TranslucentPanelBackdrop  : private juce::ComponentListener
{
public:
    /** `fill` draws the panel's own background (what its paint() draws without a picture). */
    TranslucentPanelBackdrop (juce::Component& panel, std::function<void (juce::Graphics&)> fill);
    ~TranslucentPanelBackdrop() override;

    /** Holds a picture from now on, taken whole at the panel's next paint. The panel calls this
        when it is shown, gets a new parent, or its bounds or fill change. */
    void retake();

    /** Brings the picture up to date now, taking it when none is held (a scroll step: the steps
        after it only copy it). */
    void hold();

    /** Lets the picture go: the panel is translucent and drawn over the live window until
        retake() or hold(). The panel calls this when it hides. */
    void release();

    bool isHeld() const noexcept                    { return picture.isValid(); }

    /** The panel's background: the held picture (brought up to date first), or the fill over what
        was painted beneath. */
    void paint (juce::Graphics&);

    /** Whether the panel's picture can be taken from what its parents paint (see the class note). */
    static bool canBeCaptured (const juce::Component& panel);

private:
    //==============================================================================
    class RepaintWatch;

    juce::Component& panel;
    std::function<void (juce::Graphics&)> fill;
    juce::Component::SafePointer<juce::Component> top;
    RepaintWatch* panelWatch = nullptr;
    RepaintWatch* topWatch = nullptr;
    juce::Image picture, shown;   // what lies beneath with the fill; its opaque copy that is drawn
    juce::RectangleList<int> stale, repaintedWhileCapturing;
    bool wanted = false, beneathHasHoles = false, panelWasOpaque = false;
    bool capturing = false, repaintFromPanel = false;

    bool watch();
    void stopWatching();
    void watchDeleted (RepaintWatch&);
    bool panelRepainted (juce::Rectangle<int> area);
    void windowRepainted (juce::Rectangle<int> areaInTop);

    void startHolding();
    void stopHolding();
    void bringUpToDate();
    void paintBeneath (const juce::RectangleList<int>& area);

    void componentBroughtToFront (juce::Component&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranslucentPanelBackdrop)
};
