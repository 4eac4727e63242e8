/*
 * Loads the meter settings when the process-wide object is first asked for and writes them back on
 * request.
 */
#include "fervaline_MeterSettings.h"
#include "fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

MeterSettings::MeterSettings()
{
    // The cast comes before the zero test: a stored 47.9 gives 47, while 0.5 becomes 0 and leaves
    // the default.
    if (auto speed = (int) GlobalFunctions::getUserSetting (SettingKeys::meterDecaySpeed); speed != 0)
        meterDecaySpeed = (float) speed;

    if (auto hold = (int) GlobalFunctions::getUserSetting (SettingKeys::peakHoldMs); hold != 0)
        peakHoldMs = hold;
}

void MeterSettings::saveMeterSettings() const
{
    GlobalFunctions::setUserSetting (SettingKeys::meterDecaySpeed, (double) getMeterDecaySpeed());
    GlobalFunctions::setUserSetting (SettingKeys::peakHoldMs, getPeakHoldMs());
}

MeterSettings& getMeterSettings()
{
    static MeterSettings settings;
    return settings;
}

void saveMeterSettings()
{
    getMeterSettings().saveMeterSettings();
}

} // namespace fervaline_engine
