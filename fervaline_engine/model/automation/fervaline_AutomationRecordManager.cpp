#include "fervaline_AutomationRecordManager.h"

namespace fervaline_engine
{

AutomationRecordManager::AutomationRecordManager (Edit& e) : edit (e)
{
    juce::ignoreUnused (edit);
}

AutomationRecordManager::~AutomationRecordManager() = default;

} // namespace fervaline_engine
