#include "MainWindow.h"
#include "MainWindowContent.h"
#include "WindowManager.h"
#include "../ColourVariables.h"

#include "../../misc/UserSettings.h"
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    juce::Array<MainWindow*>& getAllMainWindows()
    {
        static juce::Array<MainWindow*> windows;
        return windows;
    }

    /** The scheme's background; a top-level window stays opaque even before a scheme is in force. */
    juce::Colour getWindowColour()
    {
        return background.withAlpha (1.0f);
    }
}

MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title, getWindowColour(), juce::DocumentWindow::allButtons)
{
    getAllMainWindows().add (this);

    content = new MainWindowContent (*this);

    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (640, 400, 10000, 10000);
    setContentOwned (content, false);
    centreWithSize (1200, 800);
    setVisible (true);

    if (auto* manager = WindowManager::getInstance())
        manager->mainWindowActivated (*this);
}

MainWindow::MainWindow (const juce::XmlElement* state, bool reopenEdits)
    : MainWindow()
{
    if (state != nullptr)
        restoreState (*state, reopenEdits);
}

MainWindow::~MainWindow()
{
    if (content != nullptr)
        content->cancelCurrentTask();

    if (auto* manager = WindowManager::getInstance())
        manager->mainWindowDeleted (*this);

    getAllMainWindows().removeFirstMatchingValue (this);
    clearContentComponent();
    content = nullptr;
}

void MainWindow::toggleFirstRunPanel()
{
    if (content != nullptr)
        content->setFirstRunPanelShown (! (bool) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::firstRunVisible));
}

void MainWindow::restoreState (const juce::XmlElement& state, bool reopenEdits)
{
    restoreWindowStateFromString (state.getStringAttribute ("bounds"));

    for (auto* child : state.getChildIterator())
    {
        auto tag = child->getTagName();

        if (tag.equalsIgnoreCase ("PROJECTS"))
        {
            content->createProjectsTab();
        }
        else if (tag.equalsIgnoreCase ("SETTINGS"))
        {
            content->createSettingsTab();
        }
        else if (reopenEdits && (tag.equalsIgnoreCase ("EDIT") || tag.equalsIgnoreCase ("MIXER")))
        {
            if (auto* projects = fervaline_engine::ProjectManager::getInstance())
                if (auto item = projects->getProjectItem (fervaline_engine::ProjectItemID (child->getStringAttribute ("id"))))
                    if (item->getSourceFile().existsAsFile() && item->getSourceFile().hasFileExtension (".fervalineedit"))
                        content->restoreEditTab (item);
        }
    }
}

void MainWindow::lookAndFeelChanged()
{
    juce::DocumentWindow::lookAndFeelChanged();

    // The window's own colour follows the scheme, as everything drawn inside it does.
    setBackgroundColour (getWindowColour());
}

void MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        if (auto* manager = WindowManager::getInstance())
            manager->mainWindowActivated (*this);
}

void MainWindow::closeButtonPressed()
{
    if (auto* manager = WindowManager::getInstance())
        manager->userTryingToCloseWindow (*this);
    else if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

MainWindow* MainWindow::getFirstMainWindow()
{
    return getAllMainWindows().getFirst();
}

MainWindow* MainWindow::findMainWindowOf (juce::Component* component)
{
    if (auto* window = dynamic_cast<MainWindow*> (component))
        return window;

    return component != nullptr ? component->findParentComponentOfClass<MainWindow>() : nullptr;
}
