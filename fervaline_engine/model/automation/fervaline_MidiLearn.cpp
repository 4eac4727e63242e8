/*
 * Holds the MIDI-learn flag and broadcasts mode and assignment changes to listeners that register
 * themselves for their own lifetime. Both broadcasts share one backwards walk that tolerates
 * listeners leaving during a callback.
 */
#include "fervaline_MidiLearn.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

MidiLearn::MidiLearn() = default;

MidiLearn::~MidiLearn()
{
    clearSingletonInstance();
}

//==============================================================================
MidiLearn::Listener::Listener()
{
    if (auto* m = MidiLearn::getInstance())
        m->listeners.add (this);
}

MidiLearn::Listener::~Listener()
{
    // Looking up without creating keeps a listener destroyed after the singleton from bringing it
    // back.
    if (auto* m = MidiLearn::getInstanceWithoutCreating())
        m->listeners.removeAllInstancesOf (this);
}

//==============================================================================
template <typename Callback>
void MidiLearn::callListeners (Callback&& callback)
{
    for (int i = listeners.size(); ! listeners.isEmpty();)
    {
        // A listener may have removed others (or itself): step down, and back inside the list.
        if (--i >= listeners.size())
            i = listeners.size() - 1;

        // This is the normal end of the walk, as the loop condition tests only for an empty list.
        if (i < 0)
            break;

        callback (*listeners.getUnchecked (i));
    }
}

void MidiLearn::setActive (bool shouldBeActive)
{
    // The flag is stored before the callbacks, so a listener asking isActive() sees the new mode.
    active = shouldBeActive;
    callListeners ([shouldBeActive] (Listener& l) { l.midiLearnStatusChanged (shouldBeActive); });
    SelectionManager::refreshAllSelectionManagers();
}

void MidiLearn::notifyListeners (int changeType)
{
    callListeners ([changeType] (Listener& l) { l.midiLearnAssignmentChanged (changeType); });
}

} // namespace fervaline_engine
