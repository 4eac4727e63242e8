// Bringing Edit archives into projects: ProjectManager::unpackArchiveFile, and
// Project::unpackArchiveIntoProject with the merge it relies on.

#include "fervaline_ProjectManager.h"
#include "fervaline_ProjectHost.h"
#include "../model/export/fervaline_ArchiveFile.h"
#include "../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    constexpr const char* projectFileExtension = ".fervaline";

    juce::Array<juce::File> onlyProjectFiles (const juce::Array<juce::File>& files)
    {
        juce::Array<juce::File> projects;

        for (auto& f : files)
            if (f.hasFileExtension (projectFileExtension))
                projects.add (f);

        return projects;
    }

    /** True for a readable archive; otherwise the user is told it is none. */
    bool isValidOrSaySo (const ArchiveFile& archive, ProjectHost& host)
    {
        if (archive.isValid())
            return true;

        host.showBubbleMessage (TRANS ("This file wasn't a valid fervaline archive file"));
        return false;
    }

    juce::File getStartFolderForArchive (const juce::File& archive)
    {
        juce::File last (ProjectHost::get().getUserSettingValue (SettingKeys::lastPath_projectfile).toString());

        if (! juce::File::isAbsolutePath (last.getFullPathName()))
            return archive;

        if (last.existsAsFile())
            last = last.getParentDirectory();

        return last.isDirectory() ? last : archive;
    }
}

//==============================================================================
void ProjectManager::unpackArchiveFile (const juce::File& archiveFile, juce::ValueTree folder)
{
    FERVALINE_CRASH_TRACER
    auto& host = ProjectHost::get();
    ArchiveFile archive (archiveFile);

    if (! isValidOrSaySo (archive, host))
        return;

    auto chosen = host.chooseFolder (TRANS ("Choose a directory into which the archive \"XZZX\" should be unpacked")
                                        .replace ("XZZX", archiveFile.getFileName()) + "...",
                                     getStartFolderForArchive (archiveFile));

    if (chosen == juce::File())
        return;

    if (! chosen.createDirectory())
    {
        host.showBubbleMessage (TRANS ("Couldn't create this target directory"));
        return;
    }

    auto target = chosen.getNonexistentChildFile (archiveFile.getFileNameWithoutExtension(), {}, false);

    if (! target.createDirectory())
    {
        host.showBubbleMessage (TRANS ("Couldn't create this target directory"));
        return;
    }

    juce::Array<juce::File> written;
    bool aborted = false;

    if (! archive.extractAllWithProgress (target, false, written, aborted))
    {
        host.showBubbleMessage (TRANS ("Errors occurred whilst trying to unpack this archive"));
        return;
    }

    if (aborted)
        return;

    auto projectFiles = onlyProjectFiles (written);

    if (projectFiles.isEmpty())
    {
        host.showBubbleMessage (TRANS ("This archive unpacked ok, but it didn't contain any project files!"));
        return;
    }

    for (int i = projectFiles.size(); --i >= 0;)
        if (auto p = addProjectToFolder (projectFiles.getReference (i), true, -1, folder))
            host.showProjectInProjectsTab (*p);

    for (auto& f : projectFiles)
    {
        if (auto p = getProjectForFile (f))
        {
            p->createDefaultMediaFolders();
            p->sortMediaIntoFolders();
        }
    }

    saveList();
}

//==============================================================================
void Project::unpackArchiveIntoProject (const juce::File& archiveFile)
{
    FERVALINE_CRASH_TRACER
    auto& host = ProjectHost::get();
    ArchiveFile archive (archiveFile);

    if (! isValidOrSaySo (archive, host))
        return;

    juce::Array<juce::File> written;
    bool aborted = false;

    // An archived project file of the same name must not replace this project's own.
    archive.setFilesNotToReplace ({ getFile() });

    if (! archive.extractAllWithProgress (getDirectory(), true, written, aborted))
    {
        host.showBubbleMessage (TRANS ("Errors occurred whilst trying to unpack this archive"));
        return;
    }

    if (aborted)
        return;   // the job has removed what it wrote

    for (auto& f : onlyProjectFiles (written))
    {
        // An archived project file that replaced this one's own is not merged into itself.
        if (f == getFile())
            continue;

        mergeProject (f);
        f.deleteFile();
    }

    sortMediaIntoFolders();
}

void Project::mergeProject (const juce::File& otherProjectFile)
{
    FERVALINE_CRASH_TRACER
    // Registered rather than listed: lookups by its number find it while its items are read,
    // and nothing of it is left in the list or the recent projects once its file is deleted.
    Project::Ptr other = new Project (otherProjectFile);
    ScopedTemporaryProject registration (*other);

    if (! other->isValid() || ! isValid() || isReadOnly())
        return;

    auto otherNumber = other->getProjectId();
    auto thisNumber = getProjectId();
    juce::Array<ProjectItem::Ptr> mergedEdits;
    juce::Array<std::pair<ProjectItemID, ProjectItemID>> renumbered;

    for (int i = 0; i < other->getNumItems(); ++i)
    {
        auto source = other->getProjectItemAt (i);

        if (source == nullptr)
            continue;

        auto oldID = source->getID();
        auto newID = oldID;

        // Item numbers are random: one this project already uses gets a fresh number, and every
        // merged Edit is re-pointed at it below.
        if (findItemIndex (oldID.getItemNumber(), thisNumber) >= 0)
        {
            newID = createUniqueItemID();
            renumbered.add ({ oldID, newID });
        }

        auto item = createItemWithID (source->getStoredFileName(), source->getType(), source->getName(),
                                      source->getItemDescription(), source->getCategory(), newID);

        if (item == nullptr)
            continue;   // refused: logged by createItemWithID

        item->copyNameAndDescription (*source);
        item->updateLengthFromFile();

        if (item->getType() == "edit")
            mergedEdits.add (item);
    }

    for (auto& edit : mergedEdits)
    {
        for (auto& [oldID, newID] : renumbered)
            ProjectHost::get().repointEditReferences (edit->getSourceFile(), oldID, newID);

        edit->moveToProject (otherNumber, thisNumber);
    }

    markChanged();
}

} // namespace fervaline_engine
