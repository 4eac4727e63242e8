#include "fervaline_JackAudioDevice.h"
#include "fervaline_JackServerCall.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/** The toolkit's device and the callback given to it: all that libjack's threads can reach, so
    it is what outlives the JackAudioDevice when the server stopped it. */
struct JackAudioDevice::Core  : public juce::AudioIODeviceCallback
{
    Core (JackAudioDevice& o, std::unique_ptr<juce::AudioIODevice> d, std::shared_ptr<juce::AudioIODeviceType> type)
        : owner (&o), madeBy (std::move (type)), device (std::move (d))
    {
    }

    ~Core() override
    {
        // First, while the rest is whole: the toolkit's device reports its close to this callback.
        device = nullptr;
    }

    /** From now on nothing reaches the JackAudioDevice or its callback; waits for a report of
        the server's death that is under way. Message thread. */
    void detach()
    {
        const std::lock_guard<std::mutex> sl (reporting);
        callback = nullptr;
        owner = nullptr;
    }

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        // The toolkit's device calls this under the lock it swaps its callback with.
        if (auto* c = callback.load (std::memory_order_acquire))
            c->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override
    {
        if (auto* c = callback.load (std::memory_order_acquire))
            c->audioDeviceAboutToStart (owner);
    }

    void audioDeviceStopped() override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            reportStopped();
            return;
        }

        // Elsewhere than on the message thread, only the toolkit's handling of the server's death
        // stops its device. The message thread may let the device go meanwhile: detach() waits.
        stoppedByServer = true;
        const std::lock_guard<std::mutex> sl (reporting);
        reportStopped();
    }

    void audioDeviceError (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> sl (reporting);

        if (auto* c = callback.load (std::memory_order_acquire))
            c->audioDeviceError (message);
    }

    /** Devices whose server died: libjack may call into them at any later time. Destroyed with
        the process's other statics, when no server's report is under way any more. */
    static void keepUntilTheProcessEnds (std::shared_ptr<Core> core)
    {
        static std::vector<std::shared_ptr<Core>> deadDevices;
        deadDevices.push_back (std::move (core));
    }

    void reportStopped()
    {
        if (auto* c = callback.load (std::memory_order_acquire))
            c->audioDeviceStopped();
    }

    JackAudioDevice* owner;
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<bool> stoppedByServer { false }, closeUnanswered { false };
    std::mutex reporting;
    std::shared_ptr<juce::AudioIODeviceType> madeBy;
    std::unique_ptr<juce::AudioIODevice> device;
};

//==============================================================================
JackAudioDevice::JackAudioDevice (std::unique_ptr<juce::AudioIODevice> toolkitDevice,
                                  std::shared_ptr<juce::AudioIODeviceType> madeBy)
    : juce::AudioIODevice (toolkitDevice->getName(), toolkitDevice->getTypeName()),
      core (std::make_shared<Core> (*this, std::move (toolkitDevice), std::move (madeBy)))
{
}

JackAudioDevice::~JackAudioDevice()
{
    core->detach();

    if (core->stoppedByServer)
    {
        Core::keepUntilTheProcessEnds (std::move (core));
        return;
    }

    // The toolkit's device deactivates and closes its client as it goes, asking the server.
    // Detached, the core reaches nothing of this device any more, so it can go on its own.
    // Behind a close() that the server did not answer, it waits for that to end.
    JackServerCall::close (JackServerCall::getDefaultServerName(), "the JACK client of the audio device \"" + getName() + "\"",
                           [closing = std::move (core)] () mutable { closing = nullptr; });
}

juce::AudioIODevice& JackAudioDevice::getToolkitDevice() const noexcept     { return *core->device; }
bool JackAudioDevice::wasStoppedByItsServer() const noexcept                 { return core->stoppedByServer; }
bool JackAudioDevice::isCutOffFromItsServer() const noexcept                 { return core->stoppedByServer || core->closeUnanswered; }

//==============================================================================
// The dead server's client is gone (or still closing on another thread): what asks libjack
// about ports answers nothing.
juce::StringArray JackAudioDevice::getOutputChannelNames()       { return isCutOffFromItsServer() ? juce::StringArray() : core->device->getOutputChannelNames(); }
juce::StringArray JackAudioDevice::getInputChannelNames()        { return isCutOffFromItsServer() ? juce::StringArray() : core->device->getInputChannelNames(); }
int JackAudioDevice::getOutputLatencyInSamples()                 { return isCutOffFromItsServer() ? 0 : core->device->getOutputLatencyInSamples(); }
int JackAudioDevice::getInputLatencyInSamples()                  { return isCutOffFromItsServer() ? 0 : core->device->getInputLatencyInSamples(); }
bool JackAudioDevice::isOpen()                                   { return ! isCutOffFromItsServer() && core->device->isOpen(); }
bool JackAudioDevice::isPlaying()                                { return ! isCutOffFromItsServer() && core->device->isPlaying(); }

juce::Array<double> JackAudioDevice::getAvailableSampleRates()   { return core->device->getAvailableSampleRates(); }
juce::Array<int> JackAudioDevice::getAvailableBufferSizes()      { return core->device->getAvailableBufferSizes(); }
int JackAudioDevice::getDefaultBufferSize()                      { return core->device->getDefaultBufferSize(); }
juce::String JackAudioDevice::getLastError()                     { return core->device->getLastError(); }
int JackAudioDevice::getCurrentBufferSizeSamples()               { return core->device->getCurrentBufferSizeSamples(); }
double JackAudioDevice::getCurrentSampleRate()                   { return core->device->getCurrentSampleRate(); }
int JackAudioDevice::getCurrentBitDepth()                        { return core->device->getCurrentBitDepth(); }
juce::BigInteger JackAudioDevice::getActiveOutputChannels() const { return core->device->getActiveOutputChannels(); }
juce::BigInteger JackAudioDevice::getActiveInputChannels() const { return core->device->getActiveInputChannels(); }
int JackAudioDevice::getXRunCount() const noexcept               { return core->device->getXRunCount(); }

juce::String JackAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                    double sampleRate, int bufferSizeSamples)
{
    if (wasStoppedByItsServer())
        return "The JACK server of this device has stopped";

    if (core->closeUnanswered)
        return "The JACK server \"" + JackServerCall::getDefaultServerName() + "\" does not answer";

    return core->device->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
}

void JackAudioDevice::close()
{
    if (isCutOffFromItsServer())
        return;

    // Its stop tells the callback here, on this thread (elsewhere it would be a server's death).
    core->device->stop();

    if (! JackServerCall::run (JackServerCall::getDefaultServerName(), "the close of the audio device \"" + getName() + "\"",
                               [closing = core] { closing->device->close(); }))
        core->closeUnanswered = true;
}

void JackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == core->callback.load() || isCutOffFromItsServer())
        return;

    // The toolkit's device sees one callback throughout (this one's core): a change of the
    // callback outside is a stop and a start inside.
    core->device->stop();
    core->callback = newCallback;

    if (newCallback != nullptr)
        core->device->start (core.get());
}

void JackAudioDevice::stop()
{
    start (nullptr);
}

} // namespace fervaline_engine
