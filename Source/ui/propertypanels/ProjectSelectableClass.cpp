#include "ProjectSelectableClass.h"
#include "../workspace/FileImport.h"
#include "../workspace/ProjectFolderOperations.h"
#include "../workspace/RelinkLostFilesComponent.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    // Made on use: a PropertyId at static initialisation would meet the id table unmade.
    PropertyId importKey()    { return PropertyId ("Import Material<p>"); }
    PropertyId relinkKey()    { return PropertyId ("Find Lost Files..."); }
    PropertyId moveKey()      { return PropertyId ("Move Project..."); }
    PropertyId deleteKey()    { return PropertyId ("Delete Project..."); }
}

void ProjectSelectableClass::registerWith (fervaline_engine::SelectableClass::Registrations& registrations)
{
    registrations.add<ProjectSelectableClass, fervaline_engine::Project>();
}

PropertyCompSet ProjectSelectableClass::createPropertySet (const fervaline_engine::SelectableList& selection)
{
    PropertyCompSet set (selection);

    auto* project = dynamic_cast<fervaline_engine::Project*> (selection.getFirst());

    if (project == nullptr)
        return set;

    if (! project->isReadOnly())
    {
        set.addButton (importKey(), TRANS ("Imports a set of media files into this project for use in edits"), 3, 0, 2, 8, 1);
        set.addButton (relinkKey(), TRANS ("Searches a folder for the files of this project's items that have gone missing"), 3, 0, 3, 8, 1);
    }

    set.addButton (moveKey(), TRANS ("Moves the project's folder to another place"), 3, 0, 0, 8, 1);
    set.addButton (deleteKey(), TRANS ("Deletes the project and its files"), 2, 0, 1, 8, 1);
    return set;
}

void ProjectSelectableClass::setProperty (const SetPropertyRequest& request)
{
    // The first project only: each operation asks its own questions.
    fervaline_engine::Project::Ptr project (dynamic_cast<fervaline_engine::Project*> (request.selection.getFirst()));

    if (project == nullptr)
        return;

    if (request.id == importKey())
    {
        ImportResults results;
        importIntoProject (*project, results, true, false);
    }
    else if (request.id == relinkKey())
    {
        RelinkLostFilesComponent::launch (*project);
    }
    else if (request.id == moveKey())
        moveProject (project);
    else if (request.id == deleteKey())
        deleteProject (project);
}
