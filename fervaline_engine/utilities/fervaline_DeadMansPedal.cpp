/*
 * Keeps a single crash note in the settings and follows each change to it with a save, because a
 * value held just in memory would be lost when the process dies. A new message replaces the one
 * before.
 */
#include "fervaline_DeadMansPedal.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_GlobalFunctions.h"
#include "fervaline_PropsFileHolder.h"

namespace fervaline_engine
{

namespace
{

    void saveSettingsNow()
    {
        // With no holder there is nothing to save, and the call does nothing.
        if (auto* holder = GlobalFunctions::PropsFileHolder::getInstance())
            holder->saveIfNeeded();
    }
}

void setDeadMansPedalMessage (const juce::String& message)
{
    FERVALINE_CRASH_TRACER
    GlobalFunctions::setSettingValue (SettingKeys::deadMansPedal, message);
    saveSettingsNow();
}

void clearDeadMansPedal()
{
    FERVALINE_CRASH_TRACER

    if (auto* holder = GlobalFunctions::PropsFileHolder::getInstance())
        holder->getPropertiesFile().removeValue (SettingKeys::deadMansPedal.name);

    saveSettingsNow();
}

juce::String getAndClearDeadMansPedalMessage()
{
    FERVALINE_CRASH_TRACER

    auto message = GlobalFunctions::getSettingValue (SettingKeys::deadMansPedal).toString();

    if (message.isNotEmpty())
    {
        // Emptied and saved once read, so that the next start does not report the same crash
        // again.
        GlobalFunctions::setSettingValue (SettingKeys::deadMansPedal, juce::String());
        saveSettingsNow();
        juce::Logger::writeToLog (message);
    }

    return message;
}

//==============================================================================
ScopedDeadMansPedal::ScopedDeadMansPedal (const juce::String& message)   { setDeadMansPedalMessage (message); }
ScopedDeadMansPedal::~ScopedDeadMansPedal()                              { clearDeadMansPedal(); }

} // namespace fervaline_engine
