#pragma once

#include "SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The property panel of a project (selected through its row in the project list). So far the
    two folder operations: "Move Project..." and "Delete Project..." (ProjectFolderOperations).
    Registered at start-up (registerWith). Message thread.
*/
class ProjectSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
};
