#pragma once

#include "fervaline_AraApi.h"
#include "../vst/fervaline_VSTPlugin.h"

#include <mutex>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The process-wide door to the ARA plug-in: opens one instance of the first usable Melodyne
    in the known list to get its ARA factory, initialises ARA once with the assert function,
    and makes further instances for Edits and binds them to their document controllers.

    Without a qualifying plug-in, or with one whose factory cannot stretch (both time-stretch
    transformations), there is no factory and every document request ends without a document.

    Made on first use under a lock; deleted by shutdown() at application shut-down (tests call it
    too), else with the other objects deleted at shut-down. Message thread.
*/
class MelodyneInstanceFactory  : private juce::DeletedAtShutdown
{
public:
    /** The factory, made on first use. */
    static MelodyneInstanceFactory& getInstance();

    /** Uninitialises ARA when it was initialised and deletes the factory. */
    static void shutdown();

    ~MelodyneInstanceFactory() override;

    /** The plug-in's ARA factory; null when ARA is unusable. */
    const ARA::ARAFactory* getFactory() const noexcept     { return factory; }

    //==============================================================================
    /** One plug-in instance bound (or being bound) to one document controller. */
    struct Binding
    {
        Binding() = default;

        VSTPlugin::Ptr plugin;
        const ARA::ARAFactory* factory = nullptr;
        const ARA::ARAPlugInExtensionInstance* extensionInstance = nullptr;   // null until bound
        ARA::EntryPointPtr entryPoint;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Binding)
    };

    /** A new plug-in of the factory's kind for the Edit, loaded; null without an instance here
        or when the new one does not load. */
    VSTPlugin::Ptr createPlugin (Edit&);

    /** The plug-in bound to the controller as its playback renderer, or null (nothing kept). */
    std::unique_ptr<Binding> bindToDocument (VSTPlugin&, ARA::ARADocumentControllerRef);

    /** Binds the record's plug-in to the controller; false for an unset controller, a plug-in
        that is not a VST3 loaded here, or a plug-in that refuses. */
    static bool setExtensionInstance (Binding&, ARA::ARADocumentControllerRef);

private:
    MelodyneInstanceFactory();

    const ARA::ARAFactory* factory = nullptr;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    static inline std::mutex creationLock;
    static inline MelodyneInstanceFactory* theFactory = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MelodyneInstanceFactory)
};

/** The first Melodyne of the known list that is a VST3 and opens at 44100 Hz with blocks of
    512, or null. */
std::unique_ptr<juce::AudioPluginInstance> createMelodynePlugin();

} // namespace fervaline_engine
