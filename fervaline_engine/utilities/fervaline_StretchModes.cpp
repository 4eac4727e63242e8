#include "fervaline_StretchModes.h"

namespace fervaline_engine
{

namespace
{
    std::function<bool()>& getMelodyneCheck()
    {
        static std::function<bool()> check;
        return check;
    }

    juce::String getStretcherName (const char* variant)
    {
        return "Stretch (" + juce::translate (variant) + ")";
    }
}

juce::String getStretchModeName (int mode)
{
    switch (mode)
    {
        case stretchModeMelodyne:    return "Melodyne";
        case stretchModePro:         return getStretcherName ("Pro");
        case stretchModeEfficient:   return getStretcherName ("Efficient");
        case stretchModeMobile:      return getStretcherName ("Mobile");
        case stretchModeMonophonic:  return getStretcherName ("Monophonic");
        default:                     return {};
    }
}

juce::StringArray getStretchModeNames (bool leaveOutMelodyne)
{
    juce::StringArray names;

    for (int mode = stretchModePro; mode <= stretchModeMonophonic; ++mode)
        names.add (getStretchModeName (mode));

    if (! leaveOutMelodyne)
        if (auto& check = getMelodyneCheck(); check != nullptr && check())
            names.add (getStretchModeName (stretchModeMelodyne));

    return names;
}

int getStretchModeFromName (const juce::String& name)
{
    static constexpr int modes[] = { stretchModePro, stretchModeEfficient, stretchModeMobile,
                                     stretchModeMonophonic, stretchModeMelodyne };

    auto index = getStretchModeNames (false).indexOf (name);
    return juce::isPositiveAndBelow (index, (int) std::size (modes)) ? modes[index] : stretchModeDisabled;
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
    getMelodyneCheck() = std::move (check);
}

} // namespace fervaline_engine
