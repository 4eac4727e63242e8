#pragma once

#include "MainWindowTest.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/workspace/ProjectListComponent.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>

namespace fervaline_test
{

//==============================================================================
/**
    A main window of the test's own showing its Projects tab, over a project manager that the
    next test makes afresh, with project files made in folders of their own.
*/
class ProjectsTabTest  : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        content->createProjectsTab();
    }

    void TearDown() override
    {
        manager = nullptr;
        fervaline_engine::ProjectManager::resetForTests();
        MainWindowTest::TearDown();
    }

    ProjectListComponent& projectList()     { return *content->getProjectTab()->getProjectList(); }

    /** A project file with its first Edit (whose file goes to firstEdit), not on the list. */
    juce::File makeUnlistedProject (const juce::String& name, juce::File* firstEdit = nullptr)
    {
        // A folder of its own in every run: the test script's runs share one application folder.
        auto folder = appDataFolder.getChildFile ("work").getNonexistentChildFile (name, {}, false);
        auto file = folder.getChildFile (name + ".fervaline");
        folder.createDirectory();
        auto* projects = fervaline_engine::ProjectManager::getInstance();

        if (auto project = projects->createProjectFile (file, projects->getActiveProjectsFolder()))
        {
            EXPECT_GT (project->getNumItems(), 0);

            if (firstEdit != nullptr && project->getNumItems() > 0)
                *firstEdit = project->getProjectItemAt (0)->getSourceFile();
        }
        else
        {
            ADD_FAILURE() << "no project made";
        }

        projects->removeProject (file);
        return file;
    }

    bool isListed (const juce::File& projectFile)
    {
        auto* projects = fervaline_engine::ProjectManager::getInstance();

        for (auto& p : projects->getAllProjects (projects->getActiveProjectsFolder()))
            if (p->getFile() == projectFile)
                return true;

        return false;
    }

    juce::File selectedProjectFile()
    {
        auto p = projectList().getSelectedProject();
        return p != nullptr ? p->getFile() : juce::File();
    }
};

} // namespace fervaline_test
