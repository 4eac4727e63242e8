#pragma once

#include "fervaline_SettingKeys.h"

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Which kinds of content keep their musical position (beats) when the tempo changes: four
    options of the engine settings file, read once per process by getTempoRemapSettings().

    Read without locks from any thread; changed only by the settings page on the message thread.
*/
class TempoRemapSettings
{
public:
    enum class Option
    {
        audioClips,         // "remapAudioOnTempo", default true
        autoTempoClips,     // "remapAutoTempoOnTempo", default true
        midiClips,          // "remapMidiOnTempo", default true
        pluginAutomation    // "remapPluginAutomationOnTempo", default false
    };

    /** Reads the four options from the engine settings file (defaults where absent). */
    TempoRemapSettings();

    bool get (Option option) const noexcept;

    /** Changes the option for every later reader and stores it in the engine settings file. */
    void set (Option option, bool shouldRemap);

    /** The option's key (its default is the table's). */
    static const EngineSetting& getKey (Option option);

private:
    //==============================================================================
    std::atomic<bool> values[4];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoRemapSettings)
};

/** The process's tempo-remap options; the first call reads them. */
TempoRemapSettings& getTempoRemapSettings();

} // namespace fervaline_engine
