/*
 * Mirrors four stored flags in atomics: the constructor fills them through getKey(), get() reads
 * only the atomic, and set() changes the atomic before the stored value, so a reader never goes to
 * the settings store.
 */
#include "fervaline_TempoRemapSettings.h"
#include "fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

namespace
{
    // The enum value of an option is also its index in values, so an option left out here would
    // never be loaded, and a fifth one needs a larger array.
    constexpr TempoRemapSettings::Option allOptions[] = { TempoRemapSettings::Option::audioClips,
                                                           TempoRemapSettings::Option::autoTempoClips,
                                                           TempoRemapSettings::Option::midiClips,
                                                           TempoRemapSettings::Option::pluginAutomation };
}

TempoRemapSettings::TempoRemapSettings()
{
    for (auto option : allOptions)
        values[(int) option] = (bool) GlobalFunctions::getSettingValue (getKey (option));
}

bool TempoRemapSettings::get (Option option) const noexcept
{
    return values[(int) option].load();
}

void TempoRemapSettings::set (Option option, bool shouldRemap)
{
    values[(int) option] = shouldRemap;
    GlobalFunctions::setSettingValue (getKey (option), shouldRemap);
}

const EngineSetting& TempoRemapSettings::getKey (Option option)
{
    switch (option)
    {
        case Option::audioClips:        return SettingKeys::remapAudioOnTempo;
        case Option::autoTempoClips:    return SettingKeys::remapAutoTempoOnTempo;
        case Option::midiClips:         return SettingKeys::remapMidiOnTempo;
        // Leaves the switch for the return below, so that every path returns a reference.
        case Option::pluginAutomation:  break;
    }

    return SettingKeys::remapPluginAutomationOnTempo;
}

TempoRemapSettings& getTempoRemapSettings()
{
    static TempoRemapSettings settings;
    return settings;
}

} // namespace fervaline_engine
