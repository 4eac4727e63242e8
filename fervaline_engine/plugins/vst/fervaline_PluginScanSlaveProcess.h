#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The scanning child's end: takes SCAN requests from the main process, scans each file with
    the named format on the message thread, one at a time, and answers with FOUND. A module
    that faults while being scanned ends the process with exit code 1; the pipe closing ends it
    with 0. Either way the main process sees the connection go.

    Made by startPluginScanSlaveIfRequested and kept for the life of the process. Requests
    arrive on the connection's thread and wait in a queue under a lock.
*/
class PluginScanSlaveProcess  : public juce::ChildProcessWorker,
                                private juce::AsyncUpdater
{
public:
    PluginScanSlaveProcess();
    ~PluginScanSlaveProcess() override;

    /** The FOUND reply to a SCAN request (an empty one when it names no format of this
        process); null for anything else, which gets no reply. A "path" (LV2, whose plug-ins
        are found by URI) names folders that the format searches first, beside its own. */
    std::unique_ptr<juce::XmlElement> handleRequest (const juce::XmlElement& request);

    void handleMessageFromCoordinator (const juce::MemoryBlock&) override;
    /** Tells the main process that this child runs (READY). */
    void handleConnectionMade() override;
    void handleConnectionLost() override;

private:
    //==============================================================================
    juce::VST3PluginFormat vst3;
    std::unique_ptr<juce::AudioPluginFormatManager> otherFormats;      // the hosted formats, made on first use
    juce::CriticalSection lock;
    juce::OwnedArray<juce::XmlElement> pendingRequests;
    juce::StringArray searchedPaths;        // per format name: "LV2|<path>", once each

    void handleAsyncUpdate() override;
    juce::AudioPluginFormat* findFormat (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanSlaveProcess)
};

/** Called first thing at start-up: when the command line names a master under the id
    "PluginScan" and the connection is made within 8000 ms, keeps the scanning child (until the
    process ends) and returns true; the process then serves only scans. Otherwise false. */
bool startPluginScanSlaveIfRequested (const juce::String& commandLine);

} // namespace fervaline_engine
