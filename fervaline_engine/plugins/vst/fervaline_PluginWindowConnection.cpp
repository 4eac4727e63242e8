/*
 * Joins a window state and its editor window by a pair of raw pointers, set when a Master is built
 * with a Slave. The state's calls reach the window through the Slave, and the window's lock calls
 * reach the state through the Master.
 */
#include "fervaline_PluginWindowConnection.h"
#include "../fervaline_PluginWindowState.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

PluginWindowConnection::Master::Master (PluginWindowState& s, Edit* e, std::unique_ptr<juce::Component> w, Slave* sl)
    : state (s), edit (e), slave (sl), window (std::move (w))
{
    if (slave != nullptr)
        slave->master = this;
}

PluginWindowConnection::Master::~Master()
{
    window.reset();     // the window (and its slave) go before the half that points at them
    slave = nullptr;
}

// Stricter than isVisible: the window's parents must be showing too, not just its own flag set.
bool PluginWindowConnection::Master::isShowing() const
{
    FERVALINE_CRASH_TRACER
    return slave != nullptr && slave->window->isShowing();
}

bool PluginWindowConnection::Master::isVisible() const
{
    FERVALINE_CRASH_TRACER
    return slave == nullptr || slave->window->isVisible();
}

void PluginWindowConnection::Master::setVisible (bool shouldBeVisible)
{
    FERVALINE_CRASH_TRACER
    if (slave != nullptr)
        slave->window->setVisible (shouldBeVisible);
}

void PluginWindowConnection::Master::hide()
{
    FERVALINE_CRASH_TRACER
    if (slave != nullptr)
        slave->window->setVisible (false);
}

void PluginWindowConnection::Master::toFront()
{
    // False raises the window without taking the keyboard focus.
    FERVALINE_CRASH_TRACER
    if (slave != nullptr)
        slave->window->toFront (false);
}

bool PluginWindowConnection::Slave::isWindowLocked() const
{
    FERVALINE_CRASH_TRACER
    return master != nullptr && master->getState().windowLocked;
}

// The flag lives in the state, so it outlasts this window.
void PluginWindowConnection::Slave::setWindowLocked (bool locked)
{
    FERVALINE_CRASH_TRACER
    if (master != nullptr)
        master->getState().windowLocked = locked;
}

} // namespace fervaline_engine
