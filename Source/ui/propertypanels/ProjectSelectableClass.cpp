#include "ProjectSelectableClass.h"
#include "SelectedObjects.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/WindowManager.h"
#include "../workspace/ExportDialogue.h"
#include "../workspace/FileImport.h"
#include "../workspace/MediaListComponent.h"
#include "../workspace/ProjectFolderOperations.h"
#include "../workspace/RelinkLostFilesComponent.h"
#include "../../misc/OpenWithSystemHandler.h"

#include <fervaline_engine/project/fervaline_Project.h>

using namespace fervaline_engine;

namespace
{
    // Made on use: a PropertyId at static initialisation would meet the id table unmade.
    PropertyId nameKey()      { return PropertyId ("Name"); }
    PropertyId textKey()      { return PropertyId ("Description"); }
    PropertyId fileKey()      { return PropertyId ("File"); }
    PropertyId newEditKey()   { return PropertyId ("Create a New Edit"); }
    PropertyId importKey()    { return PropertyId ("Import Material<p>"); }
    PropertyId unusedKey()    { return PropertyId ("Search for Unused Files"); }
    PropertyId relinkKey()    { return PropertyId ("Find Lost Files..."); }
    PropertyId moveKey()      { return PropertyId ("Move Project..."); }
    PropertyId deleteKey()    { return PropertyId ("Delete Project..."); }
    PropertyId folderKey()    { return PropertyId ("Open Containing Folder"); }
    PropertyId archiveKey()   { return PropertyId ("Create Archive..."); }

    MainWindow* getMainWindow()
    {
        if (auto* manager = WindowManager::getInstance())
            return manager->getActiveOrFirstMainWindow();

        return nullptr;
    }
}

void ProjectSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<ProjectSelectableClass, Project>();
}

void ProjectSelectableClass::showOrphanedMaterial (Project& project)
{
    auto* list = MediaListComponent::findInMainWindow();

    if (list == nullptr)
        return;

    list->clear();
    list->addItems (project.findOrphanedItems(),
                    TRANS ("Orphaned material in project: 'XZZX'").replace ("XZZX", project.getName()), nullptr);
}

PropertyCompSet ProjectSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    auto* project = dynamic_cast<Project*> (selection.getFirst());

    if (project == nullptr)
        return set;

    const bool ro = project->isReadOnly();

    set.addStringProperty (nameKey(), TRANS ("Name of this project"), 0, 0, 20, 1, false, ro, 4.0f);
    set.addStringProperty (textKey(), TRANS ("Description of this project"), 0, 1, 20, 3, true, ro, 4.0f);
    set.addStringProperty (fileKey(), TRANS ("This project's source file") + "$projectsourcefile", 0, 4, 20, 1, false, true, 4.0f);

    set.addButton (archiveKey(), TRANS ("Exports a copy of this project, optionally as a Fervaline archive file") + "$exportprojectbutton",
                   3, 22, 0, 10, 1);

    if (! ro)
    {
        set.addButton (newEditKey(), TRANS ("Creates a new edit inside this project"), 3, 22, 1, 10, 1);
        set.addButton (importKey(), TRANS ("Imports a set of media files into this project for use in edits") + "$importmediatoproject",
                       3, 22, 2, 10, 1);
        set.addButton (unusedKey(), TRANS ("Searches for clips which aren't used by any edits in the project") + "$findorphans",
                       3, 22, 3, 10, 1);
        set.addButton (relinkKey(), TRANS ("Searches a folder for the files of this project's items that have gone missing") + "$relinklostfiles",
                       3, 22, 4, 10, 1);
        set.addButton (moveKey(), TRANS ("Move the folder containing this project"), 3, 22, 5, 10, 1);
        set.addButton (deleteKey(), TRANS ("Delete the folder containing this project"), 2, 22, 6, 10, 1);
    }

    set.addButton (folderKey(), TRANS ("Show the folder containing this project"), 3, 22, ro ? 1 : 7, 10, 1);
    return set;
}

juce::var ProjectSelectableClass::getProperty (const GetPropertyRequest& r)
{
    auto projects = getSelectedObjectsOfType<Project> (r.selection);

    if (projects.isEmpty())
        return {};

    auto& p = *projects.getFirst();

    if (r.id == nameKey())
        return p.isReadOnly() ? p.getName() + " (" + TRANS ("This project is read-only") + ")" : p.getName();

    if (r.id == textKey())  return p.getProjectDescription();
    if (r.id == fileKey())  return p.getFile().getFullPathName();

    return {};
}

void ProjectSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;

    if (id == nameKey() || id == textKey())
    {
        for (auto* p : getSelectedObjectsOfType<Project> (request.selection))
        {
            if (p->isReadOnly())
                continue;

            const auto text = request.value.toString();

            if (id == textKey())
                p->setDescription (text);
            else if (text.trim().isNotEmpty())
                p->setName (text.trim());
        }

        return;
    }

    // The first project only: each operation asks its own questions.
    Project::Ptr project (dynamic_cast<Project*> (request.selection.getFirst()));

    if (project == nullptr)
        return;

    if (id == folderKey())
    {
        openWithSystemHandler (project->getDirectory());
        return;
    }

    if (id == archiveKey())
    {
        showExportDialogueForProject (*project);
        return;
    }

    if (project->isReadOnly())
        return;

    if (id == importKey())
    {
        ImportResults results;
        importIntoProject (*project, results, true, false);
    }
    else if (id == newEditKey())
    {
        if (auto* window = getMainWindow())
            window->createNewEdit (*project);
    }
    else if (id == unusedKey())
        showOrphanedMaterial (*project);
    else if (id == relinkKey())
        RelinkLostFilesComponent::launch (*project);
    else if (id == moveKey())
        moveProject (project);
    else if (id == deleteKey())
        deleteProject (project);
}
