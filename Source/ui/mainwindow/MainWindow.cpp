/*
 * Runs the platform side of one top-level window: it places and sizes the window, saves and
 * restores its layout, and passes drops, activation, minimising and closing on to the content or
 * the WindowManager. The constructor builds the content, joins the desktop, then restores a saved
 * state or centres the window. The content is owned as the window's content component, with a
 * plain pointer beside it that many methods test for null. A timer compares the peer's minimised
 * state with the last one handled, so that a change that went unreported still reaches
 * minimisationStateChanged.
 */
#include "MainWindow.h"
#include "projects/PresetFiles.h"
#include "MainWindowContent.h"
#include "DozazoTab.h"
#include "DroppedFiles.h"
#include "EditTab.h"
#include "ProjectTab.h"
#include "WindowManager.h"
#include "../edit/StripWindow.h"
#include "../macros/MacrosManager.h"
#include "../propertypanels/PropertyComp.h"
#include "../workspace/FileImport.h"
#include "../workspace/MediaListComponent.h"
#include "../workspace/ProjectListComponent.h"

#include "../../misc/ApplicationState.h"
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

MainWindow::MainWindow (const juce::XmlElement* state, bool reopenEdits)
    : juce::DocumentWindow ("Fervaline", getWindowBackground(), juce::DocumentWindow::allButtons, false)
{
    // Made before anything that can call back into the window, since restoreState and the tabs it
    // makes go through this pointer.
    content = new MainWindowContent (*this);

    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, 10000, 10000);
    setWantsKeyboardFocus (false);
    setContentOwned (content, false);
    // The base class was told not to join the desktop itself. It has to happen before the placing
    // below, because centreWithDefaultSize asks the peer for its frame size.
    addToDesktop();

    // A false result speaks of the bounds alone: the tabs in the saved state have been restored by
    // then, and the window is merely centred.
    if (state == nullptr || ! restoreState (*state, reopenEdits))
        centreWithDefaultSize();

    setVisible (true);

    // The toolkit's peer puts the window's bounds back to its component's at its first paint:
    // painted now, before any event is read, the window keeps a size that a window manager or
    // the user gives it as soon as it shows (a first paint after such a size undid it).
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();

    startTimer (minimisedCheckIntervalMs);

    if (auto* manager = WindowManager::getInstance())
        manager->mainWindowActivated (*this);
}

MainWindow::MainWindow (const juce::String& title)
    : MainWindow (nullptr, false)
{
    setName (title);
}

MainWindow::~MainWindow()
{
    // Stopped first, so that no tick reaches the window while its content is going.
    stopTimer();

    // Signals a running job and waits a limited time for it. The loop in runTaskWithProgressBar
    // may still be on the stack; it notices through its safe pointer that the content has gone.
    if (content != nullptr)
        content->cancelCurrentTask();

    // Told while the content still exists and getContent still returns it.
    if (auto* manager = WindowManager::getInstance())
        manager->mainWindowDeleted (*this);

    // This deletes the content, which setContentOwned handed to the window. The member is a plain
    // pointer and has to be cleared by hand.
    clearContentComponent();
    content = nullptr;
}

juce::Colour MainWindow::getWindowBackground()
{
    return juce::Colour::greyLevel (0.6f);
}

juce::Rectangle<int> MainWindow::getDefaultBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame)
{
    // Before the window manager has framed the window its title bar has no size yet; without
    // room for one the bottom rows (the menu, the master meter) would fall off the display.
    const bool frameKnown = frame.getTopAndBottom() != 0;

    // A frame with no height at top and bottom counts as not known yet.
    if (! frameKnown)
        frame.setTop (titleBarAllowance);

    // On a usable area of 1920 x 1040 at 0, 0 with a title bar of 30, this is 1820 x 1020 at 50,
    // 10. The window becomes 1400 x 990, and its framed size of 1400 x 1020 is centred at 260, 10.
    // With the frame unknown the height is 1020 - 32 = 988 and the window starts at y = 26, which
    // leaves 16 pixels free above and below.
    const auto area = userArea.reduced (50, 10);
    // The outer jmax keeps the size from going negative on a display smaller than the margins and
    // the frame together.
    const auto w = juce::jmax (0, juce::jmin (1400, area.getWidth() - frame.getLeftAndRight()));
    const auto h = juce::jmax (0, juce::jmin (1000, area.getHeight() - frame.getTopAndBottom()));

    // A window manager puts the frame's corner where the window asks to be (and the window
    // inside it): with the frame known, the place asked for is the framed window's, centred.
    // Without, the window is centred itself, the allowance shared above and below it.
    if (! frameKnown)
        return juce::Rectangle<int> (w, h).withCentre (area.getCentre());

    const auto framed = juce::Rectangle<int> (w + frame.getLeftAndRight(), h + frame.getTopAndBottom()).withCentre (area.getCentre());
    // withSize keeps the top left corner, so the position is still the frame's while the size is
    // the window's own.
    return framed.withSize (w, h);
}

juce::Point<int> MainWindow::getMinimumSizeFor (juce::Rectangle<int> defaultBounds)
{
    // A usable area of 800 x 480 with a title bar of 30 gives default bounds of 700 x 430, and the
    // minimum follows them down to the same size.
    return { juce::jmin (minimumWidth, defaultBounds.getWidth()), juce::jmin (minimumHeight, defaultBounds.getHeight()) };
}

void MainWindow::centreWithDefaultSize()
{
    // Stands in when there is no primary display: less the margins it leaves the 1400 x 1000
    // maximum, from which the frame is still taken.
    auto area = juce::Rectangle<int> (1500, 1020);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    const auto frame = getPeer() != nullptr ? getPeer()->getFrameSize() : juce::BorderSize<int>();
    const auto bounds = getDefaultBounds (area, frame);
    const auto minimum = getMinimumSizeFor (bounds);
    // Replaces the constructor's 750 x 550 limits before the size is set, so that the minimum does
    // not exceed the window on a small display.
    setResizeLimits (minimum.x, minimum.y, 10000, 10000);
    setBounds (bounds);
}

//==============================================================================
bool MainWindow::restoreState (const juce::XmlElement& state, bool reopenEdits)
{
    // The result is kept until the end, because the tabs are restored whether or not the bounds
    // could be.
    auto boundsRestored = restoreWindowStateFromString (state.getStringAttribute ("bounds"));

    for (auto* child : state.getChildIterator())
    {
        auto tag = child->getTagName();

        if (tag.equalsIgnoreCase ("PROJECTS"))
        {
            // The create methods append their tab, so the order of the child elements becomes the
            // order of the tabs.
            auto* projectsTab = content->createProjectsTab();

            if (auto* openness = child->getFirstChildElement())
                if (projectsTab != nullptr && projectsTab->getProjectList() != nullptr)
                    projectsTab->getProjectList()->restoreOpennessState (*openness);
        }
        else if (tag.equalsIgnoreCase ("SETTINGS"))
        {
            content->createSettingsTab();
        }
        else if (tag.equalsIgnoreCase ("MARKETPLACE"))
        {
            // createMarketplaceTab returns null when the marketplace is disabled. The cast passes
            // the null on and the element is skipped.
            if (auto* tab = dynamic_cast<DozazoTab*> (content->createMarketplaceTab()))
                tab->restoreState (*child);
        }
        else if (reopenEdits && (tag.equalsIgnoreCase ("EDIT") || tag.equalsIgnoreCase ("MIXER")))
        {
            fervaline_engine::ProjectItemID id (child->getStringAttribute ("id"));
            auto* projects = fervaline_engine::ProjectManager::getInstance();

            // An Edit that cannot be found again costs its own tab and nothing else: an invalid
            // ID, an unknown item, a missing file or another file extension leaves the loop
            // running for the remaining elements.
            if (! id.isValid() || projects == nullptr)
                continue;

            if (auto item = projects->getProjectItem (id))
                if (item->getSourceFile().existsAsFile() && item->getSourceFile().hasFileExtension (".fervalineedit"))
                    content->restoreEditTab (item);
        }
    }

    return boundsRestored;
}

std::unique_ptr<juce::XmlElement> MainWindow::createWindowState() const
{
    if (getWidth() <= 40 || getHeight() <= 40 || content == nullptr)
        return {};

    auto state = std::make_unique<juce::XmlElement> ("WINDOW");
    // The toolkit's getWindowStateAsString is not const, hence the cast; it reads the state and
    // leaves the window as it is.
    state->setAttribute ("bounds", const_cast<MainWindow*> (this)->getWindowStateAsString());

    for (auto* tab : content->getTabs())
        tab->saveState (*state);

    return state;
}

void MainWindow::setCurrentRenderingEngineIndex (int index)
{
    auto* peer = getPeer();

    if (peer == nullptr)
        return;

    // Only the peer's own engines: no request names the OpenGL one past them.
    if (index >= 0 && index < peer->getAvailableRenderingEngines().size())
        peer->setCurrentRenderingEngine (index);
}

//==============================================================================
bool MainWindow::handleDroppedArchivesAndProjects (const juce::StringArray& paths)
{
    using namespace fervaline_engine;
    DroppedFiles dropped (paths);

    // Presets go in whatever else the drop holds.
    if (! dropped.presets.isEmpty())
    {
        // The shared pointer creates the library if nobody holds it yet and keeps it alive for
        // this block.
        juce::SharedResourcePointer<PresetLibrary> presets;

        for (auto& preset : dropped.presets)
            PresetFiles::importPresetFile (*presets, preset);
    }

    auto* projects = ProjectManager::getInstance();

    // Tested after the presets, which need neither the content nor a project manager.
    if (content == nullptr || projects == nullptr)
        return false;

    // Archives come before projects and projects before Edits, and the first two end the drop. A
    // drop of one archive and one audio file therefore unpacks the archive, and filesDropped stops
    // at the true result.
    if (! dropped.archives.isEmpty())
    {
        content->showWorkspace();

        for (auto& archive : dropped.archives)
            projects->unpackArchiveFile (archive, projects->getActiveProjectsFolder());

        return true;
    }

    if (! dropped.projects.isEmpty())
    {
        content->showWorkspace();

        for (auto& projectFile : dropped.projects)
            if (auto project = projects->addProjectToFolder (projectFile, true, -1, projects->getActiveProjectsFolder()))
                if (auto* tab = content->getProjectTab(); tab != nullptr && tab->getProjectList() != nullptr)
                    tab->getProjectList()->selectProject (*project);

        return true;
    }

    if (! dropped.edits.isEmpty())
    {
        content->showWorkspace();

        // Without a Projects tab showWorkspace has nothing to switch to, and the Edit files are
        // not imported.
        if (auto* tab = content->getProjectTab(); tab != nullptr && tab->getMediaList() != nullptr)
            tab->getMediaList()->importDroppedFiles (dropped.edits);
    }

    // Media, racks and scripts dropped beside Edit files are still the caller's.
    return false;
}

void MainWindow::filesDropped (const juce::StringArray& paths, int, int)
{
    // Runs before the current tab is looked up, because it can change it: Edit files in the drop
    // switch to the Projects tab, and media dropped beside them then goes to its media list rather
    // than into the Edit that was showing.
    if (handleDroppedArchivesAndProjects (paths) || content == nullptr)
        return;

    DroppedFiles dropped (paths);
    auto* current = content->getCurrentTab();
    auto* projectsTab = dynamic_cast<ProjectTab*> (current);
    auto* editTab = dynamic_cast<EditTab*> (current);

    // The current tab decides where media goes: the media list of a Projects tab, or the open Edit
    // of an Edit tab. On another kind of tab it is ignored.
    if (! dropped.media.isEmpty())
    {
        if (projectsTab != nullptr && projectsTab->getMediaList() != nullptr)
            projectsTab->getMediaList()->importDroppedFiles (dropped.media);
        else if (editTab != nullptr && editTab->getEditViewState() != nullptr)
            importFilesIntoEdit (*editTab->getEditViewState(), dropped.media, {});
    }

    // Racks belong to an Edit and need an Edit tab in front; scripts, below, are imported whatever
    // tab is current.
    if (! dropped.racks.isEmpty() && editTab != nullptr && editTab->getEdit() != nullptr)
        editTab->getEdit()->getRackList().importRackFiles (dropped.racks);

    if (! dropped.scripts.isEmpty())
    {
        juce::SharedResourcePointer<MacrosManager> macros;
        macros->importScriptFiles (dropped.scripts);
    }
}

//==============================================================================
void MainWindow::createNewEdit (fervaline_engine::Project& project)
{
    auto item = project.createNewEdit();

    if (item == nullptr || content == nullptr)
        return;

    auto* projectsTab = content->getProjectTab();
    auto* mediaList = projectsTab != nullptr ? projectsTab->getMediaList() : nullptr;

    // Only a media list that is showing this very project is touched; one that shows another
    // project keeps its content and selection.
    if (mediaList != nullptr && mediaList->getProject().get() == &project)
    {
        mediaList->setProject (mediaList->getProject());
        mediaList->selectItemWithID (item->getID());
    }

    // Brings the Edit's tab to the front. The selection made below is in the Projects tab, which
    // stays behind it.
    content->showEdit (item);

    if (projectsTab != nullptr)
        if (auto* selection = projectsTab->getSelectionManager())
            selection->selectOnly (item.get());
}

void MainWindow::toggleProjectsAndEditTab()
{
    if (content == nullptr)
        return;

    // A Settings or Marketplace tab counts as not being an Edit, so toggling from there leads to
    // the last Edit tab. Without an open Edit tab nothing changes.
    if (dynamic_cast<EditTab*> (content->getCurrentTab()) != nullptr)
        content->showWorkspace();
    else
        content->showLastEditTab();
}

void MainWindow::toggleFirstRunPanel()
{
    // Passes on the opposite of the stored setting. setFirstRunPanelShown stores the new value
    // itself, so it must not be written here: the call would then find nothing to change and skip
    // the animation.
    if (content != nullptr)
        content->setFirstRunPanelShown (! (bool) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::firstRunVisible));
}

bool MainWindow::closeEditTabsFor (fervaline_engine::ProjectItemID id, bool removeEvenIfNotSaved, bool askToSave)
{
    // A window already without content reports success, as it has no tab left that could refuse.
    return content == nullptr || content->closeEditTabsFor (id, removeEvenIfNotSaved, askToSave);
}

fervaline_engine::Edit* MainWindow::getEditOfCurrentTab() const
{
    if (content != nullptr)
        if (auto* editTab = dynamic_cast<EditTab*> (content->getCurrentTab()))
            return editTab->getEdit();

    return nullptr;
}

EditTab* MainWindow::getCurrentEditTab() const
{
    if (content == nullptr)
        return nullptr;

    if (auto* editTab = dynamic_cast<EditTab*> (content->getCurrentTab()))
        return editTab;

    return content->getFirstEditTab();
}

//==============================================================================
void MainWindow::minimisationStateChanged (bool isNowMinimised)
{
    using namespace fervaline_engine;
    // Stored before the early return below. Otherwise the timer would find the same difference at
    // each tick and call again every 250 ms.
    knownMinimised = isNowMinimised;

    // The setting governs both directions: when it is off, restoring the window leaves the
    // playback contexts alone too.
    if (content == nullptr || ! (bool) GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::stopPlayWhenMinimised))
        return;

    if (isNowMinimised)
    {
        // Nothing keeps playing in a window nobody sees; a recording goes on.
        for (auto* tab : content->getTabs())
            if (auto* editTab = dynamic_cast<EditTab*> (tab))
                if (auto* transport = editTab->getTransport())
                    transport->freePlaybackContextIfNotRecording();

        return;
    }

    // While minimising goes through the Edit tabs one by one, restoring brings back a single one:
    // the current tab, or the first Edit tab when another kind is current.
    auto* editTab = getCurrentEditTab();

    if (editTab == nullptr || editTab->getEdit() == nullptr)
        return;

    // Another window may have set its own Edit in the meantime. The controllers are updated only
    // when the current Edit really changes.
    if (auto* manager = WindowManager::getInstance(); manager != nullptr && manager->getCurrentEdit() != editTab->getEdit())
    {
        manager->setCurrentEdit (editTab->getEdit());
        manager->updateExternalControllers();
    }

    if (auto* transport = editTab->getTransport())
        transport->updatePlaybackContext (false);

    if (auto* view = editTab->getStripWindow())
        view->repaint();
}

void MainWindow::timerCallback()
{
    // Without a peer there is no state to compare. With one, a difference means that the new state
    // is the opposite of the known one, which is what gets passed on.
    if (auto* peer = getPeer())
        if (peer->isMinimised() != knownMinimised)
            minimisationStateChanged (! knownMinimised);
}

void MainWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();
    // Joining the desktop or changing peers comes through here, and each new peer starts with its
    // own choice of engine, so engine 0 is asked for again. Without a peer the call does nothing.
    setCurrentRenderingEngineIndex (0);
}

void MainWindow::lookAndFeelChanged()
{
    juce::DocumentWindow::lookAndFeelChanged();
    // Set after the base class has run, so that the fixed grey holds under any look and feel.
    setBackgroundColour (getWindowBackground());
}

void MainWindow::broughtToFront()
{
    juce::DocumentWindow::broughtToFront();

    // Asks about the active main window, which need not be this one. While a modal component such
    // as the task overlay blocks it, the plugin windows are not raised over it.
    if (auto* manager = WindowManager::getInstance())
        if (auto* active = manager->getActiveMainWindow(); active != nullptr && ! active->isCurrentlyBlockedByAnotherModalComponent())
            WindowManager::bringPluginWindowsToFront();
}

void MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();

    // Losing activation is not reported; the manager hears of the window that gains it.
    if (isActiveWindow())
        if (auto* manager = WindowManager::getInstance())
            manager->mainWindowActivated (*this);
}

void MainWindow::closeButtonPressed()
{
    // The window does not close itself: the manager decides. Without a manager the request becomes
    // one to quit the application.
    if (auto* manager = WindowManager::getInstance())
        manager->userTryingToCloseWindow (*this);
    else if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
// The named actions and user macros are this window's commands once their manager exists;
// every other command goes to the application.
void MainWindow::getAllCommands (juce::Array<juce::CommandID>&) {}
void MainWindow::getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) {}
bool MainWindow::perform (const InvocationInfo&)     { return false; }

//==============================================================================
MainWindow* MainWindow::getFirstMainWindow()
{
    // getFirst on an empty list gives null, so callers need a single test.
    if (auto* manager = WindowManager::getInstance())
        return manager->getWindows().getFirst();

    return nullptr;
}

MainWindow* MainWindow::findMainWindowOf (juce::Component* component)
{
    // The parent search starts above the component, so the component itself has to be tried first.
    // A null component falls through to null.
    if (auto* window = dynamic_cast<MainWindow*> (component))
        return window;

    return component != nullptr ? component->findParentComponentOfClass<MainWindow>() : nullptr;
}

fervaline_engine::Edit* MainWindow::findCurrentEditOf (juce::Component* component)
{
    if (auto* window = findMainWindowOf (component))
        if (auto* tab = window->getCurrentEditTab())
            return tab->getEdit();

    return nullptr;
}

//==============================================================================
void refreshPropertyComps (juce::Component& component)
{
    // Refreshed before its children are visited, so the child count below includes what refresh
    // may have added or removed.
    if (auto* property = dynamic_cast<PropertyComp*> (&component))
        property->refresh();

    for (int i = component.getNumChildComponents(); --i >= 0;)
        refreshPropertyComps (*component.getChildComponent (i));
}
