/*
 * Creates the floating pane on demand and destroys it to hide it, so a null pane means nothing is
 * shown. The close button, focus moving elsewhere, the bar vanishing and the application leaving
 * the foreground all end in setShowing (false). That one path also stops the reposition timer and
 * the focus listener.
 */
#include "TransportBarPropertiesPanelShower.h"
#include "ToggleShapeButton.h"
#include "ui/StandardButton.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

TransportBar::PropertiesPanelShower::PropertiesPanelShower (TransportBar& bar,
                                                            fervaline_engine::ProcessForegroundStateWatcher::ForegroundQuery query)
    : juce::ComponentMovementWatcher (&bar), owner (bar), foregroundWatcher (std::move (query))
{
    repositionTimer.onTimer = [this] { updatePosition(); };
    ownerCheckTimer.onTimer = [this] { checkOwnerShowing(); };
    // Polls because a hidden parent leaves the bar's own visible flag set; checkOwnerShowing tests
    // isShowing, which takes parents into account.
    ownerCheckTimer.startTimer (1000);
    foregroundWatcher.setCallback ([this] (bool isForeground) { foregroundStateChanged (isForeground); });
}

TransportBar::PropertiesPanelShower::~PropertiesPanelShower()
{
    // Cleared first, so that no foreground change can call into an object being destroyed.
    foregroundWatcher.setCallback ({});
    // Also takes this object off the desktop's focus listeners, which would otherwise keep a
    // dangling pointer.
    setShowing (false);
}

//==============================================================================
void TransportBar::PropertiesPanelShower::setShowing (bool shouldShow)
{
    if (! shouldShow)
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        repositionTimer.stopTimer();
        pane = nullptr;
        return;
    }

    if (owner.selection == nullptr)
        return;

    pane = std::make_unique<DetailHolderWrapper> (*owner.selection);
    // Placed before it joins the desktop, so that it first appears at the button.
    updatePosition();
    pane->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    pane->setVisible (true);
    pane->setAlwaysOnTop (true);
    pane->getCloseButton().addListener (this);
    pane->getLockButton().addListener (this);

    // Focus is taken in a later message, by which time the pane may be gone; the safe pointer is
    // then null.
    juce::MessageManager::callAsync ([safePane = juce::Component::SafePointer<DetailHolderWrapper> (pane.get())]
    {
        if (safePane != nullptr && safePane->isShowing())
            safePane->grabKeyboardFocus();
    });

    repositionTimer.startTimer (500);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

bool TransportBar::PropertiesPanelShower::isLocked() const
{
    return pane != nullptr && pane->getLockButton().getToggleState();
}

juce::Rectangle<int> TransportBar::PropertiesPanelShower::getPaneBounds (juce::Rectangle<int> b, juce::Rectangle<int> monitor)
{
    // Centred above the button: for x 400, width 40 and y 900, the pane's middle is at 420 and its
    // bottom at 900.
    juce::Rectangle<int> area (b.getX() + b.getWidth() / 2 - paneWidth / 2, b.getY() - paneHeight, paneWidth, paneHeight);
    return monitor.isEmpty() ? area : area.constrainedWithin (monitor);
}

void TransportBar::PropertiesPanelShower::updatePosition()
{
    if (pane == nullptr)
        return;

    const auto b = owner.getPropertiesButton().getScreenBounds();
    juce::Rectangle<int> monitor;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (b))
        monitor = display->userArea;

    pane->setBounds (getPaneBounds (b, monitor));

    // Worked out after setBounds, as it is relative to the pane: one pushed sideways by the
    // monitor's edge still points at the button's top centre.
    const auto tip = pane->getLocalPoint (nullptr, juce::Point<int> (b.getX() + b.getWidth() / 2, b.getY()));
    pane->setArrowTip ((float) tip.x, (float) tip.y);
}

//==============================================================================
void TransportBar::PropertiesPanelShower::componentMovedOrResized (bool, bool)
{
    updatePosition();
}

void TransportBar::PropertiesPanelShower::componentVisibilityChanged()
{
    if (! owner.isVisible())
        setShowing (false);
}

void TransportBar::PropertiesPanelShower::checkOwnerShowing()
{
    if (! owner.isShowing())
        setShowing (false);
}

void TransportBar::PropertiesPanelShower::foregroundStateChanged (bool isForeground)
{
    if (! isForeground)
    {
        // Recorded before hiding, which would make it false; a pane already closed by then does
        // not come back.
        wasShownBeforeBackground = isShowing();
        setShowing (false);
    }
    else if (wasShownBeforeBackground)
    {
        setShowing (true);
    }
}

void TransportBar::PropertiesPanelShower::buttonClicked (juce::Button* b)
{
    if (pane == nullptr)
        return;

    // Hiding destroys the pane and this button with it, so nothing afterwards may use either.
    if (b == &pane->getCloseButton())
        setShowing (false);
    else if (b == &pane->getLockButton())
        fervaline_engine::ApplicationServices::get().setUserSetting (DetailHolderWrapper::lockSettingName, isLocked());
}

void TransportBar::PropertiesPanelShower::globalFocusChanged (juce::Component* focused)
{
    // Null means that no component has the focus, which does not close the pane.
    if (focused == nullptr || isLocked())
        return;

    if (focused->getTopLevelComponent() != pane.get())
        setShowing (false);
}
