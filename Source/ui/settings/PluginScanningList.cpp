#include "PluginScanningList.h"

PluginScanningList::PluginScanningList (juce::AudioPluginFormatManager& f, juce::KnownPluginList& list,
                                        const juce::File& deadMansPedalFile, juce::PropertiesFile* properties)
    : PluginListComponent (f, list, deadMansPedalFile, properties), formats (f)
{
}

void PluginScanningList::filesDropped (const juce::StringArray& files, int, int)
{
    if (isScanning())
        return;

    // One scan runs at a time, so the drop goes to the first format that takes any of its
    // files (a drop holds one kind of module).
    for (auto* format : formats.getFormats())
    {
        juce::StringArray mine;

        for (auto& f : files)
        {
            if (format->fileMightContainThisPluginType (f))
            {
                mine.add (f);
            }
            else if (const juce::File folder (f); folder.isDirectory())
            {
                // A folder of modules: those in it (an LV2 search names every plug-in it knows).
                for (auto& found : format->searchPathsForPlugins (juce::FileSearchPath (f), true, false))
                    if (juce::File::isAbsolutePath (found) && juce::File (found).isAChildOf (folder))
                        mine.add (found);
            }
        }

        if (! mine.isEmpty())
        {
            scanFor (*format, mine);
            return;
        }
    }
}
