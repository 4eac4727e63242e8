#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

class MainWindow;

//==============================================================================
/**
    Shows the short notices that any code asks for ("Nothing to paste") as one speech bubble in
    the main window, pointing at a component or at the mouse, that vanishes by itself.

    Requests come from any thread as posted messages; the controller shows at most one bubble at a
    time and re-uses its bubble component, so a new message replaces the text, the place and the
    timer of the one that is up. A request that arrives when no main window exists is dropped.

    One per process (getInstance), deleted by the toolkit's final clean-up. Message thread, apart
    from postBubbleMessage() and postBubbleMessageNearMouse().
*/
class BubbleController  : public juce::MessageListener,
                          public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (BubbleController, fervaline_engine::SingletonPolicy::unchecked)

    ~BubbleController() override;

    //==============================================================================
    /** One request as it travels to the message thread. */
    struct BubbleMessage  : public juce::Message
    {
        BubbleMessage (const juce::String& text, juce::Component* target, juce::Rectangle<int> area, int placementFlags);

        juce::String text;                                  // blank: hide the bubble
        juce::WeakReference<juce::Component> targetComponent;   // null, or gone before delivery: at the mouse
        juce::Rectangle<int> area;                          // in the target's coordinates; empty: all of it
        int placementFlags;                                 // juce::BubbleComponent placements; 0: any side
    };

    /** Posts a request to the controller. Any thread; a target passed from another thread must
        outlive the call. Dropped once the application has been asked to quit. */
    static void postBubbleMessage (const juce::String& text, juce::Component* target,
                                   juce::Rectangle<int> area, int placementFlags);

    /** Queues the near-mouse choice on the message thread and posts its result. Any thread. */
    static void postBubbleMessageNearMouse (const juce::String& text);

    //==============================================================================
    /** Where a near-mouse notice points. */
    struct Target
    {
        juce::Component* component = nullptr;
        juce::Rectangle<int> area;
        int placementFlags = 0;
    };

    /** Tells buttons and property components apart, whose classes the controller does not know;
        either may be empty. Set by the application at start-up. Message thread. */
    struct EnclosingTargetKinds
    {
        std::function<bool (const juce::Component&)> isButton, isPropertyComponent;
    };

    static void setEnclosingTargetKinds (EnclosingTargetKinds);

    /** The near-mouse choice for a component under the mouse (may be null) and the mouse position
        on screen: the nearest enclosing button, else the nearest enclosing property component
        (whole, never the component itself), else a 21 x 21 area of the main window centred on the
        mouse; no target without a main window. Message thread. */
    static Target chooseTargetNearMouse (juce::Component* underMouse, juce::Point<int> mouseOnScreen);

    //==============================================================================
    /** The bubble component, while one exists (tests look at it). */
    juce::BubbleMessageComponent* getBubbleComponent() const noexcept      { return bubble.get(); }

    /** The text the bubble shows, or empty while none exists. */
    juce::String getShownText() const                                       { return bubble != nullptr ? shownText : juce::String(); }

    /** How long the newest bubble was asked to stay up, in milliseconds (0 before the first). */
    int getShownDurationMs() const noexcept                                 { return shownDurationMs; }

    //==============================================================================
    /** @internal */
    void handleMessage (const juce::Message&) override;

private:
    //==============================================================================
    BubbleController();

    void show (MainWindow&, const BubbleMessage&);

    juce::DropShadowEffect shadow;                  // declared first: the bubble uses it until it goes
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    juce::String shownText;
    int shownDurationMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BubbleController)
};
