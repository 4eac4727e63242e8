#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace fervaline_engine
{

class PluginScanMasterProcess;

//==============================================================================
/**
    Scans each plug-in file in a child process, so that a module that crashes or hangs while
    being loaded costs only its own file: the file is tried once more in a fresh child and then
    reported as failed (the known list records it), and the next file starts a new child. When
    no child can be launched the file is scanned in this process.

    Installed on the plug-in manager's known list while "useSeparateProcessForScanning" is on.
    The list's scanning threads call it at once: each waits for its own reply; one master serves
    them all, and only one of them replaces it after a crash.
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
    };

    CustomScanner();
    explicit CustomScanner (Options);
    ~CustomScanner() override;

    bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;
    void scanFinished() override;

private:
    //==============================================================================
    const Options options;
    juce::CriticalSection masterLock;
    std::shared_ptr<PluginScanMasterProcess> master;
    juce::Random random;

    /** The current master, made when there is none or when the one given has crashed (only the
        first thread to ask replaces it). */
    std::shared_ptr<PluginScanMasterProcess> getMaster (const PluginScanMasterProcess* crashed = nullptr);
    int nextRequestId();

    bool scanInChild (PluginScanMasterProcess&, juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>&,
                      const juce::String& file, int requestId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomScanner)
};

} // namespace fervaline_engine
