/*
 * Keeps the last touched parameter or the chosen action as the pending half of a MIDI-learn
 * binding and announces it with a change message. Touching a parameter drops the pending action,
 * and triggering an action drops the pending parameter. The lock covers only the stored pair and
 * is released before each message is sent.
 */
#include "fervaline_ParameterChangeHandler.h"
#include "fervaline_MidiLearn.h"
#include "../edit/fervaline_Edit.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"

namespace fervaline_engine
{

ParameterChangeHandler::ParameterChangeHandler (Edit& e) : edit (e)
{
}

ParameterChangeHandler::~ParameterChangeHandler() = default;

// The surface is served before the filters below, so it also hears of changes made by automation
// or while the handler is disabled.
void ParameterChangeHandler::parameterChanged (AutomatableParameter& parameter, bool byAutomation)
{
    // Edits opened without playback (examination, rendering roles) report nothing to surfaces.
    if ((edit.getOpenFlags() & Edit::noPlayback) == 0)
        if (auto* manager = ExternalControllerManager::getInstanceWithoutCreating())
            if (auto* surface = manager->getParameterChangeSurface())
                surface->paramChanged (&parameter);

    // Without the automation test, playing back a curve would replace the parameter the user
    // touched.
    if (! enabled || byAutomation)
        return;

    auto* learn = MidiLearn::getInstanceWithoutCreating();

    if (! (learn != nullptr && learn->isActive()) && ! listening)
        return;

    {
        const juce::ScopedLock sl (lock);
        pendingActionID = -1;

        if (pendingParam.get() != &parameter)
            pendingParam = &parameter;
    }

    sendChangeMessage();
}

AutomatableParameter::Ptr ParameterChangeHandler::getPendingParam (bool reset)
{
    const juce::ScopedLock sl (lock);
    // The copy holds its own reference, so clearing the member cannot delete the parameter before
    // it is returned.
    auto p = pendingParam;

    if (reset)
        pendingParam = nullptr;

    return p;
}

bool ParameterChangeHandler::isEventPending() const
{
    const juce::ScopedLock sl (lock);
    return pendingParam != nullptr;
}

void ParameterChangeHandler::actionFunctionTriggered (int actionID)
{
    {
        const juce::ScopedLock sl (lock);
        pendingParam = nullptr;
        pendingActionID = actionID;
    }

    sendChangeMessage();
}

int ParameterChangeHandler::getPendingActionID() const
{
    const juce::ScopedLock sl (lock);
    return pendingActionID;
}

// Unlike actionFunctionTriggered, this leaves the pending parameter alone, so clearing the action
// with -1 does not lose a touched parameter.
void ParameterChangeHandler::setPendingActionID (int actionID)
{
    {
        const juce::ScopedLock sl (lock);
        pendingActionID = actionID;
    }

    sendChangeMessage();
}

} // namespace fervaline_engine
