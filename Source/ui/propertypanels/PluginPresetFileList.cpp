#include "PluginPresetFileList.h"
#include "PluginPresetFiles.h"

#include "misc/FolderEntryReader.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

PluginPresetFileList::PluginPresetFileList (const PluginPresetTarget& target)
    : formatName (target.getFormatName())
{
    patterns.addTokens (getPresetFileWildcard (getPresetFileType (formatName)), ";", {});
    patterns.removeEmptyStrings();

    if (patterns.isEmpty())
        return;

    for (auto& folder : getSearchFolders (target))
        scanFolder (folder, 0);
}

juce::String PluginPresetFileList::makeFolderName (const juce::String& name)
{
    return juce::File::createLegalFileName (name).trimCharactersAtStart (". ").trimEnd();
}

juce::Array<juce::File> PluginPresetFileList::getSearchFolders (const PluginPresetTarget& target)
{
    juce::Array<juce::File> folders;
    const auto maker = makeFolderName (target.getManufacturer());
    const auto name = makeFolderName (target.getName());

    if (maker.isNotEmpty() && name.isNotEmpty())
    {
        const auto relative = "Audio/Presets/" + maker + "/" + name;
        const auto appFolderName = GlobalFunctions::getAppDataFolder().getFileName();

        folders.add (GlobalFunctions::getAppDataFolder().getChildFile (relative));
        folders.add (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
                        .getChildFile (appFolderName).getChildFile (relative));
    }

    if (target.getFormatName() == "VST")
        if (auto moduleFile = target.getExistingPluginFile(); moduleFile.isNotEmpty())
            folders.add (juce::File (moduleFile).getParentDirectory());

    return folders;
}

bool PluginPresetFileList::matches (const juce::String& fileName) const
{
    for (auto& pattern : patterns)
        if (fileName.matchesWildcard (pattern, true))
            return true;

    return false;
}

void PluginPresetFileList::scanFolder (const juce::File& folder, int depth)
{
    if (depth > maxDepth || files.size() >= maxFiles)
        return;

    juce::StringArray found, subFolders;

    {
        // A link to a folder is not followed; a link to a file counts as the file.
        FolderEntryReader reader (folder.getFullPathName().toStdString(), FolderEntryReader::Links::filesOnly);
        const char* entryName = nullptr;
        auto kind = FolderEntryReader::Kind::file;

        while (reader.next (entryName, kind))
        {
            if (entryName[0] == '.')
                continue;

            const auto name = juce::String::fromUTF8 (entryName);

            if (kind == FolderEntryReader::Kind::folder)
                subFolders.add (name);
            else if (matches (name))
                found.add (name);
        }
    }

    found.sort (false);
    subFolders.sort (false);

    for (auto& name : found)
    {
        files.add (folder.getChildFile (name));

        if (files.size() >= maxFiles)
            return;
    }

    for (auto& sub : subFolders)
        scanFolder (folder.getChildFile (sub), depth + 1);
}

void PluginPresetFileList::addToMenu (juce::PopupMenu& menu) const
{
    if (files.isEmpty())
        return;

    juce::PopupMenu sub;

    for (int i = 0; i < files.size(); ++i)
        sub.addItem (firstItemID + i, files.getReference (i).getFileNameWithoutExtension());

    menu.addSubMenu (getMenuTitle(), sub);
}

juce::String PluginPresetFileList::getMenuTitle() const
{
    if (formatName == "VST")        return TRANS ("fxb/fxp Files");
    if (formatName == "AudioUnit")  return TRANS ("AU Preset Files");

    return TRANS ("Preset Files");
}

juce::File PluginPresetFileList::getFile (int itemID) const
{
    return files[itemID - firstItemID];
}
