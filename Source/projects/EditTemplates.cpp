/*
 * Keeps edit templates as archive files in one folder of the application data, where a template's
 * name is its file name without the extension. Lookup and deletion go through getTemplateFile,
 * which checks the name first, and each use of the folder creates it if needed.
 */
#include "EditTemplates.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/project/fervaline_DesktopTrash.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

juce::File EditTemplates::getTemplatesFolder()
{
    auto folder = fervaline_engine::GlobalFunctions::getAppDataFolder().getChildFile (folderName);

    if (! folder.isDirectory() && ! folder.createDirectory())
        fervaline_engine::logError ("the template folder " + folder.getFullPathName() + " could not be made");

    // Clears the read-only mark on the folder alone, not on its contents. The folder is returned
    // even if this or its creation failed.
    if (! folder.hasWriteAccess())
        folder.setReadOnly (false, false);

    return folder;
}

bool EditTemplates::isValidTemplateName (const juce::String& name)
{
    // Blanks around a name are kept, but a name of blanks or dots alone is refused.
    return name.trim().isNotEmpty()
        && ! name.containsAnyOf ("/\\")
        && ! name.containsOnly (".")
        && ! name.containsChar (0);
}

juce::File EditTemplates::getTemplateFile (const juce::String& name)
{
    if (! isValidTemplateName (name))
        return {};

    return getTemplatesFolder().getChildFile (name + fervaline_engine::ArchiveFile::fileExtension);
}

bool EditTemplates::deleteTemplate (const juce::String& name)
{
    auto file = getTemplateFile (name);

    if (file == juce::File())
        return false;

    // A template that is already gone counts as deleted.
    if (! file.exists())
        return true;

    if (fervaline_engine::DesktopTrash::moveToTrash (file))
        return true;

    fervaline_engine::logError ("the template " + file.getFullPathName() + " could not be moved to the trash");
    return false;
}

juce::StringArray EditTemplates::getTemplateNames (bool includeNone)
{
    juce::StringArray names;

    if (includeNone)
        names.add ("<none>");

    // Names come in the order the directory gives them, unsorted, and subfolders are not searched.
    for (const auto& entry : juce::RangedDirectoryIterator (getTemplatesFolder(), false,
                                                            juce::String ("*") + fervaline_engine::ArchiveFile::fileExtension,
                                                            juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());

    return names;
}
