#include "PluginPresetFileList.h"
#include "PluginPresetFiles.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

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

    // readdir's entry types, as find uses them: a stat per entry (what the toolkit's iterator
    // does) made a big module folder several times slower to list.
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return;

    juce::StringArray found, subFolders;

    while (auto* entry = ::readdir (dir))
    {
        if (entry->d_name[0] == '.')
            continue;

        auto type = entry->d_type;

        if (type == DT_UNKNOWN || type == DT_LNK)
        {
            struct stat info;

            // A link to a folder is not followed; a link to a file counts as the file.
            if (::fstatat (::dirfd (dir), entry->d_name, &info, type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
                continue;

            type = S_ISREG (info.st_mode) ? DT_REG : (S_ISDIR (info.st_mode) && entry->d_type != DT_LNK ? DT_DIR : DT_UNKNOWN);
        }

        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (type == DT_DIR)
            subFolders.add (name);
        else if (type == DT_REG && matches (name))
            found.add (name);
    }

    ::closedir (dir);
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
