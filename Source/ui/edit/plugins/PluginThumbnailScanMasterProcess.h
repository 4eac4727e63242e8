#pragma once

#include <fervaline_engine/plugins/vst/fervaline_ScanChildCoordinator.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

//==============================================================================
/**
    The main process's end of the thumbnail child: launches a copy of the program in the role
    "PluginThumbnailScan", sends it one SCAN per plug-in and keeps the REPLY elements until the
    runner takes the one it waits for. Launching, sending and keeping replies are the plug-in
    scanner's (ScanChildCoordinator); this adds the SCAN it sends and how it waits.

    Owned by the runner, used on its thread; replies arrive on the connection's thread and pass
    through the locked reply list.
*/
class PluginThumbnailScanMasterProcess  : public fervaline_engine::ScanChildCoordinator
{
public:
    /** The connection time-out bounds both the child's start (until its READY) and any silence
        of the connection after it. */
    explicit PluginThumbnailScanMasterProcess (const juce::File& executable, int connectionTimeoutMs = connectTimeoutMs);
    ~PluginThumbnailScanMasterProcess() override;

    static constexpr const char* commandLineId = "PluginThumbnailScan";
    static constexpr const char* scanTag = "SCAN";
    static constexpr const char* replyTag = "REPLY";
    static constexpr int connectTimeoutMs = 8000;

    /** launch: on failure logged, with the "Plugin Scanning..." warning once for this object. */
    bool ensureLaunched()                   { return launch(); }

    /** False without a connection. */
    bool sendScanRequest (const juce::PluginDescription&, int requestId);

    enum class Outcome { replied, crashed, cancelled };

    /** Waits for the reply to the request and logs it; a reply with a picture adds its file name
        to the results. A child that gives no answer before the deadline is killed and counts as
        crashed (a plug-in hanging the child's message thread never stops its pings). */
    Outcome waitForReply (juce::StringArray& results, int requestId, const juce::PluginDescription&,
                          const std::function<bool()>& shouldStop, int deadlineMs);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumbnailScanMasterProcess)
};
