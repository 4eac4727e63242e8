/*
 * Opens one VST3 instance to reach the plug-in's ARA factory, and uses that instance's description
 * as the pattern for the plug-ins made for Edits. The constructor keeps either both the instance
 * and an initialised factory or neither, which the other methods rely on. Creating a plug-in and
 * binding it to a document controller are separate steps, and a failure in either gives null. The
 * single object is guarded by a lock that is held while it is constructed, so nothing called from
 * the constructor may ask for the factory again.
 */
#include "fervaline_MelodyneInstanceFactory.h"
#include "fervaline_ARAWrapperFunctions.h"
#include "../fervaline_FilterManager.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    constexpr auto vst3FormatName = "VST3";

    // A variable rather than a direct use of the function, because the ARA configuration takes its
    // address. It needs static storage, as the configuration itself is local to the constructor.
    ARA::ARAAssertFunction assertFunction = araAssertFunction;

    bool canStretch (const ARA::ARAFactory& f) noexcept
    {
        constexpr auto needed = ARA::kARAPlaybackTransformationTimestretch
                                 | ARA::kARAPlaybackTransformationTimestretchReflectingTempo;
        // Both flags must be present: a plug-in that offers only one leaves a masked value
        // different from needed and is refused.
        return (f.supportedPlaybackTransformationFlags & needed) == needed;
    }
}

std::unique_ptr<juce::AudioPluginInstance> createMelodynePlugin()
{
    auto* manager = FilterManager::getInstance();

    for (const auto& description : manager->findMelodynePlugins())
    {
        if (description.pluginFormatName != vst3FormatName)
            continue;

        juce::String error;

        // A plug-in that fails to open is logged and the next one is tried.
        if (auto made = AraApi::get().createInstance (description, 44100.0, 512, error))
            return made;

        if (error.isNotEmpty())
            logError (error);
    }

    return {};
}

//==============================================================================
MelodyneInstanceFactory& MelodyneInstanceFactory::getInstance()
{
    // Two first uses at once would otherwise open the plug-in twice and initialise ARA twice.
    const std::lock_guard<std::mutex> sl (creationLock);

    if (theFactory == nullptr)
        theFactory = new MelodyneInstanceFactory();

    return *theFactory;
}

void MelodyneInstanceFactory::shutdown()
{
    MelodyneInstanceFactory* gone = nullptr;

    {
        const std::lock_guard<std::mutex> sl (creationLock);
        // Only the swap happens under the lock. The destructor takes the same non-recursive mutex,
        // so deleting inside this scope would deadlock.
        std::swap (gone, theFactory);
    }

    delete gone;
}

MelodyneInstanceFactory::MelodyneInstanceFactory()
{
    instance = createMelodynePlugin();

    if (instance != nullptr && instance->getPluginDescription().pluginFormatName == vst3FormatName)
    {
        if (auto entryPoint = AraApi::get().queryEntryPoint (*instance))
            factory = entryPoint->getFactory();

        if (factory != nullptr)
        {
            if (canStretch (*factory) && factory->initializeARAWithConfiguration != nullptr)
            {
                const ARA::ARAInterfaceConfiguration configuration { sizeof (ARA::ARAInterfaceConfiguration),
                                                                     ARA::kARAAPIGeneration_1_0_Final,
                                                                     &assertFunction };
                factory->initializeARAWithConfiguration (&configuration);
            }
            else
            {
                logError ("ARA-compatible plugin could not be used for time-stretching!");
                // Besides refusing the plug-in, this keeps the destructor from uninitialising ARA
                // when it was not initialised here.
                factory = nullptr;
            }
        }
    }

    if (factory == nullptr)
        instance.reset();
}

MelodyneInstanceFactory::~MelodyneInstanceFactory()
{
    {
        const std::lock_guard<std::mutex> sl (creationLock);

        // Needed when JUCE deletes the object at shut-down without shutdown(), which has already
        // cleared the pointer. The comparison protects a newer factory.
        if (theFactory == this)
            theFactory = nullptr;
    }

    // ARA is closed while the instance is still open, since the factory comes from that plug-in.
    if (factory != nullptr && factory->uninitializeARA != nullptr)
        factory->uninitializeARA();

    instance.reset();
}

//==============================================================================
VSTPlugin::Ptr MelodyneInstanceFactory::createPlugin (Edit& edit)
{
    if (instance == nullptr)
        return {};

    FilterCreationInfo info { edit, VSTPlugin::createState (instance->getPluginDescription()), true, true };
    VSTPlugin::Ptr plugin (new VSTPlugin (info));

    // The plug-in object can exist without having loaded; returning here drops its only reference
    // held by this method.
    if (plugin->getAudioPluginInstance() == nullptr)
        return {};

    return plugin;
}

std::unique_ptr<MelodyneInstanceFactory::Binding> MelodyneInstanceFactory::bindToDocument (VSTPlugin& plugin,
                                                                                           ARA::ARADocumentControllerRef controller)
{
    auto binding = std::make_unique<Binding>();
    binding->plugin = &plugin;
    binding->factory = factory;

    if (! setExtensionInstance (*binding, controller))
        return {};

    return binding;
}

bool MelodyneInstanceFactory::setExtensionInstance (Binding& binding, ARA::ARADocumentControllerRef controller)
{
    if (controller == nullptr || binding.plugin == nullptr
         || binding.plugin->getPluginDescription().pluginFormatName != vst3FormatName)
        return false;

    // A plug-in hosted in the separate process has no instance here to bind.
    auto* local = binding.plugin->getAudioPluginInstance();

    if (local == nullptr)
        return false;

    // The entry point is kept in the record alongside the extension instance obtained through it.
    binding.entryPoint = AraApi::get().queryEntryPoint (*local);

    if (binding.entryPoint == nullptr)
        return false;

    binding.extensionInstance = binding.entryPoint->bindToDocumentController (controller);
    return binding.extensionInstance != nullptr;
}

} // namespace fervaline_engine
