/*
 * Turns an Edit into one graph of audio nodes per enabled output device and runs playback and
 * recording through them. Graphs and device instances are made on the calling side and swapped in
 * under the lock that the audio callback holds; what they replace is let go after that. The
 * instance lists come first, then the graphs, then the start of the outputs, and a release goes
 * the other way. The flag graphsBuilt carries the wish for a graph across a change of devices. The
 * audio thread enters at fillNextAudioBlock, which sets the play head before it renders MIDI and
 * then audio.
 */
#include "fervaline_EditPlaybackContext.h"
#include "devices/fervaline_DeviceManager.h"
#include "devices/fervaline_MidiInputDevice.h"
#include "audionodes/fervaline_MixerAudioNode.h"
#include "audionodes/fervaline_PlayHeadAudioNode.h"
#include "audionodes/fervaline_TrackMutingAudioNode.h"
#include "audionodes/fervaline_WaveAudioNode.h"
#include "audionodes/fervaline_FadeInOutAudioNode.h"
#include "audionodes/fervaline_ClickNode.h"
#include "audionodes/fervaline_PreviewLevelAudioNode.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "devices/fervaline_VirtualMidiInputDevice.h"
#include "devices/fervaline_WaveInputDevice.h"
#include "../model/tracks/fervaline_FolderTrack.h"
#include "../model/tracks/fervaline_TrackOutput.h"
#include "../model/tracks/fervaline_CreateAudioNodeParams.h"
#include "../model/tracks/fervaline_PluginStage.h"
#include "../plugins/fervaline_RackFilterTypeList.h"
#include "../plugins/fervaline_VolumeAndPanFilter.h"
#include "../plugins/fervaline_InsertFilter.h"
#include "../audio_files/fervaline_AudioFile.h"
#include "../audio_files/fervaline_AudioFileManager.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_ApplicationServices.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_CrashTracer.h"

#include "devices/fervaline_EngineOutputDither.h"
#include "devices/fervaline_MidiOutputDevice.h"
#include "devices/fervaline_MidiOutputDeviceInstance.h"
#include "devices/fervaline_WaveOutputDevice.h"
#include "fervaline_TransportControl.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "devices/fervaline_VirtualMidiInputDevice.h"
#include "devices/fervaline_WaveInputDevice.h"

namespace fervaline_engine
{

//==============================================================================
namespace
{
    /** The device id in "freeze_<edit id>_<device id>.<ext>": after the last "_", before the next ".". */
    juce::String getDeviceIDOfFreezeFile (const juce::File& f)
    {
        // "freeze_7_ab.wav" is cut to "ab.wav" and then to "ab". Underscores in the part before
        // the device id do no harm, since the last one counts.
        return f.getFileName().fromLastOccurrenceOf ("_", false, false).upToFirstOccurrenceOf (".", false, false);
    }

    void addFreezeFileNodes (Edit& edit, const OutputDevice& device, const std::function<void (AudioNode*)>& add)
    {
        for (auto& f : edit.getFrozenTracksFiles())
        {
            if (getDeviceIDOfFreezeFile (f) != device.getDeviceID())
                continue;

            AudioFile file (f);
            const auto length = file.getLengthInSeconds();

            // A file without any length, such as an empty one, adds no node. The new node is
            // handed to the add function, which takes it over.
            if (length > 0.0)
                add (new PlayHeadAudioNode (new TrackMutingAudioNode (edit, new WaveAudioNode (file, {}, true, true,
                                                                                               0.0, length, 0.0,
                                                                                               0.0, 0.0, 1.0))));
        }
    }
}

// Builds the graph for one device from the inside out: sources into a mixer, then the master
// section, then the click. The result is null when nothing plays to the device, and otherwise
// belongs to the caller.
AudioNode* createPlaybackAudioNode (EditViewState& viewState, OutputDevice& device, bool addAntiDenormalNoise,
                                    EditPlaybackContext::NodeWrapper nodeWrapper,
                                    EditPlaybackContext* liveInputsContext)
{
    FERVALINE_CRASH_TRACER

    auto& edit = viewState.edit;
    const bool use64Bit = GlobalFunctions::getSettingValue (SettingKeys::use64Bit);
    const bool multiCPU = GlobalFunctions::getNumberOfCPUsToUse() > 1;

    CreateAudioNodeParams params;
    params.forRendering = false;
    params.includePlugins = true;
    params.addAntiDenormalNoise = addAntiDenormalNoise;
    // A context that builds its own graph passes itself, as it need not be the transport's current
    // one. Other callers pass null and get the transport's context.
    params.playbackContext = liveInputsContext != nullptr ? liveInputsContext
                                                          : edit.getTransport().getCurrentPlaybackContext();

    // Made when the first source turns up, so that a device without sources keeps a null mixer and
    // gets no master section around silence.
    std::unique_ptr<MixerAudioNode> mixer;

    auto addToMixer = [&] (AudioNode* node)
    {
        if (node == nullptr)
            return;

        if (mixer == nullptr)
            mixer = std::make_unique<MixerAudioNode> (use64Bit, multiCPU);

        mixer->addInput (node);
    };

    // The freeze files stand for all group-frozen tracks of the device together. With three such
    // tracks the first adds the files and the other two add nothing; without the flag the same
    // files would sound three times.
    bool freezeFilesAdded = false;

    for (auto* track : collectAudioTracks (edit))
    {
        // A track inside a submix plays through the submix's own node.
        if (! track->isProcessing (true) || track->isPartOfSubmix())
            continue;

        // Compared by address: the track belongs in this graph only if its output is this very
        // device object.
        if (track->getOutput().getOutputDevice (false) != &device)
            continue;

        if (track->isFrozen (Track::groupFreeze))
        {
            if (! freezeFilesAdded)
                addFreezeFileNodes (edit, device, addToMixer);

            freezeFilesAdded = true;
            continue;
        }

        addToMixer (track->createAudioNode (params));
    }

    // Only the outermost submix folder adds a node: a folder inside another submix is left to that
    // one, just as its tracks are, or it would be heard twice.
    for (auto* folder : edit.getTracksOfType<FolderTrack>())
        if (folder->containsProcessingPlugins() && ! folder->isPartOfSubmix() && folder->anySubTrackOutputsTo (device))
            addToMixer (folder->createAudioNode (params));

    // A graph holding an insert's send is a send graph, which keeps no master section.
    bool isSendGraph = false;

    for (auto* f : edit.getAllFilters (false))
    {
        if (auto* insert = dynamic_cast<InsertFilter*> (f); insert != nullptr && ! insert->isFrozen())
        {
            // An insert that has no send for this device gives null and leaves the graph as it
            // was. One that has changes the treatment of the whole graph, including the tracks
            // already mixed into it.
            if (auto* send = insert->createSendAudioNode (device, params.playbackContext))
            {
                addToMixer (send);
                isSendGraph = true;
            }
        }
    }

    AudioNode* top = nullptr;

    if (isSendGraph)
    {
        // The mixer can't be null here, because the flag is set only after a send has been added
        // to it.
        top = mixer.release();
    }
    else if (mixer != nullptr)
    {
        // From here each step wraps the node made so far and only the outermost is kept. The
        // signal runs through the master plugins (not for MIDI), the master volume, the caller's
        // wrapper, the Edit's fade and, for a preview, its meter.
        top = mixer.release();

        if (! device.isMidi())
            top = createPluginStage (edit.getMasterPluginList(), top, addAntiDenormalNoise);

        if (auto* volume = edit.getMasterVolumeFilter())
            top = volume->createAudioNode (top, false);

        // The wrapper sees the signal after the master volume and before the fade. It may return
        // null, which is why the steps after it test for that.
        if (nodeWrapper != nullptr)
            top = nodeWrapper (top);

        if (top != nullptr)
            top = createEditFadeNode (edit, top);

        // A preview's level goes to the meter it shares with the other previews of its Edit.
        if (top != nullptr && edit.isPreviewEdit)
            top = new PreviewLevelAudioNode (top, edit.getSharedLevelMeasurer());
    }

    // The click: on the click's device while it is on (or only while recording), and for a
    // recording's count-in. It ends at the loop start (or cursor) after a count-in alone.
    const bool recordingNow = edit.getTransport().isRecording();
    const auto countIn = edit.getNumCountInBeats();

    // Playing with the click on but set to recording only gives no click. Recording with the click
    // off and a count-in of 4 beats does give one, and that one has to end where the count-in
    // ends.
    if (edit.isClickTrackDevice (device)
         && ((recordingNow && countIn > 0)
              || (edit.clickActive.get() && (recordingNow || ! edit.clickOnlyRecording.get()))))
    {
        // The loop marks may be stored in either order, so the smaller one is the loop start: with
        // marks at 8.0 and 4.0, a click that serves only the count-in ends at 4.0.
        auto endTime = viewState.loopPlayback.get() ? juce::jmin (viewState.markIn.get(), viewState.markOut.get())
                                                    : viewState.cursorPosition.get();
        if (countIn == 0)               endTime = 0.0;
        // Has to come after the other end times: a click that is switched on sounds for the whole
        // playback, whether or not a count-in came before it.
        if (edit.clickActive.get())     endTime = TransportControl::maximumTime;

        auto* click = new ClickNode (device.isMidi(), edit, endTime);

        // The cast succeeds when the top node is still a bare mixer, as in a send graph, and the
        // click becomes one more input. A wrapped graph gets a new mixer above it, so that the
        // click doesn't pass through the master section. A null top fails the cast too and ends as
        // a mixer with the click alone.
        if (auto* topMixer = dynamic_cast<MixerAudioNode*> (top))
        {
            topMixer->addInput (click);
        }
        else
        {
            auto* clickMixer = new MixerAudioNode (false, multiCPU);
            clickMixer->addInput (click);

            if (top != nullptr)
                clickMixer->addInput (top);

            top = clickMixer;
        }
    }

    return top;
}

//==============================================================================
namespace
{
    /** The device manager's context lock, which the audio callback holds while contexts render;
        nothing to take without a device manager. */
    struct ScopedCallbackLock
    {
        explicit ScopedCallbackLock (DeviceManager* dm)  : lock (dm != nullptr ? &dm->getContextLock() : nullptr)
        {
            if (lock != nullptr)
                lock->enter();
        }

        ~ScopedCallbackLock()
        {
            if (lock != nullptr)
                lock->exit();
        }

        juce::CriticalSection* lock;
        // A copy would leave the lock a second time in its destructor.
        JUCE_DECLARE_NON_COPYABLE (ScopedCallbackLock)
    };
}

//==============================================================================
/*  Mended: the audio thread marks the racks from this copy, swapped in under the callback lock
    when the graph is built and when the Edit's rack list changes, so it never walks a list that
    the message thread is changing. Old copies are let go on the message thread. */
struct EditPlaybackContext::RackTypesForBlocks  : private RackFilterTypeList::Listener
{
    // Only registers for changes: the copy stays empty until the first renew, which
    // createAudioNodes calls before it builds.
    explicit RackTypesForBlocks (EditPlaybackContext& c)  : context (c), list (&c.edit.getRackList())
    {
        list->addListener (this);
    }

    ~RackTypesForBlocks() override
    {
        // The pointer is null once the list has reported its own deletion, so a list that is gone
        // isn't touched.
        if (list != nullptr)
            list->removeListener (this);
    }

    void renew()
    {
        // Declared outside the locked block: after the swap it holds the old copy, whose
        // references are dropped when the method ends, without keeping the audio callback waiting.
        auto latest = list != nullptr ? list->getTypes() : juce::ReferenceCountedArray<RackFilterType>();

        {
            const ScopedCallbackLock callbackLock (context.deviceManager);
            types.swapWith (latest);
        }
    }

    /** Audio thread: every rack renders afresh in this block. */
    void startBlock() noexcept
    {
        // A rack can be reached from more than one output's graph, so the mark is set once per
        // block, before any output renders.
        for (auto* r : types)
            r->renderPending = true;
    }

    void rackTypesChanged() override    { renew(); }

    void rackTypeListDeleted() override
    {
        // Cleared before renew, which then swaps in an empty copy instead of asking a list that is
        // being deleted.
        list = nullptr;
        renew();
    }

    EditPlaybackContext& context;
    RackFilterTypeList* list;
    juce::ReferenceCountedArray<RackFilterType> types;
};

//==============================================================================
ContextDeviceListRebuildScope::ContextDeviceListRebuildScope (DeviceManager& dm)  : deviceManager (dm)
{
    // Paired with the destructor, so the lists are rebuilt on every way out of the scope, an early
    // return included.
    deviceManager.releaseAllContextDeviceLists();
}

ContextDeviceListRebuildScope::~ContextDeviceListRebuildScope()
{
    deviceManager.rebuildAllContextDeviceLists();
}

int countInputDevices (const DeviceManager& dm)
{
    return dm.getNumWaveInputDevices() + dm.getNumMidiInputDevices();
}

InputDevice* inputDeviceAt (const DeviceManager& dm, int index)
{
    // Wave inputs come first and MIDI inputs follow. With 2 wave inputs, index 1 is the second
    // wave input and index 3 becomes MIDI input 1. A negative index gives null; one past the end
    // is passed on to the MIDI lookup as it is.
    if (index < 0)
        return nullptr;

    if (index < dm.getNumWaveInputDevices())
        return dm.getWaveInputDevice (index);

    return dm.getMidiInputDevice (index - dm.getNumWaveInputDevices());
}

//==============================================================================
EditPlaybackContext::EditPlaybackContext (EditViewState& v)
    : EditPlaybackContext (v, DeviceManager::getInstanceWithoutCreating())
{
}

EditPlaybackContext::EditPlaybackContext (EditViewState& v, DeviceManager* dm)
    : edit (v.edit), editViewState (v), deviceManager (dm)
{
    levelMeasurer.clear();
    // Lets the MIDI that the dispatcher plays in a block show on the same level measurer that the
    // wave outputs use.
    midiDispatcher.onBlockMessages = [this] (const juce::Array<juce::MidiMessage>& m) { levelMeasurer.processMidi (m); };
    setNodeWrapper ({});
    rackTypesForBlocks = std::make_unique<RackTypesForBlocks> (*this);
    rebuildDeviceList();

    // Registering comes last: from then on the device manager may render this context, and a block
    // needs the rack copy and the instance lists to be there. An Edit opened without playback is
    // never registered.
    if (deviceManager != nullptr && (edit.getOpenFlags() & Edit::noPlayback) == 0)
    {
        deviceManager->addContext (this);
        registered = true;
    }
}

EditPlaybackContext::~EditPlaybackContext()
{
    // Runs while the outputs still exist, since they have to receive the note-offs. The lists and
    // the rack copy go only after the context has left the device manager, because
    // fillNextAudioBlock reads them.
    clearNodes();
    midiDispatcher.setMidiDeviceList ({});

    if (registered)
        deviceManager->removeContext (this);

    // Weak references to this context read null from here on.
    masterReference.clear();
    followTarget = nullptr;
    rackTypesForBlocks.reset();

    waveOutputs.clear();
    midiOutputs.clear();
    waveInputs.clear();
    midiInputs.clear();
    playerToken.reset();
}

void EditPlaybackContext::setNodeWrapper (NodeWrapper w)
{
    // An empty function is replaced by one that returns its node unchanged. A new wrapper takes
    // effect when the graph is next built.
    nodeWrapper = w != nullptr ? std::move (w) : NodeWrapper ([] (AudioNode* n) { return n; });
}

double EditPlaybackContext::getSampleRate() const
{
    // The fallback values here and in getBlockSize allow a graph to be prepared without a device
    // manager.
    return deviceManager != nullptr ? deviceManager->getSampleRate() : 44100.0;
}

int EditPlaybackContext::getBlockSize() const
{
    return deviceManager != nullptr ? deviceManager->getBlockSize() : 16;
}

//==============================================================================
juce::Array<OutputDeviceInstance*> EditPlaybackContext::getOutputsInBuildOrder() const
{
    // MIDI outputs come before wave outputs. createAudioNodes pairs its new graphs with the
    // outputs by their place in this list.
    juce::Array<OutputDeviceInstance*> outs;

    for (auto* o : midiOutputs)
        outs.add (o);

    for (auto* o : waveOutputs)
        outs.add (o);

    return outs;
}

OutputDeviceInstance* EditPlaybackContext::getOutputInstanceFor (const OutputDevice& d) const
{
    for (auto* o : getOutputsInBuildOrder())
        if (&o->getOutputDevice() == &d)
            return o;

    return nullptr;
}

namespace
{
/** How long a new graph waits for its files before it plays all the same. */
constexpr int filesReadyTimeoutMs = 1000;

void waitUntilFilesAreReady (const juce::Array<AudioNode*>& roots)
{
    // The new graph's first blocks run on the real-time thread, where a read whose frames are not
    // mapped yet plays silence: its clips' files are mapped where they start before it is swapped
    // in (the old graph plays on meanwhile). Bounded, so that a slow disk delays the change only
    // so long; the reads then miss as before.
    struct FileReaders  : public AudioNode::Visitor
    {
        void visit (AudioNode* n) override
        {
            // Nodes of other kinds, and wave nodes without a reader, have nothing to wait for.
            if (auto* w = dynamic_cast<WaveAudioNode*> (n))
                if (auto* r = w->getReader())
                    readers.add (r);
        }

        juce::Array<AudioFileCache::Reader*> readers;
    } visitor;

    for (auto* root : roots)
        root->visitNodes (visitor);

    AudioFileManager::getInstance().getCache().waitUntilReady (visitor.readers, filesReadyTimeoutMs);
}
}

void EditPlaybackContext::createAudioNodes (double startTime, bool addAntiDenormalNoise, bool waitForFiles)
{
    FERVALINE_CRASH_TRACER

    graphsBuilt = true;
    rackTypesForBlocks->renew();

    const auto outs = getOutputsInBuildOrder();
    // Keeps one entry per output, null ones included, so that entry i belongs to output i at the
    // swap. The roots list leaves the nulls out.
    std::vector<std::unique_ptr<AudioNode>> newNodes;
    juce::Array<AudioNode*> roots;

    for (auto* out : outs)
    {
        std::unique_ptr<AudioNode> node (createPlaybackAudioNode (editViewState, out->getOutputDevice(),
                                                                  addAntiDenormalNoise, nodeWrapper, this));

        if (node != nullptr)
        {
            const bool forMidi = out->getOutputDevice().isMidi();
            // The two flags are always opposite, chosen by the kind of output: true, false for a
            // wave output and false, true for a MIDI output.
            node->purgeSubNodes (! forMidi, forMidi);

            NodeProperties props;
            node->getNodeProperties (props);
            roots.add (node.get());
        }

        newNodes.push_back (std::move (node));
    }

    // Filled in after every graph exists, so that each node being prepared can see the complete
    // set of roots. Preparing happens before the swap, on graphs that the audio thread can't reach
    // yet.
    NodePrepareInfo info;
    info.startTime = startTime;
    info.sampleRate = getSampleRate();
    info.blockSizeSamples = getBlockSize();
    info.rootNodes = &roots;
    info.playHead = &playHead;

    for (auto* root : roots)
        root->prepareAudioNodeToPlay (info);

    if (waitForFiles)
        waitUntilFilesAreReady (roots);

    std::vector<std::unique_ptr<AudioNode>> oldNodes;

    {
        // All outputs change within one hold of the lock, so no block plays the old graph on one
        // output and the new one on another. A null entry takes an output's graph away.
        const ScopedCallbackLock callbackLock (deviceManager);

        for (size_t i = 0; i < newNodes.size(); ++i)
            oldNodes.push_back (outs.getUnchecked ((int) i)->replaceAudioNode (std::move (newNodes[i])));
    }

    // The old graphs are deleted after the lock is released, last one first, so that freeing them
    // doesn't delay a block.
    while (! oldNodes.empty())
        oldNodes.pop_back();
}

void EditPlaybackContext::prepareOutputDevices (double startTime)
{
    const auto blockSize = getBlockSize();

    const auto bitDepth = deviceManager != nullptr ? deviceManager->getBitDepth() : 16;

    for (auto* out : waveOutputs)
        out->prepareToPlay (blockSize, bitDepth);

    // An output whose port did not open plays nothing; playback goes on without it.
    const auto* defaultMidiOut = deviceManager != nullptr ? deviceManager->getDefaultMidiOutputDevice() : nullptr;

    // The default output is recognised by address. Without a device manager the pointer is null
    // and no output counts as the default.
    for (auto* out : midiOutputs)
        out->prepareToPlay (&out->getMidiOutput() == defaultMidiOut);

    // Ties the start time to the millisecond counter of this moment. fillNextAudioBlock renews the
    // anchor in every block.
    midiDispatcher.setAnchor (startTime, juce::Time::getMillisecondCounterHiRes());
}

void EditPlaybackContext::startOutputs (double startTime)
{
    prepareOutputDevices (startTime);

    // The token lasts from the first start until clearNodes, so starting again after a rebuild in
    // between keeps the same one.
    if (playerToken == nullptr)
        playerToken = std::make_unique<PlayerToken>();

    for (auto* out : midiOutputs)
        out->start (getBlockSize(), getSampleRate());
}

void EditPlaybackContext::buildAndStart (double startTime)
{
    // The graphs are in place before the MIDI outputs start, so the outputs don't start on an old
    // graph.
    createAudioNodes (startTime, shouldAddAntiDenormalNoise());
    startOutputs (startTime);
}

void EditPlaybackContext::buildAndStartIfNeeded (double startTime)
{
    // While a graph is built this does nothing: it neither rebuilds nor moves playback to the time
    // given.
    if (! graphsBuilt)
        buildAndStart (startTime);
}

void EditPlaybackContext::rebuildNodesAtCurrentPosition()
{
    // Only a device-list change rebuilds here, and the device manager then holds the lock that
    // the audio callback takes: the new graph does not wait for its files.
    const auto position = playHead.getPosition();
    // The position is read once and used twice, so that the new graph and the MIDI anchor start
    // from the same time even though building takes a while.
    createAudioNodes (position, shouldAddAntiDenormalNoise(), false);
    startOutputs (position);
}

void EditPlaybackContext::clearNodes()
{
    ++numNodeClears;
    juce::Array<MidiOutputDeviceInstance*> stoppedMidiOutputs;

    for (auto* out : midiOutputs)
    {
        // An output that is already inactive is skipped, so clearing twice doesn't send the
        // note-offs and the flush again.
        if (out->isActive())
        {
            out->setActive (false);
            out->getMidiOutput().sendNoteOffMessages();
            stoppedMidiOutputs.add (out);
        }
    }

    for (auto* in : midiInputs)
        in->stop();

    for (auto* in : waveInputs)
        in->stop();

    playerToken.reset();

    // The graphs are first taken from all outputs and deleted only further down, after the flush
    // has been queued, so no output still refers to a graph when it goes.
    std::vector<std::unique_ptr<AudioNode>> taken;

    for (auto* out : getOutputsInBuildOrder())
        taken.push_back (out->replaceAudioNode (nullptr));

    // Notes rendered ahead are still queued: a flush behind them ends whatever they start.
    for (auto* out : stoppedMidiOutputs)
        midiDispatcher.addMessagesToQueue (*out, { juce::MidiMessage (0xfd) });

    while (! taken.empty())
        taken.pop_back();

    // Lets the next buildAndStartIfNeeded build again.
    graphsBuilt = false;
}

void EditPlaybackContext::requestGraphRebuild()
{
    edit.requestGraphRebuild();
}

void EditPlaybackContext::updateInputDevicesFromEdit()
{
    edit.updateInputDevicesFromEdit();
}

void EditPlaybackContext::deviceAboutToStart (double streamTime)
{
    playHead.setCurrentStreamTime (streamTime);
    playHead.setPosition (editViewState.cursorPosition.get());
}

//==============================================================================
void EditPlaybackContext::rebuildDeviceList()
{
    // The audio thread walks the instance lists: they change under the callback lock (which the
    // device manager already holds when it asks), and instances are made and deleted outside it.
    if (deviceManager != nullptr)
    {
        // Everything new is collected in local lists first, which leaves the lists in use
        // untouched while instances are being made. Without a device manager no instances are made
        // at all.
        juce::OwnedArray<MidiOutputDeviceInstance> newMidiOutputs;
        juce::OwnedArray<WaveOutputDeviceInstance> newWaveOutputs;
        juce::OwnedArray<InputDeviceInstance> newWaveInputs, newMidiInputs;

        for (int i = 0; i < deviceManager->getNumMidiOutputDevices(); ++i)
            if (auto* d = deviceManager->getMidiOutputDevice (i); d != nullptr && d->isEnabled())
                newMidiOutputs.add (d->createInstance (this, &edit, &edit.getTransport()).release());

        // Each wave output meters into the context's measurer and dithers each channel on its own.
        for (int i = 0; i < deviceManager->getNumWaveOutputDevices(); ++i)
            if (auto* d = deviceManager->getWaveOutputDevice (i); d != nullptr && d->isEnabled())
                newWaveOutputs.add (d->createInstance (this, &edit, &levelMeasurer,
                                                       std::make_unique<EngineOutputDither>(),
                                                       std::make_unique<EngineOutputDither>()).release());

        // One instance for every enabled input: the manager's MIDI and wave inputs, then each
        // audio track's own inputs (Edit order).
        auto addInput = [&] (InputDevice& d)
        {
            // Disabled devices get no instance, so they take no part in playback or recording
            // until the list is rebuilt.
            if (d.isEnabled())
                (d.isMidi() ? newMidiInputs : newWaveInputs).add (d.createInstance (*this).release());
        };

        for (int i = 0; i < deviceManager->getNumMidiInputDevices(); ++i)
            if (auto* d = deviceManager->getMidiInputDevice (i))
                addInput (*d);

        for (int i = 0; i < deviceManager->getNumWaveInputDevices(); ++i)
            if (auto* d = deviceManager->getWaveInputDevice (i))
                addInput (*d);

        for (auto* at : collectAudioTracks (edit))
        {
            addInput (at->getWaveInputDevice());
            addInput (at->getMidiInputDevice());
        }

        // The lists themselves are swapped under the lock, each new one holding the instances
        // already listed first: growing a list in place would move its storage while the audio
        // thread walks it. The room is made here, so nothing allocates under the lock.
        auto makeRoom = [] (auto& fresh, const auto& current)  { fresh.ensureStorageAllocated (current.size() + fresh.size()); };
        // With 2 instances listed and 3 new ones, the new list gets room for 5.
        makeRoom (newMidiOutputs, midiOutputs);
        makeRoom (newWaveOutputs, waveOutputs);
        makeRoom (newWaveInputs, waveInputs);
        makeRoom (newMidiInputs, midiInputs);

        auto takeOver = [] (auto& current, auto& fresh)
        {
            // With A and B listed and C new, the new list becomes A, B, C and is then swapped in.
            // Listed instances are not compared with new ones, so a device that is already listed
            // needs a release before the rebuild.
            fresh.insertArray (0, current.begin(), current.size());
            // False empties the list without deleting its instances, which the new list now owns;
            // true would delete them while they are in use.
            current.clearQuick (false);
            current.swapWith (fresh);
        };

        // Declared after the local lists and so destroyed before them: their old storage is freed
        // once this hold of the lock has ended.
        const ScopedCallbackLock callbackLock (deviceManager);
        takeOver (midiOutputs, newMidiOutputs);
        takeOver (waveOutputs, newWaveOutputs);
        takeOver (waveInputs, newWaveInputs);
        takeOver (midiInputs, newMidiInputs);
    }

    // The dispatcher keeps plain pointers, so it has to be given the new list whenever the
    // instances change, and before the outputs start again.
    midiDispatcher.setMidiDeviceList (juce::Array<MidiOutputDeviceInstance*> (midiOutputs.begin(), midiOutputs.size()));

    // releaseDeviceList restores this flag after its clean-up, so a context that had a graph
    // before a change of devices gets one again, at the position it has reached.
    if (graphsBuilt)
        rebuildNodesAtCurrentPosition();
}

void EditPlaybackContext::releaseDeviceList()
{
    // clearNodes resets the flag, so its value is kept here and put back at the end for
    // rebuildDeviceList to read.
    const bool wasBuilt = graphsBuilt;
    graphsBuilt = false;
    clearNodes();

    // The dispatcher lets go of the instances before they are deleted.
    midiDispatcher.setMidiDeviceList ({});

    juce::OwnedArray<WaveOutputDeviceInstance> oldWaveOutputs;
    juce::OwnedArray<MidiOutputDeviceInstance> oldMidiOutputs;
    juce::OwnedArray<InputDeviceInstance> oldWaveInputs, oldMidiInputs;

    {
        // After this swap a block finds empty lists, and the instances can be deleted outside the
        // lock.
        const ScopedCallbackLock callbackLock (deviceManager);
        oldWaveOutputs.swapWith (waveOutputs);
        oldMidiOutputs.swapWith (midiOutputs);
        oldWaveInputs.swapWith (waveInputs);
        oldMidiInputs.swapWith (midiInputs);
    }

    auto deleteFromLast = [] (auto& array)
    {
        // removeLast also deletes the instance, so they go one by one in the reverse of the order
        // in which they were listed.
        while (! array.isEmpty())
            array.removeLast();
    };

    deleteFromLast (oldWaveOutputs);
    deleteFromLast (oldMidiOutputs);
    deleteFromLast (oldWaveInputs);
    deleteFromLast (oldMidiInputs);

    graphsBuilt = wasBuilt;
}

EditPlaybackContext::DeviceListReleaseScope::DeviceListReleaseScope (EditPlaybackContext& c, bool rebuildAfterwards)
    : context (c), rebuild (rebuildAfterwards)
{
    // Cleared before the release, which puts back the value it finds. The rebuild at the end of
    // the scope therefore makes new instances but no graph, and playback needs a new build.
    if (rebuild)
        context.graphsBuilt = false;

    context.releaseDeviceList();
}

EditPlaybackContext::DeviceListReleaseScope::~DeviceListReleaseScope()
{
    if (rebuild)
        context.rebuildDeviceList();
}

juce::Array<InputDeviceInstance*> EditPlaybackContext::getAllInputs() const
{
    // A snapshot without ownership, wave inputs first. The pointers hold until the device list is
    // next released or an instance is replaced.
    juce::Array<InputDeviceInstance*> all;

    for (auto* i : waveInputs)
        all.add (i);

    for (auto* i : midiInputs)
        all.add (i);

    return all;
}

InputDeviceInstance* EditPlaybackContext::getInputFor (const InputDevice* d) const
{
    // A null device matches no instance, so the result is null.
    for (auto* i : getAllInputs())
        if (&i->getInputDevice() == d)
            return i;

    return nullptr;
}

void EditPlaybackContext::addWaveInputInstance (std::unique_ptr<InputDeviceInstance> i)
{
    addInputInstance (waveInputs, std::move (i));
}

void EditPlaybackContext::addMidiInputInstance (std::unique_ptr<InputDeviceInstance> i)
{
    addInputInstance (midiInputs, std::move (i));
}

void EditPlaybackContext::addInputInstance (juce::OwnedArray<InputDeviceInstance>& list,
                                            std::unique_ptr<InputDeviceInstance> i)
{
    if (i == nullptr)
        return;

    // One instance per device: the one the device's input work makes takes the place of the
    // plain instance the device list gave it.
    std::unique_ptr<InputDeviceInstance> replaced;
    // Room for one more is made before the lock is taken, so that the add under it doesn't
    // allocate.
    list.ensureStorageAllocated (list.size() + 1);

    {
        const ScopedCallbackLock callbackLock (deviceManager);

        // Goes backwards, so that a removal doesn't shift the entries still to be checked.
        // removeAndReturn hands the old instance over without deleting it.
        for (int n = list.size(); --n >= 0;)
            if (&list.getUnchecked (n)->getInputDevice() == &i->getInputDevice())
                replaced.reset (list.removeAndReturn (n));

        list.add (i.release());
    }

    // Deletes the old instance outside the lock.
    replaced.reset();

    if (graphsBuilt)
        rebuildNodesAtCurrentPosition();
}

//==============================================================================
void EditPlaybackContext::followContext (EditPlaybackContext* target, double offset, double period)
{
    // The audio thread reads the target and the follower in each block, so both change together
    // under the lock. A null target ends the following.
    const ScopedCallbackLock callbackLock (deviceManager);
    followTarget = target;
    follower.start (offset, period);
}

void EditPlaybackContext::followTargetForBlock()
{
    auto* target = followTarget.get();

    // At speed 0 nothing is corrected, but the target is kept, so the following resumes when the
    // play head moves again.
    if (target == nullptr || playHead.getSpeed() == 0.0)
        return;

    // A false result ends the following for good, until followContext is called again.
    if (! follower.followBlock (playHead, target->playHead, juce::Time::currentTimeMillis()))
        followTarget = nullptr;
}

//==============================================================================
void EditPlaybackContext::fillNextAudioBlock (juce::Range<double> streamTime, float* const* outputs,
                                              int numOutputChannels, int numSamples)
{
    // While the Edit's playback is suspended (frozen tracks being rendered) nothing renders:
    // that flag comes with the Edit's playing settings.

    for (auto* in : midiInputs)
        if (in->getInputDevice().getDeviceType() == InputDevice::trackMidiDevice)
            static_cast<MidiInputDevice&> (in->getInputDevice()).masterTimeUpdate (streamTime.getStart());

    midiDispatcher.updateAnchor (playHead, streamTime.getStart());
    playHead.setCurrentStreamTime (streamTime.getStart());

    // Following may move the play head, so it comes after the new stream time is set and before
    // anything renders from the position.
    followTargetForBlock();
    rackTypesForBlocks->startBlock();

    // MIDI and wave outputs get the same play head and stream range, so both play the same stretch
    // of the Edit in this block.
    midiDispatcher.renderDeviceBlocks (playHead, streamTime, numSamples);

    for (auto* out : waveOutputs)
        out->fillNextAudioBlock (playHead, streamTime, outputs, numOutputChannels, numSamples);
}

//==============================================================================
bool EditPlaybackContext::beginRecording (double playStart, double punchIn)
{
    edit.startUndoTransactionTimer();

    const auto sampleRate = getSampleRate();
    const auto blockSize = getBlockSize();
    juce::String error;

    // The loop stops at the first error, which keeps its text from being overwritten. If a wave
    // input fails, no MIDI input is prepared.
    for (int i = waveInputs.size(); --i >= 0 && error.isEmpty();)
        if (waveInputs.getUnchecked (i)->isRecordingActive())
            error = waveInputs.getUnchecked (i)->prepareToRecord (playStart, punchIn, sampleRate, blockSize, false);

    for (int i = midiInputs.size(); --i >= 0 && error.isEmpty();)
        if (midiInputs.getUnchecked (i)->isRecordingActive())
            error = midiInputs.getUnchecked (i)->prepareToRecord (playStart, punchIn, sampleRate, blockSize, false);

    const auto inputs = getAllInputs();

    if (error.isNotEmpty())
    {
        // Inputs prepared before the failing one must not stay ready to record, so all active ones
        // are aborted, whether or not their turn had come.
        for (auto* in : inputs)
            if (in->isRecordingActive())
                in->abortRecording();

        // The text is copied into the call, because the box opens from the message loop after this
        // method has returned.
        juce::MessageManager::callAsync ([error]
        {
            ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS("Record Error"), error);
        });

        return false;
    }

    // The outputs start only when every active input has been prepared, so a failure above leaves
    // them as they were.
    startOutputs (playStart);

    for (auto* in : inputs)
        if (in->isRecordingActive())
            in->startRecording();

    return true;
}

bool EditPlaybackContext::buildAndBeginRecording (double playStart, double punchIn)
{
    // beginRecording starts outputs but builds no graph, so one has to exist first. A graph
    // already playing is kept.
    buildAndStartIfNeeded (playStart);
    return beginRecording (playStart, punchIn);
}

void EditPlaybackContext::recordingFinished (juce::Range<double> recorded, bool discardTake)
{
    // Every take ends at the same block before any is applied: applying one takes a while.
    const auto inputs = getAllInputs();

    for (auto* in : inputs)
        in->stop();

    for (auto* in : inputs)
        applyTake (*in, recorded, discardTake);
}

void EditPlaybackContext::stopRecording (InputDeviceInstance& in, juce::Range<double> recorded, bool discardTake)
{
    // Ends only this input's take; the other inputs go on recording.
    in.stop();
    applyTake (in, recorded, discardTake);
}

void EditPlaybackContext::applyTake (InputDeviceInstance& in, juce::Range<double> recorded, bool discardTake)
{
    const auto a = editViewState.markIn.get(), b = editViewState.markOut.get();
    // The marks are sorted because a range needs its start first: marks at 12.0 and 4.0 give 4.0
    // to 12.0, where the unsorted pair would give an empty range.
    const juce::Range<double> markRange (juce::jmin (a, b), juce::jmax (a, b));

    in.applyLastRecordingToEdit (recorded, playHead.isLooping(), markRange, discardTake,
                                 SelectionManager::findManagerForEdit (&editViewState));
}

juce::Result EditPlaybackContext::applyRetrospectiveRecord()
{
    const auto inputs = getAllInputs();

    // Also fails when there are no inputs at all, since none_of is true for an empty list.
    if (std::none_of (inputs.begin(), inputs.end(), [] (auto* in) { return in->findTargetTrack() != nullptr; }))
        return juce::Result::fail (TRANS("Unable to perform retrospective record, no inputs are assigned to a track"));

    // Paused, the devices hand no block to their buffers while the instances drain them.
    auto* selectionManager = SelectionManager::findManagerForEdit (&editViewState);
    bool anySucceeded = false;
    InputDevice::lockRetrospectiveBuffers (inputs, true);

    // The call stands to the left of the "or" so that it runs for every input. The other way
    // round, the first success would skip the remaining buffers.
    for (auto* in : inputs)
        anySucceeded = in->applyRetrospectiveRecord (selectionManager) || anySucceeded;

    // Comes before both returns below, so that the devices are not left paused when every buffer
    // was empty.
    InputDevice::lockRetrospectiveBuffers (inputs, false);

    if (! anySucceeded)
        return juce::Result::fail (TRANS("Unable to perform retrospective record, all input buffers are empty"));

    return juce::Result::ok();
}

} // namespace fervaline_engine
