#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

//==============================================================================
/**
    The main process's end of the thumbnail child: launches a copy of the program in the role
    "PluginThumbnailScan", sends it one SCAN per plug-in and keeps the REPLY elements until the
    runner takes the one it waits for. Messages and the child's READY greeting are the plug-in
    scanner's (PluginScanMessages): one XML element a block, on one line.

    Owned by the runner, used on its thread; replies arrive on the connection's thread and pass
    through the locked reply list.
*/
class PluginThumbnailScanMasterProcess  : private juce::ChildProcessCoordinator
{
public:
    explicit PluginThumbnailScanMasterProcess (const juce::File& executable);
    ~PluginThumbnailScanMasterProcess() override;

    static constexpr const char* commandLineId = "PluginThumbnailScan";
    static constexpr const char* scanTag = "SCAN";
    static constexpr const char* replyTag = "REPLY";
    static constexpr int connectTimeoutMs = 8000;

    /** Launches the child unless it runs; on failure logs it and shows the "Plugin Scanning..."
        warning, once for this object. A failed launch is tried again on the next call. */
    bool ensureLaunched();

    /** False without a connection. */
    bool sendScanRequest (const juce::PluginDescription&, int requestId);

    enum class Outcome { replied, crashed, cancelled };

    /** Waits for the reply to the request and logs it; a reply with a picture adds its file name
        to the results. A child that gives no answer before the deadline is killed and counts as
        crashed (a plug-in hanging the child's message thread never stops its pings). */
    Outcome waitForReply (juce::StringArray& results, int requestId, const juce::PluginDescription&,
                          const std::function<bool()>& shouldStop, int deadlineMs);

    /** The newest stored reply with that id, removed; null when there is none. */
    std::unique_ptr<juce::XmlElement> takeReply (int requestId);

    bool hasCrashed() const noexcept        { return crashed; }
    bool isLaunched() const noexcept        { return launched; }

    /** Takes a message from the child (public so that tests can hand it replies). */
    void handleMessageFromWorker (const juce::MemoryBlock&) override;

private:
    const juce::File executable;
    std::atomic<bool> launched { false }, crashed { false }, ready { false };
    juce::OwnedArray<juce::XmlElement> replies;
    juce::CriticalSection repliesLock;
    bool warningShown = false;

    void handleConnectionLost() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumbnailScanMasterProcess)
};
