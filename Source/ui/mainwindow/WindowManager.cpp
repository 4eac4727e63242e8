/*
 * Keeps the main windows in one owning list and answers lookups of tabs, Edits and selection
 * managers by walking it. Two more pieces of state, the active window and the current Edit, follow
 * the calls that report a window as activated, deleted or ready to close. Close requests go to
 * AsyncCloseRetrier, while removeWindow() does the actual deletion and, after the last window, the
 * close-down and the quit request. shutdown() covers an exit with windows still open, and works
 * after a normal close as well.
 */
#include "WindowManager.h"
#include "../macros/FervalineCommandManager.h"
#include "WindowManagerScopedApplicationInitialiser.h"
#include "AsyncCloseRetrier.h"
#include "QuitWaker.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "EditTab.h"
#include "TabBase.h"
#include "../plugins/PluginWindowBase.h"
#include "../midilearn/ControlSurfaceMidiLearnManager.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

WindowManager* WindowManager::instance = nullptr;

WindowManager::WindowManager (QuitRequest onLastWindowRemoved)
    : initialiser (std::make_unique<ScopedApplicationInitialiser>()),
      quitRequest (std::move (onLastWindowRemoved))
{
    // Without a request from the caller the manager makes its own waker. The lambda captures this,
    // which holds because the request is a member and the class cannot be copied.
    if (quitRequest == nullptr)
    {
        quitWaker = std::make_unique<QuitWaker>();
        quitRequest = [this] { quitWaker->quit(); };
    }

    jassert (instance == nullptr);
    instance = this;
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WindowManager::~WindowManager()
{
    // Removed first, so focus changes caused by deleting the windows no longer arrive here. The
    // instance pointer stays set until shutdown() is over, as the windows still report to the
    // manager while they go.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    shutdown();

    // A manager that a later one has replaced leaves the later pointer in place.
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
    // The list owns the window from here on. While the MainWindow constructor runs the window is
    // not in the list yet, so ownsWindow() and the tab lookups do not find it.
    auto* window = windows.add (new MainWindow (state, reloadEdits));

    // Keys that no component takes reach the window last, and there the command keys: in every
    // window, also one made after start-up (the command manager outlives the windows).
    if (auto* commands = FervalineCommandManager::getInstance())
        window->addKeyListener (commands->getKeyMappings());

    return window;
}

void WindowManager::addWindowToDesktop (MainWindow& window)
{
    window.setVisible (true);

    if (! window.isOnDesktop())
        window.addToDesktop (window.getDesktopWindowStyleFlags());

    // Passing true also asks for keyboard focus. When several windows are restored, the last one
    // is brought forward last.
    window.toFront (true);
}

void WindowManager::restoreWindows (bool reloadEdits)
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    auto layout = GlobalFunctions::getXmlSettingValue (fervaline_engine::SettingKeys::windowLayout);

    // A missing layout is normal and passes without a log entry; one with the wrong root element
    // is logged below. Both end with the single default window.
    if (layout != nullptr && layout->getTagName().equalsIgnoreCase ("WINDOWS"))
    {
        int numSkipped = 0;

        for (auto* child : layout->getChildIterator())
        {
            if (! child->getTagName().equalsIgnoreCase ("WINDOW"))
                continue;

            // Counts the windows already open. With none open before, 35 WINDOW elements give 32
            // windows and 3 skipped; elements of another kind were passed over above and do not
            // count.
            if (windows.size() >= maxRestoredWindows)
            {
                ++numSkipped;
                continue;
            }

            addWindowToDesktop (*createNewWindow (child, reloadEdits));
        }

        if (numSkipped > 0)
            logError ("the saved window layout holds " + juce::String (numSkipped) + " windows more than "
                        + juce::String (maxRestoredWindows) + ": they were left out");
    }
    else if (layout != nullptr)
    {
        logError ("the saved window layout is not a WINDOWS element: one window opens");
    }

    // Also covers a valid layout without any WINDOW element. From here on there is at least one
    // window, so getFirst() below is not null.
    if (windows.isEmpty())
        addWindowToDesktop (*createNewWindow (nullptr, reloadEdits));

    // The overlay that frames learnable controls follows the MIDI-learn switch from now on.
    ControlSurfaceMidiLearnManager::getInstance();

    auto* first = windows.getFirst();
    // Has to come before the launch mode is applied, so that both tabs exist somewhere when one is
    // chosen.
    ensureProjectsAndSettingsTabs (*first);

    if ((int) GlobalFunctions::getUserSetting (SettingKeys::appLaunchMode) == 1)
        first->getContent()->showSettingsTab ({});
    else
        first->getContent()->showWorkspace();
}

std::unique_ptr<juce::XmlElement> WindowManager::createWindowLayout() const
{
    auto layout = std::make_unique<juce::XmlElement> ("WINDOWS");

    // A window that returns no state is left out. The release() hands the element over to the
    // layout, which then owns it.
    for (auto* w : windows)
        if (auto state = w->createWindowState())
            layout->addChildElement (state.release());

    return layout;
}

void WindowManager::saveWindowLayout()
{
    fervaline_engine::GlobalFunctions::setXmlSettingValue (fervaline_engine::SettingKeys::windowLayout, *createWindowLayout());
}

void WindowManager::closeAllWindows()
{
    // Without this return an empty layout would overwrite the saved one.
    if (windows.isEmpty())
        return;

    // Saved before anything is asked, so a close the user cancels still keeps the layout.
    saveWindowLayout();
    // Takes a copy of the window pointers as they are now. Nothing is deleted in this function.
    AsyncCloseRetrier::launch (juce::Array<MainWindow*> (windows.begin(), windows.size()));
}

void WindowManager::userTryingToCloseWindow (MainWindow& window)
{
    // With one window left, closing it means closing the program, so the layout is saved on the
    // way. With three open, only the given one is asked and the layout is not saved here.
    if (windows.size() <= 1)
        closeAllWindows();
    else
        AsyncCloseRetrier::launch ({ &window });
}

bool WindowManager::removeWindow (MainWindow& window)
{
    // Compares pointers only, and also turns away a second request for a window that has already
    // left the list.
    if (! windows.contains (&window))
        return false;

    // Deletes the window, so the reference must not be used after this line.
    windows.removeObject (&window);

    if (windows.isEmpty())
    {
        // The close-down runs before the quit is requested. Resetting the pointer also keeps
        // shutdown() from running it a second time.
        initialiser = nullptr;
        quitRequest();
        return true;
    }

    // Closing a window never loses the Projects and Settings tabs.
    ensureProjectsAndSettingsTabs (*getActiveOrFirstMainWindow());
    return true;
}

// May be called more than once: with no windows left nothing is saved, so the stored layout
// survives, and a null initialiser stays null.
void WindowManager::shutdown()
{
    // Windows still here mean the program ends without closing them (an interrupt, the
    // toolkit's quit): the next start still finds them.
    if (! windows.isEmpty())
        saveWindowLayout();

    // Cleared before the deletions, so getActiveMainWindow() does not return a window that is
    // about to go.
    activeWindow = nullptr;

    // Windows go last to first; each tells this manager while it is still reachable.
    for (int i = windows.size(); --i >= 0;)
        windows.remove (i);

    // A program that ends without removing its last window closes down here.
    initialiser = nullptr;
}

void WindowManager::ensureProjectsAndSettingsTabs (MainWindow& target)
{
    // Looks across all windows, as the two tabs may be in different ones. If another window holds
    // Projects and none holds Settings, the target gets only a Settings tab.
    bool hasProjects = false, hasSettings = false;

    for (auto* w : windows)
    {
        hasProjects = hasProjects || w->getContent()->getProjectTab() != nullptr;
        hasSettings = hasSettings || w->getContent()->getSettingsTab() != nullptr;
    }

    if (! hasProjects)
        target.getContent()->createProjectsTab();

    if (! hasSettings)
        target.getContent()->createSettingsTab();
}

bool WindowManager::ownsWindow (const MainWindow* window) const noexcept
{
    // The pointer is compared and never followed, so asking about a window that has since been
    // deleted does no harm.
    return window != nullptr && windows.contains (window);
}

//==============================================================================
MainWindow* WindowManager::getActiveMainWindow() const
{
    // The safe pointer turns null once its component is deleted, and the cast passes null on.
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

    // A window whose current tab has no Edit leaves the current one in place, so the control
    // surfaces go on following it. The same Edit again changes nothing, which avoids sending the
    // program changes on every activation.
    if (auto* edit = window.getEditOfCurrentTab(); edit != nullptr && edit != currentEdit)
    {
        currentEdit = edit;
        updateExternalControllers();
    }
}

void WindowManager::mainWindowDeleted (MainWindow& window)
{
    if (activeWindow.getComponent() == &window)
        activeWindow = nullptr;

    // The current Edit is a plain pointer that this class does not own, so it is dropped when the
    // window with its tab goes. It has to be null before the update, which then detaches the
    // control surfaces.
    if (auto* content = window.getContent())
        if (currentEdit != nullptr && content->getEditTabFor (*currentEdit) != nullptr)
        {
            currentEdit = nullptr;
            updateExternalControllers();
        }
}

void WindowManager::windowAgreedToClose (MainWindow& window, fervaline_engine::Edit* currentEditOfWindow)
{
    if (activeWindow.getComponent() == &window)
        activeWindow = nullptr;

    // An Edit that belongs to another window stays the current one.
    if (currentEditOfWindow != nullptr && currentEditOfWindow == currentEdit)
        currentEdit = nullptr;
}

void WindowManager::setCurrentEdit (fervaline_engine::Edit* edit) noexcept
{
    // Only stores the pointer; the control surfaces are not told until updateExternalControllers()
    // runs.
    currentEdit = edit;
}

void WindowManager::updateExternalControllers()
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    // A current Edit without an open tab counts as none, and the control surfaces are then given
    // null.
    auto* tab = currentEdit != nullptr ? findEditTabFor (*currentEdit) : nullptr;

    if (auto* controllers = ExternalControllerManager::getInstanceWithoutCreating())
    {
        if (tab != nullptr && tab->getEditViewState() != nullptr)
        {
            // The Edit view is set before the devices are refreshed, and the transport position
            // follows last.
            controllers->setCurrentEdit (tab->getEditViewState(), tab->getSelectionManager());
            controllers->updateAllDevices();
            controllers->editPositionChanged (tab->getEdit()->getTransport().getPosition(), tab->getEdit());
        }
        else
        {
            controllers->setCurrentEdit (nullptr, nullptr);
            controllers->updateAllDevices();
        }
    }

    if (tab != nullptr && tab->getEditViewState() != nullptr)
        if (auto* transport = tab->getTransport())
            transport->updatePlaybackContext (false);

    // Runs with or without a current Edit, for each MIDI input the device manager returns.
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        for (int i = devices->getNumMidiInputDevices(); --i >= 0;)
            if (auto* input = devices->getMidiInputDevice (i))
                input->sendConfiguredProgramChange();
}

//==============================================================================
EditTab* WindowManager::findEditTabFor (const fervaline_engine::Edit& edit) const
{
    // Matches by project item id, not by address, so another Edit object with the same id finds
    // the same tab.
    return findEditTabForID (edit.getProjectItemID());
}

EditTab* WindowManager::findEditTabForID (fervaline_engine::ProjectItemID id) const
{
    for (auto* w : windows)
        if (auto* content = w->getContent())
            if (auto index = content->findTabIndexForEdit (id); index >= 0)
                return dynamic_cast<EditTab*> (content->getTabs()[index]);

    return nullptr;
}

EditTab* WindowManager::showEdit (const fervaline_engine::Edit& edit)
{
    for (auto* w : windows)
        if (auto* content = w->getContent())
            if (auto index = content->findTabIndexForEdit (edit.getProjectItemID()); index >= 0)
            {
                auto* tab = dynamic_cast<EditTab*> (content->getTabs()[index]);

                // Without a project item the content is not asked to switch, but the tab is still
                // returned.
                if (tab != nullptr && tab->getProjectItem() != nullptr)
                    content->showEdit (tab->getProjectItem());

                return tab;
            }

    return nullptr;
}

TabBase* WindowManager::showMarketplaceTab()
{
    TabBase* tab = nullptr;
    MainWindow* owner = nullptr;

    // Every window is searched before a tab is made, so a marketplace tab open elsewhere is
    // reused.
    for (auto* w : windows)
        if (auto* t = w->getContent()->getMarketplaceTab())
        {
            tab = t;
            owner = w;
            break;
        }

    if (tab == nullptr)
        if ((owner = getActiveOrFirstMainWindow()) != nullptr)
            tab = owner->getContent()->createMarketplaceTab();

    // Covers both having no window and a content that made no tab. The active window is left as it
    // was.
    if (tab == nullptr)
        return nullptr;

    // Set directly and not through mainWindowActivated(), so the current Edit stays untouched at
    // this point.
    activeWindow = owner;
    owner->getContent()->setCurrentTab (tab);
    return tab;
}

fervaline_engine::SelectionManager* WindowManager::getActiveSelectionManager() const
{
    // Does not fall back to the first window: without an active one the result is null.
    if (auto* window = getActiveMainWindow())
        if (auto* tab = window->getContent()->getCurrentTab())
            return tab->getSelectionManager();

    return nullptr;
}

void WindowManager::getAllOpenEdits (juce::Array<fervaline_engine::Edit*>& edits) const
{
    // Adds to what the caller's array already holds. An Edit open in two tabs appears once, and a
    // tab without an Edit is skipped.
    for (auto* w : windows)
        for (auto* tab : w->getContent()->getTabs())
            if (auto* editTab = dynamic_cast<EditTab*> (tab))
                if (auto* edit = editTab->getEdit())
                    edits.addIfNotAlreadyThere (edit);
}

juce::Array<StripWindow*> WindowManager::getAllStripWindows() const
{
    juce::Array<StripWindow*> views;

    // Unlike the Edits above, the views are added without a check for duplicates.
    for (auto* w : windows)
        for (auto* tab : w->getContent()->getTabs())
            if (auto* editTab = dynamic_cast<EditTab*> (tab))
                if (auto* view = editTab->getStripWindow())
                    views.add (view);

    return views;
}

void WindowManager::bringPluginWindowsToFront()
{
    // Plug-in windows float above the main windows.
    PluginWindowBase::bringAllToFront();
}

void WindowManager::globalFocusChanged (juce::Component* focused)
{
    // Null means no component has the focus. Nothing is raised then, nor while another program is
    // in front.
    if (focused == nullptr || ! juce::Process::isForegroundProcess())
        return;

    // While a modal dialog blocks the active window nothing is raised, as plug-in windows could
    // otherwise cover the dialog.
    if (auto* active = getActiveMainWindow())
        if (! active->isCurrentlyBlockedByAnotherModalComponent())
            bringPluginWindowsToFront();
}
