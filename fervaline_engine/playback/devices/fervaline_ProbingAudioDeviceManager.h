#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The toolkit's audio device manager, offering only the audio systems this machine has and
    opening the device the engine starts with, so that a new user hears sound without any set-up:
    the devices named in the settings; else a running JACK server; else the ALSA default device
    of a sound card; else none (logged as the device manager's initialisation error).

    The machine is asked once per opening, quietly: one JACK client is tried (never starting a
    server) with the library's own messages silenced, and a sound card is looked for. Only the
    systems found become driver types, so the toolkit's own scan tries nothing else, and only
    those that answer now are opened. One log line names the choice. A manager given driver
    types before it first lists them (a test's fake card) opens those, in their order, and asks
    the machine nothing.

    Owned by the engine's DeviceManager. Message thread.
*/
class ProbingAudioDeviceManager  : public juce::AudioDeviceManager
{
public:
    /** What the manager asks of the machine; tests give their own. */
    struct Probes
    {
        std::function<bool()> isJackServerRunning;
        std::function<bool()> hasAlsaSoundCard;
        std::function<std::unique_ptr<juce::AudioIODeviceType>()> createJackType, createAlsaType;

        /** libjack and alsa-lib, the toolkit's ALSA type, and its JACK type held in a
            JackAudioDeviceType. */
        static Probes forThisMachine();
    };

    ProbingAudioDeviceManager();
    ~ProbingAudioDeviceManager() override;

    /** Asked each time a start device is opened. */
    void setProbes (Probes);

    /** Opens the saved set-up when its driver type is offered and it opens (else one error
        line), else the default device of each offered type in turn; logs the choice and returns
        the type opened, or an empty text when none. */
    juce::String openStartDevice (const juce::XmlElement* savedSetup, int numChannels);

    /** Silences libjack's error and information messages for the process: a missing server is
        an answer, not something to print on the user's terminal. */
    static void silenceJackLibrary();

    //==============================================================================
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override;

private:
    //==============================================================================
    Probes probes;
    bool offersMachineTypes = false;

    /** The types to open, in the order they are tried: the machine's systems that answer now
        (each made, or its list scanned afresh, as needed), then any other types given. */
    juce::StringArray findCandidateTypes();

    void offerType (const juce::String& typeName, bool isThere,
                    const std::function<std::unique_ptr<juce::AudioIODeviceType>()>& create,
                    juce::StringArray& candidates);

    bool openDefaultDeviceOfType (const juce::String& typeName, int numChannels, juce::String& error);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProbingAudioDeviceManager)
};

} // namespace fervaline_engine
