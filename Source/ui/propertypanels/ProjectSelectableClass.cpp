#include "ProjectSelectableClass.h"
#include "../workspace/ProjectFolderOperations.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    // Made on use: a PropertyId at static initialisation would meet the id table unmade.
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

    if (dynamic_cast<fervaline_engine::Project*> (selection.getFirst()) == nullptr)
        return set;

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

    if (request.id == moveKey())
        moveProject (project);
    else if (request.id == deleteKey())
        deleteProject (project);
}
