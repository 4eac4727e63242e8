#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The thumbnail child's end: takes SCAN requests from the main process and handles them one at
    a time on the message thread, answering each with a REPLY of the same id ("path" = the
    picture's file name when one was stored). A SCAN whose description does not read gets a
    REPLY without "path", so the main process never waits for it. A fault while a plug-in runs
    ends the process with exit code 1; the pipe closing ends it with 0.

    Made by runThumbnailScanChildIfNeeded and kept for the life of the process. Requests arrive
    on the connection's thread and wait in a queue under a lock.
*/
class PluginThumbnailScanSlaveProcess  : public juce::ChildProcessWorker,
                                         private juce::AsyncUpdater
{
public:
    PluginThumbnailScanSlaveProcess();
    ~PluginThumbnailScanSlaveProcess() override;

    /** The REPLY to a SCAN (null for anything else, which gets no answer). Message thread. */
    std::unique_ptr<juce::XmlElement> handleScan (const juce::XmlElement& request);

    void handleMessageFromCoordinator (const juce::MemoryBlock&) override;
    void handleConnectionMade() override;
    void handleConnectionLost() override;

private:
    juce::AudioPluginFormatManager formatManager;
    juce::CriticalSection lock;
    juce::OwnedArray<juce::XmlElement> pending;

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumbnailScanSlaveProcess)
};

/** One plug-in and its editor (or the generic one) on the desktop, for its picture; both go when
    this does, the plug-in a tick after its editor. Message thread. */
class PluginThumbnailShow
{
public:
    PluginThumbnailShow (juce::AudioPluginFormatManager&, const juce::PluginDescription&);
    ~PluginThumbnailShow();

    bool isShowing() const noexcept                 { return editor != nullptr; }

    /** Captures the editor at its display's scale and writes the PNG: its path, or empty. */
    juce::String capture();

    /** How long the editor gets to paint before its capture. */
    static constexpr int paintTimeMs = 50;

private:
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (PluginThumbnailShow)
};

/** Makes and stores one plug-in's picture in this process: the plug-in at 44100 Hz in blocks of
    512, its editor (or the generic one) on the desktop for 50 ms of messages, captured at its
    display's scale. Only the PNG is written; the main process records it in the library. The
    file's path, or empty when nothing was stored. Message thread. */
juce::String createPluginThumbnail (juce::AudioPluginFormatManager&, const juce::PluginDescription&);

/** At start-up, after the plug-in scanning role: when the command line names a thumbnail master
    and the connection is made within 8000 ms, keeps the child for the life of the process and
    returns true; the process then serves only thumbnails. Otherwise false. */
bool runThumbnailScanChildIfNeeded (const juce::String& commandLine);
