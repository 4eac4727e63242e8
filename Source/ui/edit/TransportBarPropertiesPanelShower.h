#pragma once

#include "DetailHolderWrapper.h"
#include "TransportBar.h"

#include <fervaline_engine/utilities/fervaline_LambdaTimer.h>
#include <fervaline_engine/utilities/fervaline_ProcessForegroundStateWatcher.h>

//==============================================================================
/**
    Shows the floating properties pane above the bar's Properties button and closes it again:
    by the button, the pane's close button, the focus moving outside an unlocked pane, the bar
    hidden or gone from the screen (checked once a second) and the application going to the
    background (it comes back with the application when it was open). While shown, the pane
    follows the bar at once and re-places itself every 500 ms, inside the monitor that holds
    the button.

    Owned by its TransportBar. Message thread only.
*/
class TransportBar::PropertiesPanelShower  : public juce::ComponentMovementWatcher,
                                             private juce::Button::Listener,
                                             private juce::FocusChangeListener
{
public:
    /** The foreground query is a seam for tests (none: the toolkit's). */
    explicit PropertiesPanelShower (TransportBar&,
                                    fervaline_engine::ProcessForegroundStateWatcher::ForegroundQuery = {});
    ~PropertiesPanelShower() override;

    void setShowing (bool);
    bool isShowing() const noexcept             { return pane != nullptr; }
    bool isLocked() const;

    /** Places the pane above the Properties button; nothing without a pane. */
    void updatePosition();

    DetailHolderWrapper* getPane() const noexcept   { return pane.get(); }

    /** The pane's place for a button at those screen bounds on a monitor of that area: 720 x 220
        centred above the button, moved and shrunk to fit inside the monitor (an empty area
        leaves it as it is). */
    static juce::Rectangle<int> getPaneBounds (juce::Rectangle<int> buttonScreenBounds, juce::Rectangle<int> monitorArea);

    static constexpr int paneWidth = 720, paneHeight = 220;

    //==============================================================================
    /** @internal */
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    /** @internal */
    void componentPeerChanged() override    {}
    /** @internal */
    void componentVisibilityChanged() override;

    /** @internal */
    void foregroundStateChanged (bool isForeground);
    /** @internal */
    void checkOwnerShowing();
    /** @internal The keyboard focus moved (the desktop tells it). */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    TransportBar& owner;
    std::unique_ptr<DetailHolderWrapper> pane;
    fervaline_engine::LambdaTimer repositionTimer, ownerCheckTimer;
    fervaline_engine::ProcessForegroundStateWatcher foregroundWatcher;
    bool wasShownBeforeBackground = false;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesPanelShower)
};
