#pragma once

#include "PluginPresetTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The preset files of a hosted plug-in found where they are usually kept, for the preset row's
    Load menu: "Audio/Presets/<maker>/<plug-in name>" in the user's and in the common application
    data folder, and, for a VST module, the folder holding the module's file. Files matching the
    format's wildcard, sub-folders included.

    The maker and plug-in names come from the module, so they are made legal single folder names
    (never ".." or a path); the walk stops at maxDepth folders down and at maxFiles files in all,
    since a module's folder may be a whole system plug-in folder. Symbolic links to folders are not
    followed.

    Made for one menu and dropped after it; message thread.
*/
class PluginPresetFileList
{
public:
    /** Scans at once. */
    explicit PluginPresetFileList (const PluginPresetTarget&);

    static constexpr int firstItemID = 100000;
    static constexpr int maxDepth = 4;
    static constexpr int maxFiles = 2000;

    /** The folders searched, in order (whether they exist or not). */
    static juce::Array<juce::File> getSearchFolders (const PluginPresetTarget&);

    /** The name as one folder name: illegal characters gone, leading dots and blanks trimmed. */
    static juce::String makeFolderName (const juce::String& name);

    const juce::Array<juce::File>& getFiles() const noexcept    { return files; }

    /** When files were found, a sub-menu (item IDs firstItemID + index, the file names without
        extension) under getMenuTitle. */
    void addToMenu (juce::PopupMenu&) const;

    /** "fxb/fxp Files", "AU Preset Files" or "Preset Files", by the format. */
    juce::String getMenuTitle() const;

    /** The file of a sub-menu item; a missing File for other IDs. */
    juce::File getFile (int itemID) const;

private:
    juce::String formatName;
    juce::StringArray patterns;
    juce::Array<juce::File> files;

    void scanFolder (const juce::File&, int depth);
    bool matches (const juce::String& fileName) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetFileList)
};
