/*
 * Keeps the realtime choice in the stored settings and has the process priority updated after a
 * change.
 */
#include "RealtimeOption.h"

#include <fervaline_engine/playback/fervaline_PlayerToken.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

bool RealtimeOption::isRealtimeEnabled()
{
    return GlobalFunctions::getSettingValue (SettingKeys::useRealtime);
}

void RealtimeOption::setRealtimeEnabled (bool on)
{
    // Stored first, so the new value is in place when the priority is updated.
    GlobalFunctions::setSettingValue (SettingKeys::useRealtime, on);
    juce::Logger::writeToLog (on ? "Realtime on" : "Realtime off");
    updateProcessPriority();
}

void RealtimeOption::logRealtimeSetting()
{
    // Only the on state is logged here.
    if (isRealtimeEnabled())
        juce::Logger::writeToLog ("Realtime on");
}
