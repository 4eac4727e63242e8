#include "fervaline_TempoRemapSettings.h"
#include "fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

namespace
{
    constexpr TempoRemapSettings::Option allOptions[] = { TempoRemapSettings::Option::audioClips,
                                                           TempoRemapSettings::Option::autoTempoClips,
                                                           TempoRemapSettings::Option::midiClips,
                                                           TempoRemapSettings::Option::pluginAutomation };
}

TempoRemapSettings::TempoRemapSettings()
{
    for (auto option : allOptions)
        values[(int) option] = (bool) GlobalFunctions::getSettingValue (getKey (option), getDefault (option));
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

juce::String TempoRemapSettings::getKey (Option option)
{
    switch (option)
    {
        case Option::audioClips:        return "remapAudioOnTempo";
        case Option::autoTempoClips:    return "remapAutoTempoOnTempo";
        case Option::midiClips:         return "remapMidiOnTempo";
        case Option::pluginAutomation:  return "remapPluginAutomationOnTempo";
    }

    return {};
}

bool TempoRemapSettings::getDefault (Option option) noexcept
{
    return option != Option::pluginAutomation;
}

TempoRemapSettings& getTempoRemapSettings()
{
    static TempoRemapSettings settings;
    return settings;
}

} // namespace fervaline_engine
