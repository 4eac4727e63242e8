#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

//==============================================================================
/**
    Named zones over a watched component that react to a resting mouse: the mouse standing still
    inside a zone's trigger area for more than 200 ms enters the zone, and the mouse outside its
    hold area with no button held leaves it. The callbacks confirm each change (true) or refuse
    it; a zone may name a linked zone whose areas join its own.

    Watches the owner and all its children as a mouse listener; ticks every 50 ms from a mouse
    movement over them until the enter test of the next rest has run. The rest is counted in
    ticks, not read from a clock. Message thread only.
*/
class HoverZones  : private juce::Timer,
                    private juce::MouseListener
{
public:
    explicit HoverZones (juce::Component& owner);
    ~HoverZones() override;

    using Callback = std::function<bool()>;
    using LinkedZone = std::function<juce::String()>;

    /** Creates the zone when missing and stores its callbacks. */
    void setZoneCallbacks (const juce::String& name, Callback onEnter, Callback onLeave, LinkedZone linkedZone);

    /** Creates the zone when missing and stores its areas, given in the reference component's
        coordinates. */
    void setZoneAreas (const juce::String& name, const juce::Component& reference,
                       juce::Rectangle<int> triggerArea, juce::Rectangle<int> holdArea);

    void removeZone (const juce::String& name);

    bool isZoneActive (const juce::String& name) const;
    juce::Rectangle<int> getTriggerArea (const juce::String& name) const;
    juce::Rectangle<int> getHoldArea (const juce::String& name) const;

    static constexpr int tickIntervalMs = 50;
    static constexpr double restBeforeEnterMs = 200.0;

    //==============================================================================
    /** The pointer as a tick reads it: where it is on the screen and how many mouse sources hold
        a button. */
    struct MouseState
    {
        juce::Point<int> screenPosition;
        int buttonsDown = 0;
    };

    using MouseReader = std::function<MouseState()>;

    /** Replaces the reading of the real pointer (tests drive the ticks with it). */
    void setMouseReader (MouseReader);

    /** One tick: what the timer does every 50 ms. */
    void tick();

    bool isTicking() const noexcept         { return isTimerRunning(); }

private:
    struct Zone
    {
        bool active = false;
        juce::Rectangle<int> triggerArea, holdArea;
        Callback onEnter, onLeave;
        LinkedZone linkedZone;
    };

    juce::Component& owner;
    std::map<juce::String, Zone> zones;
    MouseReader mouseReader;
    juce::Point<int> lastMousePosition;
    int lastButtonsDown = 0;
    double restingTime = 0.0;
    bool enterChecked = false;

    const Zone* findLinkedZone (const Zone&) const;
    juce::Rectangle<int> getEffectiveTriggerArea (const Zone&) const;
    juce::Rectangle<int> getEffectiveHoldArea (const Zone&) const;
    void runEnterTest (juce::Point<int>);
    void runLeaveTest (juce::Point<int>, int buttonsDown);
    void restartTicking();
    static MouseState readRealMouse();

    void timerCallback() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverZones)
};
