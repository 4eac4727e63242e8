#pragma once

#include <fervaline_engine/selection/fervaline_SelectableClass.h>

//==============================================================================
/**
    Enters every panel class in the registry, in the one order lookups follow: edit-window
    items, plug-ins, devices, tempo settings, projects, surfaces, parameters, tracks, clips,
    LFOs, clip effects, the Edit, comp groups, selected notes, then settings pages, project-list
    nodes, file previews and dialogs. Each panel adds its line in its place. Called once at
    start-up (and by tests); message thread.
*/
void registerPropertyPanelClasses (fervaline_engine::SelectableClass::Registrations&);
