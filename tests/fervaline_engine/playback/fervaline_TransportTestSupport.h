#pragma once

#include "fervaline_engine/playback/devices/fervaline_DeviceTestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_SettingKeys.h"

namespace fervaline_test
{

//==============================================================================
/** Opens a fake sound card ("Fake Card", 44.1 kHz, blocks of 512) on the process's device
    manager while it lives, so that transports have an open audio device to play on. The card
    only calls back when a test asks it to; the device manager's device lists stay as they are.
    It leaves the process as it found it for the tests after it in the same process: the saved
    audio set-up (which names the card once it opened) comes back as it was. */
class ScopedFakeAudioCard
{
public:
    explicit ScopedFakeAudioCard (int numIns = 0, int numOuts = 2)
        : audioDeviceManager (fervaline_engine::DeviceManager::getInstance()->getAudioDeviceManager())
    {
        // The manager makes its own list of driver types (and offers the machine's JACK and ALSA)
        // only when it is first asked while it has none: asked first after the card's type was
        // added, it would offer neither again in this process.
        audioDeviceManager.getAvailableDeviceTypes();

        auto type = std::make_unique<CardType> (numIns, numOuts);
        cardType = type.get();
        audioDeviceManager.addAudioDeviceType (std::move (type));
        audioDeviceManager.setCurrentAudioDeviceType ("Fake", true);

        auto setup = audioDeviceManager.getAudioDeviceSetup();
        setup.outputDeviceName = "Fake Card";
        setup.inputDeviceName = numIns > 0 ? "Fake Card" : "";
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
        audioDeviceManager.setAudioDeviceSetup (setup, true);

        // The device manager hears of the new device now, not during the test: hearing of it
        // later rebuilds its device lists and stops every transport a test has started.
        audioDeviceManager.dispatchPendingMessages();
    }

    ~ScopedFakeAudioCard()
    {
        audioDeviceManager.closeAudioDevice();
        audioDeviceManager.removeAudioDeviceType (cardType);
        audioDeviceManager.dispatchPendingMessages();
    }

    bool isOpen() const     { return audioDeviceManager.getCurrentAudioDevice() != nullptr; }

    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

private:
    struct CardType  : public FakeAudioDeviceType
    {
        CardType (int ins, int outs)  : FakeAudioDeviceType (ins, outs), numIns (ins), numOuts (outs) {}

        juce::AudioIODevice* createDevice (const juce::String& outName, const juce::String& inName) override
        {
            auto name = outName.isNotEmpty() ? outName : inName;
            return name == "Fake Card" ? new FakeAudioDevice (name, numIns, numOuts, sampleRate, blockSize) : nullptr;
        }

        int numIns, numOuts;
    };

    /** Puts an XML setting back as it was when this was made (destroyed after the card). */
    struct SavedXmlSetting
    {
        explicit SavedXmlSetting (const fervaline_engine::EngineSetting& k)
            : key (k), value (fervaline_engine::GlobalFunctions::getXmlSettingValue (k)) {}

        ~SavedXmlSetting()
        {
            if (value != nullptr)
                fervaline_engine::GlobalFunctions::setXmlSettingValue (key, *value);
            else
                fervaline_engine::GlobalFunctions::removeSettingValue (key);
        }

        const fervaline_engine::EngineSetting key;
        const std::unique_ptr<juce::XmlElement> value;
    };

    SavedXmlSetting savedSetup { fervaline_engine::SettingKeys::audioDeviceSetup },
                    savedCardSettings { fervaline_engine::SettingKeys::audioSettings ("Fake") };
    juce::AudioDeviceManager& audioDeviceManager;
    CardType* cardType = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedFakeAudioCard)
};

//==============================================================================
/** Empties the process's device lists when it goes: declare it before the Edits that use them. */
struct ScopedDeviceListCleanup
{
    ScopedDeviceListCleanup() = default;
    ~ScopedDeviceListCleanup()
    {
        if (auto* dm = fervaline_engine::DeviceManager::getInstanceWithoutCreating())
            dm->clearAllDevices();
    }
};

//==============================================================================
/** A wave input whose instance is ready to record and writes nothing: transport tests need an
    armed input, not take files in a project. */
struct TransportTestInput  : public fervaline_engine::WaveInputDevice
{
    using WaveInputDevice::WaveInputDevice;

    std::unique_ptr<fervaline_engine::InputDeviceInstance> createInstance (fervaline_engine::EditPlaybackContext& c) override
    {
        return InputDevice::createInstance (c);
    }
};

//==============================================================================
/** Arms an input on the Edit's first audio track, so that its transport can record: a new
    TransportTestInput "Test Mic" of the process's device manager (enabled), or the one given. The arm
    is stored in the Edit's input state, so the context that record makes arms it again. */
inline fervaline_engine::InputDevice* armTestInput (fervaline_engine::Edit& edit, fervaline_engine::InputDevice* device = nullptr)
{
    namespace fe = fervaline_engine;

    if (device == nullptr)
    {
        device = fe::DeviceManager::getInstance()->addWaveInputDevice (
                     std::make_unique<TransportTestInput> ("Test Mic", "Test Mic", fe::InputDevice::waveDevice, 0, 1));
        device->setEnabled (true);
    }

    auto& transport = edit.getTransport();
    transport.makeContextIfNeeded();
    auto* instance = edit.getCurrentInstanceForInputDevice (device);

    if (instance == nullptr || collectAudioTracks (edit).isEmpty())
        return nullptr;

    instance->setTargetTrack (collectAudioTracks (edit)[0], 0);
    instance->setRecordingEnabled (true, true);
    return transport.isAnyInputArmed() ? device : nullptr;
}

} // namespace fervaline_test
