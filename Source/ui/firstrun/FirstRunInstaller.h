#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    What the set-up wizard's install page does once the licence is agreed: registers the
    program's file types for the user (FileTypeRegistrar) and, once per settings file, adds the
    plug-in folders of the program's older version to the remembered plug-in scan path.

    Static functions; the wizard runs them on its install thread (they touch only the user's
    desktop folders and the engine settings).
*/
class FirstRunInstaller
{
public:
    struct Options
    {
        juce::File executable;                      // the program the desktop should open files with
        juce::File dataHome;                        // where the desktop files go
        juce::Array<juce::File> legacyPluginFolders; // the older version's plug-in folders
    };

    /** This program, the user's data home and this platform's legacy folders. */
    static Options getDefaultOptions();

    /** The older version kept its plug-ins in folders of its own on another platform; this one
        has none. */
    static juce::Array<juce::File> getLegacyPluginFolders()    { return {}; }

    static void run (const Options&);

    /** Adds each folder that exists to the VST3 scan path unless it is there already; does
        nothing once "hasCheckedOldPlugFolders" is set, and sets it. */
    static void addLegacyPluginFoldersOnce (const juce::Array<juce::File>& folders);

    /** The plug-in format whose scan path the legacy folders join. */
    static constexpr const char* scanPathFormatName = "VST3";
};
