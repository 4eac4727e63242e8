/*
 * Turns stretch mode numbers into shown names and back. The way back searches the same list that
 * getStretchModeNames() hands out, so the order of that list and the cases of the lookup must
 * change together. Whether the ARA mode is listed depends on an installed check function, which is
 * asked anew for each list.
 */
#include "fervaline_StretchModes.h"

namespace fervaline_engine
{

namespace
{
    std::function<bool()>& getMelodyneAvailabilityCheck()
    {
        // Built at the first call and empty until a check is installed; the list treats an empty
        // one as a no.
        static std::function<bool()> check;
        return check;
    }

    juce::String getStretcherName (const char* variantName)
    {
        // Only the variant word is translated: "Pro" without a translation gives "Time-Stretch
        // (Pro)".
        return "Time-Stretch (" + TRANS (variantName) + ")";
    }
}

juce::String getStretchModeName (int mode)
{
    switch ((StretchMode) mode)
    {
        case StretchMode::melodyne:             return TRANS ("ARA Plug-in");
        case StretchMode::elastiquePro:         return getStretcherName ("Pro");
        case StretchMode::elastiqueEfficient:   return getStretcherName ("Efficient");
        case StretchMode::elastiqueMobile:      return getStretcherName ("Mobile");
        case StretchMode::elastiqueMonophonic:  return getStretcherName ("Monophonic");
        case StretchMode::disabled:
        default:                                return {};
    }
}

juce::StringArray getStretchModeNames (bool leaveOutMelodyne)
{
    juce::StringArray names;

    for (auto m : { StretchMode::elastiquePro, StretchMode::elastiqueEfficient,
                    StretchMode::elastiqueMobile, StretchMode::elastiqueMonophonic })
        names.add (getStretchModeName ((int) m));

    if (! leaveOutMelodyne)
        if (auto& check = getMelodyneAvailabilityCheck(); check != nullptr && check())
            names.add (getStretchModeName ((int) StretchMode::melodyne));

    return names;
}

int getStretchModeFromName (const juce::String& name)
{
    // The index picks the mode: the second name, at index 1, gives 7. While the check says no, the
    // ARA name is missing from the list, so it gives -1 and hence mode 0.
    switch (getStretchModeNames (false).indexOf (name))
    {
        case -1:    return (int) StretchMode::disabled;
        case 0:     return (int) StretchMode::elastiquePro;
        case 1:     return (int) StretchMode::elastiqueEfficient;
        case 2:     return (int) StretchMode::elastiqueMobile;
        case 3:     return (int) StretchMode::elastiqueMonophonic;
        case 4:     return (int) StretchMode::melodyne;
        default:    return (int) StretchMode::elastiquePro;
    }
}

bool isMelodyneMode (int mode) noexcept
{
    return mode == (int) StretchMode::melodyne;
}

int upgradeStretchMode (int mode) noexcept
{
    return mode >= 1 && mode <= 4 ? (int) StretchMode::elastiquePro : mode;
}

void setMelodyneAvailabilityCheck (std::function<bool()> check)
{
    getMelodyneAvailabilityCheck() = std::move (check);
}

} // namespace fervaline_engine
