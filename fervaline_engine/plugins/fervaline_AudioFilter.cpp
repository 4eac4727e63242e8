/*
 * Gives plug-ins their shared base: state kept in the Edit's tree, counted initialisation,
 * per-block automation, sidechain wiring, mirroring and lookup of the place where the plug-in
 * sits. Edits go to the tree first, and its callbacks then refresh the wire list or mark the
 * plug-in changed. For playback, baseClassInitialise comes first, createAudioNode builds the nodes
 * around the plug-in, and runBlockWithAutomation moves the parameters before it processes each
 * block. Calls to baseClassInitialise and baseClassDeinitialise must balance, because several
 * users can share one plug-in.
 */
#include "fervaline_AudioFilter.h"
#include "fervaline_AudioFilterCache.h"
#include "fervaline_AudioFilterList.h"
#include "fervaline_AudioFilterWires.h"
#include "fervaline_FilterAudioNode.h"
#include "fervaline_RackFilterTypeList.h"
#include "racks/fervaline_RackFilter.h"
#include "fervaline_SidechainReceiveAudioNode.h"
#include "fervaline_SidechainReceiveWrapperAudioNode.h"
#include "../model/automation/fervaline_AutomationRecordManager.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/clips/fervaline_Clip.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../playback/devices/fervaline_DeviceManager.h"
#include "../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

static ProjectItemID readOrCreateFilterID (juce::ValueTree state)
{
    // Plug-in ids carry no project: they are unique within their Edit.
    return ProjectItemID::fromProperty (state, IDs::id, 0);
}

AudioFilter::AudioFilter (const FilterCreationInfo& info)
    : AutomatableEditElement (info.edit, info.state),
      edit (info.edit),
      state (info.state),
      filterItemID (readOrCreateFilterID (info.state))
{
    auto* um = &edit.getUndoManager();
    // The last argument is the value read while the property is missing: a new plug-in is enabled,
    // processing and not frozen.
    enabled.referTo (state, IDs::enabled, um, true);
    process.referTo (state, IDs::process, um, true);
    frozen.referTo (state, IDs::frozen, um, false);
    enabledForPlayback.follow (enabled);
    frozenForPlayback.follow (frozen);
    quickParamName.referTo (state, IDs::quickParamName, um, {});
    masterPluginID.referTo (state, IDs::masterPluginID, um, {});
    sidechainSourceID.referTo (state, IDs::sidechainSourceID, um, {});

    // Wires already in the state trigger no callback, so they are read here once; later changes
    // arrive through the listener.
    updateWireList();
    state.addListener (this);

    // A loaded Edit announces its plug-ins to the surfaces when it is shown; only plug-ins
    // added later are announced one by one.
    if (! edit.isLoading())
    {
        // The announcement is posted because the subclass part of the object is not built yet. By
        // the time it runs the plug-in may be deleted, in which case get() returns null.
        SafeSelectable<AudioFilter> self (this);

        juce::MessageManager::callAsync ([self]
        {
            if (auto* f = self.get())
                if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
                    ecm->filterChanged (f);
        });
    }
}

AudioFilter::~AudioFilter()
{
    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        if (auto* mapping = ecm->getParameterChangeSurface())
            mapping->removePluginMapping (this);

    notifyListenersOfDeletion();
    masterReference.clear();
    state.removeListener (this);
    wireList = nullptr;
    // This reference would keep a parameter alive past the deletion below, and it may even belong
    // to another plug-in in a rack.
    quickControlParameter = nullptr;
    deleteAutomatableParameters();
}

//==============================================================================
void AudioFilter::markChanged()
{
    Selectable::markChanged();

    // What loading writes is what the file holds: nothing for mirrors to follow, and no post
    // per change from a loading thread.
    if (edit.isLoading())
        return;

    // The Edit's plug-in bookkeeping is the message thread's; the Edit may have gone meanwhile.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (Selectable::isSelectableValid (&edit))
            edit.pluginChanged (*this);

        return;
    }

    // Off the message thread the call is posted, and both the plug-in and its Edit are checked
    // again when it arrives.
    SafeSelectable<AudioFilter> self (this);

    juce::MessageManager::callAsync ([self]
    {
        if (auto* f = self.get())
            if (Selectable::isSelectableValid (&f->edit))
                f->edit.pluginChanged (*f);
    });
}

void AudioFilter::lastReferenceReleased()
{
    // The destructor makes the same two calls later, so they must tolerate running twice.
    quickControlParameter = nullptr;
    deleteAutomatableParameters();
}

juce::UndoManager* AudioFilter::getUndoManager() const
{
    return &edit.getUndoManager();
}

//==============================================================================
void AudioFilter::setEnabled (bool shouldBeEnabled)
{
    // A plug-in that cannot be disabled turns a request for false into true.
    auto newValue = shouldBeEnabled || ! canBeDisabled();

    if (enabled.get() != newValue)
        enabled = newValue;
}

void AudioFilter::setProcessFlag (bool shouldProcess)
{
    if (process.get() != shouldProcess)
        process = shouldProcess;
}

int AudioFilter::getNumOutputChannels (int) const
{
    // Counted from the channel names, so the names and the number of outputs cannot disagree.
    juce::StringArray outs;
    getChannelNames (nullptr, &outs);
    return outs.size();
}

bool AudioFilter::canProduceOutputWithoutInput() const
{
    // A single automation point on one parameter is enough.
    for (auto* p : getAutomatableParameters())
        if (p->getCurve().getNumPoints() > 0)
            return true;

    return false;
}

void AudioFilter::getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const
{
    for (auto* names : { ins, outs })
    {
        // Names are appended to whatever the array already holds; a null side is skipped.
        if (names != nullptr)
        {
            names->add (TRANS ("Left"));
            names->add (TRANS ("Right"));
        }
    }
}

bool AudioFilter::acceptsSidechain() const
{
    if (sitsInRack())
        return false;

    juce::StringArray ins, outs;
    getChannelNames (&ins, &outs);
    // Two inputs with two outputs give false; three inputs, or two inputs with one output, give
    // true.
    return ins.size() > 2 || ins.size() > outs.size();
}

juce::StringArray AudioFilter::getInputChannelNames() const
{
    juce::StringArray ins;
    getChannelNames (&ins, nullptr);
    return ins;
}

bool AudioFilter::sitsInRack() const
{
    return state.getParent().hasType (IDs::FILTERINSTANCE);
}

//==============================================================================
void AudioFilter::baseClassInitialise (const NodePrepareInfo& info)
{
    FERVALINE_CRASH_TRACER

    // NaN compares unequal, so a NaN rate always counts as a change.
    const bool changed = ! (currentSampleRate == info.sampleRate) || currentBlockSize != info.blockSizeSamples;

    // The change test above needs the old values, so they are overwritten only now.
    currentSampleRate = info.sampleRate;
    currentBlockSize = info.blockSizeSamples;
    averageProcessMs = 0.0;

    auto blockMs = info.blockSizeSamples / info.sampleRate * 1000.0;
    // The share of a block that one millisecond uses: 480 samples at 48000 Hz last 10 ms, so the
    // scale is 0.1 and a 2 ms average means 0.2 of the block. A rate or block size of zero gives 0
    // instead of an unusable quotient.
    cpuScalePerMs = (info.sampleRate > 0.0 && blockMs > 0.0) ? 1.0 / blockMs : 0.0;

    bool initialised = false;

    {
        auto run = [&]
        {
            // The increment comes first in the condition so that each user is counted, even when
            // the change alone would force initialisation. The first user, or one bringing a new
            // rate or block size, gets the full set-up; others take the lighter path.
            if (activeInitialisations++ == 0 || changed)
            {
                initialiseFilter (info);
                initialised = true;
            }
            else
            {
                reinitialiseFilter (info);
            }
        };

        if (auto* dm = DeviceManager::getInstance())
        {
            // Holds off the device callback, so that no block is processed while the plug-in is
            // being set up.
            const juce::ScopedLock sl (dm->getProcessingLock());
            run();
        }
        else
        {
            run();   // shut-down: no callback left to overlap
        }
    }

    resetRecordingStatus();

    // Parameters jump to the start time only after a full set-up; a user joining at the same
    // settings leaves them where they are.
    if (initialised)
        updateAutomatableParamPosition (info.startTime);

    if (changed)
        resetFilter();
}

void AudioFilter::baseClassDeinitialise()
{
    FERVALINE_CRASH_TRACER

    if (activeInitialisations <= 0)
        return;

    // With two users, the first call only lowers the count to 1, and the second releases the
    // plug-in.
    if (--activeInitialisations == 0)
    {
        deinitialiseFilter();
        resetRecordingStatus();
        cpuScalePerMs = 0.0;
        averageProcessMs = 0.0;
    }
}

AudioNode* AudioFilter::createAudioNode (AudioNode* input, bool addAntiDenormalNoise)
{
    // The receive node goes in front of the plug-in's node and the wrapper goes around it, so both
    // ends must be decided by this one flag. An unavailable plug-in gets neither.
    const bool receivesSidechain = ! isUnavailable() && getSidechainSource().isValid();

    if (receivesSidechain)
        input = createSidechainReceiveNode (input);

    // The casts give both branches one type, as two different derived pointers have no common type
    // here.
    AudioNode* node = wantsSubBlockAutomation()
                        ? static_cast<AudioNode*> (new FineGrainFilterAudioNode (input, this, addAntiDenormalNoise))
                        : static_cast<AudioNode*> (new FilterAudioNode (input, this, addAntiDenormalNoise));

    return receivesSidechain ? createSidechainWrapperNode (node) : node;
}

AudioNode* AudioFilter::createSidechainReceiveNode (AudioNode* input)
{
    return new SidechainReceiveAudioNode (*this, input);
}

AudioNode* AudioFilter::createSidechainWrapperNode (AudioNode* filterNode)
{
    return new SidechainReceiveWrapperAudioNode (filterNode);
}

bool AudioFilter::wantsSubBlockAutomation() const
{
    if (! isAutomationActive())
        return false;

    auto* list = getContainingList();
    // One plug-in that needs fixed blocks rules out finer steps for the whole list, not only for
    // itself.
    return list == nullptr || ! list->anyRequiresFixedBlockSize();
}

void AudioFilter::runBlockWithAutomation (const NodeRenderContext& rc)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Lasts until the method returns, so it covers both the automation and the processing.
    const OfflineBlockScope offline (rc.isRendering);
    markUpdated();

    if (isAutomationActive() && edit.getAutomationRecordManager().isReadingAutomation())
    {
        // While playing, parameters follow their curves up to the end of the block's first stretch
        // of Edit time. When stopped or scrubbing live, they take the play head's current
        // position. A render that is not playing uses the block's start, and without a play head
        // the stream time stands in.
        auto* playHead = rc.playHead;

        if (playHead != nullptr && playHead->isPlaying() && ! playHead->isScrubbing())
            updateParameterStreams (rc.getEditTime().first.getEnd());
        else if (playHead != nullptr && ! rc.isRendering)
            updateAutomatableParamPosition (playHead->getPosition());
        else
            updateAutomatableParamPosition (playHead != nullptr ? rc.getEditTime().first.getStart()
                                                                : rc.streamTime.getStart());
    }

    applyToBuffer (rc);

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    const auto average = averageProcessMs.load (std::memory_order_relaxed);
    // A running average that moves a fifth of the way to each new value: from 1.0 ms, a block of
    // 2.0 ms gives 1.2 ms. The time includes the automation update above. Relaxed order is enough
    // because the number guards no other data.
    averageProcessMs.store (average + 0.2 * (elapsed - average), std::memory_order_relaxed);
}

void AudioFilter::fetchBlockStateAhead() const noexcept
{
    fetchBlockFlagsAhead();
    // Requested for writing because runBlockWithAutomation stores a new average at the end of each
    // block.
    prefetchForWriting (&averageProcessMs);
    prefetchForReading (&currentSampleRate);
    enabledForPlayback.fetchAhead();
    frozenForPlayback.fetchAhead();
    fetchOwnBlockStateAhead();
}

AutomatableParameter* AudioFilter::createParameter (const juce::String& paramID, const juce::String& name,
                                                    juce::Range<float> valueRange)
{
    AutomatableParameter::Ptr p (new AutomatableParameter (paramID, name, *this, valueRange));
    addAutomatableParameter (p);
    // The local reference ends here, so the plain pointer is good for as long as the plug-in's
    // parameter list keeps the parameter.
    return p.get();
}

//==============================================================================
void AudioFilter::valueTreeChanged()
{
    markChanged();
}

void AudioFilter::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Listeners also hear of changes in child trees, hence the test on the tree itself. The
    // process flag has its own handler and does not mark the plug-in changed from here.
    if (v == state && id == IDs::process)
        processFlagChanged();
    else
        valueTreeChanged();
}

void AudioFilter::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == state && child.hasType (IDs::SIDECHAINCONNECTIONS))
        updateWireList();

    valueTreeChanged();
}

void AudioFilter::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // JUCE calls this after the child has left the tree, so the lookup in updateWireList no longer
    // finds it.
    if (parent == state && child.hasType (IDs::SIDECHAINCONNECTIONS))
        updateWireList();

    valueTreeChanged();
}

//==============================================================================
void AudioFilter::updateWireList()
{
    auto connections = state.getChildWithName (IDs::SIDECHAINCONNECTIONS);

    // A list that already stands for this very tree is kept, along with the wire objects that
    // callers may hold.
    if (wireList != nullptr && wireList->getState() == connections)
        return;

    wireList = nullptr;

    // Without the child tree the list stays null, which the wire methods read as no wires.
    if (connections.isValid())
        wireList = std::make_unique<WireList> (connections, getUndoManager());
}

void AudioFilter::addWire (int sourceChannel, int destChannel, juce::UndoManager* um)
{
    // A second wire between the same two channels is ignored.
    if (wireList != nullptr && wireList->findWire (sourceChannel, destChannel) != nullptr)
        return;

    juce::ValueTree wire (IDs::SIDECHAINCONNECTION);
    // The wire is not in the Edit yet, so its properties need no undo steps; appending it is the
    // step to undo.
    wire.setProperty (IDs::srcChan, sourceChannel, nullptr);
    wire.setProperty (IDs::dstChan, destChannel, nullptr);

    // Creating this child calls back into updateWireList, so wireList exists by the time the wire
    // is appended.
    auto connections = state.getOrCreateChildWithName (IDs::SIDECHAINCONNECTIONS, getUndoManager());
    connections.appendChild (wire, um);
}

void AudioFilter::removeWire (int sourceChannel, int destChannel)
{
    if (wireList == nullptr)
        return;

    auto* um = getUndoManager();
    // A handle of its own is needed: removing the container below makes the callback delete
    // wireList.
    auto connections = wireList->getState();

    if (auto* w = wireList->findWire (sourceChannel, destChannel))
        connections.removeChild (w->state, um);

    // While one wire remains the container stays. Once it is empty it is removed too, so that
    // countWires reports 0 through a null list.
    if (connections.getChildWithName (IDs::SIDECHAINCONNECTION).isValid())
        return;

    state.removeChild (connections, um);
}

int AudioFilter::countWires() const
{
    return wireList != nullptr ? wireList->objects.size() : 0;
}

AudioFilter::Wire* AudioFilter::getWireAt (int index) const
{
    return wireList != nullptr ? wireList->objects[index] : nullptr;
}

void AudioFilter::setupDefaultWires()
{
    auto* um = getUndoManager();
    const auto numInputs = getInputChannelNames().size();

    // Up to four source channels are fitted to the inputs. One input takes sources 0 and 1, and
    // two inputs take the pairs 0 with 1 and 2 with 3. With three inputs, sources 2 and 3 share
    // the last. Any other number, including none, gets four straight wires.
    if (numInputs == 1)
    {
        addWire (0, 0, um);
        addWire (1, 0, um);
    }
    else if (numInputs == 2)
    {
        addWire (0, 0, um);
        addWire (1, 0, um);
        addWire (2, 1, um);
        addWire (3, 1, um);
    }
    else if (numInputs == 3)
    {
        addWire (0, 0, um);
        addWire (1, 1, um);
        addWire (2, 2, um);
        addWire (3, 2, um);
    }
    else
    {
        for (int c = 0; c < 4; ++c)
            addWire (c, c, um);
    }
}

static juce::String getSidechainMenuText (int trackNumber, AudioTrack& t)
{
    // Both the menu and the lookup by name build their text here, because setSidechainSourceByName
    // compares whole strings such as "3. Bass".
    return juce::String (trackNumber) + ". " + t.getName();
}

juce::StringArray AudioFilter::getSidechainSourceNames (bool includeNone) const
{
    juce::StringArray names;

    if (includeNone)
        names.add ("<none>");

    auto* ownTrack = findOwningTrack();
    int number = 0;

    for (auto* t : collectAudioTracks (edit))
    {
        ++number;   // the plug-in's own track keeps its number: the menu shows a gap there

        if (t != ownTrack)
            names.add (getSidechainMenuText (number, *t));
    }

    return names;
}

void AudioFilter::setSidechainSourceByName (const juce::String& menuText)
{
    int number = 0;

    for (auto* t : collectAudioTracks (edit))
    {
        // The number must rise for each track, matched or not, to agree with the numbering in
        // getSidechainSourceNames.
        if (getSidechainMenuText (++number, *t) != menuText)
            continue;

        setSidechainSourceID (t->itemID);

        // Existing wires survive a change of source; the defaults are only for a plug-in that has
        // none.
        if (countWires() == 0)
            setupDefaultWires();

        return;
    }

    setSidechainSourceID ({});
}

void AudioFilter::setSidechainSourceID (ProjectItemID id)
{
    if (! id.isValid())
    {
        // Clearing a source that was not set writes nothing.
        if (state.hasProperty (IDs::sidechainSourceID))
            sidechainSourceID.resetToDefault();

        return;
    }

    if (id != sidechainSourceID.get())
        sidechainSourceID = id;
}

juce::String AudioFilter::getSidechainSourceName() const
{
    // From the tree: a listener may hear of a change (an undo) before the cached value does.
    const auto id = juce::VariantConverter<ProjectItemID>::fromVar (state[IDs::sidechainSourceID]);

    if (! id.isValid())
        return {};

    // An id that leads to no element, or to one that is not a track, yields an empty name.
    if (auto* t = dynamic_cast<Track*> (edit.findElementForID (id)))
        return t->getName();

    return {};
}

//==============================================================================
void AudioFilter::removeFilter()
{
    // Comes before the removal, so that no selection still holds a plug-in that has left the Edit.
    SelectionManager::deselectFromAllManagers (this);
    removeFromParent();
}

void AudioFilter::removeFromParent()
{
    auto* um = getUndoManager();

    // Tracks showing one of this plug-in's parameters drop it while the plug-in is still in place.
    for (auto* t : collectAllTracks (edit))
        if (t->getCurrentAutomationParameterOwnerID() == filterItemID)
            t->setCurrentAutomationParameter (nullptr);

    auto parent = state.getParent();

    // Out of a rack, the wires that led to the plug-in go with it.
    if (parent.hasType (IDs::FILTERINSTANCE))
    {
        if (auto rack = parent.getParent(); rack.isValid())
        {
            // The instance has to be out of the rack first, as the clean-up then finds wires whose
            // end is missing.
            rack.removeChild (parent, um);
            RackFilterType::removeBrokenConnections (rack, um);
        }
    }

    // The parent is read again: in a rack, the plug-in's state still sits inside the instance just
    // removed and is detached from that as well. Elsewhere this is the only removal.
    if (auto p = state.getParent(); p.isValid())
        p.removeChild (state, um);
}

//==============================================================================
void AudioFilter::assignQuickControlParameter (AutomatableParameter* p)
{
    // Only the id is stored; getQuickControlParameter finds the parameter when asked, so the
    // choice lives in the tree with the rest of the state.
    if (p != nullptr)
        quickParamName = p->paramID;
    else
        quickParamName.resetToDefault();
}

AutomatableParameter* AudioFilter::getQuickControlParameter()
{
    auto name = quickParamName.get();

    if (name.isEmpty())
    {
        quickControlParameter = nullptr;
        return nullptr;
    }

    // The found parameter is reused until the stored id differs from its own. The plug-in's own
    // parameters come before those of a rack's plug-ins, where the first match wins.
    if (quickControlParameter == nullptr || quickControlParameter->paramID != name)
        quickControlParameter = getAutomatableParameterByID (name);

    // A rack plug-in also offers the parameters of its rack's plug-ins.
    if (quickControlParameter == nullptr)
        if (auto* rack = dynamic_cast<RackFilter*> (this); rack != nullptr && rack->getRackType() != nullptr)
            for (auto* f : rack->getRackType()->getFilters())
                if ((quickControlParameter = f->getAutomatableParameterByID (name)) != nullptr)
                    break;

    return quickControlParameter.get();
}

//==============================================================================
AudioFilter* AudioFilter::getMirroredFilter() const
{
    auto text = masterPluginID.get();

    if (text.isEmpty())
        return nullptr;

    return edit.getPluginCache().getFilterForID (ProjectItemID (text)).get();
}

bool AudioFilter::isSameKindForMirroring (const AudioFilter& other) const
{
    // Hosted plug-ins refine this by module; a hosted one never mirrors a built-in.
    return (getPluginType() == "vst") == (other.getPluginType() == "vst");
}

bool AudioFilter::setMirroredFilter (AudioFilter* source)
{
    // A refusal happens before anything changes. A null source passes, as it clears the link.
    if (source != nullptr && (source->getName() != getName() || ! isSameKindForMirroring (*source)))
        return false;

    auto newText = source != nullptr ? source->getID().toString() : ProjectItemID().toString();

    if (newText != masterPluginID.get())
    {
        // The chain is followed before anything is written, so a refused link leaves the tree
        // and the undo history untouched.
        if (source != nullptr)
        {
            // If this plug-in is A and the source B mirrors nothing, the walk reaches null and the
            // link is allowed. If B already mirrors A, the walk goes B, A, B and so on until the
            // step limit, and the link is refused. Counting this plug-in, a chain may hold at most
            // maxMirrorChainLength plug-ins.
            auto* next = source;
            int steps = 1;

            while (next != nullptr && steps < maxMirrorChainLength)
            {
                // This plug-in's own step is the link being made.
                next = next == this ? source : next->getMirroredFilter();
                ++steps;
            }

            if (next != nullptr)
                return false;
        }

        masterPluginID = newText;
    }

    // Runs even when the link was already there, so setting the same source again copies its
    // settings anew.
    if (source != nullptr)
        updateFromMirroredPlugin (*source);

    return true;
}

//==============================================================================
Clip* AudioFilter::getOwnerClip() const
{
    auto parent = state.getParent();

    // Only the direct parent counts; getClipSourceTiming is the one that searches further up.
    if (parent.hasType (IDs::CLIP))
        return edit.findClipForState (parent);

    return nullptr;
}

Track* AudioFilter::findOwningTrack() const
{
    return edit.findTrackFor (this);
}

AudioFilterList* AudioFilter::getContainingList() const
{
    // The clip's list comes first, then the track's, with the master list as the last resort. The
    // result may therefore be a list that does not hold this plug-in, so callers check for
    // membership.
    if (auto* c = getOwnerClip())
        if (auto* list = c->getPluginList())
            return list;

    if (auto* t = findOwningTrack())
        return &t->getPluginList();

    return &edit.getMasterPluginList();
}

RackFilterType* AudioFilter::getOwnerRackType() const
{
    return sitsInRack() ? findOwnerRackType() : nullptr;
}

RackFilterType* AudioFilter::findOwnerRackType() const
{
    return edit.getRackList().findRackContaining (this).get();
}

AudioFilter* AudioFilter::findFilterAfter (int step) const
{
    if (auto* list = getContainingList())
    {
        auto filters = list->getFilters();
        auto index = filters.indexOf (const_cast<AudioFilter*> (this));

        // Stepping past either end gives an index outside the array, for which JUCE's arrays
        // return null.
        if (index >= 0)
            return filters[index + step];
    }

    return nullptr;
}

AudioFilter::Ptr AudioFilter::getNextFilterInChain() const
{
    return findFilterAfter (1);
}

AudioFilter::Ptr AudioFilter::getPreviousFilterInChain() const
{
    return findFilterAfter (-1);
}

AudioFilter::ClipSourceTiming AudioFilter::getClipSourceTiming() const
{
    // A plug-in that is in its list gets the default timing; the search below serves one nested
    // deeper in a clip's state.
    if (auto* list = getContainingList())
        if (list->contains (this))
            return {};

    for (auto v = state.getParent(); v.isValid(); v = v.getParent())
    {
        if (v.hasType (IDs::CLIP))
        {
            // The time at which the source's own zero falls: a clip starting at 10 with offset 2
            // and loop start 1 gives 7.
            if (auto* c = edit.findClipForState (v))
                return { c->getStart() - c->getOffset() - c->getLoopStart(), c->getSpeedRatio() };

            // The nearest clip settles it: when the Edit has no object for it, outer levels are
            // not tried and the default is returned.
            break;
        }
    }

    return {};
}

} // namespace fervaline_engine
