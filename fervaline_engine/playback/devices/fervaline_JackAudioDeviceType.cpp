#include "fervaline_JackAudioDeviceType.h"
#include "fervaline_JackAudioDevice.h"
#include "fervaline_JackServerCall.h"

#include <algorithm>

namespace fervaline_engine
{

JackAudioDeviceType::JackAudioDeviceType (ToolkitTypeMaker maker)
    : juce::AudioIODeviceType ("JACK"),
      makeToolkitType (maker != nullptr ? std::move (maker)
                                        : [] { return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()); })
{
}

JackAudioDeviceType::~JackAudioDeviceType()
{
    for (auto& heard : heardTypes)
        if (auto type = heard.lock())
            type->removeListener (this);
}

void JackAudioDeviceType::scanForDevices()
{
    // The toolkit lists the ports through a client of its own that it opens and closes here.
    std::shared_ptr<juce::AudioIODeviceType> scanned (makeToolkitType());
    toolkitType = nullptr;

    if (scanned == nullptr
         || ! JackServerCall::run (JackServerCall::getDefaultServerName(), "the scan of its audio devices",
                                   [scanned] { scanned->scanForDevices(); },
                                   JackServerCall::Kind::opensOrClosesAClient))
        return;

    heardTypes.erase (std::remove_if (heardTypes.begin(), heardTypes.end(), [] (auto& t) { return t.expired(); }),
                      heardTypes.end());
    scanned->addListener (this);
    heardTypes.push_back (scanned);
    toolkitType = std::move (scanned);
}

juce::StringArray JackAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return toolkitType != nullptr ? toolkitType->getDeviceNames (wantInputNames) : juce::StringArray();
}

int JackAudioDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return toolkitType != nullptr ? toolkitType->getDefaultDeviceIndex (forInput) : -1;
}

bool JackAudioDeviceType::hasSeparateInputsAndOutputs() const   { return true; }
void JackAudioDeviceType::audioDeviceListChanged()              { callDeviceChangeListeners(); }

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The toolkit's type knows its own devices only (by their names: any scan's type will do).
    if (auto* d = dynamic_cast<JackAudioDevice*> (device); d != nullptr && toolkitType != nullptr)
        return toolkitType->getIndexOfDevice (&d->getToolkitDevice(), asInput);

    return -1;
}

juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    if (toolkitType == nullptr)
        return nullptr;

    // The toolkit's device opens its client and its ports as it is made. Left to a server that
    // does not answer, the device goes before the type that made it.
    struct Making
    {
        std::shared_ptr<juce::AudioIODeviceType> type;
        std::unique_ptr<juce::AudioIODevice> device;
    };

    auto making = std::make_shared<Making>();
    making->type = toolkitType;
    const auto name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    if (! JackServerCall::run (JackServerCall::getDefaultServerName(), "the opening of the audio device \"" + name + "\"",
                               [making, outputDeviceName, inputDeviceName]
                               {
                                   making->device.reset (making->type->createDevice (outputDeviceName, inputDeviceName));
                               },
                               JackServerCall::Kind::opensOrClosesAClient))
        return nullptr;

    return making->device != nullptr ? new JackAudioDevice (std::move (making->device), making->type) : nullptr;
}

} // namespace fervaline_engine
