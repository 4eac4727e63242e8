#pragma once

#include <fervaline_engine/project/fervaline_Project.h>

//==============================================================================
/*
    Deleting a project with its files, and moving its folder somewhere else: the project row's
    menu and the project's properties offer both. The file work runs behind the progress bar
    (DirectoryTasks.h); the questions and messages go through ApplicationServices.

    Both act only on a folder that holds nothing but the project's own files
    (ProjectFolderContents): otherwise they refuse and name what else is there. Both stop when an
    open Edit of the project refuses to close. Message thread.
*/

/** Asks, then deletes the project's own files and folders and takes it off the list. */
void deleteProject (fervaline_engine::Project::Ptr);

/** Asks for a folder, copies the project's folder into it, checks the copy, lists the copy in the
    old one's place in the project list and deletes the old folder. Any failure leaves the project
    where it was and removes the partial copy. */
void moveProject (fervaline_engine::Project::Ptr);
