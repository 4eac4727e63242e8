#include "fervaline_JackAudioDeviceType.h"
#include "fervaline_JackAudioDevice.h"
#include "fervaline_JackClientOpeningLock.h"

namespace fervaline_engine
{

JackAudioDeviceType::JackAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> type)
    : juce::AudioIODeviceType ("JACK"),
      toolkitType (type != nullptr ? std::move (type)
                                   : std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()))
{
    toolkitType->addListener (this);
}

JackAudioDeviceType::~JackAudioDeviceType()
{
    toolkitType->removeListener (this);
}

void JackAudioDeviceType::scanForDevices()
{
    // The toolkit lists the ports through a client of its own that it opens and closes here.
    const JackClientOpeningLock turn;
    toolkitType->scanForDevices();
}

juce::StringArray JackAudioDeviceType::getDeviceNames (bool wantInputNames) const { return toolkitType->getDeviceNames (wantInputNames); }
int JackAudioDeviceType::getDefaultDeviceIndex (bool forInput) const            { return toolkitType->getDefaultDeviceIndex (forInput); }
bool JackAudioDeviceType::hasSeparateInputsAndOutputs() const                   { return toolkitType->hasSeparateInputsAndOutputs(); }
void JackAudioDeviceType::audioDeviceListChanged()                              { callDeviceChangeListeners(); }

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The toolkit's type knows its own devices only.
    if (auto* d = dynamic_cast<JackAudioDevice*> (device))
        return toolkitType->getIndexOfDevice (&d->getToolkitDevice(), asInput);

    return -1;
}

juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    std::unique_ptr<juce::AudioIODevice> device;

    {
        // The toolkit's device opens its client as it is made.
        const JackClientOpeningLock turn;
        device.reset (toolkitType->createDevice (outputDeviceName, inputDeviceName));
    }

    return device != nullptr ? new JackAudioDevice (std::move (device)) : nullptr;
}

} // namespace fervaline_engine
