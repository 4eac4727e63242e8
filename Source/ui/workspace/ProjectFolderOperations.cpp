/*
 * Deletes or moves a project's folder in steps ordered so that refusals come before any of the
 * project's own files are removed. Both functions take a ProjectFolderContents snapshot, stop if
 * it holds foreign entries and close the project's Edit tabs before the file work. A move copies
 * first, then takes the project off the list, and deletes the old folder only when the copy
 * succeeded and the project is no longer listed.
 */
#include "ProjectFolderOperations.h"
#include "DirectoryTasks.h"
#include "MediaListComponent.h"
#include "ProjectFolderContents.h"
#include "ProjectListComponent.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    // Returns true when the caller must stop; the user has then been told, with the foreign
    // entries listed below the text in what.
    bool refuseUnlessTheFolderIsTheProjectsAlone (const ProjectFolderContents& contents, const juce::String& title,
                                                  const juce::String& what)
    {
        if (contents.belongsToTheProjectAlone())
            return false;

        fervaline_engine::ApplicationServices::get().showWarningMessage (title,
            what + "\n\n" + TRANS ("The project's folder also holds files that are not the project's own:")
                 + "\n\n" + contents.describeForeignEntries());
        return true;
    }

    // The callers below ignore this result and ask the task itself whether it succeeded.
    bool runWithProgressBar (fervaline_engine::ThreadPoolJobWithProgress& job)
    {
        return fervaline_engine::ApplicationServices::get().runTaskWithProgressBar (job);
    }
}

//==============================================================================
void deleteProject (fervaline_engine::Project::Ptr project)
{
    auto* manager = fervaline_engine::ProjectManager::getInstance();
    auto& services = fervaline_engine::ApplicationServices::get();

    if (project == nullptr || manager == nullptr)
        return;

    if (! services.showOkCancelBox (TRANS ("Delete Project?"),
                                    TRANS ("Are you SURE you want to delete this project and all files in the project folder?")
                                      + "\n\n" + TRANS ("THIS IS PERMANENT, THERE IS NO WAY TO UNDO!"),
                                    TRANS ("Delete"), TRANS ("Cancel")))
        return;

    ProjectFolderContents contents (*project);

    // Comes before the tabs are closed, so a refusal leaves the user's open Edits as they were.
    if (refuseUnlessTheFolderIsTheProjectsAlone (contents, TRANS ("Delete Project"),
                                                 TRANS ("Nothing was deleted.")))
        return;

    // An Edit still open would lose its files underneath it.
    if (! services.closeAllEditTabsOfProject (*project))
        return;

    // Kept by value, as the reference to the project is dropped before the manager is asked to
    // remove it.
    auto projectFile = project->getFile();
    DeleteDirectoryTask task (contents.getOwnEntries(), contents.getFolder());
    runWithProgressBar (task);

    // A partial deletion is logged, and the project still leaves the list.
    if (! task.succeeded())
        fervaline_engine::logError ("Not every file of the project could be deleted: " + contents.getFolder().getFullPathName());

    MediaListComponent::clearEveryListShowing (*project);
    project = nullptr;
    manager->removeProject (projectFile);
}

void moveProject (fervaline_engine::Project::Ptr project)
{
    auto* manager = fervaline_engine::ProjectManager::getInstance();
    auto& services = fervaline_engine::ApplicationServices::get();
    const auto failedTitle = TRANS ("Move project failed");

    if (project == nullptr || manager == nullptr)
        return;

    auto chosen = services.browseForFolder (TRANS ("Folder to move to"),
                                            fervaline_engine::GlobalFunctions::getLastPath ("moveProject"));

    if (! chosen.isDirectory())
        return;

    fervaline_engine::GlobalFunctions::setLastPath (chosen, "moveProject");

    ProjectFolderContents contents (*project);
    auto source = contents.getFolder();
    // Keeps the folder's name: moving /Music/Song to /Archive gives /Archive/Song.
    auto destination = chosen.getChildFile (source.getFileName());

    if (refuseUnlessTheFolderIsTheProjectsAlone (contents, failedTitle, TRANS ("Nothing was moved.")))
        return;

    // A copy into itself would never end, and deleting the old folder would take the copy too.
    if (chosen == source || chosen.isAChildOf (source))
    {
        services.showWarningMessage (failedTitle, TRANS ("A project cannot be moved into its own folder"));
        return;
    }

    // The failure paths below delete the destination recursively, which is right only if this move
    // created it, so nothing may be there now.
    if (destination.exists() || DirectoryEntries::getKind (destination) != DirectoryEntries::Kind::missing)
    {
        services.showWarningMessage (failedTitle, TRANS ("Folder already exists"));
        return;
    }

    if (! services.closeAllEditTabsOfProject (*project))
        return;

    // The row's place is read while the project is still listed; after removeProject there would
    // be no entry to find.
    auto listFolder = manager->findFolderContaining (*project);
    auto index = manager->indexOfProjectInFolder (*project);
    auto projectFile = project->getFile();

    // The copy must hold what the user sees now, not the last save.
    if (project->hasChanged())
        project->save();

    // Copies the whole folder and not a list of entries, which is right because the check above
    // found nothing foreign in it.
    CopyDirectoryTask copy (source, destination);
    runWithProgressBar (copy);

    // The project list is still untouched here, so removing the partial copy leaves the project
    // where it was.
    if (! copy.succeeded())
    {
        // Only what the copy made: the destination did not exist before.
        destination.deleteRecursively (false);
        fervaline_engine::logError ("Moving the project failed: " + copy.getFailure());
        services.showWarningMessage (failedTitle, TRANS ("Could not move files"));
        return;
    }

    MediaListComponent::clearEveryListShowing (*project);
    manager->removeProject (projectFile);

    if (manager->findFolderContaining (*project).isValid())
    {
        // Still listed (an Edit refused to close after all): the old folder stays the project's.
        destination.deleteRecursively (false);
        return;
    }

    project = nullptr;
    // The old folder goes last, when the copy is complete and the list no longer refers to it. A
    // failure is only logged, since the copy is already whole.
    DeleteDirectoryTask removeOld (contents.getOwnEntries(), source);
    runWithProgressBar (removeOld);

    if (! removeOld.succeeded())
        fervaline_engine::logError ("The old folder of a moved project was not removed completely: " + source.getFullPathName());

    // The project file keeps its name in the new folder, and index and listFolder put the entry
    // back in its old place.
    if (auto moved = manager->addProjectToFolder (destination.getChildFile (projectFile.getFileName()), true, index, listFolder))
        ProjectListComponent::showProjectInProjectsTab (*moved);

    services.refreshAllProjectTabs();
}
