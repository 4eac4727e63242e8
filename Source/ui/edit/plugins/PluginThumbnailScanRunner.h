#pragma once

#include "PluginThumbnailScanMasterProcess.h"

//==============================================================================
/**
    The progress window "Scanning for plugin thumbnails": takes the plug-ins one by one, has the
    thumbnail child make each picture (a crash gets a new child and one more try of the same
    request), and falls back to making them in this process on the message thread when no child
    starts. Every picture made is recorded as its library entry's `icon` here, on the message
    thread: the child writes only the file.

    Its thread asks and waits; the window and the fallback run on the message thread.
*/
class PluginThumbnailScanRunner  : public juce::ThreadWithProgressWindow
{
public:
    explicit PluginThumbnailScanRunner (const juce::Array<juce::PluginDescription>&,
                                        const juce::File& executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    ~PluginThumbnailScanRunner() override;

    /** Makes one plug-in's picture: true when a reply came or the fallback ran. Runner thread. */
    bool findThumbnailFor (const juce::PluginDescription&);

    /** The picture files made in this run, by name. */
    juce::StringArray getResults() const;

    /** How long one plug-in may take in the child before it counts as crashed. */
    int replyDeadlineMs = 30000;

    /** How long a child may take to start and its connection may stay silent. */
    int connectionTimeoutMs = PluginThumbnailScanMasterProcess::connectTimeoutMs;

    //==============================================================================
    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    const juce::File executable;
    std::unique_ptr<PluginThumbnailScanMasterProcess> master;
    juce::AudioPluginFormatManager formatManager;
    juce::Array<juce::PluginDescription> plugins;
    juce::StringArray results;
    mutable juce::CriticalSection resultsLock;

    PluginThumbnailScanMasterProcess::Outcome askChild (const juce::PluginDescription&, int requestId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumbnailScanRunner)
};

/** Runs the scan of the plug-ins' pictures in its modal progress window (nothing for an empty
    list). Message thread. */
void scanPluginThumbnails (const juce::Array<juce::PluginDescription>&);
