/*
 * Runs the engine's audio callback, keeps the wave and MIDI device lists it works on, and loads
 * and saves their settings. A device start resets the stream clock and has the playback contexts
 * rebuild their device lists. Each block then goes to the wave inputs, is filled by the active
 * contexts under contextLock, and moves the clock on by one block length. Wave devices are
 * replaced with the audio callback unregistered, MIDI devices by swapping whole lists under the
 * audio callback lock. In both cases the contexts let go of their device lists first and rebuild
 * them afterwards. MIDI and settings are set up before the first wave rebuild, which is what
 * registers the audio callback.
 */
#include "fervaline_DeviceManager.h"
#include "fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_VirtualMidiInputDevice.h"
#include "../fervaline_TransportControl.h"
#include "../audionodes/fervaline_MixerAudioNode.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_PropsFileHolder.h"
#include "../../utilities/fervaline_RealtimeScheduling.h"
#include "../../utilities/fervaline_OutsideXml.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../plugins/vst/fervaline_PluginProcessManager.h"

namespace fervaline_engine
{

namespace
{
    // Each input's short name depends on those of the inputs of its kind before it.
    template <typename DeviceArray>
    void updateDefaultShortNames (const DeviceArray& devices)
    {
        // Holds base class pointers, so the same call serves wave and MIDI inputs. The list is
        // complete before the first device is named, so each device is given the whole set, itself
        // included.
        juce::Array<InputDevice*> all;

        for (auto* d : devices)
            all.add (d);

        for (auto* d : devices)
            d->updateDefaultShortName (all);
    }

    // The most channels the sound card is opened with, each way.
    constexpr int channelsToOpen = WaveChannelSets::maxChannels;

    // Older Edits store the default outputs by these plain names.
    constexpr const char* plainDefaultAudioOutputName = "Default audio output";
    constexpr const char* plainDefaultMidiOutputName = "Default MIDI output";

    // Cached setting: -1 means not read yet, 0 is off and 1 is on. Changing the setting puts it
    // back to -1, and the next reader loads it again.
    std::atomic<int> antiDenormalNoiseCache { -1 };
    // A copy of the user setting that can be read without a settings look-up. It is true until
    // initialise() loads the stored value; setSendControllerOffMessages() keeps both in step.
    std::atomic<bool> sendControllerOffMessagesFlag { true };

    // Goes through text, so a missing value or one that doesn't start with a number reads as 0.
    // Callers have to live with that: for a default device 0 is the first entry, and the buffer
    // multiplier is clamped up to 1.
    int getIntSetting (const EngineSetting& key)
    {
        return GlobalFunctions::getSettingValue (key).toString().getIntValue();
    }

    // Matches the fragment anywhere in the name and in any case, so text or numbering around it
    // makes no difference.
    bool isMicrosoftGSSynthName (const juce::String& name)
    {
        return name.containsIgnoreCase ("Microsoft GS ");
    }

    juce::String describeEnabled (bool enabled, const char* enabledText, const char* disabledText)
    {
        return enabled ? enabledText : disabledText;
    }
}

//==============================================================================
DeviceManager::DeviceManager()
{
    channels.resetToDefaults();
    // No context is registered yet, so this only stores the clamped multiplier.
    setInternalBufferMultiplier (getIntSetting (SettingKeys::internalBuffer));
    deviceManager.addChangeListener (this);
}

DeviceManager::~DeviceManager()
{
    // Unregistered first, so that closing the device below can't lead to changeListenerCallback()
    // on an object that is being destroyed.
    deviceManager.removeChangeListener (this);
    shutdown();

    // Closed while the members live: a callback still registered (a reset can add this one
    // twice) is told of the stop now, not by the toolkit manager once the loss watcher is gone.
    deviceManager.closeAudioDevice();
    clearSingletonInstance();
}

void DeviceManager::initialise()
{
    FERVALINE_CRASH_TRACER

    sendControllerOffMessagesFlag = getSendControllerOffMessages();

    // The order matters. loadSettings() opens the device and reads the channel sets the wave list
    // is built from. finishedInitialising has to be set before the rebuild, because
    // checkDefaultDevicesAreValid() does nothing until then.
    initialiseMidi();
    loadSettings();
    finishedInitialising = true;
    rebuildWaveDeviceList();
    updateNumCPUs();
}

void DeviceManager::shutdown()
{
    // The contexts' lists refer to the devices deleted below, so they are released first. The
    // callback walks midiInputs and waveInputs and has to be unregistered before they are emptied.
    // A second call, as from the destructor after shutdownInstance(), finds the lists empty.
    releaseAllContextDeviceLists();
    deviceManager.removeAudioCallback (this);

    midiOutputs.clear();
    midiInputs.clear();
    waveInputs.clear();
    waveOutputs.clear();
}

void DeviceManager::shutdownInstance()
{
    // Doesn't create an instance just to shut it down.
    if (auto* dm = getInstanceWithoutCreating())
        dm->shutdown();
}

//==============================================================================
void DeviceManager::addContext (DevicePlaybackContext* context)
{
    {
        // A context added twice is kept once, so it is filled only once per block. The lock must
        // be given up before the wait below: the callback needs it to finish a block, and the
        // clock moves only after that.
        const juce::ScopedLock sl (contextLock);
        activeContexts.addIfNotAlreadyThere (context);
    }

    // The context's play head takes its stream time from the first block it sees.
    auto timeBefore = getStreamTime();

    // Waits for the clock to move, with at most 200 sleeps of 1 ms, so roughly 0.2 seconds.
    // Without a running device the clock stands still and the loop simply runs out.
    for (int i = 0; i < 200 && getStreamTime() == timeBefore; ++i)
        juce::Thread::sleep (1);
}

void DeviceManager::removeContext (DevicePlaybackContext* context)
{
    // The callback holds this lock while it fills the contexts, so once this returns no block is
    // still using the context and none will pick it up again.
    const juce::ScopedLock sl (contextLock);
    activeContexts.removeAllInstancesOf (context);
}

void DeviceManager::releaseAllContextDeviceLists()
{
    const juce::ScopedLock sl (contextLock);

    for (auto* c : activeContexts)
        c->releaseDeviceList();
}

void DeviceManager::rebuildAllContextDeviceLists()
{
    // Held over the whole loop, so a block that arrives meanwhile waits here instead of running
    // through a context whose device list is half rebuilt.
    const juce::ScopedLock sl (contextLock);

    for (auto* c : activeContexts)
    {
        c->clearNodesCreatedFlag();
        c->releaseDeviceList();
        c->rebuildDeviceList();

        // A device switched on meanwhile gets the track and arming its Edit stored for it.
        c->updateInputDevicesFromEdit();
    }
}

//==============================================================================
double DeviceManager::getBlockLength (int numSamples) const noexcept
{
    // In seconds: 480 samples at 48000 Hz give 0.01. Only the sign of the compensation counts: a
    // positive value makes that 0.0101, a negative one 0.0099.
    auto length = numSamples / currentSampleRate;
    auto compensation = speedCompensation.load (std::memory_order_relaxed);

    if (compensation > 0)
        return length * 1.01;

    if (compensation < 0)
        return length * 0.99;

    return length;
}

void DeviceManager::passInputsToWaveDevices (const float* const* inputs, int numInputChannels, int numSamples)
{
    // Read once, before the clock is moved on, so all the wave inputs get the same time for the
    // block: that of its start.
    auto time = getStreamTime();

    for (auto* w : waveInputs)
        w->consumeNextAudioBlock (inputs, numInputChannels, numSamples, time);
}

void DeviceManager::renderSilentBlock (const float* const* inputs, int numInputChannels,
                                       float* const* outputs, int numOutputChannels, int numSamples)
{
    // The wave inputs still get the block and the clock still moves, so that a take neither
    // loses the block nor drifts against the timeline.
    passInputsToWaveDevices (inputs, numInputChannels, numSamples);

    // A device may pass null for a channel it doesn't use, hence the check.
    for (int i = 0; i < numOutputChannels; ++i)
        if (auto* channel = outputs[i])
            juce::FloatVectorOperations::clear (channel, numSamples);

    // Capped at 0.9, which is below the 0.95 limit in the callback, so one silent block is
    // followed by an attempt at a normal one. A load of 1.2, for example, becomes 0.9 and not
    // 1.188.
    cpuUsage = juce::jmin (getCpuUsage() * 0.99, 0.9);
    streamTime = getStreamTime() + getBlockLength (numSamples);
    finishAudioBlock();

    juce::Thread::sleep (1);
}

// Both the normal and the silent path end here, so the MIDI layer hears of each block once, after
// the clock has moved.
void DeviceManager::finishAudioBlock() noexcept
{
    if (midiPortBackend != nullptr)
        midiPortBackend->audioBlockFinished();
}

void DeviceManager::requestRealtimeScheduling() noexcept
{
    // Set before the thread check, so the request is made once per device start and not per block.
    // audioDeviceAboutToStart() clears it again.
    realtimeRequested = true;

    // A device driven from the message thread (a test's) is no audio thread of its own.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    // The result is stored before the flag, so a handler that sees the flag also sees the result.
    // Writing the log is left to the message thread, which keeps string building and file access
    // off the audio thread.
    realtimeResult = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::audioThreadPriority);
    realtimeResultToLog = true;
    triggerAsyncUpdate();
}

// Several triggers can end in a single call, so each kind of work has its own flag. exchange()
// reads and clears it in one step, and a request made after that causes another call.
void DeviceManager::handleAsyncUpdate()
{
    // A device started since then has built lists of its own.
    if (deviceListsLeftToRelease.exchange (false))
        if (auto* device = deviceManager.getCurrentAudioDevice(); device == nullptr || ! device->isPlaying())
            releaseDeviceLists();

    if (! realtimeResultToLog.exchange (false))
        return;

    // 0 means granted and a positive value is an error code. A negative one, such as the -1 set
    // when a device starts, is not logged.
    auto result = realtimeResult.load();

    if (result == 0)
        juce::Logger::writeToLog ("The audio thread runs with real-time scheduling (first-in first-out, priority "
                                  + juce::String (RealtimeScheduling::audioThreadPriority) + ")");
    else if (result > 0)
        juce::Logger::writeToLog ("Real-time scheduling refused for the audio thread (" + RealtimeScheduling::errorText (result)
                                  + "): it runs at normal priority, and other work on the machine can make it drop out");
}

void DeviceManager::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                                      float* const* outputs, int numOutputChannels,
                                                      int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // The toolkit starts devices from the message thread, so the flush is set here, per block.
    const juce::ScopedNoDenormals noDenormals;

    if (! realtimeRequested.load (std::memory_order_relaxed))
        requestRealtimeScheduling();

    // The mixer threads wake for the next block before it is due.
    if (auto* pool = MultiCPU::MixerThreadPool::getInstanceWithoutCreating())
        pool->audioBlockStarting (getBlockLength (numSamples));

    // The load was measured at the end of the block before. Above 95 per cent the contexts are
    // skipped for this block and it goes out silent, which gives the machine time to catch up.
    if (getCpuUsage() > 0.95)
    {
        renderSilentBlock (inputs, numInputChannels, outputs, numOutputChannels, numSamples);
        return;
    }

    auto start = getStreamTime();
    // MIDI is stamped with the time at which this block will be heard: a block starting at 10.0
    // seconds with 480 samples of output latency at 48000 Hz gives 10.01.
    auto midiTime = start + outputLatencySeconds;

    for (auto* m : midiInputs)
        if (m->isEnabled())
            m->masterTimeUpdate (midiTime);

    passInputsToWaveDevices (inputs, numInputChannels, numSamples);

    // Cleared before the contexts run, so that with no active context the device plays silence and
    // not what was left in its buffers.
    for (int i = numOutputChannels; --i >= 0;)
        if (auto* channel = outputs[i])
            juce::FloatVectorOperations::clear (channel, numSamples);

    juce::Range<double> blockTime (start, start + getBlockLength (numSamples));

    {
        const juce::ScopedLock sl (contextLock);

        for (auto* c : activeContexts)
            c->fillNextAudioBlock (blockTime, outputs, numOutputChannels, numSamples);
    }

    // Takes the end of the range handed to the contexts and doesn't work out the length again. The
    // speed compensation may change during the block, and the next block still starts exactly
    // where this one ended.
    streamTime = blockTime.getEnd();
    cpuUsage = deviceManager.getCpuUsage();
    finishAudioBlock();
}

void DeviceManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    FERVALINE_CRASH_TRACER

    cpuUsage = 0.0;
    // Stream time starts again at zero with each device start, and the contexts are told so at the
    // end of this method.
    streamTime = 0.0;
    realtimeRequested = false;
    realtimeResult = -1;

    // With no device, the rate, block size, latency and type name of the last one are kept.
    if (device != nullptr)
    {
        auto rate = device->getCurrentSampleRate();
        // The rate is a divisor below and in getBlockLength(), so a device that reports zero or
        // less counts as 44100 Hz. At that rate 512 samples give a block of about 11.6 ms.
        currentSampleRate = rate > 0 ? rate : 44100.0;
        blockSizeMs = device->getCurrentBufferSizeSamples() * 1000.0 / currentSampleRate;
        outputLatencySeconds = device->getOutputLatencyInSamples() / currentSampleRate;
        audioDeviceTypeName = device->getTypeName();
    }

    if (midiPortBackend != nullptr)
        midiPortBackend->setAudioDeviceType (device != nullptr ? audioDeviceTypeName : juce::String());

    // Saved per device type, so switching type brings back the default chosen for that type. If
    // none was saved, this is index 0.
    defaultWaveOutIndex = getIntSetting (SettingKeys::defaultWaveDevice (audioDeviceTypeName));

    // The rebuild registers this callback again, which leads back into this method while a device
    // is open. That doesn't go on forever, because the new layout is stored before the callback is
    // registered and no change is found the second time.
    if (hasChannelLayoutChanged())
        rebuildWaveDeviceList();

    rebuildAllContextDeviceLists();

    const juce::ScopedLock sl (contextLock);

    for (auto* c : activeContexts)
        c->deviceAboutToStart (getStreamTime());
}

void DeviceManager::audioDeviceStopped()
{
    cpuUsage = 0.0;

    // Also called when the device stops by itself (its server went away), on the driver's thread,
    // while the message thread may be building graphs over the contexts' device lists: the lists
    // are then let go of on the message thread.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
    {
        // Set before the trigger, so the handler can't run and miss it. By the time it runs a new
        // device may be playing, which is why it looks at the device again before it releases
        // anything.
        deviceListsLeftToRelease = true;
        triggerAsyncUpdate();
    }
    else
    {
        releaseDeviceLists();
    }

    // Told of deliberate stops too. The watcher tells them apart later, on the message thread, by
    // looking at the current device.
    lossWatcher.deviceStopped();
}

void DeviceManager::releaseDeviceLists()
{
    releaseAllContextDeviceLists();

    if (midiPortBackend != nullptr)
        midiPortBackend->setAudioDeviceType ({});
}

void DeviceManager::handleDeviceLost (const juce::String& deviceName)
{
    logError ("The audio device \"" + deviceName + "\" has stopped");
    TransportControl::stopAllTransports (false);

    // Nothing may take the dead device for an open one (a play would wait for blocks forever).
    deviceManager.closeAudioDevice();
    ApplicationServices::get().showBubbleMessage (TRANS ("The audio device \"XZZX\" has stopped, and with it playback and recording.")
                                                      .replace ("XZZX", deviceName));
    sendChangeMessage();
}

void DeviceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A changed layout needs new wave devices, and that rebuild already renews the contexts'
    // lists. For other changes the devices stay and the contexts only rebuild their graphs.
    if (hasChannelLayoutChanged())
    {
        rebuildWaveDeviceList();
        return;
    }

    const juce::ScopedLock sl (contextLock);

    for (auto* c : activeContexts)
    {
        c->requestGraphRebuild();
        c->updateInputDevicesFromEdit();
    }
}

//==============================================================================
juce::String DeviceManager::getDefaultAudioOutputName (bool translated)
{
    // The untranslated form is a fixed key that findOutputDeviceWithName() recognises whatever the
    // language. The translated form is for display and is not matched there.
    return translated ? "(" + TRANS (plainDefaultAudioOutputName) + ")" : juce::String ("(default audio output)");
}

juce::String DeviceManager::getDefaultMidiOutputName (bool translated)
{
    return translated ? "(" + TRANS (plainDefaultMidiOutputName) + ")" : juce::String ("(default MIDI output)");
}

OutputDevice* DeviceManager::getOutputDeviceAt (int index) const
{
    // One index runs over both lists, wave outputs first: with three wave outputs, index 4 is the
    // second MIDI output. An index past the end gives null.
    if (index < waveOutputs.size())
        return waveOutputs[index];

    return midiOutputs[index - waveOutputs.size()];
}

OutputDevice* DeviceManager::findOutputDeviceWithName (const juce::String& name) const
{
    // The names for the defaults are checked before real device names and are resolved on each
    // call, so an Edit that stores one follows later changes of the default.
    if (name == getDefaultAudioOutputName (false) || name == plainDefaultAudioOutputName)
        return getDefaultWaveOutputDevice();

    if (name == getDefaultMidiOutputName (false) || name == plainDefaultMidiOutputName)
        return getDefaultMidiOutputDevice();

    return findOutputDeviceByName (name);
}

OutputDevice* DeviceManager::findOutputDeviceByName (const juce::String& name) const
{
    // Wave outputs are searched first, so a wave output wins over a MIDI output of the same name.
    for (auto* d : waveOutputs)
        if (d->getName() == name)
            return d;

    for (auto* d : midiOutputs)
        if (d->getName() == name)
            return d;

    return nullptr;
}

OutputDevice* DeviceManager::findOutputDeviceForID (const juce::String& id) const
{
    for (auto* d : waveOutputs)
        if (d->getDeviceID() == id)
            return d;

    for (auto* d : midiOutputs)
        if (d->getDeviceID() == id)
            return d;

    return nullptr;
}

// The list takes ownership. The pointer returned is only borrowed and dies with the list entry.
WaveOutputDevice* DeviceManager::addWaveOutputDevice (std::unique_ptr<WaveOutputDevice> d)  { return waveOutputs.add (d.release()); }
MidiOutputDevice* DeviceManager::addMidiOutputDevice (std::unique_ptr<MidiOutputDevice> d)  { return midiOutputs.add (d.release()); }
WaveInputDevice* DeviceManager::addWaveInputDevice (std::unique_ptr<WaveInputDevice> d)     { return waveInputs.add (d.release()); }
MidiInputDevice* DeviceManager::addMidiInputDevice (std::unique_ptr<MidiInputDevice> d)     { return midiInputs.add (d.release()); }

void DeviceManager::clearAllDevices()
{
    waveOutputs.clear();
    midiOutputs.clear();
    waveInputs.clear();
    midiInputs.clear();
    // Only the indexes in memory are reset; the saved defaults stay as they are.
    defaultWaveOutIndex = 0;
    defaultMidiOutIndex = 0;
}

void DeviceManager::setDefaultWaveOutDevice (int index)
{
    // An index that is out of range or belongs to a disabled device leaves both the default and
    // its setting alone. The check and the rebuild below run either way.
    if (auto* d = waveOutputs[index]; d != nullptr && d->isEnabled())
    {
        defaultWaveOutIndex = index;
        GlobalFunctions::setSettingValue (SettingKeys::defaultWaveDevice (audioDeviceTypeName), index);
    }

    checkDefaultDevicesAreValid();
    rebuildWaveDeviceList();
}

void DeviceManager::setDefaultMidiOutDevice (int index)
{
    if (auto* d = midiOutputs[index]; d != nullptr && d->isEnabled())
    {
        defaultMidiOutIndex = index;
        GlobalFunctions::setSettingValue (SettingKeys::defaultMidiDevice, index);
    }

    checkDefaultDevicesAreValid();
    rebuildWaveDeviceList();
}

void DeviceManager::checkDefaultDevicesAreValid()
{
    // Until start-up is done the lists may still be empty, and the check would replace the index
    // just loaded from the settings with -1.
    if (! finishedInitialising)
        return;

    auto firstEnabled = [] (auto& list)
    {
        for (int i = 0; i < list.size(); ++i)
            if (list.getUnchecked (i)->isEnabled())
                return i;

        return -1;
    };

    // With no enabled output the index becomes -1 but is not saved, so the stored choice survives.
    // Looking up -1 gives null, so the next check tries again.
    if (auto* d = waveOutputs[defaultWaveOutIndex]; d == nullptr || ! d->isEnabled())
    {
        defaultWaveOutIndex = firstEnabled (waveOutputs);

        if (defaultWaveOutIndex >= 0)
            GlobalFunctions::setSettingValue (SettingKeys::defaultWaveDevice (audioDeviceTypeName), defaultWaveOutIndex);
    }

    if (auto* d = midiOutputs[defaultMidiOutIndex]; d == nullptr || ! d->isEnabled())
    {
        defaultMidiOutIndex = firstEnabled (midiOutputs);

        if (defaultMidiOutIndex >= 0)
            GlobalFunctions::setSettingValue (SettingKeys::defaultMidiDevice, defaultMidiOutIndex);
    }
}

//==============================================================================
double DeviceManager::getSampleRate() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getCurrentSampleRate();

    return 44100.0;
}

int DeviceManager::getBlockSize() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getCurrentBufferSizeSamples();

    // Without a device, 16 samples and the 44100 Hz above keep getBlockSizeMs() at a small value
    // above zero, about 0.36 ms.
    return 16;
}

double DeviceManager::getBlockSizeMs() const
{
    return getBlockSize() * 1000.0 / getSampleRate();
}

int DeviceManager::getBitDepth() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getCurrentBitDepth();

    return 16;
}

double DeviceManager::getDeviceLatencyMs() const
{
    // Input and output latency together, as for a round trip: 200 and 280 samples at 48000 Hz make
    // 10 ms.
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return (device->getInputLatencyInSamples() + device->getOutputLatencyInSamples()) * 1000.0 / getSampleRate();

    return 0.0;
}

void DeviceManager::setInternalBufferMultiplier (int multiplier)
{
    // Kept within 1 to 10, so a setting that was never saved and reads as 0 becomes 1.
    internalBufferMultiplier = juce::jlimit (1, 10, multiplier);

    const juce::ScopedLock sl (contextLock);

    for (auto* c : activeContexts)
    {
        // The nodes are dropped under the lock, while no block is running through the contexts.
        c->clearNodes();
        c->requestGraphRebuild();
    }
}

void DeviceManager::updateNumCPUs()
{
    {
        // The lock makes the change fall between two blocks. It ends with this scope, so the audio
        // thread isn't kept waiting by the call after it.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        MixerAudioNode::updateNumCPUs (GlobalFunctions::getNumberOfCPUsToUse());
    }

    PluginProcessManager::stopCallThreads();
}

//==============================================================================
void DeviceManager::setMidiPortBackend (std::unique_ptr<MidiPortBackend> backend)
{
    // The outputs and inputs hold ports of the old layer: they close them first.
    for (auto* out : midiOutputs)
        out->closeDevice();

    for (auto* in : midiInputs)
        in->closeDevice();

    // The audio callback tells the layer about each block: it changes between blocks.
    if (backend != nullptr)
        if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->isPlaying())
            backend->setAudioDeviceType (device->getTypeName());

    {
        // No ports are listed or reopened here. The devices stay closed until initialiseMidi()
        // builds new ones for this layer. rescanMidiDeviceList() gets there by itself only if the
        // names differ, otherwise it has to be forced.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        std::swap (midiPortBackend, backend);
    }

    // The old layer goes here, outside the lock.
}

namespace
{
    juce::StringArray numberDuplicates (juce::StringArray names)
    {
        // Names that differ only in case count as equal. The first keeps its name and later ones
        // get a number: two ports called "Synth" become "Synth" and "Synth (2)". Order and count
        // stay the same, which initialiseMidi() relies on.
        names.appendNumbersToDuplicates (true, false);
        return names;
    }
}

juce::StringArray DeviceManager::parseVirtualMidiDeviceNames (const juce::String& value)
{
    // "Keys;;Pads" gives "Keys" and "Pads". Entries that are kept are not trimmed. The loop runs
    // backwards, so that removing one doesn't shift those still to be checked.
    juce::StringArray names;
    names.addTokens (value, ";", {});

    // Blank entries (spaces and the control characters 9 to 13) name no device.
    for (int i = names.size(); --i >= 0;)
        if (names[i].trim().isEmpty())
            names.remove (i);

    return names;
}

void DeviceManager::initialiseMidi()
{
    FERVALINE_CRASH_TRACER

    releaseAllContextDeviceLists();

    juce::OwnedArray<MidiInputDevice> newInputs;
    juce::OwnedArray<MidiOutputDevice> newOutputs;

    {
        // The audio callback walks the MIDI inputs: swap them out while no block runs.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        // The members are left empty, so blocks that run during the rebuild find no MIDI inputs.
        // The old devices are now in the local lists and are destroyed below without holding up
        // the audio thread, before the new ones are made.
        newInputs.swapWith (midiInputs);
        newOutputs.swapWith (midiOutputs);
    }

    newInputs.clear();
    newOutputs.clear();

    defaultMidiOutIndex = getIntSetting (SettingKeys::defaultMidiDevice);

    juce::Logger::writeToLog ("Finding MIDI I/O");

    if (midiPortBackend != nullptr)
    {
        // Remembered with their numbers, as rescanMidiDeviceList() compares against them.
        midiInputNames = numberDuplicates (midiPortBackend->getInputPortNames());
        midiOutputNames = numberDuplicates (midiPortBackend->getOutputPortNames());
    }
    else
    {
        midiInputNames.clear();
        midiOutputNames.clear();
    }

    // The position in the list is handed over as the port's index, so it has to match the order in
    // which the layer lists its ports.
    for (int i = 0; i < midiOutputNames.size(); ++i)
    {
        // Each output reads its saved state from its own settings.
        newOutputs.add (new MidiOutputDevice (midiOutputNames[i], i, midiPortBackend.get()));
    }

    for (int i = 0; i < midiInputNames.size(); ++i)
        newInputs.add (new PhysicalMidiInputDevice (midiInputNames[i], i, midiPortBackend.get()));

    for (auto& name : parseVirtualMidiDeviceNames (GlobalFunctions::getSettingValue (SettingKeys::virtualMidiDevices).toString()))
        newInputs.add (new VirtualMidiInputDevice (name, InputDevice::virtualMidiDevice));

    int numEnabled = 0;

    auto enableAsSaved = [&numEnabled] (auto& device, const char* kind)
    {
        // Each device has its own try block: one that throws is reported, and the rest are still
        // switched on.
        try
        {
            juce::Logger::writeToLog (juce::String (kind) + device.getName()
                                        + describeEnabled (device.isEnabled(), " (enabled)", ""));
            // Passing a device its own state looks idle, but it makes the device act on the state
            // it loaded. The state is read again afterwards, so only a device that is still
            // enabled is counted.
            device.setEnabled (device.isEnabled());

            if (device.isEnabled())
                ++numEnabled;
        }
        catch (const std::exception& e)
        {
            juce::JUCEApplicationBase::sendUnhandledException (&e, __FILE__, __LINE__);
        }
        catch (...)
        {
            juce::JUCEApplicationBase::sendUnhandledException (nullptr, __FILE__, __LINE__);
        }
    };

    for (auto* out : newOutputs)
        enableAsSaved (*out, "MIDI output: ");

    for (auto* in : newInputs)
        enableAsSaved (*in, "MIDI input: ");

    // Read before it is set to true, since this is how the first run is recognised. The settings
    // file is then written at once.
    auto hadEnabledDefaults = (bool) GlobalFunctions::getSettingValue (SettingKeys::hasEnabledMidiDefaultDevs);
    GlobalFunctions::setSettingValue (SettingKeys::hasEnabledMidiDefaultDevs, true);

    if (auto* holder = GlobalFunctions::PropsFileHolder::getInstance())
        holder->saveIfNeeded();

    // Only the very first run switches the first ports on by itself.
    if (numEnabled == 0 && ! hadEnabledDefaults)
    {
        if (auto* in = newInputs.getFirst())
            in->setEnabled (true);

        // Only the first output is considered. If it is the Microsoft synth, no output is switched
        // on.
        if (auto* out = newOutputs.getFirst(); out != nullptr && ! isMicrosoftGSSynthName (out->getName()))
            out->setEnabled (true);
    }

    updateDefaultShortNames (newInputs);

    {
        // The finished devices become visible to the callback in one step, already switched on and
        // named.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        newInputs.swapWith (midiInputs);
        newOutputs.swapWith (midiOutputs);
    }

    rebuildAllContextDeviceLists();

    // The controllers held the devices just replaced; while the new ones were switched on
    // they were not listed yet, so the controllers attach to them only now.
    if (auto* controllers = ExternalControllerManager::getInstanceWithoutCreating())
        controllers->midiInOutDevicesChanged();
}

void DeviceManager::rescanMidiDeviceList (bool forceRescan)
{
    juce::StringArray inputs, outputs;

    if (midiPortBackend != nullptr)
    {
        inputs = numberDuplicates (midiPortBackend->getInputPortNames());
        outputs = numberDuplicates (midiPortBackend->getOutputPortNames());
    }

    // The comparison includes the order of the ports, since a device is tied to its port's
    // position. Unchanged lists leave the open devices alone unless a rescan is forced.
    if (forceRescan || inputs != midiInputNames || outputs != midiOutputNames)
        initialiseMidi();
}

void DeviceManager::saveVirtualMidiDeviceList()
{
    juce::String list;

    // Writes each name followed by ";", for example "Keys;Pads;", which is the form
    // parseVirtualMidiDeviceNames() reads.
    for (auto* in : midiInputs)
        if (in->getDeviceType() == InputDevice::virtualMidiDevice)
            list << in->getName() << ";";

    GlobalFunctions::setSettingValue (SettingKeys::virtualMidiDevices, list);
}

juce::String DeviceManager::createVirtualMidiDevice (const juce::String& name)
{
    // All the checks come before the first change, so a refusal leaves the devices and the saved
    // list untouched. The result is a message for the user, or an empty string when the device was
    // made.
    auto listed = parseVirtualMidiDeviceNames (GlobalFunctions::getSettingValue (SettingKeys::virtualMidiDevices).toString());
    listed.trim();

    if (listed.contains (name))
        return TRANS ("Name is already in use!");

    // The saved list drops blank entries and splits at ";": such a name would not come back.
    if (name.trim().isEmpty())
        return TRANS ("Please enter a name for the virtual MIDI device");

    if (name.containsChar (';'))
        return TRANS ("A virtual MIDI device's name can't contain a semicolon");

    releaseAllContextDeviceLists();

    auto device = std::make_unique<VirtualMidiInputDevice> (name, InputDevice::virtualMidiDevice);
    // Switched on before it joins the list, so the callback doesn't meet it half set up, and the
    // lock is held only for the insertion.
    device->setEnabled (true);

    {
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        midiInputs.add (device.release());
    }

    rebuildAllContextDeviceLists();
    saveVirtualMidiDeviceList();

    sendChangeMessage();

    return {};
}

void DeviceManager::deleteVirtualMidiDevice (MidiInputDevice* device)
{
    // A null pointer or a device no longer in the list is ignored, so a repeated delete does no
    // harm.
    if (device == nullptr || ! midiInputs.contains (device))
        return;

    releaseAllContextDeviceLists();
    // Done while the device still exists, since its name is part of the settings key.
    GlobalFunctions::removeSettingValue (SettingKeys::virtualMidiInputDevice (device->getName()));

    std::unique_ptr<MidiInputDevice> removed;

    {
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        // Only taken out of the list under the lock. The device is destroyed after it, so closing
        // it can't hold up a block.
        removed.reset (midiInputs.removeAndReturn (midiInputs.indexOf (device)));
    }

    removed.reset();
    saveVirtualMidiDeviceList();

    // The message is delivered later on the message thread, so listeners find the contexts' lists
    // already rebuilt.
    sendChangeMessage();

    rebuildAllContextDeviceLists();
}

bool DeviceManager::isMicrosoftGSSynthEnabled() const
{
    for (auto* out : midiOutputs)
        if (out->isEnabled() && isMicrosoftGSSynthName (out->getName()))
            return true;

    return false;
}

//==============================================================================
void DeviceManager::refreshAudioDeviceTypeName()
{
    // With no open device the selected type is used instead, since this name is part of the keys
    // for the channel sets and the default output.
    if (auto* device = deviceManager.getCurrentAudioDevice())
        audioDeviceTypeName = device->getTypeName();
    else
        audioDeviceTypeName = deviceManager.getCurrentAudioDeviceType();
}

void DeviceManager::loadSettings()
{
    FERVALINE_CRASH_TRACER

    // A saved set-up whose device fails is logged and the next choice opened: the toolkit's
    // own fall-back would drop the reason.
    auto savedSetup = GlobalFunctions::getXmlSettingValue (SettingKeys::audioDeviceSetup);
    // The pointer is null if no set-up was saved.
    deviceManager.openStartDevice (savedSetup.get(), channelsToOpen);

    refreshAudioDeviceTypeName();

    // The defaults go in first and the sets saved for this device type are loaded over them. The
    // type name must be up to date by now, because it selects the entry.
    channels.resetToDefaults();

    if (audioDeviceTypeName.isNotEmpty())
        if (auto saved = GlobalFunctions::getXmlSettingValue (SettingKeys::audioSettings (audioDeviceTypeName)))
            channels.loadFrom (*saved);

    juce::Logger::writeToLog ("Audio block size: " + juce::String (getBlockSize())
                                + "  Rate: " + juce::String ((int) getSampleRate()));
}

void DeviceManager::saveSettings()
{
    if (auto state = deviceManager.createStateXml())
        GlobalFunctions::setXmlSettingValue (SettingKeys::audioDeviceSetup, *state);
    else
        GlobalFunctions::removeSettingValue (SettingKeys::audioDeviceSetup);

    // Skipped while no device is open, so the channel sets stored for the type are not overwritten
    // then.
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        GlobalFunctions::setXmlSettingValue (SettingKeys::audioSettings (audioDeviceTypeName), *channels.createXml());
}

void DeviceManager::resetToDefaults (ResetOptions options)
{
    FERVALINE_CRASH_TRACER
    juce::ignoreUnused (options);

    juce::Logger::writeToLog ("Returning audio settings to defaults");

    deviceManager.removeAudioCallback (this);

    // Both entries must go before loadSettings() runs, or it would bring the old set-up back. Only
    // the current device type loses its channel sets; those saved for other types stay.
    GlobalFunctions::removeSettingValue (SettingKeys::audioDeviceSetup);
    GlobalFunctions::removeSettingValue (SettingKeys::audioSettings (audioDeviceTypeName));

    GlobalFunctions::setSettingValue (SettingKeys::cpu, juce::SystemStats::getNumCpus());
    updateNumCPUs();

    GlobalFunctions::setSettingValue (SettingKeys::maxLatency, 5.0);
    GlobalFunctions::setSettingValue (SettingKeys::lowLatencyBuffer, (double) 5.8f);
    GlobalFunctions::setSettingValue (SettingKeys::internalBuffer, 1);
    // Storing the setting alone changes nothing in the running contexts, so the value is applied
    // here as well.
    setInternalBufferMultiplier (1);
    GlobalFunctions::setSettingValue (SettingKeys::use64Bit, false);
    GlobalFunctions::setSettingValue (SettingKeys::showOnlyEnabledDevices, false);

    // The wave devices keep no settings of their own yet, so the two options reset nothing more.

    loadSettings();

    deviceManager.addAudioCallback (this);
    TransportControl::restartAllTransports (false);
    SelectionManager::refreshAllSelectionManagers();
}

bool DeviceManager::getSendControllerOffMessages()
{
    return (bool) GlobalFunctions::getUserSetting (SettingKeys::sendControllerOffMessages);
}

void DeviceManager::setSendControllerOffMessages (bool send)
{
    sendControllerOffMessagesFlag = send;
    GlobalFunctions::setUserSetting (SettingKeys::sendControllerOffMessages, send);
}

bool DeviceManager::isSendingControllerOffMessages() noexcept
{
    return sendControllerOffMessagesFlag.load (std::memory_order_relaxed);
}

void DeviceManager::setAddAntiDenormalNoise (bool add)
{
    GlobalFunctions::setSettingValue (SettingKeys::addAntiDenormalNoise, add);
    // Cleared after the setting is written. The other way round, a reader in between could cache
    // the old value and keep it.
    antiDenormalNoiseCache = -1;
}

bool shouldAddAntiDenormalNoise()
{
    auto cached = antiDenormalNoiseCache.load (std::memory_order_relaxed);

    if (cached < 0)
    {
        cached = (bool) GlobalFunctions::getSettingValue (SettingKeys::addAntiDenormalNoise) ? 1 : 0;
        antiDenormalNoiseCache = cached;
    }

    return cached != 0;
}

//==============================================================================
bool DeviceManager::hasChannelLayoutChanged()
{
    // Before the first rebuild there is no stored layout, and that counts as a change.
    return lastChannelLayout == nullptr
            || *lastChannelLayout != WaveDeviceLayout (deviceManager.getCurrentAudioDevice(), channels);
}

void DeviceManager::sanityCheckEnabledChannels()
{
    channels.sanityCheckEnabledChannels();

    // Both limits are allowed: 22050 stays, while 0 becomes 44100. This corrects the rate used for
    // the block times and leaves the device's own rate alone.
    if (currentSampleRate < 22050.0 || currentSampleRate > 200000.0)
        currentSampleRate = 44100.0;
}

juce::String DeviceManager::setWaveInChannelsEnabled (int a, int b, bool enabled)
{
    // The rebuild stops all transports, so it runs only when the channel sets report true. The
    // returned text is empty either way.
    if (WaveChannelSets::setChannelsEnabled (channels.inEnabledChannels, a, b, enabled))
        rebuildWaveDeviceList();

    return {};
}

juce::String DeviceManager::setWaveOutChannelsEnabled (int a, int b, bool enabled)
{
    if (WaveChannelSets::setChannelsEnabled (channels.outEnabledChannels, a, b, enabled))
        rebuildWaveDeviceList();

    return {};
}

void DeviceManager::setStereoInputChannels (int channel, bool stereo)
{
    channels.setStereoInputChannels (channel, stereo);
    rebuildWaveDeviceList();
}

void DeviceManager::setStereoOutputChannels (int channel, bool stereo)
{
    if (channels.setStereoOutputChannels (channel, stereo))
        rebuildWaveDeviceList();

    checkDefaultDevicesAreValid();
}

void DeviceManager::rebuildWaveDeviceList()
{
    // A request made from inside a rebuild (a restarted transport, a device start) would see
    // half-made lists; it is run once more when this one is done instead of being dropped.
    if (rebuildingWaveDeviceList)
    {
        // The caller gets control back before the new lists exist and must not rely on them yet.
        rebuildRequestedDuringRebuild = true;
        return;
    }

    rebuildingWaveDeviceList = true;

    do
    {
        // Cleared before each pass, so a request made during the pass is seen by the loop
        // condition.
        rebuildRequestedDuringRebuild = false;
        rebuildWaveDeviceListOnce();
    }
    while (rebuildRequestedDuringRebuild);

    rebuildingWaveDeviceList = false;
}

void DeviceManager::rebuildWaveDeviceListOnce()
{
    FERVALINE_CRASH_TRACER

    juce::Logger::writeToLog ("Rebuilding Wave Device List...");

    // Playback stops first, then the contexts drop their references, then the callback is removed.
    // Only after that can the wave devices be deleted, as the callback walks waveInputs without a
    // lock of its own.
    TransportControl::stopAllTransports (true);
    releaseAllContextDeviceLists();
    deviceManager.removeAudioCallback (this);

    waveInputs.clear();
    waveOutputs.clear();

    sanityCheckEnabledChannels();
    refreshAudioDeviceTypeName();

    // Built after the channel sets were checked, so it describes the corrected ones. From here on
    // hasChannelLayoutChanged() is false until the device or the sets change again.
    lastChannelLayout = std::make_unique<WaveDeviceLayout> (deviceManager.getCurrentAudioDevice(), channels);

    auto describeChannels = [] (auto& d)
    {
        return describeEnabled (d.enabled, " (enabled) ", " ") + juce::String (d.leftChannel) + ", " + juce::String (d.rightChannel);
    };

    for (auto& d : lastChannelLayout->inputs)
    {
        auto* in = waveInputs.add (new WaveInputDevice (d.name, d.name, InputDevice::waveDevice, d.leftChannel, d.rightChannel));
        in->setEnabledFromChannelSets (d.enabled);
        juce::Logger::writeToLog ("Wave In: " + in->getName() + describeChannels (d));
    }

    // The order of the layout becomes the index of each output, which is what the saved default
    // refers to.
    for (auto& d : lastChannelLayout->outputs)
    {
        auto* out = waveOutputs.add (new WaveOutputDevice (d.name, audioDeviceTypeName, d.leftChannel, d.rightChannel,
                                                           d.enabled, this));
        juce::Logger::writeToLog ("Wave Out: " + out->getName() + describeChannels (d));
    }

    updateDefaultShortNames (waveInputs);

    // Worked out afresh from the enabled outputs. An unused side has a negative channel number and
    // is skipped: left 2 with right -1 sets only bit 2.
    channels.activeOutChannels.clear();

    for (auto* out : waveOutputs)
        if (out->isEnabled())
            for (auto channel : { out->getLeftChannel(), out->getRightChannel() })
                if (channel >= 0)
                    channels.activeOutChannels.setBit (channel);

    saveSettings();
    checkDefaultDevicesAreValid();

    auto nameOf = [] (const OutputDevice* d) { return d != nullptr ? d->getName() : juce::String(); };
    juce::Logger::writeToLog ("Default Wave: " + nameOf (getDefaultWaveOutputDevice()));
    juce::Logger::writeToLog ("Default MIDI: " + nameOf (getDefaultMidiOutputDevice()));

    // Goes to the listeners of this object. changeListenerCallback() listens to the toolkit's
    // manager, so this doesn't start another rebuild.
    sendChangeMessage();

    TransportControl::restartAllTransports (false);

    checkDefaultDevicesAreValid();
    // Registered only once the lists are complete, because with an open device this calls
    // audioDeviceAboutToStart() at once.
    deviceManager.addAudioCallback (this);
    // Without an open device that call doesn't come, so the contexts' lists are rebuilt here in
    // any case.
    rebuildAllContextDeviceLists();
}

} // namespace fervaline_engine
