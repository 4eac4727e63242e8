/*
 * Turns the row's visibility into a balanced count of show requests on the plug-in's window state.
 * The row's own callbacks and those of the parent watcher all lead to followShowing, which
 * compares isShowing with countedAsShowing and passes on real changes.
 */
#include "PluginWindowShower.h"

struct PluginWindowShower::ParentWatcher  : public juce::ComponentMovementWatcher
{
    explicit ParentWatcher (PluginWindowShower& s)  : juce::ComponentMovementWatcher (&s), shower (s) {}

    void componentMovedOrResized (bool, bool) override  {}
    void componentPeerChanged() override                { shower.followShowing(); }
    void componentVisibilityChanged() override          { shower.followShowing(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    PluginWindowShower& shower;
};

PluginWindowShower::PluginWindowShower (fervaline_engine::PluginWindowState& state)
    : PropertyComp ("PW", {}, {}), windowState (&state)
{
    setInterceptsMouseClicks (false, false);
    parentWatcher = std::make_unique<ParentWatcher> (*this);
}

PluginWindowShower::~PluginWindowShower()
{
    // The watcher goes first, so no parent event can reach followShowing during the teardown.
    parentWatcher = nullptr;

    if (countedAsShowing)
        countShowing (false);
}

void PluginWindowShower::visibilityChanged()        { followShowing(); }
void PluginWindowShower::parentHierarchyChanged()   { followShowing(); }

void PluginWindowShower::followShowing()
{
    if (const bool showing = isShowing(); showing != countedAsShowing)
        countShowing (showing);
}

void PluginWindowShower::countShowing (bool showing)
{
    // The flag follows the screen even when the window state is gone; then there is no count left
    // to adjust.
    countedAsShowing = showing;

    if (auto* state = windowState.get())
    {
        if (showing)
            state->addShower();
        else
            state->removeShower();
    }
}
