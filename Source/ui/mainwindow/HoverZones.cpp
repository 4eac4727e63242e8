/*
 * Decides from polled mouse states when zones are entered and left. A movement starts the timer; a
 * tick that sees a new position or button count resets the rest and runs the leave test, while
 * unchanged ticks add up until one enter test runs and the timer stops. Zone areas are kept in the
 * owner's coordinates, and a zone's active flag changes only when its callback returns true.
 */
#include "HoverZones.h"

HoverZones::HoverZones (juce::Component& c)
    : owner (c), mouseReader (readRealMouse)
{
    owner.addMouseListener (this, true);
}

HoverZones::~HoverZones()
{
    owner.removeMouseListener (this);
}

void HoverZones::setZoneCallbacks (const juce::String& name, Callback onEnter, Callback onLeave, LinkedZone linkedZone)
{
    // An existing zone keeps its areas and active state, so callbacks and areas may be set in
    // either order.
    auto& zone = zones[name];
    zone.onEnter = std::move (onEnter);
    zone.onLeave = std::move (onLeave);
    zone.linkedZone = std::move (linkedZone);
}

void HoverZones::setZoneAreas (const juce::String& name, const juce::Component& reference,
                               juce::Rectangle<int> triggerArea, juce::Rectangle<int> holdArea)
{
    auto& zone = zones[name];
    // Converted once, here: after the reference component moves within the owner, the areas must
    // be set again.
    zone.triggerArea = owner.getLocalArea (&reference, triggerArea);
    zone.holdArea = owner.getLocalArea (&reference, holdArea);
}

void HoverZones::removeZone (const juce::String& name)
{
    zones.erase (name);
}

bool HoverZones::isZoneActive (const juce::String& name) const
{
    auto found = zones.find (name);
    return found != zones.end() && found->second.active;
}

juce::Rectangle<int> HoverZones::getTriggerArea (const juce::String& name) const
{
    auto found = zones.find (name);
    return found != zones.end() ? getEffectiveTriggerArea (found->second) : juce::Rectangle<int>();
}

juce::Rectangle<int> HoverZones::getHoldArea (const juce::String& name) const
{
    auto found = zones.find (name);
    return found != zones.end() ? getEffectiveHoldArea (found->second) : juce::Rectangle<int>();
}

void HoverZones::setMouseReader (MouseReader reader)
{
    mouseReader = reader ? std::move (reader) : MouseReader (readRealMouse);
}

//==============================================================================
const HoverZones::Zone* HoverZones::findLinkedZone (const Zone& zone) const
{
    if (! zone.linkedZone)
        return nullptr;

    // The name is asked for at each use, so the link may change at run time. Unknown names and a
    // zone naming itself count as no link.
    auto found = zones.find (zone.linkedZone());
    return found != zones.end() && &found->second != &zone ? &found->second : nullptr;
}

// Overlapping trigger areas act as one bounding box: x 0 to 10 and x 8 to 18 give 0 to 18 for both
// zones, provided each links to the other.
juce::Rectangle<int> HoverZones::getEffectiveTriggerArea (const Zone& zone) const
{
    // Areas that only touch stay apart: their intersection has no width or no height.
    if (auto* linked = findLinkedZone (zone))
        if (! linked->triggerArea.getIntersection (zone.triggerArea).isEmpty())
            return zone.triggerArea.getUnion (linked->triggerArea);

    return zone.triggerArea;
}

juce::Rectangle<int> HoverZones::getEffectiveHoldArea (const Zone& zone) const
{
    // The linked hold area counts only while that zone is active, so the mouse can cross into it
    // without leaving this one.
    if (auto* linked = findLinkedZone (zone))
        if (linked->active)
            return zone.holdArea.getUnion (linked->holdArea);

    return zone.holdArea;
}

void HoverZones::runEnterTest (juce::Point<int> p)
{
    // The callbacks run inside the loop over the map, so they must not remove their own zone. A
    // refused zone stays inactive and is asked again after the next rest.
    for (auto& [name, zone] : zones)
        if (! zone.active && getEffectiveTriggerArea (zone).contains (p) && zone.onEnter)
            if (zone.onEnter())
                zone.active = true;
}

void HoverZones::runLeaveTest (juce::Point<int> p, int buttonsDown)
{
    // A held button keeps the zone active during a drag outside it; releasing the button changes
    // the count and brings the test round again.
    for (auto& [name, zone] : zones)
        if (zone.active && ! getEffectiveHoldArea (zone).contains (p) && buttonsDown == 0 && zone.onLeave)
            if (zone.onLeave())
                zone.active = false;
}

//==============================================================================
void HoverZones::tick()
{
    if (! owner.isShowing())
    {
        stopTimer();
        return;
    }

    auto mouse = mouseReader();

    if (mouse.screenPosition != lastMousePosition || mouse.buttonsDown != lastButtonsDown)
    {
        enterChecked = false;
        restingTime = 0.0;
        lastMousePosition = mouse.screenPosition;
        lastButtonsDown = mouse.buttonsDown;
        runLeaveTest (owner.getLocalPoint (nullptr, mouse.screenPosition), mouse.buttonsDown);
        return;
    }

    restingTime += tickIntervalMs;

    // Strictly more than 200 ms: four unchanged ticks make 200 and aren't enough, the fifth makes
    // 250 and runs the test.
    if (! enterChecked && restingTime > restBeforeEnterMs)
    {
        enterChecked = true;
        runEnterTest (owner.getLocalPoint (nullptr, mouse.screenPosition));
        stopTimer();
    }
}

void HoverZones::restartTicking()
{
    startTimer (tickIntervalMs);
}

HoverZones::MouseState HoverZones::readRealMouse()
{
    auto& desktop = juce::Desktop::getInstance();
    MouseState state;
    state.screenPosition = desktop.getMainMouseSource().getScreenPosition().roundToInt();

    for (auto& source : desktop.getMouseSources())
        if (source.isDragging())
            ++state.buttonsDown;

    return state;
}

void HoverZones::timerCallback()
{
    tick();
}

void HoverZones::mouseMove (const juce::MouseEvent&)
{
    restartTicking();
    // Ticking at once records the new position and runs the leave test without waiting for the
    // timer.
    tick();
}

void HoverZones::mouseExit (const juce::MouseEvent& e)
{
    // Outside the owner no more movements arrive, so the timer has to notice where the pointer
    // went. Exits from children are ignored.
    if (e.eventComponent == &owner)
        restartTicking();
}
