#pragma once

#include "fervaline_WaveChannelSets.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace fervaline_engine
{

//==============================================================================
/** One wave device as the channel choices make it: a mono channel (right -1) or a pair. */
struct WaveDeviceDescription
{
    juce::String name;
    int leftChannel = -1, rightChannel = -1;
    bool enabled = false;

    bool operator== (const WaveDeviceDescription& other) const
    {
        return name == other.name && leftChannel == other.leftChannel
                && rightChannel == other.rightChannel && enabled == other.enabled;
    }

    bool operator!= (const WaveDeviceDescription& other) const    { return ! operator== (other); }
};

//==============================================================================
/**
    What the wave device lists are built from: the open device's name and, in order, the wave
    inputs and outputs that its channel names and the channel choices give. The device manager
    keeps the last one, to rebuild its lists only when a fresh layout differs.

    Outputs are stereo pairs unless split, inputs mono unless joined. A device with exactly two
    channels one way has them named "Input 1", "Input 2" (or "Output ..."), so a plain stereo card
    reads the same whatever its driver calls its ports.

    A value type; message thread.
*/
struct WaveDeviceLayout
{
    juce::String deviceName;
    std::vector<WaveDeviceDescription> inputs, outputs;

    /** Empty: no device open. */
    WaveDeviceLayout() = default;

    /** From the open device (null for none) and the channel choices. */
    WaveDeviceLayout (juce::AudioIODevice* device, const WaveChannelSets&);

    /** From a device's name and channel names (what the constructor above reads of a device). */
    static WaveDeviceLayout build (const juce::String& deviceName,
                                   juce::StringArray inputChannelNames,
                                   juce::StringArray outputChannelNames,
                                   const WaveChannelSets&);

    bool operator== (const WaveDeviceLayout& other) const
    {
        return deviceName == other.deviceName && inputs == other.inputs && outputs == other.outputs;
    }

    bool operator!= (const WaveDeviceLayout& other) const   { return ! operator== (other); }

    /** The name of a stereo pair from its two channel names: "Speakers (Left)" and
        "Speakers (Right)" give "Speakers (Left + Right)", "Output 1" and "Output 2" give
        "Output 1 + 2", anything else "a + b". */
    static juce::String mergeChannelNames (const juce::String& left, const juce::String& right);
};

} // namespace fervaline_engine
