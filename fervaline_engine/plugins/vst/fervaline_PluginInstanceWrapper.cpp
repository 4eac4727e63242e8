/*
 * Carries an AudioFilter's calls to its hosted plug-in and reports the plug-in's changes back.
 * Whether a local instance exists steers the calls: with one, they go to it; without one,
 * listeners, the play head and the extra callbacks go to the shared process manager under the
 * plug-in id, and the plain queries give an empty or zero answer. The constructors settle the
 * instance before registering the change listener, and the destructor removes that listener before
 * giving the instance up. Change reports from other threads are posted to the message thread
 * before they touch the Edit.
 */
#include "fervaline_PluginInstanceWrapper.h"
#include "fervaline_VSTXML.h"
#include "fervaline_AsyncPluginDeleter.h"
#include "../fervaline_AudioFilter.h"
#include "../fervaline_FilterManager.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    // Tries the formats whose name matches the description, in the manager's order. Returns null
    // on failure, with errorMessage as the formats left it or, when no name matched, with the text
    // made below.
    std::unique_ptr<juce::AudioPluginInstance> createLocalInstance (const juce::PluginDescription& description,
                                                                    double sampleRate, int blockSize,
                                                                    juce::String& errorMessage)
    {
        auto& formats = FilterManager::getInstance()->getFormatManager();

        // Two formats may share a name (a stand-in beside the toolkit's): the first that loads it wins.
        bool formatFound = false;

        for (auto* format : formats.getFormats())
        {
            if (format->getName() != description.pluginFormatName)
                continue;

            formatFound = true;

            if (auto made = format->createInstanceFromDescription (description, sampleRate, blockSize, errorMessage))
                return made;
        }

        // A matching format was tried and failed, so its own errorMessage is kept rather than
        // replaced by the general one below.
        if (formatFound)
            return {};

        errorMessage = "No plug-in format can load \"" + description.name + "\" ("
                         + (description.pluginFormatName.isEmpty() ? juce::String ("no format") : description.pluginFormatName) + ")";
        return {};
    }

    // The pointers still belong to the processor, so the array is for immediate use and must not
    // be kept across a change of buses.
    juce::Array<juce::AudioProcessor::Bus*> getBuses (juce::AudioProcessor& processor, bool isInput)
    {
        juce::Array<juce::AudioProcessor::Bus*> buses;

        for (int i = 0; i < processor.getBusCount (isInput); ++i)
            buses.add (processor.getBus (isInput, i));

        return buses;
    }
}

// Serial 2 and item 5 give 0x0000000200000005; item -1 gives 0x00000002ffffffff, with the serial
// still intact. The serial keeps equal item numbers in two Edits apart.
juce::int64 PluginInstanceWrapper::makePluginID (const Edit& edit, int itemNumber) noexcept
{
    // Both halves as unsigned: a negative item number must not spill into the Edit's half.
    return (juce::int64) (((juce::uint64) (juce::uint32) edit.getInstanceSerial() << 32)
                          | (juce::uint64) (juce::uint32) itemNumber);
}

PluginInstanceWrapper::PluginInstanceWrapper (AudioFilter& o, bool loadInProcess, const juce::PluginDescription& description,
                                              double sampleRate, int blockSize, juce::String& errorMessage)
    : owner (o),
      pluginID (makePluginID (o.getEdit(), o.getID().getItemNumber())),
      processManager (PluginProcessManager::getShared())
{
    if (loadInProcess)
        instance = createLocalInstance (description, sampleRate, blockSize, errorMessage);
    else
        processManager->createPlugin (description, blockSize, errorMessage, sampleRate, pluginID, owner);

    // This comes last because registering goes through addListener, which chooses between the
    // instance and the manager by whether instance is set. After a failed local load it therefore
    // registers with the manager.
    changeListener = std::make_unique<ProcessorChangedManager> (*this);
}

PluginInstanceWrapper::PluginInstanceWrapper (AudioFilter& o, std::unique_ptr<juce::AudioPluginInstance> local)
    : owner (o),
      pluginID (makePluginID (o.getEdit(), o.getID().getItemNumber())),
      instance (std::move (local)),
      processManager (PluginProcessManager::getShared())
{
    changeListener = std::make_unique<ProcessorChangedManager> (*this);
}

PluginInstanceWrapper::~PluginInstanceWrapper()
{
    // The listener must go first: its destructor calls removeListener, which needs instance still
    // in place to reach the object it was registered with. Once instance has been moved away, the
    // call would go to the manager instead.
    changeListener.reset();
    processManager->removePlugin (pluginID);

    if (instance != nullptr)
    {
        // This one tears down badly when it outlives its host objects.
        if (instance->getName().containsIgnoreCase ("Melodyne"))
            instance.reset();
        else
            AsyncPluginDeleter::getInstance()->deleteLater (std::move (instance));
    }

    // The wrapper's hold on the shared manager is dropped last, after removePlugin and the
    // listener's removal have used it.
    processManager.reset();
}

// For an instance outside this process the manager is asked each time, so the answer can change
// during the wrapper's life.
bool PluginInstanceWrapper::isLoaded() const
{
    return instance != nullptr || processManager->isPluginInChildProcess (pluginID);
}

//==============================================================================
juce::String PluginInstanceWrapper::getName() const
{
    return instance != nullptr ? instance->getName() : juce::String();
}

void PluginInstanceWrapper::prepareToPlay (double sampleRate, int blockSize)
{
    // Counted even without an instance, so callers can pair their calls without asking whether
    // loading worked.
    ++prepareCount;

    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);
}

void PluginInstanceWrapper::releaseResources()
{
    // A release too many stops here. After two prepares and three releases, the first two reach
    // the instance and the third does nothing, so the count never drops below zero.
    if (prepareCount <= 0)
        return;

    --prepareCount;

    if (instance != nullptr)
        instance->releaseResources();
}

// Without a local instance both buffers are left exactly as the caller passed them; they are not
// cleared.
void PluginInstanceWrapper::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (instance != nullptr)
        instance->processBlock (audio, midi);
}

int PluginInstanceWrapper::getTotalNumInputChannels() const
{
    return instance != nullptr ? instance->getTotalNumInputChannels() : 0;
}

int PluginInstanceWrapper::getTotalNumOutputChannels() const
{
    return instance != nullptr ? instance->getTotalNumOutputChannels() : 0;
}

juce::String PluginInstanceWrapper::getBusChannelName (const juce::Array<juce::AudioProcessor::Bus*>& buses, int channel)
{
    if (buses.isEmpty())
        return {};

    const auto layout = buses.getFirst()->getCurrentLayout();
    return juce::AudioChannelSet::getChannelTypeName (layout.getTypeOfChannel (channel));
}

juce::String PluginInstanceWrapper::getInputChannelName (int channel) const
{
    return instance != nullptr ? getBusChannelName (getBuses (*instance, true), channel) : juce::String();
}

juce::String PluginInstanceWrapper::getOutputChannelName (int channel) const
{
    return instance != nullptr ? getBusChannelName (getBuses (*instance, false), channel) : juce::String();
}

bool PluginInstanceWrapper::hasInactiveAuxiliaryInput() const
{
    if (instance == nullptr)
        return false;

    // Bus 0 is the main input, so the search starts at 1 and a module with a single input bus
    // gives false.
    for (int i = 1; i < instance->getBusCount (true); ++i)
        if (! instance->getBus (true, i)->isEnabled())
            return true;

    return false;
}

bool PluginInstanceWrapper::setAuxiliaryInputsEnabled (bool shouldBeEnabled)
{
    if (instance == nullptr)
        return false;

    // This is a copy: editing it changes nothing in the instance until setBusesLayout below, and
    // the main input and the outputs keep their present layouts.
    auto layout = instance->getBusesLayout();

    for (int i = 1; i < layout.inputBuses.size(); ++i)
        layout.inputBuses.getReference (i) = shouldBeEnabled ? instance->getBus (true, i)->getLastEnabledLayout()
                                                             : juce::AudioChannelSet::disabled();

    // Asking for the state already in force succeeds here, without interrupting a prepared
    // instance.
    if (layout == instance->getBusesLayout())
        return true;

    // A VST3 module only takes a new layout while inactive.
    const bool wasPrepared = prepareCount > 0;
    // Both values are read before the release so that the instance is prepared again exactly as it
    // was.
    const auto sampleRate = instance->getSampleRate();
    const auto blockSize = instance->getBlockSize();

    // The instance is called directly, not through this class's releaseResources, so prepareCount
    // still matches the callers' own pairs afterwards.
    if (wasPrepared)
        instance->releaseResources();

    const bool applied = instance->setBusesLayout (layout);

    // Done even when the layout was refused, because the instance was released above and its
    // callers still count on it being prepared.
    if (wasPrepared)
        instance->prepareToPlay (sampleRate, blockSize);

    return applied;
}

int PluginInstanceWrapper::getReportedLatencySamples() const
{
    return instance != nullptr ? instance->getLatencySamples() : 0;
}

int PluginInstanceWrapper::getLatencySamples() const
{
    if (instance == nullptr)
        return 0;

    const auto rate = instance->getSampleRate();
    // At 44100 Hz the limit is 441000 samples; an instance with no rate yet is taken as 48000 Hz,
    // giving 480000. Capping the rate at 768000 keeps the product at 7680000 or less, which fits
    // an int however large a rate is reported.
    const auto limit = (int) (maxLatencySeconds * (rate > 0.0 ? juce::jmin (rate, 768000.0) : 48000.0));
    // A negative report becomes 0, and a report of 600000 at 44100 Hz becomes 441000.
    return juce::jlimit (0, limit, instance->getLatencySamples());
}

double PluginInstanceWrapper::getTailLengthSeconds() const
{
    return instance != nullptr ? instance->getTailLengthSeconds() : 0.0;
}

bool PluginInstanceWrapper::acceptsMidi() const
{
    return instance != nullptr && instance->acceptsMidi();
}

bool PluginInstanceWrapper::producesMidi() const
{
    return instance != nullptr && instance->producesMidi();
}

void PluginInstanceWrapper::suspendProcessing (bool shouldBeSuspended)
{
    if (instance != nullptr)
        instance->suspendProcessing (shouldBeSuspended);
}

void PluginInstanceWrapper::reset()
{
    if (instance != nullptr)
        instance->reset();
}

void PluginInstanceWrapper::setNonRealtime (bool isNonRealtime)
{
    if (instance != nullptr)
        instance->setNonRealtime (isNonRealtime);
}

//==============================================================================
juce::AudioProcessorParameter* PluginInstanceWrapper::findParameter (int index) const
{
    // The index check for all the parameter methods below sits in this function: a missing
    // instance, a negative index and one past the end all give null, which they turn into an empty
    // text, 0, false or no action.
    if (instance == nullptr)
        return nullptr;

    const auto& parameters = instance->getParameters();
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index) : nullptr;
}

int PluginInstanceWrapper::getNumParameters() const
{
    return instance != nullptr ? instance->getParameters().size() : 0;
}

juce::String PluginInstanceWrapper::getParameterName (int index) const
{
    auto* p = findParameter (index);
    return p != nullptr ? p->getName (1024) : juce::String();
}

float PluginInstanceWrapper::getParameter (int index) const
{
    auto* p = findParameter (index);
    return p != nullptr ? p->getValue() : 0.0f;
}

juce::String PluginInstanceWrapper::getParameterText (int index) const
{
    auto* p = findParameter (index);
    return p != nullptr ? p->getCurrentValueAsText() : juce::String();
}

juce::String PluginInstanceWrapper::getParameterLabel (int index) const
{
    auto* p = findParameter (index);
    return p != nullptr ? p->getLabel() : juce::String();
}

bool PluginInstanceWrapper::isParameterAutomatable (int index) const
{
    auto* p = findParameter (index);
    return p != nullptr && p->isAutomatable();
}

void PluginInstanceWrapper::setParameter (int index, float value)
{
    // Uses setValue, not setValueNotifyingHost, so a value set by the host is not announced back
    // to its listeners as a change made by the plug-in.
    if (auto* p = findParameter (index))
        p->setValue (value);
}

void PluginInstanceWrapper::beginParameterChangeGesture (int index)
{
    // Each begin needs its matching end on the same index; the toolkit asserts in debug builds
    // when a gesture is started twice or ended without a start.
    if (auto* p = findParameter (index))
        p->beginChangeGesture();
}

void PluginInstanceWrapper::endParameterChangeGesture (int index)
{
    if (auto* p = findParameter (index))
        p->endChangeGesture();
}

int PluginInstanceWrapper::getNumPrograms() const
{
    return instance != nullptr ? instance->getNumPrograms() : 0;
}

int PluginInstanceWrapper::getCurrentProgram() const
{
    return instance != nullptr ? instance->getCurrentProgram() : 0;
}

void PluginInstanceWrapper::setCurrentProgram (int index)
{
    // Unlike a parameter index, a program index is passed on as given here and in the two name
    // methods, so callers keep it within 0 ... getNumPrograms() - 1.
    if (instance != nullptr)
        instance->setCurrentProgram (index);
}

juce::String PluginInstanceWrapper::getProgramName (int index) const
{
    return instance != nullptr ? instance->getProgramName (index) : juce::String();
}

void PluginInstanceWrapper::changeProgramName (int index, const juce::String& name)
{
    if (instance != nullptr)
        instance->changeProgramName (index, name);
}

void PluginInstanceWrapper::getStateInformation (juce::MemoryBlock& block) const
{
    // Without an instance the block keeps whatever it held, so a caller that reuses one should
    // empty it first.
    if (instance != nullptr)
        instance->getStateInformation (block);
}

void PluginInstanceWrapper::setStateInformation (const void* data, int size)
{
    // Empty or null data is dropped here, so a plug-in without saved state keeps its own defaults.
    if (instance != nullptr && data != nullptr && size > 0)
        instance->setStateInformation (data, size);
}

juce::PluginDescription PluginInstanceWrapper::getPluginDescription() const
{
    return instance != nullptr ? instance->getPluginDescription() : juce::PluginDescription();
}

std::unique_ptr<juce::XmlElement> PluginInstanceWrapper::getVSTXml() const
{
    if (instance == nullptr)
        return {};

    // Beside the module, as the toolkit's VST2 format looks for it; a file far bigger than any
    // real one is not read at all.
    constexpr juce::int64 maxFileSize = 8 * 1024 * 1024;
    const auto module = instance->getPluginDescription().fileOrIdentifier;

    // An LV2 plug-in is identified by a URI rather than a path, so it ends here with null.
    if (! juce::File::isAbsolutePath (module))
        return {};

    // The extension is replaced, not appended: "/x/Synth.vst3" leads to "/x/Synth.vstxml".
    const auto file = juce::File (module).withFileExtension ("vstxml");

    if (! file.existsAsFile() || file.getSize() > maxFileSize)
        return {};

    const auto text = file.loadFileAsString();
    // Nesting is checked on the raw text first because the parser recurses for each level, and
    // very deep input could exhaust the stack. Malformed XML also gives null.
    return VSTXML::isWithinNestingLimit (text) ? juce::parseXML (text) : nullptr;
}

bool PluginInstanceWrapper::loadFromFxbData (const void*, size_t)
{
    return false;
}

bool PluginInstanceWrapper::saveToFxbData (juce::MemoryBlock&, bool)
{
    return false;
}

void PluginInstanceWrapper::setExtraFunctions (std::unique_ptr<ExtraVSTCallbacks> callbacks)
{
    // The same test on instance picks the store here and in getExtraFunctions, so what is set can
    // be found again. The previous local object is destroyed by this assignment, which ends any
    // pointer handed out earlier.
    if (instance != nullptr)
        localExtraFunctions = std::move (callbacks);
    else
        processManager->setExtraFunctions (pluginID, std::move (callbacks));
}

ExtraVSTCallbacks* PluginInstanceWrapper::getExtraFunctions() const
{
    return instance != nullptr ? localExtraFunctions.get() : processManager->getExtraFunctions (pluginID);
}

void PluginInstanceWrapper::setPlayHead (juce::AudioPlayHead* playHead)
{
    // The play head is not owned by the instance, which keeps the bare pointer; the caller must
    // keep it alive or set another, or null, before it goes.
    if (instance != nullptr)
        instance->setPlayHead (playHead);
    else
        processManager->setPlayHead (pluginID, playHead);
}

void PluginInstanceWrapper::addListener (juce::AudioProcessorListener* listener)
{
    if (listener == nullptr)
        return;

    if (instance != nullptr)
        instance->addListener (listener);
    else
        processManager->addListener (pluginID, listener);
}

void PluginInstanceWrapper::removeListener (juce::AudioProcessorListener* listener)
{
    if (instance != nullptr)
        instance->removeListener (listener);
    else
        processManager->removeListener (pluginID, listener);
}

//==============================================================================
PluginInstanceWrapper::ProcessorChangedManager::ProcessorChangedManager (PluginInstanceWrapper& w)
    : wrapper (w)
{
    // The first weak reference to an object creates its shared holder, which is not thread-safe.
    // Making it here, before the listener is registered, leaves other threads only a copy to take.
    selfReference = this;
    wrapper.addListener (this);
}

PluginInstanceWrapper::ProcessorChangedManager::~ProcessorChangedManager()
{
    // Cleared before anything else is torn down, so a change already posted to the message thread
    // finds null and does nothing.
    masterReference.clear();
    wrapper.removeListener (this);
}

void PluginInstanceWrapper::ProcessorChangedManager::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    // Instances may report from their own threads; the Edit belongs to the message thread.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The lambda holds a weak reference rather than this, since the wrapper may be destroyed
        // before the message is delivered.
        juce::MessageManager::callAsync ([self = selfReference]
        {
            // The check holds for the whole call, because the wrapper is destroyed on this same
            // message thread and so cannot vanish in between.
            if (auto* manager = self.get())
                manager->handleChange();
        });
        return;
    }

    handleChange();
}

void PluginInstanceWrapper::ProcessorChangedManager::handleChange()
{
    auto& filter = wrapper.owner;

    // The wrapper's figure is the limited one: at 44100 Hz, reports of 600000 and 700000 both read
    // as 441000, so moving between them does not by itself ask for a new graph.
    if (filter.getLatencySamples() != wrapper.getLatencySamples())
        filter.getEdit().getTransport().releaseGraphWhenStopped();

    // Null when the plug-in runs in the hosting child or failed to load; the owner is still marked
    // changed below.
    if (auto* local = wrapper.getLocalInstance())
        local->refreshParameterList();

    filter.markChanged();
}

} // namespace fervaline_engine
