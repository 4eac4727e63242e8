#include "MidiToolStatus.h"

MidiToolStatus& MidiToolStatus::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (instance == nullptr)
        instance = new MidiToolStatus();

    return *instance;
}

MidiToolStatus::~MidiToolStatus()
{
    if (instance == this)
        instance = nullptr;
}

void MidiToolStatus::setTool (int newTool)
{
    if (newTool < selectTool || newTool > lineTool || newTool == tool)
        return;

    previousTool = tool;
    tool = newTool;

    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->toolChanged (*this, newTool);
}

void MidiToolStatus::setUseIncomingVelocities (bool shouldUse)
{
    if (useIncomingVelocities == shouldUse)
        return;

    useIncomingVelocities = shouldUse;

    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->toolPropertyChanged (*this);
}

void MidiToolStatus::addListener (Listener* l)
{
    listeners.addIfNotAlreadyThere (l);
}

void MidiToolStatus::removeListener (Listener* l)
{
    listeners.removeFirstMatchingValue (l);
}
