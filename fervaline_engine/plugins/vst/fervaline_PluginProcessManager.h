#pragma once

#include "fervaline_ExtraVSTCallbacks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace fervaline_engine
{

class AudioFilter;

//==============================================================================
/**
    The process-wide keeper of plug-ins hosted in a child process: one entry per plug-in that
    asked for a child-process instance, under the plug-in's 64-bit id, holding what the host side
    keeps for it (listeners, play head, extra callbacks).

    No child process is hosted yet, so no instance is ever found: every lookup answers null and
    every forwarding operation its default. The manager is shared: each instance wrapper holds a
    reference (getShared), so it lives from the first wrapper to the last.

    Message thread for the entries (they change while wrappers are built and destroyed).
*/
class PluginProcessManager
{
public:
    using Ptr = std::shared_ptr<PluginProcessManager>;

    /** The manager, made by the first reference and deleted with the last. */
    static Ptr getShared();

    /** True while some reference keeps a manager alive. */
    static bool exists() noexcept;

    ~PluginProcessManager();

    //==============================================================================
    /** What a listener of a child-process instance is told of (the instance's own listener
        interface, without a processor). */
    using PluginListener = juce::AudioProcessorListener;

    /** Makes the plug-in's entry; the instance itself would come from the hosting child. */
    void createPlugin (const juce::PluginDescription&, int blockSize, juce::String& errorMessage,
                       double sampleRate, juce::int64 pluginID, AudioFilter& owner);

    /** Removes every entry with this id. */
    void removePlugin (juce::int64 pluginID);

    bool hasEntry (juce::int64 pluginID) const;
    int getNumEntries() const noexcept                  { return (int) entries.size(); }

    /** Whether a child process holds an instance for the id (never, so far). */
    bool isPluginInChildProcess (juce::int64 pluginID) const;

    //==============================================================================
    /** Kept in the entry; without an entry there is no instance to give it to. */
    void setPlayHead (juce::int64 pluginID, juce::AudioPlayHead*);
    juce::AudioPlayHead* getPlayHead (juce::int64 pluginID) const;

    /** Replaces the entry's callbacks (the same object again changes nothing); without an entry
        the object is deleted. */
    void setExtraFunctions (juce::int64 pluginID, std::unique_ptr<ExtraVSTCallbacks>);
    ExtraVSTCallbacks* getExtraFunctions (juce::int64 pluginID) const;

    /** Null and a listener already there are ignored. */
    void addListener (juce::int64 pluginID, PluginListener*);
    void removeListener (juce::int64 pluginID, PluginListener*);
    int getNumListeners (juce::int64 pluginID) const;

    /** The child's report of a parameter change: every listener of the entry, last first (a
        listener may remove itself). */
    void parameterChanged (juce::int64 pluginID, int parameterIndex, float value);

private:
    struct Entry
    {
        juce::int64 pluginID = 0;
        AudioFilter* owner = nullptr;
        juce::Array<PluginListener*> listeners;
        juce::AudioPlayHead* playHead = nullptr;
        std::unique_ptr<ExtraVSTCallbacks> extraFunctions;
    };

    std::vector<std::unique_ptr<Entry>> entries;

    PluginProcessManager() = default;

    Entry* findEntry (juce::int64 pluginID) const;
    Entry& getOrCreateEntry (juce::int64 pluginID, AudioFilter& owner);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessManager)
};

} // namespace fervaline_engine
