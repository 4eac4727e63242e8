#include "fervaline_AutomationRecordManager.h"

namespace fervaline_engine
{

AutomationRecordManager::AutomationRecordManager (Edit& e) : edit (e)
{
    juce::ignoreUnused (edit);
}

AutomationRecordManager::~AutomationRecordManager() = default;

void AutomationRecordManager::postFirstAutomationChange (AutomatableParameter&, float)
{
    // Records are kept once recording passes are built.
}

void AutomationRecordManager::postAutomationChange (AutomatableParameter&, float, double)
{
}

} // namespace fervaline_engine
