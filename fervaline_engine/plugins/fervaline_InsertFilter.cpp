/*
 * Passes a chain's audio or MIDI out to one device and brings another device's input back, with a
 * buffer and a message list for each direction. The chain's render call stores its block as the
 * waiting send and plays the stored return; the send node adds the waiting send to the output
 * device's block, and the return node renders the input device and stores the result. Device
 * kinds, looked up by name when a device property changes, decide which path is used.
 * Initialisation must come before rendering, as it sizes the buffers and reserves the lists.
 */
#include "fervaline_InsertFilter.h"
#include "../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_MixerAudioNode.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../playback/fervaline_EditPlaybackContext.h"
#include "../playback/devices/fervaline_DeviceManager.h"
#include "../playback/devices/fervaline_InputDeviceInstance.h"
#include "../playback/devices/fervaline_MidiInputDevice.h"
#include "../playback/devices/fervaline_MidiOutputDevice.h"
#include "../playback/devices/fervaline_WaveInputDevice.h"
#include "../playback/devices/fervaline_WaveOutputDevice.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_AudioScratchBuffer.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_PropertyWatcher.h"

#include <limits>

namespace fervaline_engine
{

namespace
{
    /** Copies the smaller of the two lengths, channel c to channel c for the channels both have. */
    void copyBlock (juce::AudioBuffer<float>& dest, int destStart, const juce::AudioBuffer<float>& source,
                    int sourceStart, int numSamples)
    {
        // Bounded by what each buffer holds from its own start: 512 samples asked of a buffer 32
        // long copy 32. A start at or past the end gives zero or less, which the check below turns
        // into no copy.
        const int n = juce::jmin (numSamples, dest.getNumSamples() - destStart, source.getNumSamples() - sourceStart);

        if (n <= 0)
            return;

        for (int c = juce::jmin (dest.getNumChannels(), source.getNumChannels()); --c >= 0;)
            dest.copyFrom (c, destStart, source, c, sourceStart, n);
    }

    /** Appends what fits under the limit: the insert's own lists keep to the room reserved for
        them, so the audio thread never grows them. The graph's lists grow once, as they do for
        any node, when a block carries more than they were made for. */
    void appendMidi (juce::Array<juce::MidiMessage>& dest, const juce::Array<juce::MidiMessage>& source,
                     int limit = std::numeric_limits<int>::max())
    {
        // With a limit of 1024 and 1000 messages held, the room is 24: of 40 new messages the
        // first 24 go in and the last 16 are dropped.
        const int room = limit - dest.size();

        for (int i = 0; i < juce::jmin (room, source.size()); ++i)
            dest.add (source.getReference (i));
    }

    void addDevice (juce::StringArray& names, juce::StringArray& aliases, juce::BigInteger& audioBits,
                    juce::BigInteger& midiBits, const juce::String& name, const juce::String& alias, bool isMidi)
    {
        // Read before the name is added, so the bit set below has the same index as the new name.
        // Lists that already hold entries are simply continued.
        const int index = names.size();
        names.add (name);
        aliases.add (alias);
        (isMidi ? midiBits : audioBits).setBit (index);
    }
}

//==============================================================================
/** The send node, under the send device's output: plays the chain's waiting block. */
class InsertFilter::InsertAudioNode  : public AudioNode
{
public:
    explicit InsertAudioNode (InsertFilter& f)  : insert (&f), keepAlive (&f) {}

    void getNodeProperties (NodeProperties& props) override
    {
        // Either side counts, so an insert that sends audio and gets MIDI back reports both kinds
        // here, with two channels.
        const bool audio = usesKind (audioDevice), midi = usesKind (midiDevice);
        props.hasAudio = audio;
        props.hasMidi = midi;
        props.numberOfChannels = audio ? 2 : 1;
    }

    void prepareAudioNodeToPlay (const NodePrepareInfo&) override   {}
    void releaseResources() override                                {}
    bool isReadyToRender() override                                 { return true; }
    void visitNodes (Visitor& v) override                           { v.visit (this); }

    bool purgeSubNodes (bool keepAudio, bool keepMidi) override
    {
        // True when a kind the caller wants kept is used on either side, even if this node itself
        // sends the other kind.
        return (keepAudio && usesKind (audioDevice)) || (keepMidi && usesKind (midiDevice));
    }

    void renderOver (const NodeRenderContext& rc) override         { renderOverUsingRenderAdding (rc); }
    void renderAdding (const NodeRenderContext& rc) override       { insert->fillSendBuffer (rc); }

private:
    // The raw pointer gives access to the insert's own methods, while the counted one beside it,
    // of the base type, keeps the object alive as long as the node exists.
    InsertFilter* insert;
    AudioFilter::Ptr keepAlive;

    bool usesKind (InsertDeviceType kind) const
    {
        return insert->getSendDeviceType() == kind || insert->getReturnDeviceType() == kind;
    }
};

/** The return node: renders the return device's input into the buffer the chain plays next,
    and adds nothing to the device's output. */
class InsertFilter::InsertReturnAudioNode  : public SingleInputAudioNode
{
public:
    InsertReturnAudioNode (InsertFilter& f, AudioNode* inputToOwn)
        : SingleInputAudioNode (inputToOwn), insert (&f), keepAlive (&f)
    {
    }

    void prepareAudioNodeToPlay (const NodePrepareInfo& info) override
    {
        // The input node adds its messages to this list during rendering, so the room is reserved
        // before the first block.
        midi.ensureStorageAllocated (maxMidiMessagesPerBlock);
        SingleInputAudioNode::prepareAudioNodeToPlay (info);
    }

    bool purgeSubNodes (bool keepAudio, bool keepMidi) override
    {
        const bool audio = insert->getSendDeviceType() == audioDevice || insert->getReturnDeviceType() == audioDevice;
        const bool isMidi = insert->getSendDeviceType() == midiDevice || insert->getReturnDeviceType() == midiDevice;
        return (keepAudio && audio) || (keepMidi && isMidi);
    }

    void releaseResources() override
    {
        SingleInputAudioNode::releaseResources();
        midi.clear();
    }

    void renderOver (const NodeRenderContext& rc) override         { renderOverUsingRenderAdding (rc); }

    void renderAdding (const NodeRenderContext& rc) override
    {
        if (input == nullptr)
            return;

        // The input is rendered into a scratch block instead of the device's buffer, which keeps
        // the returned signal out of the device's output. Without a destination buffer it still
        // renders, with two channels.
        const int channels = rc.destBuffer != nullptr ? rc.destBuffer->getNumChannels() : 2;
        AudioScratchBuffer scratch (juce::jmax (1, channels), juce::jmax (1, rc.bufferNumSamples));
        scratch.buffer.clear();
        // Drops the last block's messages but keeps the reserved storage, so refilling the list
        // needs no new allocation within that room.
        midi.clearQuick();

        auto local = rc;
        local.destBuffer = &scratch.buffer;
        // The scratch buffer holds this block alone, so its samples begin at 0 wherever the block
        // lies in the caller's buffer.
        local.bufferStartSample = 0;
        local.midiBuffer = &midi;
        local.channelRoom = nullptr;
        input->renderAdding (local);

        insert->fillReturnBuffer (local);
    }

private:
    InsertFilter* insert;
    AudioFilter::Ptr keepAlive;
    juce::Array<juce::MidiMessage> midi;
};

//==============================================================================
InsertFilter::InsertFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    insertName.referTo (state, IDs::name, um, {});
    inputDevice.referTo (state, IDs::inputDevice, um, {});
    outputDevice.referTo (state, IDs::outputDevice, um, {});
    manualAdjustMs.referTo (state, IDs::manualAdjustMs, um, 0.0);

    // Reads the cached device names, so it has to follow the referTo calls above. The watcher
    // reports later changes only, which is why the first lookup is made by hand.
    updateDeviceTypes();

    deviceWatcher = std::make_unique<PropertyWatcher> (state, [this] (const juce::Identifier& id)
    {
        if (id == IDs::outputDevice || id == IDs::inputDevice)
        {
            // The tree tells its listeners in no fixed order: the cached value may not have heard yet.
            (id == IDs::outputDevice ? outputDevice : inputDevice).forceUpdateOfCachedValue();
            updateDeviceTypes();
        }
    });
}

InsertFilter::~InsertFilter()
{
    // The watcher's lambda captures this object, so it goes before anything it could reach is
    // taken down.
    deviceWatcher.reset();
    deleteAutomatableParameters();
}

juce::String InsertFilter::getName() const
{
    return insertName.get().isNotEmpty() ? insertName.get() : TRANS ("Insert Plugin");
}

void InsertFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    // Each assignment also writes to the plug-in's own state, so a changed device name reaches the
    // watcher and the device kinds are looked up again.
    if (v.hasProperty (IDs::name))          insertName = v[IDs::name].toString();
    if (v.hasProperty (IDs::outputDevice))  outputDevice = v[IDs::outputDevice].toString();
    if (v.hasProperty (IDs::inputDevice))   inputDevice = v[IDs::inputDevice].toString();
}

//==============================================================================
void InsertFilter::updateLatency (const NodePrepareInfo& info)
{
    const double ms = manualAdjustMs.get();
    // One block in seconds: 512 samples at 48000 Hz are about 10.7 ms. An adjustment of 5 ms then
    // reports about 15.7 ms, and one of -20 ms reports 0. An unset sample rate adds no hand-off,
    // and a value that is not finite counts as 0 ms.
    const double handOff = info.sampleRate > 0.0 ? juce::jmax (1, info.blockSizeSamples) / info.sampleRate : 0.0;
    // An early adjustment takes from the hand-off block as far as it goes: the graph can delay
    // the other tracks by a latency, never by less than none.
    latencySeconds = juce::jmax (0.0, (std::isfinite (ms) ? ms / 1000.0 : 0.0) + handOff);
}

void InsertFilter::initialiseFilter (const NodePrepareInfo& info)
{
    const int blockSize = juce::jmax (1, info.blockSizeSamples);

    {
        const juce::SpinLock::ScopedLockType sl (exchangeLock);

        for (auto* b : { &sendBuffer, &returnBuffer })
        {
            if (b->getNumChannels() != 2 || b->getNumSamples() != blockSize)
                b->setSize (2, blockSize);

            // Makes the first return the chain plays silent instead of a block left from an
            // earlier run.
            b->clear();
        }

        sendMidi.clearQuick();
        returnMidi.clearQuick();
        sendMidi.ensureStorageAllocated (maxMidiMessagesPerBlock);
        returnMidi.ensureStorageAllocated (maxMidiMessagesPerBlock);
    }

    updateLatency (info);
}

void InsertFilter::reinitialiseFilter (const NodePrepareInfo& info)
{
    // Only the latency is worked out again; the buffers keep their size and whatever is waiting in
    // them.
    updateLatency (info);
}

void InsertFilter::deinitialiseFilter()
{
    const juce::SpinLock::ScopedLockType sl (exchangeLock);

    // Back to the small size the members start with, giving up the memory until the next
    // initialisation. The lock keeps a node from copying while the storage is replaced.
    sendBuffer.setSize (2, 32);
    returnBuffer.setSize (2, 32);
    sendMidi.clear();
    returnMidi.clear();
    sendMidi.minimiseStorageOverheads();
    returnMidi.minimiseStorageOverheads();
}

//==============================================================================
void InsertFilter::applyToBuffer (const NodeRenderContext& rc)
{
    // Both kinds are read once at the start, so a device change on the message thread cannot
    // switch this block from one kind to the other halfway.
    const auto sendType = getSendDeviceType();
    const auto returnType = getReturnDeviceType();
    const juce::SpinLock::ScopedLockType sl (exchangeLock);

    // The chain's block has to be stored before the clearing below wipes it, and the return can go
    // in only after that clearing.
    if (sendType == audioDevice && rc.destBuffer != nullptr)
        copyBlock (sendBuffer, 0, *rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
    else if (sendType == midiDevice && rc.midiBuffer != nullptr)
        appendMidi (sendMidi, *rc.midiBuffer, maxMidiMessagesPerBlock);

    // The chain's own signal goes no further than the insert.
    if (rc.midiBuffer != nullptr)
        rc.midiBuffer->clearQuick();

    if (rc.destBuffer != nullptr)
        rc.clearAudioBuffer();

    // With no send device, createSendAudioNode builds neither node, so the chain is left silent
    // instead of being given an old return block.
    if (sendType == noDevice)
        return;

    if (returnType == audioDevice && rc.destBuffer != nullptr)
    {
        copyBlock (*rc.destBuffer, rc.bufferStartSample, returnBuffer, 0, rc.bufferNumSamples);
    }
    else if (returnType == midiDevice && rc.midiBuffer != nullptr)
    {
        appendMidi (*rc.midiBuffer, returnMidi);
        // Taken messages are removed so that the next block does not play them again; the reserved
        // storage stays.
        returnMidi.clearQuick();
    }
}

void InsertFilter::fillSendBuffer (const NodeRenderContext& rc)
{
    const auto sendType = getSendDeviceType();
    const juce::SpinLock::ScopedLockType sl (exchangeLock);

    // Added rather than copied over: other tracks may play through the same device.
    if (sendType == audioDevice && rc.destBuffer != nullptr)
    {
        // Limited to the samples the send buffer holds. The loop below likewise stops at the
        // smaller channel count, so a mono device gets channel 0 alone.
        const int n = juce::jmin (rc.bufferNumSamples, sendBuffer.getNumSamples());

        for (int c = juce::jmin (rc.destBuffer->getNumChannels(), sendBuffer.getNumChannels()); --c >= 0;)
            rc.destBuffer->addFrom (c, rc.bufferStartSample, sendBuffer, c, 0, n);
    }
    else if (sendType == midiDevice && rc.midiBuffer != nullptr)
    {
        appendMidi (*rc.midiBuffer, sendMidi);
        // Emptied once handed over; otherwise the chain's next messages would queue behind ones
        // already sent, and those would go out twice.
        sendMidi.clearQuick();
    }
}

void InsertFilter::fillReturnBuffer (const NodeRenderContext& rc)
{
    const auto returnType = getReturnDeviceType();
    const juce::SpinLock::ScopedLockType sl (exchangeLock);

    if (returnType == audioDevice && rc.destBuffer != nullptr)
    {
        // Copied over, not added: the newest input block replaces the previous one whether or not
        // the chain has played it.
        copyBlock (returnBuffer, 0, *rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
    }
    else if (returnType == midiDevice && rc.midiBuffer != nullptr)
    {
        // MIDI is queued, unlike audio: messages the chain has not yet taken stay in front of the
        // new ones, up to the limit.
        appendMidi (returnMidi, *rc.midiBuffer, maxMidiMessagesPerBlock);
        rc.midiBuffer->clearQuick();
    }
}

//==============================================================================
AudioNode* InsertFilter::createSendAudioNode (OutputDevice& device, EditPlaybackContext* context)
{
    if (device.getName() != outputDevice.get())
        return nullptr;

    // Nothing of a device that is not enabled, or not there any more, reaches the graph.
    if (getSendDeviceType() == noDevice)
        return nullptr;

    auto* send = new InsertAudioNode (*this);

    // A missing return is no failure: the send node is then used alone, and the chain's signal
    // still reaches the output device.
    if (auto* ret = createReturnAudioNode (context))
    {
        auto* mixer = new MixerAudioNode (false, false);
        mixer->addInput (send);
        mixer->addInput (ret);
        return mixer;
    }

    return send;
}

AudioNode* InsertFilter::createReturnAudioNode (EditPlaybackContext* context)
{
    if (getReturnDeviceType() == noDevice)
        return nullptr;

    // Takes the first instance with the chosen name that yields a node; one that yields none lets
    // the search go on. The return node takes over the input node it is given.
    for (auto* instance : context != nullptr ? context->getAllInputs() : edit.getAllInputDevices())
        if (instance->getInputDevice().getName() == inputDevice.get())
            if (auto* node = instance->createInputAudioNode())
                return new InsertReturnAudioNode (*this, node);

    return nullptr;
}

//==============================================================================
void InsertFilter::getPossibleDeviceNames (juce::StringArray& names, juce::StringArray& aliases,
                                           juce::BigInteger& audioBits, juce::BigInteger& midiBits)
{
    // Asks for the manager without making one. When there is none the lists stay as they came, and
    // a lookup through findDeviceType ends in noDevice.
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return;

    for (int i = 0; i < dm->getNumOutputDevices(); ++i)
    {
        auto* d = dm->getOutputDeviceAt (i);

        if (d == nullptr || ! d->isEnabled())
            continue;

        // The type lookup uses this same list, so an insert set to an output that a controller
        // uses gets noDevice and sends nothing.
        if (d->isMidi() && ExternalControllerManager::isMidiOutputUsedByController (dynamic_cast<MidiOutputDevice*> (d)))
            continue;

        addDevice (names, aliases, audioBits, midiBits, d->getName(), d->getAlias(), d->isMidi());
    }
}

void InsertFilter::getPossibleInputDeviceNames (juce::StringArray& names, juce::StringArray& aliases,
                                                juce::BigInteger& audioBits, juce::BigInteger& midiBits)
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return;

    // Audio inputs are listed before MIDI ones. If an audio and a MIDI input share a name, the
    // type lookup, which takes the first match, finds the audio one.
    for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
        if (auto* d = dm->getWaveInputDevice (i); d != nullptr && d->isEnabled())
            addDevice (names, aliases, audioBits, midiBits, d->getName(), d->getAlias(), false);

    for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
        if (auto* d = dm->getMidiInputDevice (i); d != nullptr && d->isEnabled())
            addDevice (names, aliases, audioBits, midiBits, d->getName(), d->getAlias(), true);
}

void InsertFilter::getDeviceNames (juce::StringArray& names, juce::StringArray& aliases,
                                   juce::BigInteger& audioBits, juce::BigInteger& midiBits, bool inputs)
{
    if (inputs)
        getPossibleInputDeviceNames (names, aliases, audioBits, midiBits);
    else
        getPossibleDeviceNames (names, aliases, audioBits, midiBits);
}

InsertFilter::InsertDeviceType InsertFilter::findDeviceType (const juce::String& name, bool inputs)
{
    juce::StringArray names, aliases;
    juce::BigInteger audioBits, midiBits;
    getDeviceNames (names, aliases, audioBits, midiBits, inputs);

    // The position in the list picks the bit: for a name at index 2 with bit 2 set in midiBits,
    // the result is midiDevice. A device that is disabled or gone is not listed, so its index is
    // -1 and its kind noDevice.
    const int index = names.indexOf (name);

    if (index < 0)          return noDevice;
    if (audioBits[index])   return audioDevice;
    if (midiBits[index])    return midiDevice;
    return noDevice;
}

void InsertFilter::updateDeviceTypes()
{
    // Both sides are looked up even if one name changed, so a device enabled or removed since the
    // last call is noticed too. The render calls read the new kinds from their next block on.
    returnDeviceType = findDeviceType (inputDevice.get(), true);
    sendDeviceType = findDeviceType (outputDevice.get(), false);

    SelectionManager::refreshManagersShowing (this);
    markChanged();
}

} // namespace fervaline_engine
