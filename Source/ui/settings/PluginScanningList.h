#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The Plugins page's list of known plug-ins. Plug-in files dropped on it are scanned as the
    scan button scans them: on the scanning threads behind the progress window (with its Cancel),
    not on the message thread, where a module that hangs its scanner would freeze the window
    until the scan's time-out.

    Message thread only; owned by the page.
*/
class PluginScanningList  : public juce::PluginListComponent
{
public:
    PluginScanningList (juce::AudioPluginFormatManager&, juce::KnownPluginList&, const juce::File& deadMansPedalFile,
                        juce::PropertiesFile*);

    /** @internal */
    void filesDropped (const juce::StringArray& files, int, int) override;

private:
    juce::AudioPluginFormatManager& formats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanningList)
};
