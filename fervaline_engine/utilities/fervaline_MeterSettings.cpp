#include "fervaline_MeterSettings.h"
#include "fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

MeterSettings::MeterSettings()
{
    if (auto speed = (int) GlobalFunctions::getUserSetting ("meterDecaySpeed", {}); speed != 0)
        meterDecaySpeed = (float) speed;

    if (auto hold = (int) GlobalFunctions::getUserSetting ("peakHoldMs", {}); hold != 0)
        peakHoldMs = hold;
}

void MeterSettings::saveMeterSettings() const
{
    GlobalFunctions::setUserSetting ("meterDecaySpeed", (double) getMeterDecaySpeed());
    GlobalFunctions::setUserSetting ("peakHoldMs", getPeakHoldMs());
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
