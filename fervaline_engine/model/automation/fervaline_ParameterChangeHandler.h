#pragma once

#include "fervaline_AutomatableParameter.h"
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Remembers, for MIDI learn, the parameter the user last touched and the control-surface
    action the user last chose from a MIDI-learn menu, and passes every parameter the user
    changes on to the surface that watches parameter changes (when there is one).

    The next controller message binds the pending parameter (ParameterControlMappings); the
    custom control surface takes the pending action. Either change sends a change message.

    Owned by the Edit. Message thread; the lock guards the pending parameter and action, which
    the custom control surface reads and clears from its own code.
*/
class ParameterChangeHandler  : public juce::ChangeBroadcaster
{
public:
    explicit ParameterChangeHandler (Edit&);
    ~ParameterChangeHandler() override;

    /** Told of every change of a parameter's value or curve made other than by playing its
        automation (byAutomation false). While MIDI learn is on (or a learn component listens),
        the parameter becomes the pending one. */
    void parameterChanged (AutomatableParameter&, bool byAutomation);

    /** The pending parameter (null when none); reset clears it. */
    AutomatableParameter::Ptr getPendingParam (bool reset);

    /** Whether a parameter is pending. */
    bool isEventPending() const;

    /** A MIDI-learn menu's item was chosen: it becomes the pending action (the pending
        parameter is dropped). */
    void actionFunctionTriggered (int actionID);

    /** The pending action id, -1 when none. The custom surface takes it with
        setPendingActionID (-1). */
    int getPendingActionID() const;
    bool isActionPending() const                { return getPendingActionID() != -1; }

    /** Sets the pending action id and sends a change message. */
    void setPendingActionID (int actionID);

    /** Guards the pending parameter and action id for callers that test and take together. */
    const juce::CriticalSection& getLock() const noexcept   { return lock; }

    /** True after construction; false while code that moves many parameters itself runs. */
    bool isEnabled() const noexcept             { return enabled; }
    void setEnabled (bool b) noexcept           { enabled = b; }

    /** Set while the parameter-learn component of the user interface exists. */
    bool isListening() const noexcept           { return listening; }
    void setListening (bool b) noexcept         { listening = b; }

private:
    Edit& edit;
    juce::CriticalSection lock;
    AutomatableParameter::Ptr pendingParam;
    int pendingActionID = -1;
    bool enabled = true, listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeHandler)
};

} // namespace fervaline_engine
