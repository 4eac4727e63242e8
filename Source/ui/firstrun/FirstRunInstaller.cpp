/*
 * Carries out the wizard's install step in a fixed order: the desktop registration, then the
 * one-time merge of older plug-in folders into the VST3 scan path. The registration's result is
 * not examined here, so the merge runs either way. Both steps work from the Options passed in,
 * which getDefaultOptions() fills for the running program.
 */
#include "FirstRunInstaller.h"
#include "FileTypeRegistrar.h"

#include "FirstRunSettingKeys.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <juce_audio_processors/juce_audio_processors.h>

FirstRunInstaller::Options FirstRunInstaller::getDefaultOptions()
{
    Options options;
    options.executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    options.dataHome = FileTypeRegistrar::getUserDataHome();
    options.legacyPluginFolders = getLegacyPluginFolders();
    return options;
}

void FirstRunInstaller::run (const Options& options)
{
    juce::Logger::writeToLog ("Installer...");
    juce::Logger::writeToLog ("Installing file-types...");
    FileTypeRegistrar::registerFileTypes (options.executable, options.dataHome);
    addLegacyPluginFoldersOnce (options.legacyPluginFolders);
}

void FirstRunInstaller::addLegacyPluginFoldersOnce (const juce::Array<juce::File>& folders)
{
    using namespace fervaline_engine;

    if ((bool) GlobalFunctions::getSettingValue (FirstRunSettingKeys::hasCheckedOldPlugFolders))
        return;

    // Set before the loop, so an empty list, or one whose folders do not exist, also counts as
    // checked.
    GlobalFunctions::setSettingValue (FirstRunSettingKeys::hasCheckedOldPlugFolders, true);

    const auto key = FirstRunSettingKeys::lastPluginScanPath (scanPathFormatName);

    for (auto& folder : folders)
    {
        if (! folder.isDirectory())
            continue;

        // Read afresh for each folder: with two new folders, the second round must start from the
        // path the first one stored, or its write would drop that folder. With nothing stored, the
        // default VST3 locations are the start, so they stay in the scan path.
        auto stored = GlobalFunctions::getSettingValue (key).toString();
        juce::FileSearchPath path (stored.isNotEmpty() ? stored
                                                       : juce::VST3PluginFormat().getDefaultLocationsToSearch().toString());

        if (path.addIfNotAlreadyThere (folder))
            GlobalFunctions::setSettingValue (key, path.toString());
    }
}
