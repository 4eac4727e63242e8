#include "fervaline_StretchModes.h"
#include "../timestretch/fervaline_TimeStretcher.h"

namespace fervaline_engine
{

// The shown names and the ARA availability check belong to the time-stretch adapter: these
// helpers use them, so that one mode never has two names.

juce::String getStretchModeName (int mode)
{
    switch (mode)
    {
        case stretchModeMelodyne:
        case stretchModePro:
        case stretchModeEfficient:
        case stretchModeMobile:
        case stretchModeMonophonic:  return TimeStretcher::getNameOfMode ((TimeStretcher::Mode) mode);
        default:                     return {};
    }
}

juce::StringArray getStretchModeNames (bool leaveOutMelodyne)
{
    return TimeStretcher::getPossibleModes (leaveOutMelodyne);
}

int getStretchModeFromName (const juce::String& name)
{
    return (int) TimeStretcher::getModeFromName (name);
}

bool isMelodyneMode (int mode) noexcept
{
    return mode == stretchModeMelodyne;
}

int upgradeStretchMode (int mode) noexcept
{
    return mode >= 1 && mode <= 4 ? stretchModePro : mode;
}

void setMelodyneAvailabilityCheck (std::function<bool()> check)
{
    TimeStretcher::setAraStretchPluginCheck (std::move (check));
}

} // namespace fervaline_engine
