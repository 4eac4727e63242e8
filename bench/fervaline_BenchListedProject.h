#pragma once

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>

namespace fervaline_bench
{

/** A new project of the name in its own folder under the given one, listed among the project
    manager's active projects; null when it cannot be. Shared by the benches that open Edits
    the way the program does, through project items. */
inline fervaline_engine::Project::Ptr makeListedProject (const juce::File& parent, const juce::String& name)
{
    using namespace fervaline_engine;
    auto f = parent.getChildFile (name).getChildFile (name + ".fervaline");
    f.getParentDirectory().createDirectory();

    {
        Project::Ptr p = new Project (f);
        p->createNewProjectId();
        p->setProjectProperty ("name", name);
        p->save();
    }

    auto* projects = ProjectManager::getInstance();
    return projects->addProjectToFolder (f, true, -1, projects->getActiveProjectsFolder());
}

} // namespace fervaline_bench
