/*
 * Looks the current parameter up afresh for both name and description, so neither is cached, and
 * sends the deletion notice from its own destructor, while the object is still a complete
 * AutomationTrack.
 */
#include "fervaline_AutomationTrack.h"
#include "../automation/fervaline_AutomatableParameter.h"

namespace fervaline_engine
{

AutomationTrack::AutomationTrack (Edit& e, const juce::ValueTree& v)
    : Track (e, v, automationTrackKind, 50.0, 13.0, 2000.0)
{
}

AutomationTrack::~AutomationTrack()
{
    notifyListenersOfDeletion();
}

juce::String AutomationTrack::getName()
{
    if (auto* p = getCurrentAutomationParameter())
        return p->getFullPathName();

    return {};
}

juce::String AutomationTrack::getDescription()
{
    auto n = getName();
    return n.isEmpty() ? TRANS ("Automation") : TRANS ("Automation") + " - \"" + n + "\"";
}

} // namespace fervaline_engine
