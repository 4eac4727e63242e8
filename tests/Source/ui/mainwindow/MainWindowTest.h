#pragma once

#include "../support/WindowTest.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/WindowManager.h"
#include "ui/ColourScheme.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

namespace fervaline_test
{

/** A new project "Demo" under the folder, listed among the project manager's active projects. */
inline fervaline_engine::Project::Ptr addListedDemoProject (const juce::File& appDataFolder)
{
    using namespace fervaline_engine;
    auto f = appDataFolder.getChildFile ("work").getChildFile ("Demo").getChildFile ("Demo.fervaline");
    f.getParentDirectory().createDirectory();

    {
        Project::Ptr p = new Project (f);
        p->createNewProjectId();
        p->setProjectProperty ("name", "Demo");
        p->save();
    }

    auto* projects = ProjectManager::getInstance();
    return projects->addProjectToFolder (f, true, -1, projects->getActiveProjectsFolder());
}

//==============================================================================
/**
    Windows on the test script's display, with the default colour scheme in force (the colours
    are transparent before one is, as before start-up); skipped without a display.
*/
class WindowsOnDisplayTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());

        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display");
    }
};

//==============================================================================
/**
    A main window of a window manager of the test's own, whose quit request is only counted.
*/
class MainWindowTest  : public WindowsOnDisplayTest
{
protected:
    void SetUp() override
    {
        WindowsOnDisplayTest::SetUp();

        if (IsSkipped())
            return;

        manager = std::make_unique<WindowManager> ([this] { ++quitRequests; });
        window = manager->createNewWindow (nullptr, false);
        content = window->getContent();
    }

    void TearDown() override
    {
        manager = nullptr;

        // Edit tabs load through the process's job manager; the next test starts without one.
        fervaline_engine::BackgroundJobManager::resetForTests();
        WindowTest::TearDown();
    }

    std::unique_ptr<WindowManager> manager;
    MainWindow* window = nullptr;
    MainWindowContent* content = nullptr;
    int quitRequests = 0;
};

} // namespace fervaline_test
