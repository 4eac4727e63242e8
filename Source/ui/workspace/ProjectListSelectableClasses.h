#pragma once

#include "../propertypanels/SelectableClassWithPropertyPanel.h"

//==============================================================================
/*
    The property panels of the project list's rows. A folder row shows its name (not for
    "Active Projects" and "Library Projects") and the buttons of the folder menu; a row of a
    project whose file has gone shows the file and "Close Project"; a project row selects its
    project, whose own panel shows, so its class has no rows. Registered at start-up
    (registerWith). Message thread.
*/

class FolderNodeSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};

class MissingProjectNodeSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};

class ProjectNodeSelectableClass  : public SelectableClassWithPropertyPanel
{
};

/** Enters the three classes for the project list's row classes. */
void registerProjectListSelectableClasses (fervaline_engine::SelectableClass::Registrations&);
