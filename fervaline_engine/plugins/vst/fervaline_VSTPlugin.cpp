/*
 * Hosts an external audio module as a filter of the Edit: it finds the module from its saved
 * description, loads it, feeds it audio and MIDI blocks, and saves its state back to the tree.
 * Loading runs in a fixed order of module, side-chain bus, stored state and parameter list,
 * because each step reads what the one before left. The instance may be absent, or present but not
 * loaded, and methods check for this before using it. processLock keeps block processing apart
 * from preparing, releasing and replacing the instance. Teardown goes the other way: window,
 * parameters, then instance.
 */
#include "fervaline_VSTPlugin.h"
#include "fervaline_HostedPluginFormats.h"
#include "fervaline_VSTAutomatableParameter.h"
#include "fervaline_VSTWetDryAutomatableParam.h"
#include "../fervaline_FilterManager.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../utilities/fervaline_BlockingFunction.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_AudioScratchBuffer.h"
#include "../../utilities/fervaline_LevelHelpers.h"
#include "../../utilities/fervaline_MidiMessageBuilders.h"
#include <set>

namespace fervaline_engine
{

namespace
{
    // This vendor's modules blow up their output and need their editors kept alive.
    bool isBrackwell (const juce::PluginDescription& d)
    {
        return d.manufacturerName.containsIgnoreCase ("Brackwell Sonics");
    }

    // Looks in three places, newest first: the state property, then the DATA and TEXT_ properties
    // of an older child tree. A state property that is present but empty still wins, and yields no
    // state.
    juce::String getStoredStateText (const juce::ValueTree& v)
    {
        if (v.hasProperty (IDs::state))
            return v[IDs::state].toString();

        auto legacy = v.getChildWithName (IDs::VSTDATA);

        if (! legacy.isValid())
            return {};

        auto text = legacy[IDs::DATA].toString();
        return text.isNotEmpty() ? text : legacy[IDs::TEXT_].toString();
    }

    // Empty or undecodable text gives an empty block, which callers take as no state at all.
    juce::MemoryBlock decodeState (const juce::String& text)
    {
        juce::MemoryBlock block;

        if (text.isNotEmpty() && ! block.fromBase64Encoding (text))
            block.reset();

        return block;
    }
}

//==============================================================================
bool VSTPlugin::WindowState::shouldDeleteWindowOnClose() const
{
    return ! isBrackwell (owner.desc);
}

std::unique_ptr<juce::Component> VSTPlugin::WindowState::createEditorComponent()
{
    // Without a local instance there is no processor to build an editor from, so the result is
    // null and the caller gets no component.
    if (auto* local = owner.getAudioPluginInstance())
    {
        if (auto* editor = local->createEditorIfNeeded())
            return std::unique_ptr<juce::Component> (editor);

        // Modules without their own editor get the toolkit's parameter list.
        return std::make_unique<juce::GenericAudioProcessorEditor> (*local);
    }

    return {};
}

juce::String VSTPlugin::WindowState::getWindowTitle() const
{
    return owner.getName();
}

//==============================================================================
VSTPlugin::VSTPlugin (const FilterCreationInfo& info)
    : AudioFilter (info), loadInProcess (info.loadInProcess)
{
    FERVALINE_CRASH_TRACER    // the name changes while loading

    windowState = std::make_unique<WindowState> (*this);

    // Dry and wet are added before any module parameter, which makes them parameters 0 and 1;
    // buildParameterTree fetches them by those indices.
    dryLevelParam = new VSTWetDryAutomatableParam ("dry level", TRANS ("Dry Level"), *this);
    wetLevelParam = new VSTWetDryAutomatableParam ("wet level", TRANS ("Wet Level"), *this);
    addAutomatableParameter (dryLevelParam);
    addAutomatableParameter (wetLevelParam);

    auto* um = getUndoManager();
    // With nothing stored, the defaults pass the module's output alone: no dry signal and wet at
    // unity.
    dryGain.referTo (state, IDs::dry, um, 0.0f);
    wetGain.referTo (state, IDs::wet, um, 1.0f);
    dryLevelParam->attachToCurrentValue (dryGain);
    wetLevelParam->attachToCurrentValue (wetGain);

    windowState->windowLocked = state[IDs::windowLocked];

    // Only the position is stored. The 1 by 1 size stands in for the real one and still passes the
    // positive-size test in flushStateToValueTree, so the position survives a save even if the
    // window was not opened.
    if (state.hasProperty (IDs::windowX))
        windowState->rememberedBounds = { (int) state[IDs::windowX], (int) state[IDs::windowY], 1, 1 };

    // The id is hex text that may use all 32 bits. Parsing it as 64 bits and then narrowing keeps
    // the top bit: ffffffff becomes 4294967295 and then -1, the same int that createState wrote.
    desc.uniqueId = (int) (juce::uint32) state[IDs::uid].toString().getHexValue64();
    desc.fileOrIdentifier = state[IDs::filename].toString();
    setEnabled (state.getProperty (IDs::enabled, true));
    desc.name = state[IDs::name].toString();
    desc.manufacturerName = state[IDs::manufacturer].toString();
    clampOutput = isBrackwell (desc);
    updateDebugName();

    // Needs the description filled in above, since the search for the module works from it.
    initialiseFully();
    // Comes after loading, which has already opened the bus for a stored side-chain; from here on
    // the watcher follows changes of the source.
    sidechainSourceWatcher = std::make_unique<SidechainSourceWatcher> (*this);
}

VSTPlugin::~VSTPlugin()
{
    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    notifyListenersOfDeletion();
    // The watcher goes first, so that no tree change can reach a plug-in that is partly torn down.
    sidechainSourceWatcher.reset();
    deleteWindow();
    deinitialiseFilter();
    removeModuleParameters();

    {
        // Waits for a block in progress to finish before the instance is destroyed.
        const juce::ScopedLock sl (processLock);
        instance.reset();
    }

    // The parameters let go of the dry and wet values before they are deleted.
    dryLevelParam->detachFromCurrentValue();
    wetLevelParam->detachFromCurrentValue();
    deleteAutomatableParameters();
    windowState.reset();
}

juce::ValueTree VSTPlugin::createState (const juce::PluginDescription& d)
{
    // A new tree that nobody has seen yet needs no undo history, hence the null undo managers. The
    // keys match those the constructor reads back.
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    v.setProperty (IDs::uid, juce::String::toHexString (getUid (d)), nullptr);
    v.setProperty (IDs::filename, d.fileOrIdentifier, nullptr);
    v.setProperty (IDs::name, d.name, nullptr);
    v.setProperty (IDs::manufacturer, d.manufacturerName, nullptr);

    if (FilterManager::showFilterGui())
        v.setProperty (IDs::windowLocked, true, nullptr);

    return v;
}

void VSTPlugin::updateDebugName()
{
    debugName = desc.name + " (" + desc.pluginFormatName + ")";
}

// Must run before the instance is dropped, because an open editor refers to its processor. Does
// nothing once the window state itself is gone.
void VSTPlugin::deleteWindow()
{
    if (windowState != nullptr)
    {
        windowState->window.reset();
        windowState->stopTimer();
    }
}

void VSTPlugin::showWindowNow()
{
    windowState->showWindowNow();
}

juce::String VSTPlugin::getDescription()
{
    // A module called Delay with the format VST3 reads "Delay (VST3 Plugin)"; before a format is
    // known, the plain name is used.
    if (desc.pluginFormatName.isNotEmpty())
        return getName() + " (" + desc.pluginFormatName + " " + TRANS ("Plugin") + ")";

    return getName();
}

//==============================================================================
void VSTPlugin::lastReferenceReleased()
{
    AudioFilter::lastReferenceReleased();
}

void VSTPlugin::initialiseFully()
{
    // The flag is set before the work starts, so a nested call returns here instead of loading
    // twice. processFlagChanged clears it to allow another load.
    if (fullyInitialised)
        return;

    FERVALINE_CRASH_TRACER
    fullyInitialised = true;
    doFullInitialisation();

    // A stored side-chain plays as it was saved: the module's bus is off until asked for.
    if (getSidechainSource().isValid())
        setSidechainInputActive (true);

    // State goes in before the parameter list is built, because each new parameter takes the
    // module's value as it is created.
    restorePluginStateFromValueTree (state);
    buildParameterList();
}

// Drops the old module parameters and makes new ones from the loaded instance, then rebuilds the
// tree that shows them. Without a loaded module only dry and wet remain.
void VSTPlugin::buildParameterList()
{
    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    removeModuleParameters();

    if (instance != nullptr && instance->isLoaded())
    {
        constexpr int maxParameters = 1024;
        // Parameters past the first 1024 are neither listed nor automatable here.
        const auto n = juce::jmin (maxParameters, instance->getNumParameters());
        juce::StringArray names;
        juce::Array<int> counts;

        for (int i = 0; i < n; ++i)
        {
            auto name = instance->getParameterName (i);

            if (! instance->isParameterAutomatable (i) || name.isEmpty())
            {
                // The empty slot keeps positions in vstParameters equal to the module's own
                // indices, which buildParameterTree relies on when it looks up a paramID.
                vstParameters.add (nullptr);
                continue;
            }

            // Repeated names get a number, ignoring case. For three parameters called Gain, the
            // count starts at 1 and rises to 2 and 3, giving "Gain", "Gain (2)" and "Gain (3)".
            // The plain name is what is remembered, so later repeats still find the first entry.
            const auto earlier = names.indexOf (name, true);
            bool suffixed = false;

            if (earlier >= 0)
            {
                counts.set (earlier, counts[earlier] + 1);
                name << " (" << counts[earlier] << ")";
                suffixed = true;
            }
            else
            {
                names.add (name);
                counts.add (1);
            }

            auto* p = new VSTAutomatableParameter (name, *this, i, vstXml.get());
            addAutomatableParameter (p);
            vstParameters.add (p);
            // Starts the parameter at the module's present setting, which by now includes any
            // restored state.
            p->takeModuleValue();

            // The number tells the two apart, so it beats a name from the structure file.
            if (suffixed)
                p->displayName = name;
        }
    }

    resetParameterTree();
    buildParameterTree();
}

// Lays out dry and wet first, then the groups of the structure file if there is one, then whatever
// module parameters the file did not mention.
void VSTPlugin::buildParameterTree()
{
    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    using TreeNode = AutomatableParameterTree::TreeNode;
    auto& root = *getParameterTree().rootNode;

    // A tree that is already filled stays as it is; a rebuild has to reset it first, as
    // buildParameterList does.
    if (! root.subNodes.isEmpty())
        return;

    root.addSubNode (new TreeNode (AutomatableParameter::Ptr (getAutomatableParameter (0))));
    root.addSubNode (new TreeNode (AutomatableParameter::Ptr (getAutomatableParameter (1))));

    // Collects the indices the file has placed, so that the last loop does not show them again at
    // the root.
    std::set<int> placed;

    if (vstXml != nullptr)
    {
        // A std::function, because the lambda calls itself for nested groups.
        std::function<void (const juce::OwnedArray<VSTXML::Base>&, TreeNode&)> fill
            = [&] (const juce::OwnedArray<VSTXML::Base>& entries, TreeNode& into)
        {
            for (auto* entry : entries)
            {
                if (auto* param = dynamic_cast<const VSTXML::Param*> (entry))
                {
                    // An index the module does not offer (negative, too large or unnamed) stays an
                    // empty leaf, so the file's layout still shows.
                    into.addSubNode (new TreeNode (AutomatableParameter::Ptr (vstParameters[param->paramID])));
                    placed.insert (param->paramID);
                }
                else if (auto* group = dynamic_cast<const VSTXML::Group*> (entry))
                {
                    auto* node = new TreeNode (group->name);
                    into.addSubNode (node);
                    // Descends with the group's own node as the target, so nesting in the tree
                    // follows nesting in the file.
                    fill (group->paramTree, *node);
                }
            }
        };

        fill (vstXml->paramTree, root);
    }

    // With indices 0 to 3 and a file that places 1 and 2, parameters 0 and 3 land at the root, in
    // index order.
    for (auto* p : vstParameters)
        if (p != nullptr && placed.count (p->paramIndex) == 0)
            root.addSubNode (new TreeNode (AutomatableParameter::Ptr (p)));
}

void VSTPlugin::removeModuleParameters()
{
    if (vstParameters.isEmpty())
        return;

    // The audio thread lets go of the parameters before the instance they reach goes.
    releasePlaybackTables();

    // Parameters are detached from the plug-in before they are removed. Dry and wet are not in
    // this array, so they stay.
    for (int i = vstParameters.size(); --i >= 0;)
    {
        if (auto* p = vstParameters.getUnchecked (i))
        {
            p->detachFromPlugin();
            removeAutomatableParameter (p);
        }
    }

    vstParameters.clear();
    resetParameterTree();
}

// Pulls the values back out of the module after it has changed them by itself, as a program change
// does.
void VSTPlugin::refreshParameterValues()
{
    if (instance == nullptr)
        return;

    for (auto* p : vstParameters)
        if (p != nullptr)
            p->takeModuleValue();
}

void VSTPlugin::doFullInitialisation()
{
    FERVALINE_CRASH_TRACER    // the name changes while loading

    if (! isProcessing() || instance != nullptr || (edit.getOpenFlags() & Edit::noExternalPlugins) != 0)
        return;

    bool foundByNameOnly = false;
    // Searches with the saved description, which is still in desc at this point.
    auto found = findMatchingPlugin (&foundByNameOnly);

    if (found == nullptr)
        return;

    // A module found only by its name whose id differs from the saved one is another module:
    // its state would be read as garbage (or worse), so it starts from its defaults.
    const auto storedUid = getUid (desc);
    // A saved id of 0 proves no mismatch, so the state is kept. With a name-only match, saved id 5
    // against found id 7 rejects the state, while 5 against 5 accepts it.
    appliesStoredState = ! (foundByNameOnly && storedUid != 0 && storedUid != getUid (*found));

    if (! appliesStoredState)
        logError ("The saved state of \"" + desc.name + "\" was not loaded: the plug-in found by that name has id "
                    + juce::String::toHexString (getUid (*found)) + ", not " + juce::String::toHexString (storedUid));

    // Replaced only now, since the check and the message above need the saved name and id.
    desc = *found;
    updateDebugName();

    juce::String error;

    // The call blocks until the message thread is done, which keeps the locals captured by
    // reference alive.
    callOnMessageThreadBlocking ([&]
    {
        auto* devices = DeviceManager::getInstanceWithoutCreating();
        const auto sampleRate = devices != nullptr ? devices->getSampleRate() : 44100.0;
        const auto blockSize = devices != nullptr ? devices->getBlockSize() : 16;

        // The slow part, creating the module, happens before the lock is taken, so the audio
        // thread waits only for the pointer to be moved.
        auto made = std::make_unique<PluginInstanceWrapper> (*this, loadInProcess, *found, sampleRate, blockSize, error);
        const juce::ScopedLock sl (processLock);
        instance = std::move (made);
    });

    // A failed load still leaves a wrapper in instance, so a non-null pointer does not mean a
    // usable module. isLoaded tells the two apart.
    if (! instance->isLoaded())
    {
        logError (error);

        // One that waits for the hosting child keeps its play head and callbacks in its entry,
        // so that its instance has them when the child brings it.
        if (! loadInProcess)
        {
            instance->setPlayHead (playHead.get());
            instance->setExtraFunctions (std::make_unique<EditVSTCallbacks> (edit));
        }

        return;
    }

    // Read before buildParameterList runs, which uses the structure for parameter names and
    // grouping.
    if (auto structure = instance->getVSTXml())
        vstXml = VSTXML::createFor (*structure);

    instance->setPlayHead (playHead.get());
    instance->setExtraFunctions (std::make_unique<EditVSTCallbacks> (edit));
}

// Tries matches in falling order of certainty: full identifier, file, id, name, then file name.
// The flag tells the caller that the hit rests on a name alone, which decides whether the saved
// state is applied.
std::unique_ptr<juce::PluginDescription> VSTPlugin::findMatchingPlugin (bool* foundByNameOnly) const
{
    if (foundByNameOnly != nullptr)
        *foundByNameOnly = false;

    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    auto* manager = FilterManager::getInstance();

    if (manager == nullptr)
        return {};

    auto& list = manager->getKnownPluginList();
    const auto identifier = desc.createIdentifierString();

    if (auto found = list.getTypeForIdentifierString (identifier))
        return found;

    // JUCE's identifier begins with the format name, and the constructor restores none. The
    // identifier then starts at the dash, so putting VST or AudioUnit in front completes it.
    if (desc.pluginFormatName.isEmpty())
        for (auto prefix : { "VST", "AudioUnit" })
            if (auto found = list.getTypeForIdentifierString (prefix + identifier))
                return found;

    // A copy of the list, so the searches below all walk the same entries.
    const auto types = list.getTypes();

    auto firstWhere = [&types] (auto&& matches) -> std::unique_ptr<juce::PluginDescription>
    {
        for (auto& type : types)
            if (matches (type))
                return std::make_unique<juce::PluginDescription> (type);

        return {};
    };

    if (desc.fileOrIdentifier.isNotEmpty())
        if (auto found = firstWhere ([this] (auto& t) { return t.fileOrIdentifier == desc.fileOrIdentifier; }))
            return found;

    const auto uid = getUid (desc);

    // An id of 0 means none was saved; matching on it would pick any module that also lacks one.
    if (uid != 0)
        if (auto found = firstWhere ([uid] (auto& t) { return getUid (t) == uid; }))
            return found;

    // Set before the name searches, so either of them can return directly with the right answer in
    // the flag.
    if (foundByNameOnly != nullptr)
        *foundByNameOnly = true;

    if (auto found = firstWhere ([this] (auto& t) { return t.name == desc.name; }))
        return found;

    // Compares the file name without its extension: Delay.vst3 matches a module saved as Delay.
    if (auto found = firstWhere ([this] (auto& t) { return juce::File::createFileWithoutCheckingPath (t.fileOrIdentifier)
                                                              .getFileNameWithoutExtension() == desc.name; }))
        return found;

    // No name matched, so the flag goes back to false; a hit on the id below is not a match by
    // name.
    if (foundByNameOnly != nullptr)
        *foundByNameOnly = false;

    // A VST2 module that changed its id's case between versions.
    if (uid == 0x4D44416A)
        return firstWhere ([] (auto& t) { return getUid (t) == 0x4D44414A; });

    return {};
}

//==============================================================================
void VSTPlugin::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    const auto text = getStoredStateText (v);

    // The program number is skipped along with the state: with no usable state the module keeps
    // its defaults.
    if (instance == nullptr || text.isEmpty() || ! appliesStoredState)
        return;

    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    if (instance->getNumPrograms() >= 2)
        setCurrentProgram ((int) v[IDs::programNum], false);

    // Decoded after the program change, so that the stored state has the last word over what the
    // program loaded.
    const auto block = decodeState (text);

    if (block.isEmpty())
        return;

    callOnMessageThreadBlocking ([&] { instance->setStateInformation (block.getData(), (int) block.getSize()); });
}

void VSTPlugin::flushStateToValueTree()
{
    auto* um = getUndoManager();

    // Without a file or identifier there is nothing worth saving about the module, so the stored
    // identity is left untouched.
    if (desc.fileOrIdentifier.isNotEmpty())
    {
        state.setProperty (IDs::manufacturer, desc.manufacturerName, um);
        state.setProperty (IDs::name, desc.name, um);
        state.setProperty (IDs::id, getID().toString(), um);
        state.setProperty (IDs::uid, getUidText(), um);
        state.setProperty (IDs::filename, desc.fileOrIdentifier, um);
    }

    // Bounds that were not set are empty, and then no window position is written.
    const auto bounds = windowState->rememberedBounds;

    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
    {
        state.setProperty (IDs::windowX, bounds.getX(), um);
        state.setProperty (IDs::windowY, bounds.getY(), um);
        state.setProperty (IDs::windowLocked, windowState->windowLocked, um);
    }

    // When the module is not loaded, the stored program and state are left alone, so an Edit saved
    // on a machine without the module keeps its settings.
    if (instance != nullptr && instance->isLoaded())
    {
        state.setProperty (IDs::programNum, instance->getCurrentProgram(), um);

        juce::MemoryBlock block;
        // Processing is suspended while the module writes its state, so the snapshot is not taken
        // in the middle of a block.
        instance->suspendProcessing (true);
        instance->getStateInformation (block);
        instance->suspendProcessing (false);

        if (block.getSize() > 0)
            state.setProperty (IDs::state, block.toBase64Encoding(), um);
        else
            state.removeProperty (IDs::state, um);
    }
}

void VSTPlugin::getSavedStateData (juce::MemoryBlock& block) const
{
    block = decodeState (state[IDs::state].toString());
}

juce::String VSTPlugin::getExistingPluginFile() const
{
    // Some formats identify a module by a string that is not a path; for those, and for files that
    // are gone, the result is empty.
    if (desc.fileOrIdentifier.isNotEmpty()
         && juce::File::isAbsolutePath (desc.fileOrIdentifier)
         && juce::File (desc.fileOrIdentifier).exists())
        return desc.fileOrIdentifier;

    return {};
}

PluginInstanceWrapper* VSTPlugin::getInstanceWrapper() const
{
    return instance != nullptr && instance->isLoaded() ? instance.get() : nullptr;
}

juce::AudioPluginInstance* VSTPlugin::getAudioPluginInstance() const
{
    // Can be null even when the module is loaded, because it may run outside this process. Callers
    // that need the processor itself check for that.
    return instance != nullptr ? instance->getLocalInstance() : nullptr;
}

//==============================================================================
void VSTPlugin::initialiseFilter (const NodePrepareInfo& info)
{
    // Held for the whole preparation, so no block runs on a module that is released, half prepared
    // or about to change its play head.
    const juce::ScopedLock sl (processLock);

    if (instance == nullptr || ! instance->isLoaded())
    {
        playHead.reset();
        // A missing module delays nothing, so no compensation may remain from an earlier
        // preparation.
        latencySamples = 0;
        latencySeconds = 0.0;
        return;
    }

    // An LV2 instance is made anew when prepared, from its ports, and its ports take a parameter
    // change only in a block: values set since its last block (before playback starts) would go.
    std::vector<float> parameterValues;

    if (auto* local = instance->getLocalInstance())
        for (auto* p : local->getParameters())
            parameterValues.push_back (p->getValue());

    // Release, then prepare: the rate and block size must not change under a module that still
    // holds resources for the old ones.
    instance->releaseResources();
    instance->setNonRealtime (false);
    instance->prepareToPlay (info.sampleRate, info.blockSizeSamples);

    if (auto* local = instance->getLocalInstance())
    {
        const auto& parameters = local->getParameters();

        // The instance may come back with a different number of parameters, so the shorter count
        // limits the loop. Only values that were lost are set again.
        for (size_t i = 0; i < parameterValues.size() && i < (size_t) parameters.size(); ++i)
            if (parameters[(int) i]->getValue() != parameterValues[i])
                parameters[(int) i]->setValue (parameterValues[i]);
    }

    // Read after preparing, as a module may work out its latency from the rate and block size: 480
    // samples at 48000 Hz make 0.01 s.
    latencySamples = instance->getLatencySamples();
    latencySeconds = latencySamples / info.sampleRate;

    // The reported figure is remembered, so the same one is logged once and not at each
    // preparation; a different figure is logged anew.
    if (const auto reported = instance->getReportedLatencySamples(); reported != latencySamples && reported != refusedLatency)
    {
        refusedLatency = reported;
        logError ("\"" + getName() + "\" reports a latency of " + juce::String (reported) + " samples ("
                    + juce::String (reported / info.sampleRate, 1) + " s): compensated as "
                    + juce::String (latencySamples) + " samples");
    }

    if (auto* local = instance->getLocalInstance(); local != nullptr && ! local->getPluginDescription().hasSharedContainer)
    {
        desc = local->getPluginDescription();
        mendLV2Texts (desc);
        updateDebugName();
    }

    // Comes after desc may have been overwritten, so the counts reflect the buses as they are now.
    takeChannelCountsFromInstance();

    // The module is off the old play head before it goes.
    instance->setPlayHead (nullptr);
    // Made anew because the rate and the context's play head are fixed when it is constructed.
    playHead = std::make_unique<VSTPlayHead> (edit, info.playHead, info.sampleRate);
    instance->setPlayHead (playHead.get());

    // Room for the block's events, so that the block never allocates.
    midiBuffer.ensureSize (4096);
}

void VSTPlugin::deinitialiseFilter()
{
    if (instance == nullptr)
        return;

    const juce::ScopedLock sl (processLock);
    // The module loses its play head while the object itself stays; the update below leaves it at
    // time 0 and stopped.
    instance->setPlayHead (nullptr);

    if (playHead != nullptr)
        playHead->update (nullptr);

    instance->releaseResources();
}

void VSTPlugin::resetFilter()
{
    const juce::ScopedLock sl (processLock);

    if (instance != nullptr)
        instance->reset();
}

// Moves the block's messages into the module's buffer and empties the incoming list. Along the way
// it tracks which notes and channels are in use, across blocks, so a marker can silence exactly
// those.
void VSTPlugin::fillMidiBuffer (const NodeRenderContext& rc)
{
    midiBuffer.clear();

    if (rc.midiBuffer == nullptr)
        return;

    const auto sampleRate = getSampleRate();
    // An empty block would give -1, hence the floor of 0, which keeps the limits valid.
    const auto last = juce::jmax (0, rc.bufferNumSamples - 1);
    const bool stopped = rc.playHead == nullptr || ! rc.playHead->isPlaying();

    for (auto& m : *rc.midiBuffer)
    {
        // Seconds become a sample offset within the block: 0.002 s at 48000 Hz is sample 96, and
        // with 64 samples it is held at 63. A late event is moved, not lost.
        const auto position = juce::jlimit (0, last, (int) (sampleRate * m.getTimeStamp()));

        if (isMarkerMessage (m))
        {
            // The graph asks for silence: every channel heard since the last marker gets its
            // pedals up and every sounding note off. The marker itself never reaches the module.
            for (int channel = juce::jmin (highestMidiChannel, activeChannels.getHighestBit()); channel >= 1; --channel)
            {
                if (! activeChannels[channel])
                    continue;

                if (stopped)
                    midiBuffer.addEvent (juce::MidiMessage::allNotesOff (channel), position);

                // Sostenuto (66) and sustain (64) are lifted before the note-offs, since a held
                // pedal would keep the notes ringing.
                midiBuffer.addEvent (juce::MidiMessage::controllerEvent (channel, 66, 0), position);
                midiBuffer.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), position);

                // Notes are not recorded per channel, so all of them are sent on each channel in
                // use: note 60 on channel 1 and note 64 on channel 2 give four note-offs.
                for (int note = activeNotes.getHighestBit(); note >= 0; --note)
                    if (activeNotes[note])
                        midiBuffer.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0), position);
            }

            // The marker has settled everything heard so far; tracking starts afresh with the next
            // message.
            activeNotes.clear();
            activeChannels.clear();
            continue;
        }

        midiBuffer.addEvent (m, position);

        if (m.isNoteOn())
            activeNotes.setBit (m.getNoteNumber());
        else if (m.isNoteOff())     // velocity-0 note-ons included
            activeNotes.clearBit (m.getNoteNumber());

        // System messages, from status 0xf0 up, have no channel. They set bit 0, which the marker
        // loop does not visit as it stops at channel 1.
        activeChannels.setBit (m.getRawData()[0] >= 0xf0 ? 0 : m.getChannel());
    }

    rc.midiBuffer->clearQuick();
}

// Fits the block's channels to the module's. Mono is copied to both sides of a stereo input,
// stereo is mixed to mono for a single input, and in other cases added channels are silenced.
void VSTPlugin::adaptChannels (const NodeRenderContext& rc, int numChans, int ins)
{
    auto& b = *rc.destBuffer;
    const auto bufChans = juce::jmax (1, b.getNumChannels());
    const auto s = rc.bufferStartSample, n = rc.bufferNumSamples;

    if (bufChans == 1 && ins == 2)
    {
        // Widened first, because channel 1 has to exist before channel 0 can be copied into it.
        rc.setNumChannels (numChans);

        if (b.getNumChannels() >= 2)
            b.copyFrom (1, s, b, 0, s, n);
    }
    else if (bufChans == 2 && ins == 1)
    {
        // Mixed before the channel count changes, while channel 1 is still there. Halving keeps
        // the level: 0.4 and 0.2 become 0.3.
        b.addFrom (0, s, b, 1, s, n);
        b.applyGain (0, s, n, 0.5f);
        rc.setNumChannels (numChans);
    }
    else
    {
        const bool wasClear = b.hasBeenCleared();
        rc.setNumChannels (numChans);

        // Channels added by the resize may hold old samples, which the module would otherwise hear
        // as input.
        if (! wasClear)
            for (int ch = bufChans; ch < b.getNumChannels(); ++ch)
                b.clear (ch, s, n);
    }
}

// Runs one block through the module: play head, MIDI in, channel layout, processing with dry and
// wet levels, MIDI out. The same buffers carry input and output.
void VSTPlugin::applyToBuffer (const NodeRenderContext& rc)
{
    if (instance == nullptr || ! isEnabledForPlayback())
        return;

    const juce::ScopedLock sl (processLock);
    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    if (! instance->isLoaded())
        return;

    // Done before processing, because the module asks for its position from inside processBlock.
    if (playHead != nullptr)
        playHead->update (&rc);

    fillMidiBuffer (rc);

    // The instrument test sends a synth through here even if its description gives no outputs.
    if (rc.destBuffer != nullptr && rc.bufferNumSamples > 0 && (desc.numOutputChannels > 0 || isSynth()))
    {
        const auto ins = desc.numInputChannels, outs = desc.numOutputChannels;
        // The module works in place, so the block needs room for whichever side is wider: 1 in and
        // 2 out take 2 channels.
        const auto numChans = juce::jmax (1, ins, outs);
        adaptChannels (rc, numChans, ins);

        auto& b = *rc.destBuffer;
        // JUCE skips work on a buffer flagged as clear, so the flag is dropped before the module
        // writes through raw channel pointers.
        b.setNotClear();
        const auto viewChans = juce::jmin (numChans, b.getNumChannels());

        // Refers to the block's own channels: no copy and, for up to 32 channels, no allocation.
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), viewChans, rc.bufferStartSample, rc.bufferNumSamples);

        const auto dry = dryLevelParam->getCurrentValue();
        const auto wet = wetLevelParam->getCurrentValue();

        // With the dry level at or below the threshold, the copy of the input is not needed and is
        // saved.
        if (dry <= dryThreshold)
        {
            instance->processBlock (view, midiBuffer);
            sanitiseAfterDenormals (b);

            // Close enough to unity, the gain would change nothing audible, so it is skipped.
            if (wet < wetThreshold)
                view.applyGain (wet);
        }
        else
        {
            // Taken before processing, which overwrites the input in place.
            AudioScratchBuffer dryCopy (view);
            instance->processBlock (view, midiBuffer);

            if (wet < wetThreshold)
                view.applyGain (wet);

            // The wet gain is already applied, so it does not touch the dry part. Input 0.5,
            // module output 0.8, wet 0.5 and dry 0.25 give 0.4 + 0.125 = 0.525.
            for (int ch = 0; ch < viewChans; ++ch)
                view.addFrom (ch, 0, dryCopy.buffer, ch, 0, rc.bufferNumSamples, dry);
        }
    }
    else if (rc.bufferNumSamples > 0)
    {
        // Only MIDI comes out (or nothing: a module without audio outputs, which the block
        // passes unchanged); the module still needs audio buffers to run, and hears the block.
        const auto ins = desc.numInputChannels;
        // At least one channel, and enough for the widest of the counts, so the module finds all
        // the channels it expects.
        AudioScratchBuffer scratch (juce::jmax (1, ins, getTotalNumInputChannels(), getTotalNumOutputChannels()), rc.bufferNumSamples);
        scratch.buffer.clear();

        if (rc.destBuffer != nullptr)
            for (int ch = 0; ch < juce::jmin (ins, rc.destBuffer->getNumChannels(), scratch.buffer.getNumChannels()); ++ch)
                scratch.buffer.copyFrom (ch, 0, *rc.destBuffer, ch, rc.bufferStartSample, rc.bufferNumSamples);

        instance->processBlock (scratch.buffer, midiBuffer);
    }

    if (rc.midiBuffer != nullptr)
    {
        rc.midiBuffer->clearQuick();

        // The buffer now holds what the module left in it. Sample offsets go back to seconds:
        // sample 480 at 48000 Hz is 0.01 s, plus the block's MIDI offset.
        for (const auto metadata : midiBuffer)
            rc.midiBuffer->add (metadata.getMessage().withTimeStamp (metadata.samplePosition / getSampleRate() + rc.midiBufferOffset));
    }
}

//==============================================================================
int VSTPlugin::getNumOutputChannels (int numInputChannels) const
{
    // A module without audio outputs (a meter, or a broken one) leaves the sound as it comes.
    if (getInstanceWrapper() != nullptr && desc.numOutputChannels <= 0 && ! isSynth())
        return juce::jmax (1, numInputChannels);

    return juce::jmax (1, getTotalNumOutputChannels());
}

bool VSTPlugin::canProduceOutputWithoutInput() const
{
    // An instrument sounds from MIDI alone, and a module with a tail goes on after its input has
    // stopped.
    return AudioFilter::canProduceOutputWithoutInput() || isSynth() || ! noTail();
}

bool VSTPlugin::noTail() const
{
    return instance == nullptr || instance->getTailLengthSeconds() <= 0.0;
}

double VSTPlugin::getTailLength() const
{
    return instance != nullptr ? instance->getTailLengthSeconds() : 0.0;
}

void VSTPlugin::getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const
{
    if (instance == nullptr)
        return;

    auto nameOrUnnamed = [] (const juce::String& n) { return n.isNotEmpty() ? n : TRANS ("Unnamed"); };

    if (ins != nullptr)
        for (int i = 0; i < instance->getTotalNumInputChannels(); ++i)
            ins->add (nameOrUnnamed (instance->getInputChannelName (i)));

    if (outs != nullptr)
        for (int i = 0; i < instance->getTotalNumOutputChannels(); ++i)
            outs->add (nameOrUnnamed (instance->getOutputChannelName (i)));
}

bool VSTPlugin::acceptsSidechain() const
{
    if (AudioFilter::acceptsSidechain())
        return true;

    // A bus that is still closed counts as well, since setSidechainInputActive can open it once a
    // source is chosen. In a rack only the base's answer applies.
    return ! sitsInRack() && instance != nullptr && instance->hasInactiveAuxiliaryInput();
}

void VSTPlugin::setSidechainSourceByName (const juce::String& menuText)
{
    // Opened before the base picks the default wires, which count the inputs it adds.
    if (getSidechainSourceNames (false).contains (menuText) && ! setSidechainInputActive (true))
        return;

    AudioFilter::setSidechainSourceByName (menuText);
}

// Returns false only when the module refuses the switch; having nothing to do counts as success.
// openedAuxiliaryInputs records that the bus was opened here. A module that came with its bus open
// leaves the flag false, so a request to close it returns at the first test.
bool VSTPlugin::setSidechainInputActive (bool shouldBeActive)
{
    if (instance == nullptr || sitsInRack() || shouldBeActive == openedAuxiliaryInputs)
        return true;

    // Nothing of ours to switch: no inactive bus to open, or the module's own bus to keep.
    if (shouldBeActive && ! instance->hasInactiveAuxiliaryInput())
        return true;

    bool switched = false;

    {
        const juce::ScopedLock sl (processLock);
        switched = instance->setAuxiliaryInputsEnabled (shouldBeActive);
        // Under the same lock as the switch, so no block runs with the new buses and the old
        // channel counts.
        takeChannelCountsFromInstance();
    }

    if (! switched)
    {
        logError ("\"" + getName() + "\" refused to switch its side-chain input " + (shouldBeActive ? "on" : "off"));
        return false;
    }

    // Changed only after success, so a refused switch can be tried again.
    openedAuxiliaryInputs = shouldBeActive;
    edit.requestGraphRebuild();     // the receive node counts the inputs when it is made
    return true;
}

// Opens or closes the module's side-chain bus as the source in the state tree comes and goes,
// including changes made by undo.
VSTPlugin::SidechainSourceWatcher::SidechainSourceWatcher (VSTPlugin& o)  : owner (o)
{
    owner.state.addListener (this);
}

VSTPlugin::SidechainSourceWatcher::~SidechainSourceWatcher()
{
    owner.state.removeListener (this);
}

void VSTPlugin::SidechainSourceWatcher::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Read from the tree: the base's cached value may hear of the change after this.
    if (v == owner.state && id == IDs::sidechainSourceID)
        owner.setSidechainInputActive (juce::VariantConverter<ProjectItemID>::fromVar (v[id]).isValid());
}

void VSTPlugin::takeChannelCountsFromInstance()
{
    // Without a local instance the counts stay as the description gave them.
    if (auto* local = getAudioPluginInstance())
    {
        desc.numInputChannels = local->getTotalNumInputChannels();
        desc.numOutputChannels = local->getTotalNumOutputChannels();
    }
}

bool VSTPlugin::takesAudioInput() const
{
    // An instrument ignores its audio input, but a raised dry level still passes that input on.
    return ! isSynth() || dryLevelParam->getCurrentValue() > 0.0f;
}

bool VSTPlugin::takesMidiInput() const
{
    return instance != nullptr && instance->acceptsMidi();
}

bool VSTPlugin::isUnavailable() const
{
    return instance == nullptr || ! instance->isLoaded();
}

void VSTPlugin::removeFilter()
{
    // The window closes before the base takes the plug-in out.
    deleteWindow();
    AudioFilter::removeFilter();
}

int VSTPlugin::getTotalNumInputChannels() const     { return instance != nullptr ? instance->getTotalNumInputChannels() : 0; }
int VSTPlugin::getTotalNumOutputChannels() const    { return instance != nullptr ? instance->getTotalNumOutputChannels() : 0; }

//==============================================================================
int VSTPlugin::getNumPrograms() const       { return instance != nullptr ? instance->getNumPrograms() : 0; }
int VSTPlugin::getCurrentProgram() const    { return instance != nullptr ? instance->getCurrentProgram() : 0; }

juce::String VSTPlugin::getProgramName (int index) const
{
    if (instance == nullptr)
        return {};

    if (index == instance->getCurrentProgram())
        return getCurrentProgramName();

    return instance->getProgramName (index);
}

juce::String VSTPlugin::getCurrentProgramName() const
{
    return instance != nullptr ? instance->getProgramName (instance->getCurrentProgram()) : juce::String();
}

// Shown counting from 1: index 0 named Lead reads "1 - Lead", and without a name "1 - (Unnamed)".
juce::String VSTPlugin::getNumberedProgramName (int index) const
{
    auto name = getProgramName (index);

    if (name.isEmpty())
        name = "(" + TRANS ("Unnamed") + ")";

    return juce::String (index + 1) + " - " + name;
}

void VSTPlugin::setCurrentProgram (int index, bool sendChangeMessage)
{
    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    if (instance == nullptr || instance->getNumPrograms() <= 0)
        return;

    // An index out of range is pulled in rather than refused: 12 with 10 programs selects 9.
    index = juce::jlimit (0, instance->getNumPrograms() - 1, index);

    // Choosing the current program again would make some modules reload it and lose changes made
    // since.
    if (index == instance->getCurrentProgram())
        return;

    instance->setCurrentProgram (index);
    // Written without the undo manager, so picking a program is not an undo step.
    state.setProperty (IDs::programNum, index, nullptr);

    // Restoring a saved state passes false: that is no edit by the user, and the parameters are
    // read once the state is in.
    if (sendChangeMessage)
    {
        markChanged();
        refreshParameterValues();
    }
}

void VSTPlugin::setCurrentProgramName (const juce::String& name)
{
    FERVALINE_CRASH_TRACER_PLUGIN (debugName.toRawUTF8())

    if (instance != nullptr)
        instance->changeProgramName (instance->getCurrentProgram(), name);
}

bool VSTPlugin::getProgramNameForMidi (int program, int bank, juce::String& name)
{
    if (! takesMidiInput() || ! isSynth() || getNumPrograms() <= 0)
        return false;

    // Banks hold 128 programs: program 5 in bank 2 is 261. A number past the end still returns
    // true, with a placeholder name; false means that the plug-in offers no names at all.
    const auto n = program + 128 * bank;
    name = juce::isPositiveAndBelow (n, getNumPrograms()) ? getProgramName (n) : TRANS ("Unnamed");
    return true;
}

//==============================================================================
bool VSTPlugin::isSameKindForMirroring (const AudioFilter& other) const
{
    auto* source = dynamic_cast<const VSTPlugin*> (&other);
    // Only copies of the same module can share state, since the data has a meaning to that module
    // alone.
    return source != nullptr && source->desc.isDuplicateOf (desc);
}

void VSTPlugin::updateFromMirroredPlugin (AudioFilter& source)
{
    // Any source other than the one being mirrored is ignored.
    if (getMirroredFilter() != &source)
        return;

    auto* vst = dynamic_cast<VSTPlugin*> (&source);

    if (vst == nullptr || vst->instance == nullptr || instance == nullptr || ! vst->desc.isDuplicateOf (desc))
        return;

    juce::MemoryBlock block;
    vst->instance->getStateInformation (block);

    // An empty state is not passed on, so this instance keeps its settings.
    if (block.getSize() > 0)
        instance->setStateInformation (block.getData(), (int) block.getSize());
}

void VSTPlugin::processFlagChanged()
{
    if (isProcessing())
    {
        if (instance == nullptr)
        {
            // Cleared so that initialiseFully runs again in full: module, side-chain, state and
            // parameters.
            fullyInitialised = false;
            initialiseFully();
        }

        return;
    }

    // The editor and the parameters both reach into the instance, so they go before it does.
    deleteWindow();
    removeModuleParameters();

    const juce::ScopedLock sl (processLock);
    instance.reset();
    vstXml.reset();
    // A newly loaded instance starts with its own bus layout. A flag left true would make the next
    // request to open the side-chain return without doing anything.
    openedAuxiliaryInputs = false;
}

} // namespace fervaline_engine
