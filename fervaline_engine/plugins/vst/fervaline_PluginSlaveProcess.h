#pragma once

#include "fervaline_ExtraVSTCallbacks.h"
#include "../../utilities/fervaline_HostingChildProcess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace fervaline_engine
{

class SlaveSharedMemoryManager;

//==============================================================================
/**
    The plug-in host of a hosting child: the plug-in instances this process runs for the main
    process, each wrapped in a Plugin and keyed by its 64-bit id.

    In the hosting role the program makes one when started with the child command line for
    "pluginUID" (startPluginHostingChild): once connected it opens the main process's
    shared-memory segment, serves its calls on the instances (SlaveSharedMemoryManager) and
    passes the instances' own calls (parameter changes, play head, tempo, automation state)
    back through its owner. A host without owner (tests) answers those itself with defaults.

    The list is kept under a read-write lock: look-ups come from any thread (call threads
    process through them), creation and removal take the write side. A found plug-in is used
    through its counted reference, so a removal deletes it only after the last user lets go.
*/
class PluginSlaveProcess  : public HostingChildProcess
{
public:
    /** What the host's plug-ins ask of the main process. */
    struct Owner
    {
        virtual ~Owner() = default;

        virtual void parameterChanged (juce::int64 pluginID, int parameterIndex, float newValue) = 0;
        virtual bool getPlayHeadPosition (juce::int64 pluginID, juce::AudioPlayHead::PositionInfo&) = 0;
        virtual juce::int64 getTempoAt (juce::int64 pluginID, juce::int64 samplePosition) = 0;
        virtual int getAutomationState (juce::int64 pluginID) = 0;
    };

    //==============================================================================
    /**
        One hosted instance: its listener, play head and host-callback object, which pass each
        call on to the host's owner with the plug-in's id. Owns the instance (null when its
        creation failed).
    */
    class Plugin  : public juce::ReferenceCountedObject,
                    public juce::AudioProcessorListener,
                    public juce::AudioPlayHead,
                    public ExtraVSTCallbacks
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Plugin>;

        Plugin (PluginSlaveProcess& host, juce::int64 pluginID, std::unique_ptr<juce::AudioPluginInstance>);
        ~Plugin() override;

        juce::int64 getPluginID() const noexcept                    { return pluginID; }
        juce::AudioPluginInstance* getInstance() const noexcept     { return instance.get(); }
        const juce::PluginDescription& getDescription() const noexcept { return description; }

        /** The instance's parameter of that index, or null. */
        juce::AudioProcessorParameter* getParameter (int index) const;

        //==============================================================================
        void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        /** The main process's play head; none without an owner. */
        juce::Optional<PositionInfo> getPosition() const override;

        juce::int64 getTempoAt (juce::int64 samplePosition) override;
        int getAutomationState() override;

    private:
        PluginSlaveProcess& host;
        const juce::int64 pluginID;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::PluginDescription description;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin)
    };

    //==============================================================================
    PluginSlaveProcess();
    ~PluginSlaveProcess() override;

    /** The first plug-in with the id whose instance exists, or null. Any thread. */
    Plugin::Ptr findPlugin (juce::int64 pluginID) const;
    bool hasPlugin (juce::int64 pluginID) const                 { return findPlugin (pluginID) != nullptr; }

    /** Makes the instance from the description with the program's hosted formats; nothing when
        the id already has one. A failure keeps a plug-in without instance and leaves the
        format's text in errorMessage. Message thread (the formats need it). */
    void createPlugin (const juce::PluginDescription&, int blockSize, juce::String& errorMessage,
                       juce::int64 pluginID, double sampleRate);

    /** Removes every plug-in with the id. */
    void removePlugin (juce::int64 pluginID);

    int getNumPlugins() const;

    void setOwner (Owner* newOwner) noexcept                    { owner = newOwner; }
    Owner* getOwner() const noexcept                            { return owner; }

    //==============================================================================
    /** Opens the master's segment (named for the parent process), starts serving its calls and
        the crash log. */
    void prepareToServe() override;

    /** The master says nothing over the pipe that the host needs. */
    void handleMessageFromCoordinator (const juce::MemoryBlock&) override {}

    /** The segment this child serves; null before prepareToServe or when it could not open. */
    SlaveSharedMemoryManager* getSharedMemory() const noexcept  { return sharedMemory.get(); }

private:
    juce::ReferenceCountedArray<Plugin> plugins;
    mutable juce::ReadWriteLock lock;
    Owner* owner = nullptr;
    std::unique_ptr<juce::AudioPluginFormatManager> formats;
    std::unique_ptr<SlaveSharedMemoryManager> sharedMemory;

    juce::AudioPluginFormatManager& getFormats();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSlaveProcess)
};

/** The start-up's test for the hosting role: with the command line of a master under
    "pluginUID", makes this process a plug-in hosting child (see startPluginSlaveProcess) and
    returns true; otherwise false and the normal start-up goes on. */
bool startPluginHostingChild (const juce::String& commandLine);

} // namespace fervaline_engine
