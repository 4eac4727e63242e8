#pragma once

#include "fervaline_OutputDevice.h"

#include <memory>

namespace fervaline_engine
{

class DeviceManager;
class DevicePlaybackContext;
class Edit;
class OutputDither;
class OutputLevelMeter;
class WaveOutputDeviceInstance;

//==============================================================================
/**
    A wave output of the open audio device: one channel or a channel pair, with the user's
    dithering and reversed-channels choices ("waveout_" + name). Its id joins its name with the
    name of the audio device type it was made for.

    Owned by the device manager, which makes the wave outputs afresh at each rebuild of its
    device list (the destructor saves the settings); message thread.
*/
class WaveOutputDevice  : public OutputDevice
{
public:
    /** A mono output (right -1) or a pair of the sound card's channels; the manager that made it
        gets the channel changes of setEnabled. */
    WaveOutputDevice (const juce::String& name, const juce::String& audioDeviceTypeName,
                      int leftChannel = -1, int rightChannel = -1, bool isEnabled = false,
                      DeviceManager* owner = nullptr);
    ~WaveOutputDevice() override;

    juce::String getDeviceID() const override;

    int getLeftChannel() const noexcept     { return leftChannel; }
    int getRightChannel() const noexcept    { return rightChannel; }

    bool isDitheringEnabled() const noexcept    { return dithering; }
    bool isReversed() const noexcept            { return reversed; }

    /** There is no settings page yet: whatever changes these saves the settings too. */
    void setDitheringEnabled (bool b)           { dithering = b; saveSettings(); }
    void setReversed (bool b)                   { reversed = b; saveSettings(); }

    void loadSettings();
    void saveSettings();
    void resetToDefault();

    /** Stores the flag and has the device manager enable the channels (a rebuild of its list). */
    void setEnabled (bool) override;

    /** A new instance for a playback context, with the context's meter and the dither states
        of its even and odd channels (none: no dither). */
    std::unique_ptr<WaveOutputDeviceInstance> createInstance (DevicePlaybackContext*, Edit*, OutputLevelMeter*,
                                                              std::unique_ptr<OutputDither> evenChannelDither,
                                                              std::unique_ptr<OutputDither> oddChannelDither);

    juce::String openDevice() override      { return {}; }
    void closeDevice() override             {}

private:
    const juce::String deviceTypeName;
    const int leftChannel, rightChannel;
    DeviceManager* const owner;
    bool dithering = false, reversed = false;

    EngineSetting getSettingsKey() const    { return SettingKeys::waveOutputDevice (getName()); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveOutputDevice)
};

} // namespace fervaline_engine
