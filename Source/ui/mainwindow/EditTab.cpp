/*
 * Runs the life of one Edit's tab, from background load to teardown. The constructor starts a load
 * task and a 50 ms timer; the timer polls the task, takes the finished Edit and passes it to
 * editLoaded() one tick later, which wires up the transport, undo manager and timers and then
 * builds the components. From then on the view state drives the layout, while change messages and
 * the transport's callbacks drive the undo buttons, meters, autosave and movie. The view state and
 * transport are raw pointers into the Edit, so the destructor takes down whatever uses them before
 * it lets the Edit go. While the tab has no Edit, most methods do nothing, which is why they begin
 * with null checks.
 */
#include "EditTab.h"

#include "AutoSaveTimer.h"
#include "EditOpsMenu.h"
#include "EditPreviewRenderJob.h"
#include "EditTabLoadTask.h"
#include "EditTabMainMenu.h"
#include "EditTabOptionsMenu.h"
#include "EditTabTreeWatcher.h"
#include "HoverZones.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "RecentEditFilesList.h"
#include "WindowManager.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../edit/AdvancedComponentAnimator.h"
#include "../edit/CommandListComponent.h"
#include "../edit/EmptyShapeButton.h"
#include "../edit/StripWindow.h"
#include "../edit/TransportBar.h"
#include "../edit/TransportComponent.h"
#include "../edit/TrackComponentHolder.h"
#include "../edit/VideoWindow.h"
#include "../meters/LevelMeterComponentManager.h"
#include "../edit/trackitems/MidiStrip.h"
#include "../midi/MidiToolStatus.h"
#include "../mixer/MixerWindow.h"
#include "../propertypanels/DetailComponentHolder.h"
#include "../../misc/ApplicationState.h"
#include "../../misc/BubbleController.h"
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include "../../misc/SpinningWaitComponent.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    /** Unconsumed MIDI input goes to the Edit shown in the active window's current Edit tab. */
    void installWastedMidiHandler()
    {
        auto* devices = DeviceManager::getInstanceWithoutCreating();

        // Each new tab calls this, so a callback that is already set is left in place. The handler
        // captures no tab and therefore stays valid when the tab that installed it closes.
        if (devices == nullptr || devices->getMidiInputNoteCallback())
            return;

        // The device manager calls it on the message thread already.
        devices->setMidiInputNoteCallback ([] (MidiInputDevice& device)
        {
            // The target is looked up for every incoming message, so the input follows the user
            // from tab to tab without any re-registration.
            auto* manager = WindowManager::getInstance();
            auto* window = manager != nullptr ? manager->getActiveMainWindow() : nullptr;

            // With no active main window, the first window in the list receives the input instead.
            if (window == nullptr && manager != nullptr)
                window = manager->getWindows().getFirst();

            if (auto* content = window != nullptr ? window->getContent() : nullptr)
                if (auto* view = content->getCurrentStripWindow())
                    view->getEdit().callListeners (device, nullptr);
        });
    }
}

//==============================================================================
EditTab::EditTab (MainWindow& owner, ProjectItem::Ptr item)
    : TabWithMenu (owner), projectItem (std::move (item))
{
    FERVALINE_CRASH_TRACER

    if (projectItem != nullptr)
    {
        RecentEditFilesList recent;
        recent.addFile (projectItem->getSourceFile());
    }

    // The hover zones must exist before setUpHoverZone() registers callbacks with them and before
    // any layout, because layoutComponents() uses them without a null check.
    hoverZones = std::make_unique<HoverZones> (*this);
    startLoading (getMaxUndoLevels());

    spinner = std::make_unique<SpinningWaitComponent>();
    addAndMakeVisible (*spinner);

    // Polls the load task every 50 ms. With a null project item there is no task, and the first
    // tick takes the failure path in timerCallback(), which closes the tab.
    startTimer (50);
    setUpHoverZone();
    installWastedMidiHandler();
}

// Skips the task, the spinner and the polling timer, and does in one call what the other
// constructor reaches through timerCallback(). The recent files list and the MIDI handler are left
// alone here.
EditTab::EditTab (MainWindow& owner, ProjectItem::Ptr item, std::unique_ptr<Edit> loaded)
    : TabWithMenu (owner), projectItem (std::move (item))
{
    hoverZones = std::make_unique<HoverZones> (*this);
    setUpHoverZone();
    editLoaded (std::move (loaded));
}

// The order matters: first whatever could call back into the tab, then the components that show
// the Edit, then playback, then the raw pointers into the Edit, and the Edit itself last. A tab
// closed during its load has neither Edit nor transport, hence the checks.
EditTab::~EditTab()
{
    FERVALINE_CRASH_TRACER
    autoSaveTimer = nullptr;
    treeWatcher = nullptr;
    hoverZones->removeZone (controlsZone);

    if (edit != nullptr)
    {
        // Must run while the Edit still exists, because the window manager's current Edit is
        // compared with this one before it is released.
        followWithControlSurfaces (false);
        edit->getUndoManager().removeChangeListener (this);
    }

    if (transport != nullptr)
    {
        transport->removeChangeListener (this);
        transport->setListener (nullptr);
    }

    LoadTask::abandon (std::move (loadTask));

    // Selected objects may belong to the Edit, so the selection and the property panel showing it
    // are emptied while the Edit's objects are still alive.
    selectionManager.deselectAll();

    if (propertiesHolder != nullptr)
        propertiesHolder->clearPanel();

    // The mixer's strips hold the Edit's tracks.
    mixerWindow = nullptr;

    // The clip components' cache belongs to the edit view's track stack and goes with it.
    editView = nullptr;
    transportComponent = nullptr;
    videoWindow = nullptr;
    transportBar = nullptr;

    // The transport needs no check of its own here, since editLoaded() sets it whenever it keeps
    // an Edit. Playback is stopped before its context is freed.
    if (edit != nullptr)
    {
        transport->stop (false, true, true, false);
        transport->freePlaybackContext();
        edit->writeInputDevicesToState();

        // Stores the length in the project item while the Edit is still here to be measured.
        if (auto item = edit->findProjectItem())
            item->setLength (edit->getLength());
    }

    // The selection manager, the view state and the transport all refer into the Edit, so they are
    // cleared before the Edit is moved away or deleted.
    selectionManager.setEditViewState (nullptr, nullptr);
    viewState = nullptr;
    transport = nullptr;

    // The preview render takes the Edit over.
    if (edit != nullptr && EditPreviewRenderJob::isWantedFor (*edit))
        if (auto* backgroundJobs = BackgroundJobManager::getInstance())
            backgroundJobs->addJob (new EditPreviewRenderJob (std::move (edit)), true);

    autoSaveTimer = nullptr;
    // Deletes the Edit when no preview is wanted or there is no background job manager; otherwise
    // the job has taken it and this pointer is already null.
    edit = nullptr;
    stopTimer();
}

// Must run before the first Edit tab is wanted from the content. The lambda captures nothing and
// returns a raw pointer whose ownership passes to the caller.
void EditTab::installFactory()
{
    MainWindowContent::setEditTabFactory ([] (MainWindow& window, ProjectItem::Ptr item) -> EditTab*
    {
        return new EditTab (window, std::move (item));
    });
}

// Works during the load too, when the project item given to the constructor supplies the ID. With
// neither an Edit nor an item the result is a default-constructed ID.
fervaline_engine::ProjectItemID EditTab::getProjectItemID() const
{
    if (edit != nullptr)
        return edit->getProjectItemID();

    return projectItem != nullptr ? projectItem->getID() : fervaline_engine::ProjectItemID();
}

juce::Component* EditTab::getSpinner() const noexcept
{
    return spinner.get();
}

int EditTab::getMaxUndoLevels()
{
    // A stored value of 2 gives 5 levels, 5000 gives 1000, and 200 passes through unchanged.
    return juce::jlimit (5, 1000, (int) GlobalFunctions::getSettingValue (SettingKeys::maxUndoLevels));
}

//==============================================================================
void EditTab::setUpHoverZone()
{
    // The callbacks are held by the hover zones, so they refer to the tab through a safe pointer
    // that turns null when the tab is deleted.
    juce::Component::SafePointer<EditTab> tab (this);

    hoverZones->setZoneCallbacks (controlsZone,
        [tab]
        {
            auto* v = tab != nullptr ? tab->viewState : nullptr;

            // False means nothing was shown: the Edit is not loaded, the controls are already
            // visible, or the user has switched automatic panels off.
            if (v == nullptr || v->controlsVisible.get() || ! (bool) GlobalFunctions::getUserSetting (SettingKeys::autoshowPanels))
                return false;

            // Only the view state property is written; neither callback moves a component itself.
            v->controlsVisible = true;
            return true;
        },
        [tab]
        {
            if (auto* v = tab != nullptr ? tab->viewState : nullptr)
                if (v->controlsVisible.get())
                    v->controlsVisible = false;

            // Unlike the showing callback, this one reports true even when there was nothing to
            // hide.
            return true;
        },
        [] { return juce::String(); });
}

// The undo depth is fixed here for the Edit about to be built. Without a project item no task is
// made, and timerCallback() treats that like a failed load.
void EditTab::startLoading (int maxUndoLevels)
{
    if (projectItem == nullptr)
        return;

    loadTask = std::make_unique<LoadTask> (0, maxUndoLevels, projectItem->getID());
    loadTask->startInBackground();
}

// Serves two phases. While a task is in the pool, ticks return at once; when it has left, its Edit
// is parked in builtEdit and the timer is restarted for one more tick. That tick finds builtEdit
// set and finishes the tab.
void EditTab::timerCallback()
{
    if (builtEdit != nullptr)
    {
        // Stopped before the window is built, so that the 1 ms timer does not fire again for an
        // Edit already handed over.
        stopTimer();
        editLoaded (std::move (builtEdit));
        return;
    }

    if (loadTask != nullptr && loadTask->isInPool())
        return;

    stopTimer();

    // The Edit has to be taken out before the task is destroyed on the next line. A null result
    // stands for a failed load, a cancelled one, or no task at all.
    auto loaded = loadTask != nullptr ? loadTask->takeLoadedEdit() : nullptr;
    loadTask = nullptr;

    if (loaded == nullptr)
    {
        // Failed or cancelled: the tab goes without questions (and this object with it).
        if (auto* content = getOwnerWindow().getContent())
            content->closeEditTabsFor (getProjectItemID(), true, false);

        return;
    }

    // The Edit was built in this message-loop turn; its window is made at the next tick, so that
    // the Edit's own first updates (posted while it was built), the window's paint and the
    // spinner run in between. (A message posted now would come before the toolkit's next timer
    // message, which waits for this callback to end: the window would follow the updates at once.)
    builtEdit = std::move (loaded);
    startTimer (1);
}

// Expects the tab to have no content yet. A null Edit leaves the tab empty with its pointers
// cleared; otherwise the view state and transport are fetched first, because the selection
// manager, the listeners and createContent() all depend on them.
void EditTab::editLoaded (std::unique_ptr<Edit> loaded)
{
    FERVALINE_CRASH_TRACER
    edit = std::move (loaded);
    viewState = nullptr;
    transport = nullptr;
    selectionManager.setEditViewState (nullptr, nullptr);

    if (edit == nullptr)
        return;

    viewState = &edit->getViewState();
    selectionManager.setEditViewState (viewState, edit.get());
    transport = &edit->getTransport();

    transport->updatePlaybackContext (false);
    edit->getUndoManager().addChangeListener (this);
    treeWatcher = std::make_unique<TreeWatcher> (*this, edit->state);
    autoSaveTimer = std::make_unique<AutoSaveTimer> (*this);
    // Two separate registrations: the listener receives the autosave and video calls, the change
    // listener the play state. The destructor has to undo both.
    transport->setListener (this);
    transport->addChangeListener (this);    // the play-state broadcaster: the meters follow it

    // The spinner goes before the content is made, so layoutComponents() no longer centres it over
    // the edit view.
    spinner = nullptr;
    createContent();
    updateUndoRedoButtons();
}

//==============================================================================
void EditTab::createContent()
{
    createCommonComponents();

    const auto& graphics = PredefinedGraphics::getInstance();
    minimalTransportButton = std::make_unique<EmptyShapeButton> (graphics.threeBarsShape, 2);
    minimalTransportButton->setClickingTogglesState (true);
    minimalTransportButton->setTooltip (TRANS ("Show a smaller transport bar"));
    addAndMakeVisible (*minimalTransportButton);

    if (viewState != nullptr && transport != nullptr)
    {
        // The button and the view state share one value, so a click changes the stored layout and
        // a change from elsewhere moves the button, with no listener code here.
        minimalTransportButton->getToggleStateValue().referTo (viewState->minimalTransportBar.getPropertyAsValue());
        editView = std::make_unique<StripWindow> (*viewState, *transport, selectionManager);
        // Capturing the bare tab pointer works because the tab owns the edit view, and the
        // destructor deletes the view while the tab still exists.
        editView->getTimeBar().showTimecodeMenu = [this] { showTimecodeMenu (true, true); };
        transportBar = std::make_unique<TransportBar> (*viewState, *transport, &selectionManager);
        transportComponent = std::make_unique<TransportComponent> (*viewState, *transport, &selectionManager, true);

        // Laid out before they show: the toolkit asks the X server whether the window is
        // minimised at every change of a showing component's bounds, and a big Edit's first
        // layout changed thousands.
        resized();
        addAndMakeVisible (*editView);
        addChildComponent (*transportBar);          // shown or hidden by the layout
        addChildComponent (*transportComponent);
    }

    // Both are called by hand. The button was made after any earlier look-and-feel change and
    // needs its colours now, and visibilityChanged() returned early as long as there was no Edit,
    // so its work for a shown tab is still to be done.
    lookAndFeelChanged();
    visibilityChanged();
}

void EditTab::saveState (juce::XmlElement& parent)
{
    parent.createNewChildElement ("EDIT")->setAttribute ("id", getProjectItemID().toString());
}

void EditTab::lookAndFeelChanged()
{
    if (minimalTransportButton != nullptr)
        minimalTransportButton->setColours (textColour, textColour.withMultipliedAlpha (0.8f), textColour.withMultipliedAlpha (0.5f));
}

void EditTab::addMenuButtons()
{
    if (menuPanel == nullptr)
        return;

    // visibilityChanged() comes here each time the tab is shown; without the clearing, the buttons
    // would pile up.
    menuPanel->clearButtons();
    menuPanel->createMenuButton (getMenuButtonName ("Help<p>"), 3, TRANS ("Show the help pages"), 0, 7, 4);
    menuPanel->createMenuButton (getMenuButtonName ("Run Script<p>"), 0, TRANS ("Run a script"), 4, 7, 4);

    if (ApplicationState::isMarketplaceEnabled())
        menuPanel->createMenuButton (getMenuButtonName ("Marketplace<p>"), 3,
                                     TRANS ("Shows the Fervaline Marketplace options menu"), 4, 6, 4);

    addEditMenuButtons (*menuPanel);
}

bool EditTab::processMainMenuCommand (const juce::String& name)
{
    // Names outside the grid are refused here, which lets handleMenuButton() offer them to the
    // base class. Once past this check the name counts as handled, even if no branch below matches
    // it.
    if (edit == nullptr || ! EditTabMainMenu::isMainMenuButton (name))
        return false;

    if (name == "Save<p>")              EditTabMainMenu::showSaveMenu (*this);
    else if (name == "Import<p>")       EditTabMainMenu::importIntoEdit (*this, 0);
    else if (name == "Click Track<p>")  EditTabMainMenu::showClickTrackMenu (*this);
    else if (name == "Options<p>")      showOptionsMenu();
    else if (name == "Snapping<p>")     EditTabMainMenu::showSnappingMenu (*this);
    else if (name == "Tracks<p>")       EditTabMainMenu::showTracksMenu (*this);
    else if (name == "Export<p>")       EditTabMainMenu::showExportMenu (*this);
    else if (name == "Timecode<p>")     showTimecodeMenu (true, false);
    else if (name == "Undo")            edit->undoOrRedo (true);
    else if (name == "Redo")            edit->undoOrRedo (false);
    else if (name == "Automation<p>")   EditTabMainMenu::showAutomationMenu (*this);
    else if (name == "Movies<p>")       EditTabMainMenu::showMoviesMenu (*this);

    return true;
}

bool EditTab::handleMenuButton (const juce::String& name)
{
    return processMainMenuCommand (name) || TabWithMenu::handleMenuButton (name);
}

void EditTab::showOptionsMenu()
{
    if (edit != nullptr)
        EditTabMainMenu::showMenuFor (*this, EditTabOptionsMenu::createOptionsMenu (*edit), [] (EditTab& tab, int result)
        {
            // The Edit is fetched again from the tab when the result arrives, rather than captured
            // when the menu was made, so a tab without an Edit by then is harmlessly ignored.
            if (auto* e = tab.getEdit())
                EditTabOptionsMenu::handleOptionsMenuResult (*e, result);
        });
}

void EditTab::showTimecodeMenu (bool withSync, bool withZoom)
{
    if (edit != nullptr)
        EditTabMainMenu::showMenuFor (*this, EditTabOptionsMenu::createTimecodeMenu (*edit, withSync, withZoom),
                                      EditTabOptionsMenu::handleTimecodeMenuResult);
}

// Showing and hiding mirror each other: hiding puts the movie and buttons away, stores the Edit's
// state and releases the control surfaces, and showing brings them back. It does nothing before
// the Edit has loaded, so createContent() calls it once more at its end.
void EditTab::visibilityChanged()
{
    if (edit == nullptr)
        return;

    if (! isVisible())
    {
        hideVideoWindow();

        if (menuPanel != nullptr)
            menuPanel->clearButtons();

        // The input devices go into the Edit's state before the temporary version is written, so
        // that the file can include them. Showing the tab reads them back with
        // updateInputDevicesFromEdit().
        edit->writeInputDevicesToState();
        edit->updateProjectItemLength();
        edit->saveTempVersion (false);
        followWithControlSurfaces (false);
        return;
    }

    edit->prepareFiltersToPlay();

    if (editView != nullptr)
        editView->getTrackStack().updateTracks();

    addMenuButtons();
    edit->updateInputDevicesFromEdit();

    if (edit->areAnyPluginsMissing())
        GlobalFunctions::showBubbleMessage (TRANS ("This edit contains references to plugins which are not installed on this machine"));

    // The menu buttons have just been rebuilt and the tab may have changed while hidden, so the
    // layout is brought up to date before the surfaces and movie follow.
    resized();
    followWithControlSurfaces (true);
    updateVideoWindow();
    updateUndoRedoButtons();
}

void EditTab::focusGained (FocusChangeType)
{
    if (edit != nullptr)
        followWithControlSurfaces (true);
}

// Claims or releases the window manager's current Edit, and updates the controllers only on a real
// change. Release applies only if this Edit is still current: when tab B has claimed the surfaces
// before tab A hears that it is hidden, A leaves B's claim alone.
void EditTab::followWithControlSurfaces (bool follow)
{
    auto* manager = WindowManager::getInstance();

    if (manager == nullptr || edit == nullptr)
        return;

    if (follow && manager->getCurrentEdit() != edit.get())
    {
        manager->setCurrentEdit (edit.get());
        manager->updateExternalControllers();
    }
    else if (! follow && manager->getCurrentEdit() == edit.get())
    {
        manager->setCurrentEdit (nullptr);
        manager->updateExternalControllers();
    }
}

//==============================================================================
int EditTab::getControlsStripHeight (bool minimalTransportBar, int tabHeight)
{
    // In the full layout a quarter of the tab's height, within limits: a tab 800 high gives 200,
    // one of 300 gives 100 instead of 75, and one of 1200 gives 250 instead of 300.
    return minimalTransportBar ? 60 : juce::jlimit (100, 250, juce::roundToInt (tabHeight * 0.25));
}

void EditTab::resized()
{
    // During a slide the animator calls layoutComponents() for each step; laying out here as well
    // would make the strip jump to its end position.
    if (auto* animator = AdvancedComponentAnimator::getInstanceWithoutCreating())
        if (animator->isAnimating (this))
            return;

    // Without a view state, that is before the Edit has loaded, the strip counts as shown.
    layoutComponents (viewState == nullptr || viewState->controlsVisible.get() ? 1.0f : 0.0f);
}

void EditTab::layoutComponents (float p)
{
    FERVALINE_CRASH_TRACER
    auto w = getWidth();
    auto h = getHeight();

    if (spinner != nullptr)
    {
        // A tab that has no parent yet may have no useful size, so the primary display's area
        // stands in for centring.
        auto area = getParentComponent() != nullptr ? getLocalBounds()
                                                    : juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        spinner->setBounds (juce::Rectangle<int> (40, 40).withCentre (area.getCentre()));
    }

    const bool minimal = viewState != nullptr && viewState->minimalTransportBar.get();
    const auto s = getControlsStripHeight (minimal, h);
    auto r = getLocalBounds();

    // Tolerates components that have not been made. A hidden component keeps its old bounds and is
    // given new ones when it is next shown.
    auto place = [] (juce::Component* c, bool shown, juce::Rectangle<int> bounds = {})
    {
        if (c == nullptr)
            return;

        c->setVisible (shown);

        if (shown)
            c->setBounds (bounds);
    };

    // Before the Edit has loaded the strip is laid out whatever the proportion. With an Edit, a
    // proportion of exactly 0 hides the controls and leaves the full height to the edit view.
    if (edit == nullptr || p > 0.0f)
    {
        // The full strip height is cut from the edit view's area at any proportion above 0, and
        // just the strip itself is shifted. With a height of 200 and a proportion of 0.25 it sits
        // 150 pixels lower, so the edit view is not resized at every step of a slide.
        auto strip = r.removeFromBottom (s).translated (0, juce::roundToInt ((1.0f - p) * (float) s));

        if (minimal)
        {
            place (transportBar.get(), true, strip.reduced (4));
            place (menuPanel.get(), false);
            place (minimalTransportButton.get(), false);
            place (transportComponent.get(), false);
            place (propertiesHolder.get(), false);
        }
        else
        {
            place (transportBar.get(), false);
            // For a tab 1000 wide, the menu panel and the transport each get a 200 pixel column
            // before their margins, and the properties keep the 600 between them.
            auto panel = strip.removeFromLeft (juce::roundToInt (w * 0.2)).reduced (2, 4).withTrimmedLeft (2);
            place (menuPanel.get(), true, panel);
            // Sits in the menu panel's top right corner, 22 by 18 pixels after the margin. It
            // overlaps the panel, which is why it is brought to the front below.
            place (minimalTransportButton.get(), true, panel.withHeight (26).removeFromRight (30).reduced (4));
            place (transportComponent.get(), true, strip.removeFromRight (juce::roundToInt (w * 0.2)).reduced (2, 4).withTrimmedRight (2));
            place (propertiesHolder.get(), true, strip.reduced (2, 4));
        }

        if (minimalTransportButton != nullptr)
            minimalTransportButton->toFront (false);
    }
    else
    {
        place (menuPanel.get(), false);
        place (minimalTransportButton.get(), false);
        place (transportComponent.get(), false);
        place (propertiesHolder.get(), false);
        place (transportBar.get(), false);
    }

    if (editView != nullptr)
        editView->setBounds (r.reduced (4, 0));

    // The first area is a 20 pixel band straddling the tab's bottom edge, the second the whole
    // strip and 10 pixels below it. With a height of 800 and a strip of 200 they span 790 to 810
    // and 600 to 810. Both depend on the size and the layout, so they are set again at every
    // layout.
    hoverZones->setZoneAreas (controlsZone, *this, { 0, h - 10, w, 20 }, { 0, h - s, w, s + 10 });
}

void EditTab::animateControls()
{
    if (viewState == nullptr)
        return;

    // The direction is captured once, so a change of the property during the slide does not turn
    // this animation round by itself.
    const bool showing = viewState->controlsVisible.get();
    juce::Component::SafePointer<EditTab> tab (this);

    AdvancedComponentAnimator::getInstance()->animateWithCallback (this, [tab, showing] (juce::Component*, float q)
    {
        // Returning false when the tab has gone keeps the callback from touching a deleted object.
        if (tab == nullptr)
            return false;

        // Showing eases out along a sine, hiding is linear. Halfway, a 200 pixel strip is about 59
        // pixels down when sliding in and 100 when sliding out; at the end of hiding the
        // proportion reaches 0 and the controls are made invisible.
        tab->layoutComponents (showing ? std::sin (q * juce::MathConstants<float>::halfPi) : 1.0f - q);
        return true;
    }, controlsAnimationMs, 1.0, 1.0);
}

//==============================================================================
void EditTab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // editLoaded() registers the tab with two broadcasters, the transport and the undo manager.
    // Anything that is not the transport is therefore treated as a change of the undo history.
    if (transport != nullptr && source == transport)
        setMetersPlaying (transport->isPlaying());
    else if (edit != nullptr)
    {
        updateUndoRedoButtons();

        // The surfaces' undo lights, while they follow this Edit.
        if (auto* surfaces = fervaline_engine::ExternalControllerManager::getInstanceWithoutCreating())
            if (surfaces->isCurrentEdit (edit.get()))
                surfaces->updateUndoLights();
    }
}

void EditTab::setMetersPlaying (bool isPlaying)
{
    LevelMeterComponentManager::setPlaying (isPlaying);
}

juce::Component* EditTab::findButton (const juce::String& name) const
{
    return menuPanel != nullptr ? menuPanel->findButton (name) : nullptr;
}

void EditTab::updateUndoRedoButtons()
{
    if (auto* undo = findButton (TRANS ("Undo")))
        undo->setEnabled (edit != nullptr && edit->getUndoManager().canUndo());

    if (auto* redo = findButton (TRANS ("Redo")))
        redo->setEnabled (edit != nullptr && edit->getUndoManager().canRedo());
}

void EditTab::refreshTransportDisplays()
{
    if (transportComponent != nullptr)
        transportComponent->updateTimecodeFormat();

    if (transportBar != nullptr)
        transportBar->updateTimecodeFormat();
}

void EditTab::refreshProjectItem()
{
    // Keeps the previous item when the Edit no longer finds one, so the tab still has an ID and a
    // name to show. The tab buttons are refreshed in either case.
    if (edit != nullptr)
        if (auto item = edit->findProjectItem())
            projectItem = item;

    if (auto* content = getOwnerWindow().getContent())
        content->refreshTabButtons();
}

void EditTab::scrollToShowTrack (Track& track)
{
    // An edit view implies a view state, since createContent() makes the view only when it has
    // one, so the view state is used unchecked.
    if (editView != nullptr)
        viewState->scrollToShowTrack (&track, editView->getTrackStack().getHeight());
}

//==============================================================================
bool EditTab::autoSaveNow()
{
    FERVALINE_CRASH_TRACER

    if (edit == nullptr || ! edit->hasChangedSinceSaved() || ! edit->getUndoManager().canUndo())
        return true;

    // The bubble goes up before any saving starts, because the project, settings and Edit writes
    // below all run on the message thread.
    BubbleController::postBubbleMessage (TRANS ("Autosaving") + "...", this, getLocalBounds(), 0);

    if (auto* projects = ProjectManager::getInstanceWithoutCreating())
        projects->saveAllProjects();

    if (auto* settings = UserSettings::getInstanceWithoutCreating())
        settings->saveIfNeeded();

    // Lets the bubble be painted before the write holds the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    const bool saved = edit->saveTempVersion (false);

    BubbleController::postBubbleMessage ({}, nullptr, {}, 0);

    // The timer starts over whether or not the write succeeded; the caller learns of a failure
    // from the result.
    if (autoSaveTimer != nullptr)
        autoSaveTimer->reset();

    return saved;
}

// Puts the next autosave off while the transport reports that it is playing. The end of a
// recording saves at once through recordingStopped().
void EditTab::stillPlaying()
{
    if (autoSaveTimer != nullptr)
        autoSaveTimer->postpone();
}

bool EditTab::recordingStopped()
{
    return autoSaveNow();
}

void EditTab::videoPositionChanged (double time, bool forceJump)
{
    // The offset is the Edit time at which the movie starts. With an offset of 5 s, Edit time 12
    // shows the movie at 7, and time 3 is held at 0 rather than going negative.
    if (videoWindow != nullptr && edit != nullptr)
        videoWindow->setPosition (juce::jmax (time - edit->videoOffset.get(), 0.0), forceJump);
}

void EditTab::videoPlay()
{
    if (videoWindow != nullptr)
        videoWindow->play();
}

void EditTab::videoStop()
{
    if (videoWindow != nullptr)
        videoWindow->stop();
}

//==============================================================================
void EditTab::updateVideoWindow()
{
    if (edit == nullptr || viewState == nullptr)
        return;

    // A hidden window counts as showing no file. When a tab is shown again, the wanted movie
    // therefore differs from the current one and the window is made visible and given its file
    // again, even though the movie is the same.
    const auto current = videoWindow != nullptr && videoWindow->isVisible() ? videoWindow->getFile() : juce::File();
    const auto wanted = viewState->videoActive.get() ? edit->getVideoFile() : juce::File();

    if (! wanted.getFullPathName().equalsIgnoreCase (current.getFullPathName()))
    {
        if (wanted == juce::File() || ! wanted.existsAsFile())
        {
            deleteVideoWindow();
        }
        else
        {
            if (videoWindow == nullptr)
            {
                videoWindow = std::make_unique<VideoWindow>();
                juce::Component::SafePointer<EditTab> tab (this);
                // Hiding leaves the view's videoActive setting as it is, so a later
                // updateVideoWindow() can bring the movie back.
                videoWindow->onHideRequest = [tab] { if (tab != nullptr) tab->hideVideoWindow(); };
            }

            videoWindow->setVisible (true);
            videoWindow->setFile (wanted, viewState);
        }
    }

    // Outside the file comparison, so a change of the mute setting takes effect even when the
    // movie stays the same.
    if (videoWindow != nullptr)
        videoWindow->setMovieVolume (edit->videoMuted.get() ? 0.0f : 1.0f);
}

void EditTab::hideVideoWindow()
{
    if (videoWindow != nullptr)
        videoWindow->setVisible (false);
}

void EditTab::deleteVideoWindow()
{
    videoWindow = nullptr;
}

//==============================================================================
void EditTab::showMixerWindow()
{
    if (edit == nullptr || transport == nullptr)
        return;

    // An existing window is reused; closing deletes it, so the next call after that builds a new
    // one.
    if (mixerWindow == nullptr)
    {
        mixerWindow = std::make_unique<MixerWindow> (*edit, *transport, selectionManager);
        juce::Component::SafePointer<EditTab> tab (this);

        // Later: the window must not be deleted inside its own button's click.
        mixerWindow->onCloseRequest = [tab]
        {
            juce::MessageManager::callAsync ([tab] { if (tab != nullptr) tab->closeMixerWindow(); });
        };

        mixerWindow->addToDesktop();
    }

    mixerWindow->setVisible (true);
    mixerWindow->toFront (true);
}

void EditTab::closeMixerWindow()
{
    mixerWindow = nullptr;
}

//==============================================================================
bool EditTab::pasteMidiNotesIntoSelectedClip()
{
    auto* clipboard = Clipboard::getInstance();

    if (clipboard == nullptr || ! clipboard->hasContentOfType ("MIDINOTES") || editView == nullptr)
        return false;

    // Clips without a strip in the track stack are skipped. The first one that has a strip decides
    // the result, and later clips are not tried even if its paste returns false.
    for (auto* clip : selectionManager.getSelectedObjectsOf<MidiClip>())
        if (auto* strip = MidiStrip::findStripFor (editView->getTrackStack(), *clip))
            return strip->pasteFromClipboard();

    return false;
}

void EditTab::handleEditOpsMenuResult (int result)
{
    if (edit == nullptr || viewState == nullptr)
        return;

    edit->startUndoTransactionTimer();

    switch (result)
    {
        case EditOpsMenu::pasteOntoSelection:
            // Notes on the clipboard go to a selected MIDI clip first; the general paste runs only
            // if that reports false, so one command does not paste twice.
            if (! pasteMidiNotesIntoSelectedClip())
                edit->paste (*viewState, Edit::PasteOptions {});
            break;

        case EditOpsMenu::pasteAfterSelection:      edit->paste (*viewState, { .preferSelectedItems = true }); break;
        case EditOpsMenu::pasteInserting:           viewState->pasteClipSetOntoSelectedTracks(); break;
        case EditOpsMenu::clearClipboard:           Clipboard::getInstance()->clear(); break;
        case EditOpsMenu::selectTool:               MidiToolStatus::getInstance().setTool (MidiToolStatus::selectTool); break;
        case EditOpsMenu::pencilTool:               MidiToolStatus::getInstance().setTool (MidiToolStatus::pencilTool); break;
        case EditOpsMenu::eraserTool:               MidiToolStatus::getInstance().setTool (MidiToolStatus::eraserTool); break;
        case EditOpsMenu::lineTool:                 MidiToolStatus::getInstance().setTool (MidiToolStatus::lineTool); break;

        case EditOpsMenu::showClipboard:
            if (editView != nullptr)
                editView->showClipboardPanel();
            break;

        case EditOpsMenu::moveToBwavStartTime:
            if (auto* wave = selectionManager.getFirstItemOfType<WaveAudioClip>())
                wave->moveToBwavTimeReference();
            break;

        default:
            TabWithMenu::handleEditOpsMenuResult (result);
            break;
    }
}

//==============================================================================
void EditTab::revertEdit (MainWindow& window, Edit& e)
{
    // Fetched before anything is closed: closing the tab can delete the Edit, so the reference
    // must not be used afterwards, while the counted item pointer stays valid for reopening.
    auto item = e.findProjectItem();
    auto* content = window.getContent();

    if (item == nullptr || content == nullptr)
        return;

    // The changed status and the temporary version both go before the tab is closed and reopened.
    // A temporary copy left behind could be offered by the new load and bring back the changes
    // being dropped.
    e.resetChangedStatus();
    e.getTempVersionFile().deleteFile();

    content->showWorkspace();
    content->closeEditTabsFor (item->getID(), true, false);
    content->showEdit (item);
}
