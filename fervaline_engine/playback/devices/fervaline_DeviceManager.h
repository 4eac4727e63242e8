#pragma once

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Opens the audio and MIDI devices and runs the audio callback, which renders every Edit's
    playback graph while holding the processing lock. The device work adds the devices and the
    callback; the model needs the lock under which the tempo map is swapped.

    Process-wide, never created again after deletion (getInstance then gives null).
*/
class DeviceManager
{
public:
    ~DeviceManager();

    /** The manager, created on first use; null once it has been deleted. */
    static DeviceManager* getInstance();

    /** The manager when it exists; never creates it. */
    static DeviceManager* getInstanceWithoutCreating() noexcept;

    /** Deletes the instance (shut-down). */
    static void deleteInstance();

    /** Held by the audio callback while it renders; others hold it briefly to swap data. */
    juce::CriticalSection& getProcessingLock() noexcept     { return processingLock; }

private:
    DeviceManager();

    juce::CriticalSection processingLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};

} // namespace fervaline_engine
