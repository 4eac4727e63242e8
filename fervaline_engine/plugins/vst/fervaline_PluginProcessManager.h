#pragma once

#include "fervaline_ExtraVSTCallbacks.h"
#include "fervaline_SharedMemoryManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace fervaline_engine
{

class AudioFilter;
class PluginWindowState;

//==============================================================================
/**
    The process-wide keeper of plug-ins hosted in a child process: one entry per plug-in that
    asked for a child-process instance, under the plug-in's 64-bit id, holding what the host side
    keeps for it (listeners, play head, extra callbacks).

    It owns the master side of the shared-memory segment and answers the calls the hosting
    child makes of the main process (parameter changes, play head, tempo, window state, keys).
    When the child is lost, the segment is dropped, the user is told which plug-ins were being
    called (from the crashed-plug-in log), and the segment comes back 3 s later.

    The manager is shared: each instance wrapper holds a reference (getShared), so it lives from
    the first wrapper to the last. Entries change on the message thread and are read by the call
    threads, so they are kept under a lock.
*/
class PluginProcessManager  : private MasterSharedMemoryManager::CallHandler
{
public:
    using Ptr = std::shared_ptr<PluginProcessManager>;

    /** The manager, made by the first reference and deleted with the last. */
    static Ptr getShared();

    /** True while some reference keeps a manager alive. */
    static bool exists() noexcept;

    ~PluginProcessManager() override;

    static constexpr int restartDelayMs = 3000;
    static constexpr int crashedCallsWaitMs = 100 * 1000;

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
    void parameterChanged (juce::int64 pluginID, int parameterIndex, float value) override;

    //==============================================================================
    /** The master side of the segment; null between a lost child and the restart. */
    MasterSharedMemoryManager* getSharedMemory() const noexcept    { return sharedMemory.get(); }

    /** Makes the segment again when there is none (the restart). */
    void createMasterProcess();

    /** The child is gone: drops the segment (its calls released, deleted once no caller waits,
        on a timer), reports the plug-ins the child was calling and restarts 3 s later. Nothing
        while a restart is pending. */
    void handleChildCrash();

    /** The text shown after a crash: two line breaks, then a line per logged id with an entry. */
    juce::String getCrashReportNames() const;

    /** Shows the report; a box by default (tests replace it). */
    std::function<void (const juce::String& title, const juce::String& message)> showCrashReport;

    bool isRestartPending() const noexcept              { return restartTimer != nullptr; }

    /** Sets the call threads to none (the device manager, after changing the processor count)
        while no child is attached; nothing without a manager. */
    static void stopCallThreads();

    //==============================================================================
    // The child's calls (call threads, or the message thread for flag-0 calls).
    bool getPlayHeadPosition (juce::int64 pluginID, SharedMemoryManager::PoolBlock&) override;
    juce::int64 getTempoAt (juce::int64 pluginID, juce::int64 time) override;
    int getAutomationState (juce::int64 pluginID) override;
    juce::Rectangle<int> getWindowBounds (juce::int64 pluginID) override;
    /** Later, on the message thread, kept on the displays. */
    void setWindowBounds (juce::int64 pluginID, juce::Rectangle<int>) override;
    /** Later, on the message thread, when the window is showing. */
    void closeWindow (juce::int64 pluginID) override;
    /** Escape closes the plug-in's window; no other key of the child's is taken. */
    bool keyPressed (juce::int64 pluginID, int keyCode, int modifiers, juce::juce_wchar) override;
    bool keyStateChanged (bool isKeyDown) override;
    /** True without an entry: a plug-in nobody knows is not hidden from the child. */
    bool isEditShowing (juce::int64 pluginID) override;
    void setWindowLocked (juce::int64 pluginID, bool) override;
    bool isWindowLocked (juce::int64 pluginID) override;

    /** A rectangle moved and shrunk onto the display it most overlaps. */
    static juce::Rectangle<int> keepOnDisplays (juce::Rectangle<int>);

private:
    struct Entry
    {
        juce::int64 pluginID = 0;
        AudioFilter* owner = nullptr;
        juce::Array<PluginListener*> listeners;
        juce::AudioPlayHead* playHead = nullptr;
        std::unique_ptr<ExtraVSTCallbacks> extraFunctions;
    };

    class RestartTimer;
    class CrashedSegmentReaper;

    juce::CriticalSection entryLock;
    std::vector<std::unique_ptr<Entry>> entries;
    std::unique_ptr<MasterSharedMemoryManager> sharedMemory;
    std::unique_ptr<RestartTimer> restartTimer;
    juce::OwnedArray<CrashedSegmentReaper> reapers;

    PluginProcessManager();

    /** Runs on the message thread later, with the entry's plug-in window state if both remain. */
    void withWindowStateLater (juce::int64 pluginID, std::function<void (PluginWindowState&)>);
    PluginWindowState* findWindowState (juce::int64 pluginID) const;

    Entry* findEntry (juce::int64 pluginID) const;
    Entry& getOrCreateEntry (juce::int64 pluginID, AudioFilter& owner);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessManager)
};

} // namespace fervaline_engine
