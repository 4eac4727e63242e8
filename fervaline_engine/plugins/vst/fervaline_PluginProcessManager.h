#pragma once

#include "fervaline_CallMarshalling.h"
#include "fervaline_ExtraVSTCallbacks.h"
#include "fervaline_SharedMemoryManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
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

    It owns the master side of the shared-memory segment and the pipe to the child
    (PluginMasterProcess), launches the child (the program named by setChildExecutable) when
    the first plug-in asks for one, and answers the calls the child makes of the main process
    (parameter changes, play head, tempo, window state, keys). When the child is lost, the
    segment is dropped, the user is told which plug-ins were being called (from the
    crashed-plug-in log), and 3 s later the child starts again with every other plug-in restored
    from its saved state. A plug-in named in the crash is not restored: it would crash again.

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
    static constexpr int childStartTimeoutMs = 10000;

    /** The program started as the hosting child; none (the default) launches no child. The
        program sets its own executable at start-up. */
    static void setChildExecutable (const juce::File&);
    static juce::File getChildExecutable();

    class PluginMasterProcess;

    //==============================================================================
    /** What a listener of a child-process instance is told of (the instance's own listener
        interface, without a processor). */
    using PluginListener = juce::AudioProcessorListener;

    enum class CreationResult
    {
        created,        // the child holds the instance
        failed,         // the child could not make it; errorMessage says why
        noChild,        // no child to ask (none configured, or a restart pending): the entry waits for one
        childDidNotStart
    };

    /** Makes the plug-in's entry, starting the child if it is not running (waiting up to
        childStartTimeoutMs for it), and asks the child for the instance. Message thread. */
    CreationResult createPlugin (const juce::PluginDescription&, int blockSize, juce::String& errorMessage,
                                 double sampleRate, juce::int64 pluginID, AudioFilter& owner);

    /** Removes every entry with this id. */
    void removePlugin (juce::int64 pluginID);

    bool hasEntry (juce::int64 pluginID) const;
    int getNumEntries() const noexcept                  { return (int) entries.size(); }

    /** Whether the running child holds an instance for the id. */
    bool isPluginInChildProcess (juce::int64 pluginID) const;

    //==============================================================================
    /** Runs a call on the child's instance of the id, or gives the fallback when the child holds
        none. */
    template <typename Result, typename Call>
    Result callChild (juce::int64 pluginID, Result fallback, Call&& call) const
    {
        auto segment = lockSharedMemory();

        if (segment == nullptr || ! isPluginInChildProcess (pluginID))
            return fallback;

        return call (PluginCallSender (*segment, pluginID));
    }

    /** The block through the child's instance, waiting at most the time; a call not answered in
        time (or no child) leaves the buffers as they were. Audio thread: no lock but a spin lock
        held for a pointer copy. */
    void processBlock (juce::int64 pluginID, juce::AudioBuffer<float>&, juce::MidiBuffer&, double timeoutMs) const;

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
    /** The master side of the segment; null between a lost child and the restart. Message thread. */
    MasterSharedMemoryManager* getSharedMemory() const noexcept    { return sharedMemory.get(); }

    /** The segment for a call from any thread: kept alive by the reference. */
    std::shared_ptr<MasterSharedMemoryManager> lockSharedMemory() const;

    /** The pipe to the child; null between a lost child and the restart. */
    PluginMasterProcess* getMasterProcess() const noexcept          { return masterProcess.get(); }

    /** Makes the segment and the pipe object again when there are none (the restart), and
        launches the child when some plug-in waits for one. */
    void createMasterProcess();

    /** The child said it started: the call threads serve it, every entry without an instance
        gets one again with its saved state, and the transports restart to take them in. */
    void handleChildStarted (int masterGeneration);

    /** Every entry that waits for the child gets its instance in it: created from its
        description, its saved state, the Edit's callbacks. Returns how many came back. */
    int restorePlugins();

    /** The ids that the last crash named; they are not restored. */
    juce::Array<juce::int64> getPluginsLeftOutAfterCrash() const;

    /** The child is gone: drops the segment (its calls released, deleted once no caller waits,
        on a timer) and the pipe, reports the plug-ins the child was calling and restarts 3 s
        later. Nothing while a restart is pending. Message thread. */
    void handleChildCrash();

    /** From the pipe's thread when the child is lost: marks the segment closing so that no
        caller of this process waits on the dead child any longer. */
    void closeSharedMemoryAfterLoss();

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
        juce::PluginDescription description;
        bool inChildProcess = false;
        juce::Array<PluginListener*> listeners;
        juce::AudioPlayHead* playHead = nullptr;
        std::unique_ptr<ExtraVSTCallbacks> extraFunctions;
    };

    class RestartTimer;
    class CrashedSegmentReaper;

    juce::CriticalSection entryLock;
    std::vector<std::unique_ptr<Entry>> entries;
    std::shared_ptr<MasterSharedMemoryManager> sharedMemory;
    mutable juce::SpinLock sharedMemoryLock;
    std::unique_ptr<PluginMasterProcess> masterProcess;
    std::atomic<int> masterGeneration { 0 };
    std::atomic<bool> childAttached { false };     // read by any thread; masterProcess is the message thread's
    std::unique_ptr<RestartTimer> restartTimer;
    juce::OwnedArray<CrashedSegmentReaper> reapers;
    juce::Array<juce::int64> leftOutAfterCrash;

    PluginProcessManager();

    static std::weak_ptr<PluginProcessManager> getWeak();
    bool hasEntries() const;
    bool ensureChildStarted();
    CreationResult createInChild (juce::int64 pluginID, const juce::PluginDescription&, int blockSize,
                                  double sampleRate, juce::String& errorMessage);
    void setSharedMemory (std::shared_ptr<MasterSharedMemoryManager>);

    /** Runs on the message thread later, with the entry's plug-in window state if both remain. */
    void withWindowStateLater (juce::int64 pluginID, std::function<void (PluginWindowState&)>);
    PluginWindowState* findWindowState (juce::int64 pluginID) const;

    Entry* findEntry (juce::int64 pluginID) const;
    Entry& getOrCreateEntry (juce::int64 pluginID, AudioFilter& owner);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessManager)
};

} // namespace fervaline_engine
