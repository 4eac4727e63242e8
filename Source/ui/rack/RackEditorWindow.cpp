/*
 * Builds the window of one rack, ties two title-bar buttons to its panels and keeps its bounds in
 * the rack's window state. create() replaces bounds that are off screen, constructs the window and
 * hands it to the connection that owns it. The two update methods take a button's toggle state as
 * the truth: they store it as the user setting, show or hide the panels, lay the content out again
 * and swap the icon. The constructor runs them too, so it has to load each toggle state from its
 * setting first, or the stored value would be overwritten.
 */
#include "RackEditorWindow.h"
#include "RackEditorContentComp.h"
#include "RackEditorMenuButton.h"
#include "../PredefinedGraphics.h"
#include "../plugins/VSTWindow.h"

#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

// The bounds are taken by value because setting them below runs resized() or moved(), which write
// the window's current place into the window state the bounds may have come from.
RackEditorWindow::RackEditorWindow (RackFilterType& r, juce::Rectangle<int> bounds)
    : PluginWindowBase (r.name.get(), minimumWidth, minimumHeight, new RackEditorContentComp (r),
                        juce::Colours::transparentBlack, bounds.getPosition()),
      rack (&r)
{
    FERVALINE_CRASH_TRACER

    setResizable (true, false);
    updateLockButton();

    if (getConstrainer() != nullptr)
        setBoundsConstrained (bounds);
    else
        setBounds (bounds);

    getActiveWindows().add (this);

    for (auto* b : { &ioPanelsButton, &detailPanelButton })
    {
        b->setWantsKeyboardFocus (false);
        b->addListener (this);
        b->setClickingTogglesState (true);
        Component::addAndMakeVisible (*b);
    }

    lookAndFeelChanged();

    // Set without notification and applied by the explicit call that follows. A stored false
    // equals the button's initial state, so a notification would not come and the panels would
    // never be told.
    ioPanelsButton.setToggleState ((bool) GlobalFunctions::getUserSetting (ioPanelsVisibleSetting), juce::dontSendNotification);
    updateIOPanelsVisibility();
    detailPanelButton.setToggleState ((bool) GlobalFunctions::getUserSetting (detailPanelVisibleSetting), juce::dontSendNotification);
    updateDetailPanelVisibility();

    updateWindowTitle();
    show();
}

RackEditorWindow::~RackEditorWindow()
{
    detailPanelButton.removeListener (this);
    ioPanelsButton.removeListener (this);
}

juce::String RackEditorWindow::getWindowTitle() const
{
    return TRANS ("Plugin Rack") + ": " + rack->name.get();
}

RackEditorContentComp* RackEditorWindow::getRackContent() const
{
    return dynamic_cast<RackEditorContentComp*> (getContentComponent());
}

// The posted function captures a weak reference to the state and not the window, which may be gone
// when it runs. If two close requests are queued, the second finds no visible window and returns.
void RackEditorWindow::userTriedToCloseWindow()
{
    FERVALINE_CRASH_TRACER

    // The state deletes this window: let the click or key finish first.
    juce::MessageManager::callAsync ([s = juce::WeakReference<PluginWindowState> (rack->windowState.get())]
    {
        if (auto* state = s.get())
        {
            if (state->window == nullptr || ! state->window->isVisible())
                return;

            state->closedByUser = true;
            state->closeWindow();
            state->stopTimer();
        }
    });
}

//==============================================================================
void RackEditorWindow::updateDetailPanelVisibility()
{
    const bool visible = detailPanelButton.getToggleState();
    GlobalFunctions::setUserSetting (detailPanelVisibleSetting, visible);

    if (auto* content = getRackContent())
    {
        content->detailPanel->setVisible (visible);
        // Hiding a child does not make JUCE lay out its parent, so the content is asked to share
        // out its room again.
        content->resized();
    }

    auto& graphics = PredefinedGraphics::getInstance();
    detailPanelButton.setShape (visible ? graphics.rackBlockShape : graphics.rackBlockWithBarShape, false, true, false);
}

void RackEditorWindow::updateIOPanelsVisibility()
{
    const bool visible = ioPanelsButton.getToggleState();
    GlobalFunctions::setUserSetting (ioPanelsVisibleSetting, visible);

    if (auto* content = getRackContent())
    {
        content->inputsPanel.setVisible (visible);
        content->outputsPanel.setVisible (visible);
        content->resized();
    }

    auto& graphics = PredefinedGraphics::getInstance();
    ioPanelsButton.setShape (visible ? graphics.rackConnectorShape : graphics.rackConnectorOutline, false, true, false);
}

//==============================================================================
void RackEditorWindow::lookAndFeelChanged()
{
    PluginWindowBase::lookAndFeelChanged();
    RackEditorMenuButton::setColoursFromBackground (detailPanelButton, 0.8f);
    RackEditorMenuButton::setColoursFromBackground (ioPanelsButton, 0.8f);
}

void RackEditorWindow::resized()
{
    PluginWindowBase::resized();
    rememberBounds();

    // Taken from the right edge inwards: with a title bar from x 0 to 500, the panels button gets
    // 434 to 464 and the property panel button 414 to 434, each then reduced by 2 at the sides and
    // 6 above and below.
    auto titleBar = getTitleBarArea().withTrimmedRight (36);
    ioPanelsButton.setBounds (titleBar.removeFromRight (30).reduced (2, 6));
    detailPanelButton.setBounds (titleBar.removeFromRight (20).reduced (2, 6));
}

void RackEditorWindow::moved()
{
    PluginWindowBase::moved();
    rememberBounds();
}

void RackEditorWindow::rememberBounds()
{
    if (rack != nullptr && rack->windowState != nullptr)
        rack->windowState->rememberedBounds = getBounds();
}

void RackEditorWindow::buttonClicked (juce::Button* b)
{
    if (b == &detailPanelButton)
        updateDetailPanelVisibility();
    else if (b == &ioPanelsButton)
        updateIOPanelsVisibility();
    else
        PluginWindowBase::buttonClicked (b);
}

//==============================================================================
std::unique_ptr<PluginWindowConnection::Master> RackEditorWindow::create (RackFilterType::WindowState& state)
{
    FERVALINE_CRASH_TRACER

    // Bounds off every display (another monitor set-up, a hand-edited file) start over.
    if (! VSTWindow::isOnScreen (state.rememberedBounds))
        VSTWindow::pickDefaultWindowBounds (state);

    auto window = std::make_unique<RackEditorWindow> (state.rack, state.rememberedBounds);
    // Fetched before the move below, which leaves the local pointer null; from then on the window
    // is reached through the master.
    auto* slave = &window->getWindowConnection();
    auto master = std::make_unique<PluginWindowConnection::Master> (state, &state.rack.edit, std::move (window), slave);

    if (auto* w = dynamic_cast<PluginWindowBase*> (master->getWindow()))
        w->updateLockButton();

    return master;
}

} // namespace RackEditorClasses
