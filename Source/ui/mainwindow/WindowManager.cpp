#include "WindowManager.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "EditTab.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

WindowManager* WindowManager::instance = nullptr;

WindowManager::WindowManager (QuitRequest onLastWindowRemoved)
    : quitRequest (std::move (onLastWindowRemoved))
{
    if (quitRequest == nullptr)
        quitRequest = [] { juce::JUCEApplicationBase::quit(); };

    jassert (instance == nullptr);
    instance = this;
}

WindowManager::~WindowManager()
{
    activeWindow = nullptr;

    // Windows go last to first; each tells this manager while it is still reachable.
    for (int i = windows.size(); --i >= 0;)
        windows.remove (i);

    if (instance == this)
        instance = nullptr;
}

WindowManager* WindowManager::getInstance() noexcept
{
    return instance;
}

//==============================================================================
MainWindow* WindowManager::createNewWindow (const juce::XmlElement* state, bool reloadEdits)
{
    return windows.add (new MainWindow (state, reloadEdits));
}

void WindowManager::restoreWindows (bool reloadEdits)
{
    if (windows.isEmpty())
        createNewWindow (nullptr, reloadEdits);

    auto* first = windows.getFirst()->getContent();
    auto hasTab = [this] (auto getter)
    {
        for (auto* w : windows)
            if ((w->getContent()->*getter)() != nullptr)
                return true;

        return false;
    };

    if (! hasTab (&MainWindowContent::getProjectTab))
        first->createProjectsTab();

    if (! hasTab (&MainWindowContent::getSettingsTab))
        first->createSettingsTab();

    using namespace fervaline_engine;

    if ((int) GlobalFunctions::getUserSetting (SettingKeys::appLaunchMode) == 1)
        first->showSettingsTab ({});
    else
        first->showWorkspace();
}

void WindowManager::closeAllWindows()
{
    auto toClose = juce::Array<MainWindow*> (windows.begin(), windows.size());

    for (auto* w : toClose)
        if (! w->getContent()->askUserToSaveIfNeeded())
            return;

    for (auto* w : toClose)
        removeWindow (*w);
}

void WindowManager::userTryingToCloseWindow (MainWindow& window)
{
    if (windows.size() <= 1)
    {
        closeAllWindows();
        return;
    }

    if (window.getContent()->askUserToSaveIfNeeded())
        removeWindow (window);
}

bool WindowManager::removeWindow (MainWindow& window)
{
    if (! windows.contains (&window))
        return false;

    windows.removeObject (&window);

    if (windows.isEmpty())
    {
        quitRequest();
        return true;
    }

    // Closing a window never loses the Projects and Settings tabs.
    auto* target = getActiveMainWindow() != nullptr ? getActiveMainWindow() : windows.getFirst();
    auto* content = target->getContent();
    bool hasProjects = false, hasSettings = false;

    for (auto* w : windows)
    {
        hasProjects = hasProjects || w->getContent()->getProjectTab() != nullptr;
        hasSettings = hasSettings || w->getContent()->getSettingsTab() != nullptr;
    }

    if (! hasProjects)
        content->createProjectsTab();

    if (! hasSettings)
        content->createSettingsTab();

    return true;
}

//==============================================================================
MainWindow* WindowManager::getActiveMainWindow() const
{
    return dynamic_cast<MainWindow*> (activeWindow.getComponent());
}

MainWindow* WindowManager::getActiveOrFirstMainWindow() const
{
    if (auto* active = getActiveMainWindow())
        return active;

    return windows.getFirst();
}

void WindowManager::mainWindowActivated (MainWindow& window)
{
    if (activeWindow.getComponent() != &window)
        activeWindow = &window;

    if (auto* content = window.getContent())
        if (auto* editTab = dynamic_cast<EditTab*> (content->getCurrentTab()))
            if (editTab->getEdit() != nullptr)
                setCurrentEdit (editTab->getEdit());
}

void WindowManager::mainWindowDeleted (MainWindow& window)
{
    if (activeWindow.getComponent() == &window)
        activeWindow = nullptr;

    if (auto* content = window.getContent())
        if (currentEdit != nullptr && content->getEditTabFor (*currentEdit) != nullptr)
            currentEdit = nullptr;
}

void WindowManager::windowAgreedToClose (MainWindow& window, fervaline_engine::Edit* currentEditOfWindow)
{
    if (activeWindow.getComponent() == &window)
        activeWindow = nullptr;

    if (currentEditOfWindow != nullptr && currentEditOfWindow == currentEdit)
        currentEdit = nullptr;
}

void WindowManager::setCurrentEdit (fervaline_engine::Edit* edit) noexcept
{
    currentEdit = edit;
}

void WindowManager::updateExternalControllers()
{
    if (auto* controllers = fervaline_engine::ExternalControllerManager::getInstanceWithoutCreating())
        controllers->setCurrentEdit (currentEdit);
}

EditTab* WindowManager::findEditTabForID (fervaline_engine::ProjectItemID id) const
{
    for (auto* w : windows)
        if (auto* content = w->getContent())
            if (auto index = content->findTabIndexForEdit (id); index >= 0)
                return dynamic_cast<EditTab*> (content->getTabs()[index]);

    return nullptr;
}
