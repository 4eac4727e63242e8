#pragma once

#include "fervaline_ScanChildCoordinator.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    The main process's end of one plug-in scanning child: launches a copy of the program in the
    scanning role ("PluginScan"), sends it SCAN requests and keeps the FOUND replies until the
    thread that asked for each takes its own.

    Owned (shared) by the CustomScanner; used by the scanning threads at once. Replies arrive on
    the connection's thread; everything else on the scanning threads.
*/
class PluginScanMasterProcess  : public ScanChildCoordinator
{
public:
    /** The child is this executable, started with the scanning role's id. */
    explicit PluginScanMasterProcess (const juce::File& executable);
    ~PluginScanMasterProcess() override;

    static constexpr const char* commandLineId = "PluginScan";
    static constexpr int connectTimeoutMs = 8000;

    /** launch: false when the child cannot be started or does not say it runs within the
        connection time (logged, and one warning box per master). */
    bool launchScanner()                    { return launch(); }

    /** False without a connection. A search path goes with it for a format whose plug-ins are
        not files (LV2): the folders the main process searched, which the child must know too. */
    bool sendScanRequest (const juce::String& formatName, const juce::String& fileOrIdentifier, int requestId,
                          const juce::String& searchPath = {});

    /** What stops a wait early besides a crash: the scanning job being asked to stop. */
    using ShouldStop = std::function<bool()>;

    /** Waits for the reply to the request: true with what it found (descriptions outside the
        file dropped and logged); false when the child crashed, took longer than the timeout
        (the child is then killed and counts as crashed), or the wait was asked to stop. */
    bool waitForScanResult (int requestId, const juce::String& fileOrIdentifier, const juce::String& formatName,
                            juce::OwnedArray<juce::PluginDescription>& results,
                            int replyTimeoutMs, const ShouldStop& shouldStop);

    /** True once a wait ran out of time and killed the child. */
    bool hasTimedOut() const noexcept       { return timedOut; }

private:
    std::atomic<bool> timedOut { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanMasterProcess)
};

} // namespace fervaline_engine
