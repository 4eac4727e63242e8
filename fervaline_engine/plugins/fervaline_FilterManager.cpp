/*
 * Turns plug-in type ids into live plug-in objects, and keeps the registry, scanner and known list
 * that this needs. A saved node goes through createFilter, which matches its type exactly; an
 * insertion goes through createNewFilter, which ignores case and builds the node itself. Both
 * register the built-in types first, so they work before initialise() has run, whereas the hosted
 * formats and the saved list arrive only with initialise(). From then on the change callback
 * writes the known list back to the engine setting. Most preference functions go straight to the
 * user settings and keep no copy in the manager.
 */
#include "fervaline_FilterManager.h"
#include "fervaline_KnownPluginListXml.h"
#include "fervaline_RackFilterTypeList.h"
#include "../utilities/fervaline_StretchModes.h"
#include "racks/fervaline_RackFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "vst/fervaline_CustomScanner.h"
#include "vst/fervaline_HostedPluginFormats.h"
#include "fervaline_LevelMeterFilter.h"
#include "fervaline_VcaFilter.h"
#include "fervaline_VolumeAndPanFilter.h"
#include "fervaline_EqualiserFilter.h"
#include "fervaline_CompressorFilter.h"
#include "fervaline_ReverbFilter.h"
#include "fervaline_ChorusFilter.h"
#include "fervaline_DelayFilter.h"
#include "fervaline_PhaserFilter.h"
#include "fervaline_PitchShiftFilter.h"
#include "fervaline_LowPassFilter.h"
#include "fervaline_SamplerFilter.h"
#include "fervaline_MidiModifierFilter.h"
#include "fervaline_MidiPatchBayFilter.h"
#include "fervaline_PatchBayFilter.h"
#include "fervaline_AuxSendFilter.h"
#include "fervaline_AuxReturnFilter.h"
#include "fervaline_TextFilter.h"
#include "fervaline_FreezePointFilter.h"
#include "fervaline_InsertFilter.h"
#include "rewire/fervaline_ReWireFilter.h"
#include "vst/fervaline_AsyncPluginDeleter.h"
#include "vst/fervaline_VSTPlugin.h"
#include "../utilities/fervaline_ApplicationServices.h"
#include "../utilities/fervaline_CrashTracer.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_PropsFileHolder.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_OutsideXml.h"
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

FilterManager::FilterManager()
{
    // Only stored here: installScanner calls it each time a child-process scanner is wanted, so
    // every installation gets its own scanner and options.
    scannerFactory = []
    {
        CustomScanner::Options options;

        // The folders the Plugins page last had the format search, where the toolkit's list
        // page keeps them.
        options.searchPathFor = [] (juce::AudioPluginFormat& format)
        {
            // Looks the settings holder up at the time of the search and never creates it; without
            // one the search path is simply empty.
            auto* holder = GlobalFunctions::PropsFileHolder::getInstanceWithoutCreating();
            return holder != nullptr ? juce::PluginListComponent::getLastSearchPath (holder->getPropertiesFile(), format).toString()
                                     : juce::String();
        };

        return std::make_unique<CustomScanner> (std::move (options));
    };
    // A static function is handed over rather than a lambda holding this manager, so the check
    // stays callable after the manager has been deleted and made again.
    setMelodyneAvailabilityCheck (&FilterManager::isAraStretchPluginKnown);
}

bool FilterManager::isAraStretchPluginKnown()
{
    // Asking must not bring the manager into being, so a missing manager counts as no plug-in
    // found. The list is searched afresh on each call and follows scans without any cached answer.
    if (auto* manager = getInstanceWithoutCreating())
        return ! manager->findMelodynePlugins().isEmpty();

    return false;
}

juce::Array<juce::PluginDescription> FilterManager::findMelodynePlugins() const
{
    juce::Array<juce::PluginDescription> found;

    for (const auto& type : knownPluginList.getTypes())
        if (type.name.containsIgnoreCase ("Melodyne") && isUsableMelodyneVersion (type.version))
            found.add (type);

    return found;
}

bool FilterManager::isUsableMelodyneVersion (const juce::String& version)
{
    // "V 2.1" loses its V, is cut to " 2" and trimmed to "2", which passes. An empty version reads
    // as 0 and is refused.
    auto major = version.trim().removeCharacters ("V").upToFirstOccurrenceOf (".", false, false).trim();
    return major.getLargeIntValue() > 1;
}

FilterManager::~FilterManager()
{
    // Released instances still waiting for their deletion go before the formats that made them.
    AsyncPluginDeleter::shutdown();
    // Harmless when initialise() never ran and the listener was never added.
    knownPluginList.removeChangeListener (this);
    clearSingletonInstance();
}

//==============================================================================
juce::StringArray FilterManager::getBuiltInTypeOrder()
{
    // Also serves isTypeAwaitingItsClass as the set of ids the engine knows, so an id listed here
    // without a registered class makes createFilter return null silently instead of logging. "vst"
    // and "rack" are absent because the create functions handle them before searching the
    // registry.
    return { "volume", "vca", "level", "4bandEq", "reverb", "compressor", "chorus", "delay",
             "phaser", "pitchShifter", "lowpass", "sampler", "midiModifier", "midipatchbay",
             "patchbay", "auxsend", "auxreturn", "text", "freezePoint", "insert", "ReWire" };
}

void FilterManager::registerBuiltInTypes()
{
    // Edits loading on pool threads may get here together when start-up was skipped.
    if (builtInTypesRegistered.load (std::memory_order_acquire))
        return;

    // The flag is tested again under the lock: a thread that waited here while another registered
    // the types must not append a second set.
    const juce::ScopedLock sl (registryLock);

    if (builtInTypesRegistered.load (std::memory_order_relaxed))
        return;

    // Static registration does not survive a static library: each built-in is added here
    // explicitly, in the order of getBuiltInTypeOrder().
    addBuiltInType (std::make_unique<BuiltInTypeBase<VolumeAndPanFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<VcaFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<LevelMeterFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<EqualiserFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<ReverbFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<CompressorFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<ChorusFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<DelayFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<PhaserFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<PitchShiftFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<LowPassFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<SamplerFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<MidiModifierFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<MidiPatchBayFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<PatchBayFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<AuxSendFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<AuxReturnFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<TextFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<FreezePointFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<InsertFilter>>());
    addBuiltInType (std::make_unique<BuiltInTypeBase<ReWireFilter>>());

    // Set last and with release order, so a thread that sees true in the unlocked test above also
    // sees the completed registry.
    builtInTypesRegistered.store (true, std::memory_order_release);
}

void FilterManager::initialise()
{
    FERVALINE_CRASH_TRACER

    registerBuiltInTypes();

    // Later calls stop here, otherwise the formats would be added to the format manager again.
    if (initialised)
        return;

    initialised = true;

    addHostedPluginFormats (formatManager);

    // With the setting off nothing is installed here, and the list keeps its own default way of
    // scanning until setScannerFactory or setUseSeparateProcessForScanning installs one.
    if (useSeparateProcessForScanning())
        installScanner (true);

    restoreKnownPluginList();
    // Listening starts after the restore, so reading the stored list does not itself cause it to
    // be saved again.
    knownPluginList.addChangeListener (this);
}

void FilterManager::addBuiltInType (std::unique_ptr<BuiltInType> type)
{
    // registerBuiltInTypes already holds this lock when it calls here; that works because a JUCE
    // CriticalSection can be entered again by the same thread.
    const juce::ScopedLock sl (registryLock);

    if (type != nullptr)
        builtInTypes.push_back (std::move (type));
}

juce::StringArray FilterManager::getRegisteredBuiltInTypes() const
{
    juce::StringArray ids;

    for (auto& t : builtInTypes)
        ids.add (t->type);

    return ids;
}

// Searches from startIndex to the end and reports where it stopped, so a caller can resume at
// foundIndex + 1. When nothing matches, foundIndex is -1 and the result is null. The registry
// keeps ownership of the returned object.
FilterManager::BuiltInType* FilterManager::findBuiltInType (const juce::String& type, bool ignoreCase,
                                                           int startIndex, int& foundIndex) const
{
    for (int i = startIndex; i < (int) builtInTypes.size(); ++i)
    {
        auto& t = builtInTypes[(size_t) i];

        if (ignoreCase ? t->type.equalsIgnoreCase (type) : t->type == type)
        {
            foundIndex = i;
            return t.get();
        }
    }

    foundIndex = -1;
    return nullptr;
}

bool FilterManager::isTypeAwaitingItsClass (const juce::String& type) const
{
    int index = -1;

    // Both comparisons respect case, as createFilter does: "4bandEq" without a class counts as
    // awaiting, while "4bandeq" is an unknown type and gets logged.
    return (getBuiltInTypeOrder().contains (type, false) && findBuiltInType (type, false, 0, index) == nullptr);
}

//==============================================================================
AudioFilter::Ptr FilterManager::createFilter (Edit& edit, const juce::ValueTree& state)
{
    FERVALINE_CRASH_TRACER

    // Tools and tests that open an Edit without the application's start-up still get the
    // built-in types.
    registerBuiltInTypes();

    auto type = state[IDs::type].toString();
    // The ValueTree is a shared handle, so the plug-in works on the caller's own node and not on a
    // copy. The flags mark it as restored, not new, and to be loaded in process.
    FilterCreationInfo info { edit, state, false, true };
    AudioFilter::Ptr result;

    if (type == "vst")
        result = createVSTFilter (info);
    else if (type == "rack")
        result = createRackFilter (info);

    // Reached for types other than "vst" and "rack", since those two branches always yield an
    // object.
    if (result == nullptr)
    {
        int index = -1;

        if (auto* builtIn = findBuiltInType (type, false, 0, index))
            result = builtIn->create (info);
    }

    // The application gets its chance only after the built-in types, so it can supply unknown
    // types but cannot replace a built-in that was created successfully.
    if (result == nullptr)
        result = ApplicationServices::get().createFallbackFilter (info);

    if (result == nullptr && ! isTypeAwaitingItsClass (type))
        logError ("Failed to create plugin: " + type);

    return result;
}

AudioFilter::Ptr FilterManager::createNewFilter (Edit& edit, const juce::String& type,
                                                 const juce::PluginDescription& description)
{
    FERVALINE_CRASH_TRACER

    registerBuiltInTypes();

    if (type.equalsIgnoreCase (VSTPlugin::getPluginName()))
        return createVSTFilter ({ edit, VSTPlugin::createState (description), true, true });

    // A rack that cannot be made falls through to the registry search, which ends in null unless a
    // type with that id has been registered.
    if (type.equalsIgnoreCase ("rack"))
        if (auto rack = createNewRackFilter (edit, description))
            return rack;

    // Tries each registered type whose id matches, moving on when one declines by returning null.
    // The index starts at -1 so that the first search begins at 0; the start position is passed by
    // value, so updating index through the reference does not disturb it.
    for (int index = -1;;)
    {
        auto* builtIn = findBuiltInType (type, true, index + 1, index);

        if (builtIn == nullptr)
            return {};

        juce::ValueTree v (IDs::FILTER);
        // Stores the registered spelling, not the requested one: if "lowpass" is registered,
        // asking for "LowPass" still writes "lowpass". Without this the exact comparison in
        // createFilter would not find the type when the node is restored.
        v.setProperty (IDs::type, builtIn->type, nullptr);

        if (auto f = builtIn->create ({ edit, v, true, true }))
            return f;
    }
}

AudioFilter::Ptr FilterManager::createVSTFilter (const FilterCreationInfo& info)
{
    return new VSTPlugin (info);
}

AudioFilter::Ptr FilterManager::createRackFilter (const FilterCreationInfo& info)
{
    return new RackFilter (info);
}

AudioFilter::Ptr FilterManager::createNewRackFilter (Edit& edit, const juce::PluginDescription& description)
{
    // Takes the trailing run of digits and hyphens as the number. "rackpreset::-1" gives "-1" and
    // so a new empty rack, while "rackpreset::3" gives 3 and asks for preset 3. With no digits at
    // the end the text is empty and n is 0.
    const auto identifier = description.fileOrIdentifier;
    auto digits = identifier.getLastCharacters (identifier.length() - identifier.trimCharactersAtEnd ("-0123456789").length());
    const int n = digits.getIntValue();
    RackFilterType::Ptr rack;

    if (! identifier.startsWith ("rackpreset::"))
        rack = edit.getRackList().getRackType (n);
    else if (n < 0)
        rack = edit.getRackList().addNewRack();
    else if (rackPresetMaker != nullptr)
        rack = rackPresetMaker (edit, n);

    // Covers a preset number with no rackPresetMaker installed as well as a rack that was not
    // found or made; the state below must be built from an existing rack type.
    if (rack == nullptr)
        return {};

    return new RackFilter ({ edit, RackFilter::createStateFor (rack.get()), true, true });
}

//==============================================================================
void FilterManager::restoreKnownPluginList()
{
    // Nothing stored, as on a first run, is not an error and leaves the list empty without a log
    // line.
    auto stored = GlobalFunctions::getSettingValue (getKnownPluginListKey()).toString();

    if (stored.isEmpty())
        return;

    // The toolkit's parser forgives a list cut short (no closing tag): such a list is reported,
    // not half-read.
    juce::String error;
    auto xml = OutsideXml::parseXml (stored, error);
    auto text = stored.trimEnd();
    // An empty list may be written as a single self-closing tag, which is accepted only if the
    // root has no children. A list cut off just after a child element also ends in "/>", but its
    // root then has a child, so it is refused.
    auto isClosed = text.endsWith ("</KNOWNPLUGINS>")
                     || (xml != nullptr && xml->getNumChildElements() == 0 && text.endsWith ("/>"));

    if (xml == nullptr || ! isClosed || error.isNotEmpty() || ! xml->hasTagName ("KNOWNPLUGINS"))
    {
        // The unreadable text is left in the setting here; it is replaced when the list next
        // changes.
        logError ("The stored list of known plug-ins could not be read, so it starts empty");
        return;
    }

    recreateKnownPluginListFromXml (knownPluginList, *xml);
}

void FilterManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto xml = knownPluginList.createXml())
        GlobalFunctions::setXmlSettingValue (getKnownPluginListKey(), *xml);
}

//==============================================================================
void FilterManager::setScannerFactory (ScannerFactory factory)
{
    // Before initialise() the factory is only kept, and initialise() uses it if the setting asks
    // for a child process. Afterwards the scanner is replaced at once, to match the current
    // setting.
    scannerFactory = std::move (factory);

    if (initialised)
        installScanner (useSeparateProcessForScanning());
}

void FilterManager::installScanner (bool useChildProcess)
{
    // Without a factory, scanning falls back to this process even when a child process was
    // requested.
    if (useChildProcess && scannerFactory != nullptr)
        knownPluginList.setCustomScanner (scannerFactory());
    else
        knownPluginList.setCustomScanner (std::make_unique<InProcessScanner>());
}

bool FilterManager::useSeparateProcessForScanning()
{
    return GlobalFunctions::getUserSetting (SettingKeys::useSeparateProcessForScanning);
}

void FilterManager::setUseSeparateProcessForScanning (bool shouldUse)
{
    GlobalFunctions::setUserSetting (SettingKeys::useSeparateProcessForScanning, shouldUse);
    installScanner (shouldUse);
}

static int clampScanThreads (int n)
{
    // On 8 cores, 0 becomes 1 and 12 becomes 8. The inner maximum keeps the upper limit at 1 or
    // more, so the range is never inverted. Reading clamps too, because a stored number may exceed
    // the cores of the present machine.
    return juce::jlimit (1, juce::jmax (1, juce::SystemStats::getNumCpus()), n);
}

int FilterManager::getNumScanThreads()
{
    return clampScanThreads ((int) GlobalFunctions::getUserSetting (SettingKeys::numThreadsForPluginScanning));
}

void FilterManager::setNumScanThreads (int n)
{
    GlobalFunctions::setUserSetting (SettingKeys::numThreadsForPluginScanning, clampScanThreads (n));
}

bool FilterManager::showFilterGui()
{
    return GlobalFunctions::getUserSetting (SettingKeys::filterGui);
}

void FilterManager::setShowFilterGui (bool b)
{
    GlobalFunctions::setUserSetting (SettingKeys::filterGui, b);
}

bool FilterManager::openPluginWindowsOnDoubleClick()
{
    return GlobalFunctions::getUserSetting (SettingKeys::windowsDoubleClick);
}

void FilterManager::setOpenPluginWindowsOnDoubleClick (bool b)
{
    GlobalFunctions::setUserSetting (SettingKeys::windowsDoubleClick, b);
}

//==============================================================================
void FilterManager::assignNewIDsToFilters (juce::XmlElement& xml)
{
    // Recursion goes down through any other elements, whatever their depth, and stops at the first
    // FILTER on each branch. That return is what leaves the ids of nested FILTER elements alone.
    // The tag is compared ignoring case here, whereas the tree version needs the exact type.
    if (xml.getTagName().equalsIgnoreCase (IDs::FILTER.toString()))
    {
        xml.setAttribute (IDs::id, ProjectItemID::createNewID (0).toString());
        return;
    }

    for (auto* child : xml.getChildIterator())
        assignNewIDsToFilters (*child);
}

void FilterManager::assignNewIDsToFilterTree (juce::ValueTree& v, juce::UndoManager* um)
{
    if (v.hasType (IDs::FILTER))
    {
        // With an undo manager each new id becomes an undoable change; with null it is set
        // directly.
        v.setProperty (IDs::id, ProjectItemID::createNewID (0).toString(), um);
        return;
    }

    // Copying the child copies only a handle to the shared node, so the new ids land in the
    // caller's tree.
    for (auto child : v)
        assignNewIDsToFilterTree (child, um);
}

} // namespace fervaline_engine
