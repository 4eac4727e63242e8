#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace fervaline_engine
{

class PluginScanMasterProcess;

//==============================================================================
/**
    Scans each plug-in file in a child process, so that a module that crashes or hangs while
    being loaded costs only its own file: a file whose child crashed is tried once more in a
    fresh child, a file that hangs its child is killed after one time-out, and either is then
    reported as failed (the known list records it); the next file starts a new child. When no
    child can be launched the file is scanned in this process.

    Installed on the plug-in manager's known list while "useSeparateProcessForScanning" is on.
    The list's scanning threads call it at once: each thread has a child of its own, so that the
    threads scan side by side and a module that hangs holds only the thread that met it.
*/
class CustomScanner  : public juce::KnownPluginList::CustomScanner
{
public:
    struct Options
    {
        /** The program started in the scanning role: this one unless a test says otherwise. */
        juce::File executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        /** A file whose scan takes longer counts as crashed (its child is killed). */
        int replyTimeoutMs = 60000;

        /** The folders the user had a format search (the Plugins page keeps them), for formats
            whose plug-ins are found by identifier in what the format loaded, not by file
            (LV2): the child searches them too. None: the format's own folders only. */
        std::function<juce::String (juce::AudioPluginFormat&)> searchPathFor;
    };

    CustomScanner();
    explicit CustomScanner (Options);
    ~CustomScanner() override;

    /** The time a file's scan may take from now on (a test shortens it for a module that hangs). */
    void setReplyTimeout (int milliseconds) noexcept     { replyTimeoutMs = milliseconds; }

    bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;
    void scanFinished() override;

private:
    //==============================================================================
    const Options options;
    std::atomic<int> replyTimeoutMs;
    juce::CriticalSection masterLock;
    std::map<juce::Thread::ThreadID, std::shared_ptr<PluginScanMasterProcess>> masters;    // one per scanning thread
    juce::Random random;

    /** The calling thread's master, made when it has none or when its one has crashed. */
    std::shared_ptr<PluginScanMasterProcess> getMaster();
    int nextRequestId();

    bool scanInChild (PluginScanMasterProcess&, juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>&,
                      const juce::String& file, int requestId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomScanner)
};

//==============================================================================
/**
    The known list's scanner while "useSeparateProcessForScanning" is off: the toolkit's own
    reading, in this process, with the LV2 format's texts mended (mendLV2Texts), and the plug-in
    manager told when the scan has ended, as CustomScanner tells it.
*/
class InProcessScanner  : public juce::KnownPluginList::CustomScanner
{
public:
    InProcessScanner() = default;

    bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;
    void scanFinished() override;

    /** The reading itself (also CustomScanner's when no child starts). */
    static void scan (juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>& result,
                      const juce::String& fileOrIdentifier);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InProcessScanner)
};

} // namespace fervaline_engine
