#pragma once

#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_SettingKeys.h"
#include "../utilities/fervaline_SingletonHolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The process-wide plug-in manager: turns a FILTER node's "type" into a live plug-in of the
    right class, knows the built-in types, the hosted plug-in formats (VST3 and LV2) and the list of
    known hosted plug-ins, which it keeps in the engine setting "knownPluginList" and rewrites
    at every change of the list. It also reads and writes the plug-in window settings.

    Made on first use and initialised once at start-up ("Initialising plugins..."); deleted at
    shut-down (re-created when asked for again, as tests do). Creation runs on the message thread
    or inside an Edit's plug-in cache lock; the manager itself takes no lock for it.
*/
class FilterManager  : public juce::DeletedAtShutdown,
                       private juce::ChangeListener
{
public:
    FERVALINE_DECLARE_SINGLETON (FilterManager, SingletonPolicy::createdOnce)

    ~FilterManager() override;

    //==============================================================================
    /** Makes the plug-ins of one built-in type id. */
    struct BuiltInType
    {
        explicit BuiltInType (const juce::String& typeID)  : type (typeID) {}
        virtual ~BuiltInType() = default;

        /** A new plug-in on the info's node, or null. */
        virtual AudioFilter::Ptr create (const FilterCreationInfo&) = 0;

        const juce::String type;

        JUCE_DECLARE_NON_COPYABLE (BuiltInType)
    };

    /** The creation object of one built-in class, whose static getPluginName() is its type id. */
    template <typename FilterClass>
    struct BuiltInTypeBase  : public BuiltInType
    {
        BuiltInTypeBase()  : BuiltInType (FilterClass::getPluginName()) {}

        AudioFilter::Ptr create (const FilterCreationInfo& info) override   { return new FilterClass (info); }
    };

    /** The built-in type ids in the order they are registered; each built-in class, once it
        exists, is registered by initialise() at its place in this order. */
    static juce::StringArray getBuiltInTypeOrder();

    /** True when a plug-in that can stretch clips through ARA (findMelodynePlugins) is in the
        known list of the manager, when it exists. The stretch-mode lists offer mode 5 only then. */
    static bool isAraStretchPluginKnown();

    /** The known plug-ins that can stretch clips through ARA: a name holding "Melodyne" (any
        case) and isUsableMelodyneVersion, in the list's order. */
    juce::Array<juce::PluginDescription> findMelodynePlugins() const;

    /** A version text that, trimmed, without its "V"s and cut before the first ".", reads as an
        integer above 1 ("2.1.0" and "V2" do, "V1.2" does not). */
    static bool isUsableMelodyneVersion (const juce::String& version);

    /** Registers the built-in types (once per manager), adds the formats, installs the scanner
        when scanning runs in a child process, reads the known list and starts saving it. */
    void initialise();
    bool isInitialised() const noexcept                 { return initialised; }

    /** Appends a creation object to the registry; the first registered for a type id wins.
        Registration belongs to start-up: the registry is read without a lock afterwards. */
    void addBuiltInType (std::unique_ptr<BuiltInType>);

    /** The registered type ids, in registration order. */
    juce::StringArray getRegisteredBuiltInTypes() const;

    /** True for a type this engine has an id for but no class yet (the built-ins not
        registered): its nodes are kept without an object and without an error. */
    bool isTypeAwaitingItsClass (const juce::String& type) const;

    //==============================================================================
    /** The plug-in for an existing FILTER node, by its exact "type"; null when no class makes
        that type, with an error line unless the type is only awaiting its class. */
    AudioFilter::Ptr createFilter (Edit&, const juce::ValueTree& state);

    /** A new plug-in on a new node, for insertion; the type is compared ignoring case. Null
        when nothing makes it. The node is not in any chain yet. */
    AudioFilter::Ptr createNewFilter (Edit&, const juce::String& type, const juce::PluginDescription&);

    //==============================================================================
    juce::KnownPluginList& getKnownPluginList() noexcept                 { return knownPluginList; }
    juce::AudioPluginFormatManager& getFormatManager() noexcept          { return formatManager; }

    static const EngineSetting& getKnownPluginListKey()                  { return SettingKeys::knownPluginList; }

    /** Called after a scan has ended, when set. */
    std::function<void()> onScanFinished;

    /** Makes a new rack type of the Edit from the application's rack preset with that index
        (the chooser's "rackpreset::n", n from 0), or null; installed by the application, which
        keeps the preset library. Message thread. */
    std::function<juce::ReferenceCountedObjectPtr<RackFilterType> (Edit&, int presetIndex)> rackPresetMaker;

    /** Makes the scanner that runs scans in a child process; installed by the scanning code. */
    using ScannerFactory = std::function<std::unique_ptr<juce::KnownPluginList::CustomScanner>()>;
    void setScannerFactory (ScannerFactory);

    /** The user setting "useSeparateProcessForScanning" (default on). */
    static bool useSeparateProcessForScanning();

    /** Writes the setting, then installs a fresh scanner: the factory's (on) or an InProcessScanner (off). */
    void setUseSeparateProcessForScanning (bool);

    /** The user setting "numThreadsForPluginScanning": how many files the scanning page scans
        at once, from 1 to the number of processor cores (read and written clamped). */
    static int getNumScanThreads();
    static void setNumScanThreads (int);

    /** "filterGui": whether plug-in windows start locked. */
    static bool showFilterGui();
    static void setShowFilterGui (bool);

    /** "windowsDoubleClick": whether plug-in windows open on a double-click only. */
    static bool openPluginWindowsOnDoubleClick();
    static void setOpenPluginWindowsOnDoubleClick (bool);

    //==============================================================================
    /** Gives every FILTER element at the top of pasted material a new "id"; a FILTER inside
        another keeps its own. */
    static void assignNewIDsToFilters (juce::XmlElement&);
    static void assignNewIDsToFilterTree (juce::ValueTree&, juce::UndoManager*);

private:
    //==============================================================================
    FilterManager();

    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPluginList;
    ScannerFactory scannerFactory;
    juce::CriticalSection registryLock;
    std::vector<std::unique_ptr<BuiltInType>> builtInTypes;
    std::atomic<bool> builtInTypesRegistered { false };    // set once, under registryLock, by the thread that registers
    bool initialised = false;

    void registerBuiltInTypes();
    void installScanner (bool useChildProcess);
    void restoreKnownPluginList();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    BuiltInType* findBuiltInType (const juce::String& type, bool ignoreCase, int startIndex, int& foundIndex) const;

    AudioFilter::Ptr createVSTFilter (const FilterCreationInfo&);

    AudioFilter::Ptr createRackFilter (const FilterCreationInfo&);

    /** The description's identifier ends in a number n: "rackpreset::" with n below 0 makes
        a new empty rack type, from 0 asks rackPresetMaker, any other identifier names the
        Edit's rack type at index n. */
    AudioFilter::Ptr createNewRackFilter (Edit&, const juce::PluginDescription&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterManager)
};

} // namespace fervaline_engine
