/*
 * Registers with the parameter state and turns its changes into parametersChanged, which does not
 * say which parameter moved. parameterChanged runs on the thread of the change; there or through
 * handleAsyncUpdate the work ends in callListeners. The list has no lock, so other threads must
 * not touch it.
 */
#include "fervaline_ParameterChangeBroadcaster.h"

namespace fervaline
{

ParameterChangeBroadcaster::ParameterChangeBroadcaster (ValueTreeAudioProcessor& p, juce::Array<juce::String> parameterIDs)
    : processor (p), ids (std::move (parameterIDs))
{
    for (auto& id : ids)
        if (processor.getParameterState().getParameter (id) != nullptr)
            processor.getParameterState().addParameterListener (id, this);
}

ParameterChangeBroadcaster::~ParameterChangeBroadcaster()
{
    for (auto& id : ids)
        processor.getParameterState().removeParameterListener (id, this);

    // Only after unregistering, or a late change could start a new update behind the cancel.
    cancelPendingUpdate();
}

void ParameterChangeBroadcaster::addListener (Listener* l)
{
    listeners.addIfNotAlreadyThere (l);
}

void ParameterChangeBroadcaster::removeListener (Listener* l)
{
    listeners.removeFirstMatchingValue (l);
}

void ParameterChangeBroadcaster::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The direct call covers a waiting update; cancelling first keeps one that another thread
        // starts during the calls.
        cancelPendingUpdate();
        callListeners();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ParameterChangeBroadcaster::handleAsyncUpdate()
{
    callListeners();
}

void ParameterChangeBroadcaster::callListeners()
{
    // From the last to the first, the position kept inside the list as it shrinks.
    for (int i = listeners.size(); --i >= 0;)
    {
        // If the last of three listeners removes all three, i goes to 1, then to -1, and the loop
        // ends.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->parametersChanged();
    }
}

} // namespace fervaline
