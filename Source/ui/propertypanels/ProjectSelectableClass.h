#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine
{
    class Project;
}

//==============================================================================
/**
    The property panel of a project (selected through its row in the project list): its name,
    description and file, and the project's operations (a new Edit, importing, unused and lost
    files, moving, deleting, its folder). A read-only project shows its rows read-only and only
    "Open Containing Folder". Registered at start-up (registerWith). Message thread.
*/
class ProjectSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    /** Shows the project's items that no Edit uses (Edits themselves never) in the Projects
        tab's media list; nothing without a main window showing that tab. */
    static void showOrphanedMaterial (fervaline_engine::Project&);
};
