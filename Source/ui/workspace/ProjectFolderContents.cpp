/*
 * Walks a project's folder once, in the constructor, and sorts what it finds. The lists of own
 * files and media folder names are filled first because classify reads them. classify recurses
 * through folders, records each foreign entry where it finds it and returns whether the entry is
 * wholly own; only top-level entries that pass go into ownEntries.
 */
#include "ProjectFolderContents.h"
#include "DirectoryTasks.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

ProjectFolderContents::ProjectFolderContents (fervaline_engine::Project& project)
    : folder (project.getDirectory()), projectFile (project.getFile())
{
    for (auto category : fervaline_engine::Project::getCategoriesWithMediaFolders())
        mediaFolderNames.addIfNotAlreadyThere (fervaline_engine::Project::getMediaFolderName (category));

    for (auto& id : project.getAllItemIDs())
        if (auto item = project.getProjectItemForID (id))
            if (auto file = item->getSourceFile(); file != juce::File())
            {
                ownFiles.add (file);
                ownFiles.add (fervaline_engine::Edit::getTempVersionOfFile (file));
            }

    for (auto& entry : DirectoryEntries::list (folder))
        if (classify (entry, false))
            ownEntries.add (entry);
}

bool ProjectFolderContents::isOwnFile (const juce::File& f) const
{
    if (f == projectFile || ownFiles.contains (f))
        return true;

    // The save writes "temp.tmp" ("temp(2).tmp" ...) beside the project file and renames it.
    auto name = f.getFileName();
    return f.getParentDirectory() == folder && name.startsWith ("temp") && name.endsWith (".tmp");
}

bool ProjectFolderContents::classify (const juce::File& entry, bool insideMediaFolder)
{
    // Called last in the || chains, so an entry is recorded only when no other test claims it.
    auto foreign = [this, &entry] { foreignEntries.add (entry); return false; };

    switch (DirectoryEntries::getKind (entry))
    {
        case DirectoryEntries::Kind::link:
            return isOwnFile (entry) || insideMediaFolder || foreign();

        case DirectoryEntries::Kind::file:
            // Tested before the media folder, so another project's file is foreign even in there.
            if (entry.hasFileExtension (".fervaline") && entry != projectFile)
                return foreign();

            return isOwnFile (entry) || insideMediaFolder || foreign();

        case DirectoryEntries::Kind::folder:
        {
            const bool isMediaFolder = insideMediaFolder
                                        || (entry.getParentDirectory() == folder && mediaFolderNames.contains (entry.getFileName()));
            bool allOwn = true;

            // classify stands left of && so that it runs for every child even after a foreign one;
            // the other way round the list of foreign entries would be cut short. An empty folder
            // counts as own.
            for (auto& child : DirectoryEntries::list (entry))
                allOwn = classify (child, isMediaFolder) && allOwn;

            return allOwn;
        }

        case DirectoryEntries::Kind::special:
            return insideMediaFolder || foreign();

        case DirectoryEntries::Kind::missing:
            break;
    }

    return true;
}

juce::String ProjectFolderContents::describeForeignEntries (int maxLines) const
{
    juce::StringArray lines;

    for (auto& entry : foreignEntries)
    {
        // With maxLines 12 and 15 entries this gives 12 paths and then "(and 3 more)"; exactly 12
        // entries get no extra line.
        if (lines.size() == maxLines)
        {
            lines.add (TRANS ("(and XZZX more)").replace ("XZZX", juce::String (foreignEntries.size() - maxLines)));
            break;
        }

        lines.add (entry.getRelativePathFrom (folder));
    }

    return lines.joinIntoString ("\n");
}
