/*
 * Wraps each plug-in instance with its id and ties it to the main process. createPlugin and
 * removePlugin change the locked list, and look-ups hand out counted references from it.
 * prepareToServe opens the parent's segment and makes its manager the owner, to which the
 * instances' callbacks then go; without an owner they get defaults.
 */
#include "fervaline_PluginSlaveProcess.h"
#include "fervaline_HostedPluginFormats.h"
#include "fervaline_PluginLogFile.h"
#include "fervaline_SlaveSharedMemoryManager.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <unistd.h>

namespace fervaline_engine
{

PluginSlaveProcess::Plugin::Plugin (PluginSlaveProcess& h, juce::int64 id, std::unique_ptr<juce::AudioPluginInstance> i)
    : host (h), pluginID (id), instance (std::move (i))
{
    // A failed creation leaves a wrapper around null, so every use of the instance tests for it
    // first.
    if (instance != nullptr)
    {
        description = instance->getPluginDescription();
        instance->addListener (this);
        instance->setPlayHead (this);
    }
}

PluginSlaveProcess::Plugin::~Plugin()
{
    if (instance != nullptr)
    {
        // Detached before deletion, so that the instance's teardown can't call back into a wrapper
        // that is itself going.
        instance->setPlayHead (nullptr);
        instance->removeListener (this);
        instance.reset();
    }
}

juce::AudioProcessorParameter* PluginSlaveProcess::Plugin::getParameter (int index) const
{
    if (instance == nullptr)
        return nullptr;

    const auto& parameters = instance->getParameters();
    // With 4 parameters, 0 to 3 give one, while -1 and 4 give null.
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index) : nullptr;
}

void PluginSlaveProcess::Plugin::audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value)
{
    // The null test matters when creation failed: a null processor would otherwise equal the null
    // instance.
    if (processor == instance.get() && processor != nullptr)
        if (auto* o = host.getOwner())
            o->parameterChanged (pluginID, index, value);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PluginSlaveProcess::Plugin::getPosition() const
{
    if (auto* o = host.getOwner())
        if (PositionInfo info; o->getPlayHeadPosition (pluginID, info))
            return info;

    return {};
}

juce::int64 PluginSlaveProcess::Plugin::getTempoAt (juce::int64 samplePosition)
{
    auto* o = host.getOwner();
    return o != nullptr ? o->getTempoAt (pluginID, samplePosition) : 0;
}

int PluginSlaveProcess::Plugin::getAutomationState()
{
    auto* o = host.getOwner();
    return o != nullptr ? o->getAutomationState (pluginID) : 0;
}

//==============================================================================
PluginSlaveProcess::PluginSlaveProcess() = default;

PluginSlaveProcess::~PluginSlaveProcess()
{
    // The call threads reach the plug-ins: they stop first.
    owner = nullptr;
    sharedMemory.reset();

    const juce::ScopedWriteLock sl (lock);
    plugins.clear();
}

PluginSlaveProcess::Plugin::Ptr PluginSlaveProcess::findPlugin (juce::int64 pluginID) const
{
    const juce::ScopedReadLock sl (lock);

    // Entries without an instance are skipped. If id 7 failed once and then loaded, the list holds
    // two entries for 7 and this returns the second.
    for (auto* p : plugins)
        if (p->getPluginID() == pluginID && p->getInstance() != nullptr)
            return p;

    return {};
}

juce::AudioPluginFormatManager& PluginSlaveProcess::getFormats()
{
    if (formats == nullptr)
    {
        formats = std::make_unique<juce::AudioPluginFormatManager>();
        addHostedPluginFormats (*formats);
    }

    return *formats;
}

void PluginSlaveProcess::createPlugin (const juce::PluginDescription& description, int blockSize, juce::String& errorMessage,
                                       juce::int64 pluginID, double sampleRate)
{
    // Only a loaded plug-in counts here, so an id whose creation failed can be tried again.
    if (hasPlugin (pluginID))
        return;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    bool formatFound = false;

    for (auto* format : getFormats().getFormats())
    {
        if (format->getName() == description.pluginFormatName)
        {
            formatFound = true;
            instance = format->createInstanceFromDescription (description, sampleRate, blockSize, errorMessage);
            // The first format of that name decides: when it fails, no other is tried.
            break;
        }
    }

    // The format's own text is kept; the general one fills in only when it left none.
    if (! formatFound)
        errorMessage = "No plug-in format can load \"" + description.name + "\"";
    else if (instance == nullptr && errorMessage.isEmpty())
        errorMessage = "Unable to create plugin";

    // Built before the lock is taken, because the constructor calls into the plug-in and look-ups
    // should wait only for the add.
    Plugin::Ptr plugin (new Plugin (*this, pluginID, std::move (instance)));
    const juce::ScopedWriteLock sl (lock);
    plugins.add (plugin);
}

void PluginSlaveProcess::removePlugin (juce::int64 pluginID)
{
    // The last reference may go outside the lock: a plug-in's teardown must not hold up look-ups.
    juce::ReferenceCountedArray<Plugin> removed;

    {
        const juce::ScopedWriteLock sl (lock);

        // Runs backwards so that a removal doesn't shift entries still to be visited. Failed
        // attempts can leave several with one id.
        for (int i = plugins.size(); --i >= 0;)
            if (plugins.getUnchecked (i)->getPluginID() == pluginID)
                removed.add (plugins.removeAndReturn (i));
    }
}

int PluginSlaveProcess::getNumPlugins() const
{
    const juce::ScopedReadLock sl (lock);
    return plugins.size();
}

void PluginSlaveProcess::prepareToServe()
{
    PluginLogFile::startCrashLogging (PluginLogFile::getPluginLogFile (true));

    // The parent's process id must be the master's, which puts its own in the name: user 1000 and
    // parent 4321 give a name ending in "_1000_4321".
    const auto segmentName = SharedMemoryManager::getSegmentNameFor ((juce::uint32) ::getuid(), (juce::int64) ::getppid());
    sharedMemory = std::make_unique<SlaveSharedMemoryManager> (segmentName, *this);

    if (! sharedMemory->hasSegment())
        logError ("The plug-in hosting child found no shared memory of its main process (" + segmentName + ")");

    // Set even when the segment is missing, which is only logged. Until this line callbacks get
    // the no-owner defaults.
    owner = sharedMemory.get();
}

//==============================================================================
bool startPluginHostingChild (const juce::String& commandLine)
{
    return startPluginSlaveProcess (commandLine, std::make_unique<PluginSlaveProcess>());
}

} // namespace fervaline_engine
