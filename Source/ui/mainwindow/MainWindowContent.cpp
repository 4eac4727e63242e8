/*
 * Holds a window's tabs, its strip of buttons and small displays, and the overlay for modal tasks.
 * Panels and buttons are two parallel lists, and a button whose tab has been dragged off stays in
 * the bar without a panel, so indexes are translated between the two before use. Selection goes
 * through the bar, whose change message later shows the right panel and records the Edit. Closing
 * the last tab can delete the window and this object with it, so code after such a call must not
 * touch members. Tasks run on their own thread while a nested message loop keeps the overlay
 * alive.
 */
#include "MainWindowContent.h"
#include "MainWindow.h"
#include "WindowManager.h"
#include "TabBase.h"
#include "EditTab.h"
#include "ProjectTab.h"
#include "SettingsTab.h"
#include "DozazoTab.h"
#include "../../misc/ApplicationState.h"
#include "TabIcon.h"
#include "TabCloseButton.h"
#include "InterrupterComponent.h"
#include "MainWindowHelpers.h"
#include "MarkerKeyDisplay.h"
#include "TaskProgressDisplay.h"
#include "FirstRunComponent.h"
#include "CPUMeterComponent.h"
#include "RolloverHelpDisplay.h"
#include "FullScreenButton.h"
#include "RetrospectiveDisplay.h"
#include "../edit/AdvancedComponentAnimator.h"
#include "../propertypanels/DetailComponentHolder.h"
#include "../settings/SettingsPanel.h"
#include "../workspace/ProjectListComponent.h"
#include "../ColourVariables.h"
#include "../../misc/BubbleController.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

namespace
{
    using namespace fervaline_engine;

    constexpr int stripHeight = 30;
    constexpr int markerKeyDisplayWidth = 60;
    constexpr int firstRunPanelWidth = 225;
    constexpr int firstRunAnimationMs = 333;
    constexpr int maxShownNameLength = 24;
    constexpr int cutNameLength = 22;
    constexpr juce::int64 lowTemporarySpaceMB = 80;

    // A single factory serves the whole program. It is created empty at first use, and an empty
    // one tests false in createEditTab.
    MainWindowContent::EditTabFactory& getEditTabFactory()
    {
        static MainWindowContent::EditTabFactory factory;
        return factory;
    }

    MainWindowContent::FreeSpaceReader& getFreeSpaceReader()
    {
        static MainWindowContent::FreeSpaceReader reader;
        return reader;
    }

    EditTab* createEditTab (MainWindow& window, ProjectItem::Ptr item)
    {
        if (auto& factory = getEditTabFactory())
            if (auto* tab = factory (window, item))
                return tab;

        // Reached both without a factory and when the factory returns null. Callers then leave the
        // tabs as they are.
        logError ("no Edit tab can be made for \"" + item->getName() + "\"");
        return nullptr;
    }

    void hideBubble()
    {
        BubbleController::postBubbleMessage ({}, nullptr, {}, 0);
    }

    bool isFirstRunPanelVisible()
    {
        return (bool) GlobalFunctions::getUserSetting (SettingKeys::firstRunVisible);
    }

    template <class TabClass>
    TabClass* findFirst (const juce::OwnedArray<TabBase>& tabs)
    {
        // Searches in tab order, so the leftmost tab of the class wins.
        for (auto* t : tabs)
            if (auto* found = dynamic_cast<TabClass*> (t))
                return found;

        return nullptr;
    }

    /** Gives a tab button its decoration unless it already carries one of that kind for the tab. */
    template <class Decoration, class... Args>
    bool setDecoration (juce::TabBarButton& button, juce::TabBarButton::ExtraComponentPlacement placement,
                        std::function<bool (Decoration&)> isCurrent, Args&&... args)
    {
        // Keeping a matching decoration makes repeated refreshes cheap, and keeps a close button
        // from being deleted by a refresh that its own click set off.
        if (auto* existing = dynamic_cast<Decoration*> (button.getExtraComponent()))
            if (isCurrent (*existing))
                return false;

        // The button takes ownership of the new decoration and deletes the one it had.
        button.setExtraComponent (new Decoration (std::forward<Args> (args)...), placement);
        button.getExtraComponent()->setVisible (true);
        button.resized();
        return true;
    }
}

//==============================================================================
MainWindowContent::MainWindowContent (MainWindow& o)
    : owner (o), tabBar (*this), dropTargetBar (*this)
{
    setWantsKeyboardFocus (true);
    setOpaque (true);
    // Clicks on the bare content pass through it, while its children still receive theirs.
    setInterceptsMouseClicks (false, true);

    addAndMakeVisible (tabBar);
    addAndMakeVisible (dropTargetBar);

    rolloverHelpDisplay = std::make_unique<RolloverHelpDisplay>();
    markerKeyDisplay = std::make_unique<MarkerKeyDisplay>();
    taskProgressDisplay = std::make_unique<TaskProgressDisplay>();
    cpuMeter = std::make_unique<CPUMeterComponent>();
    retrospectiveDisplay = std::make_unique<RetrospectiveDisplay>();
    firstRunComponent = std::make_unique<FirstRunComponent>();
    fullScreenButton = std::make_unique<FullScreenButton>();

    // Later children lie in front: the marker key display has to come after the help display,
    // whose right end it covers.
    for (auto* c : std::initializer_list<juce::Component*> { rolloverHelpDisplay.get(), markerKeyDisplay.get(),
                                                             taskProgressDisplay.get(), cpuMeter.get(),
                                                             retrospectiveDisplay.get(), firstRunComponent.get(),
                                                             fullScreenButton.get() })
        addAndMakeVisible (c);

    // Tabs never shrink below the width their names need.
    tabBar.setMinimumTabScaleFactor (1.0);
    tabBar.addChangeListener (this);
}

MainWindowContent::~MainWindowContent()
{
    // A tab dragged out of this window goes to a new one when its button goes now.
    beingDeleted = true;
    // Pending callbacks are dropped first, so that neither the focus request nor the bar's change
    // messages reach an object that is half gone.
    cancelPendingUpdate();
    tabBar.removeChangeListener (this);
    // Buttons go before tabs, because their icons and close buttons hold references to the tab
    // objects.
    tabBar.clearTabs();
    tabs.clear();

    markerKeyDisplay = nullptr;
    taskProgressDisplay = nullptr;
    firstRunComponent = nullptr;
    cpuMeter = nullptr;
    rolloverHelpDisplay = nullptr;
    fullScreenButton = nullptr;
    retrospectiveDisplay = nullptr;
}

//==============================================================================
juce::String MainWindowContent::cutTabName (const juce::String& name)
{
    // The bar refuses a button without text, which would break the one-button-per-tab rule.
    if (name.isEmpty())
        return " ";

    if (name.length() <= maxShownNameLength)
        return name;

    // A name of 24 characters stays whole. One of 30 keeps its first 22, loses any spaces at the
    // cut and gains three dots.
    return name.substring (0, cutNameLength).trimEnd() + "...";
}

void MainWindowContent::addTab (TabBase* tab, const juce::String& name, int insertIndex, juce::TabBarButton* existingButton)
{
    if (tab == nullptr)
        return;

    // From here on the tab belongs to this window; the tabs array will delete it.
    tab->setOwnerWindow (owner);

    if (existingButton != nullptr && &existingButton->getTabbedButtonBar() == &tabBar)
    {
        // A tab dragged back into its own bar: its button moves with it.
        auto oldIndex = existingButton->getIndex();
        // insertIndex is counted with the button still in its old place. Dragging button 1 to the
        // gap before button 3 gives 2, since everything behind the button moves down by one as it
        // leaves.
        auto newIndex = juce::jlimit (0, tabBar.getNumTabs() - 1, insertIndex > oldIndex ? insertIndex - 1 : insertIndex);
        tabBar.moveTab (oldIndex, newIndex);
        // The bar has one button more than there are tabs at this point. If the button is now the
        // last one, its tab index equals the size of the array, the translation returns -1, and
        // insert takes -1 to mean the end, which is the right place.
        tabs.insert (tabIndexForButton (existingButton->getIndex()), tab);
    }
    else
    {
        // Appended to both lists and then moved in both, so that they stay parallel. An
        // insertIndex of -1, or one at or past the last button, leaves the tab at the end.
        tabs.add (tab);
        tabBar.addTab (cutTabName (name), tab->getTabColour(), -1);

        auto lastButton = tabBar.getNumTabs() - 1;

        if (insertIndex >= 0 && insertIndex < lastButton)
        {
            tabBar.moveTab (lastButton, insertIndex);
            // Button indexes count detached buttons and tab indexes do not. With buttons A,
            // detached, B and an insertIndex of 2, the new button stands third, but its tab goes
            // to index 1, between A and B.
            tabs.move (tabs.size() - 1, juce::jmax (0, tabIndexForButton (insertIndex)));
        }
    }

    // Added hidden; updateTabVisibility below shows it if it is the current one.
    addChildComponent (tab);

    // The overlay stays above everything.
    if (interrupter != nullptr)
        interrupter->toFront (false);

    refreshTabButtons();

    // True when nothing is current or when the current button is a detached one, which has no
    // panel to show. The last tab then takes over.
    if (tabIndexForButton (tabBar.getCurrentTabIndex()) < 0)
        tabBar.setCurrentTabIndex (buttonIndexForTab (tabs.size() - 1));

    // Done directly, since the bar's change message arrives later and does not come at all when
    // the selection stays the same.
    updateTabVisibility();
    resized();
    repaint();
}

void MainWindowContent::removeTab (TabBase* tab)
{
    auto index = tabs.indexOf (tab);

    if (index < 0)
        return;

    removeButtonAndTab (index);
    // Kept last, because the content may no longer exist when this returns.
    removeWindowIfEmpty();
}

void MainWindowContent::removeButtonAndTab (int index)
{
    auto previousCurrent = tabBar.getCurrentTabIndex();

    // The button goes first: its index is worked out from the tab's place in the array, and its
    // decoration may refer to the tab that the next line deletes.
    tabBar.removeTab (buttonIndexForTab (index));
    tabs.remove (index);

    // Closing the current tab selects the one that took its place (or the new last one); any
    // other close keeps the current tab, which the bar has followed to its new index.
    if (tabBar.getCurrentTabIndex() < 0)
        selectClampedIndex (previousCurrent);
}

void MainWindowContent::selectClampedIndex (int index)
{
    // Closing the last of three tabs leaves index 2, which becomes 1. Closing the middle one
    // leaves index 1, which now names the tab that followed it. With no buttons left there is
    // nothing to select.
    if (tabBar.getNumTabs() > 0)
        tabBar.setCurrentTabIndex (juce::jlimit (0, tabBar.getNumTabs() - 1, index));
}

bool MainWindowContent::removeWindowIfEmpty()
{
    // A detached button counts as well, so the window outlives its last tab for as long as that
    // button carries the drag.
    if (tabBar.getNumTabs() > 0 || ! tabs.isEmpty())
        return false;

    // Deletes this content: callers return at once.
    if (auto* manager = WindowManager::getInstance())
        return manager->removeWindow (owner);

    return false;
}

TabBase* MainWindowContent::takeTab (int index)
{
    if (! juce::isPositiveAndBelow (index, tabs.size()))
        return nullptr;

    auto button = buttonIndexForTab (index);
    // Asked before the tab leaves the array, while its button can still be found.
    auto wasCurrent = tabBar.getCurrentTabIndex() == button;
    // Ownership passes to the caller: the tab is taken out without being deleted.
    auto* tab = tabs.removeAndReturn (index);
    removeChildComponent (tab);

    // The button stays (it carries the drag): the tab before it, else after it, becomes current.
    if (wasCurrent && ! tabs.isEmpty())
        tabBar.setCurrentTabIndex (buttonIndexForTab (juce::jlimit (0, tabs.size() - 1, index - 1)));

    return tab;
}

void MainWindowContent::moveTab (int fromIndex, int toIndex)
{
    if (! juce::isPositiveAndBelow (fromIndex, tabs.size()) || ! juce::isPositiveAndBelow (toIndex, tabs.size()))
        return;

    // Both button indexes are worked out before either list changes. The two moves belong
    // together: one alone would put names over the wrong panels.
    tabBar.moveTab (buttonIndexForTab (fromIndex), buttonIndexForTab (toIndex), true);
    tabs.move (fromIndex, toIndex);
}

int MainWindowContent::tabIndexForButton (int buttonIndex) const
{
    if (! juce::isPositiveAndBelow (buttonIndex, tabBar.getNumTabs()))
        return -1;

    // Counts the attached buttons in front of this one. With buttons A, detached, B, button 2 is
    // tab 1, and button 1 gives -1.
    int tabIndex = 0;

    for (int i = 0; i < buttonIndex; ++i)
        if (! isDetachedButton (i))
            ++tabIndex;

    // The size test covers moments when the bar already has a button whose tab is not in the array
    // yet, as in addTab.
    return isDetachedButton (buttonIndex) || tabIndex >= tabs.size() ? -1 : tabIndex;
}

int MainWindowContent::buttonIndexForTab (int tabIndex) const
{
    if (! juce::isPositiveAndBelow (tabIndex, tabs.size()))
        return -1;

    // The reverse of tabIndexForButton. n counts attached buttons only, because the && skips the
    // increment for detached ones.
    for (int i = 0, n = 0; i < tabBar.getNumTabs(); ++i)
        if (! isDetachedButton (i) && n++ == tabIndex)
            return i;

    return -1;
}

bool MainWindowContent::isDetachedButton (int buttonIndex) const
{
    // An index out of range gives a null button, which counts as attached; callers check their
    // ranges first.
    auto* button = dynamic_cast<DraggableTabButton*> (tabBar.getTabButton (buttonIndex));
    return button != nullptr && button->isDetached();
}

void MainWindowContent::setCurrentTab (TabBase* tab)
{
    // Null, or a tab of another window, becomes -1 in both lookups and changes nothing, so callers
    // may pass the result of a search untested.
    auto index = buttonIndexForTab (tabs.indexOf (tab));

    if (index >= 0 && index != tabBar.getCurrentTabIndex())
        tabBar.setCurrentTabIndex (index);
}

TabBase* MainWindowContent::getCurrentTab() const
{
    // The array returns null for -1, so a detached current button, or none, means no current tab.
    return tabs[tabIndexForButton (tabBar.getCurrentTabIndex())];
}

ProjectTab* MainWindowContent::createProjectsTab()
{
    // Makes a new tab at each call without looking for an existing one. addTab takes ownership,
    // and the pointer returned is the caller's to use but not to delete.
    auto* tab = new ProjectTab (owner);
    addTab (tab, TRANS ("Projects"), -1, nullptr);
    return tab;
}

SettingsTab* MainWindowContent::createSettingsTab()
{
    auto* tab = new SettingsTab (owner);
    addTab (tab, TRANS ("Settings"), -1, nullptr);
    return tab;
}

TabBase* MainWindowContent::createMarketplaceTab()
{
    if (! ApplicationState::isMarketplaceEnabled())
        return nullptr;

    auto* tab = new DozazoTab (owner);
    addTab (tab, TRANS ("Marketplace"), -1, nullptr);
    return tab;
}

ProjectTab* MainWindowContent::getProjectTab() const    { return findFirst<ProjectTab> (tabs); }
SettingsTab* MainWindowContent::getSettingsTab() const  { return findFirst<SettingsTab> (tabs); }
TabBase* MainWindowContent::getMarketplaceTab() const   { return findFirst<DozazoTab> (tabs); }
EditTab* MainWindowContent::getFirstEditTab() const     { return findFirst<EditTab> (tabs); }

int MainWindowContent::findTabIndexForEdit (ProjectItemID id) const
{
    for (int i = 0; i < tabs.size(); ++i)
        if (auto* editTab = dynamic_cast<EditTab*> (tabs.getUnchecked (i)))
            if (editTab->getProjectItemID() == id)
                return i;

    return -1;
}

EditTab* MainWindowContent::getEditTabFor (const Edit& edit) const
{
    // An Edit without a tab here gives index -1, for which the array returns null, and the cast
    // keeps it null.
    return dynamic_cast<EditTab*> (tabs[findTabIndexForEdit (edit.getProjectItemID())]);
}

Edit* MainWindowContent::getCurrentEdit() const
{
    auto* tab = dynamic_cast<EditTab*> (getCurrentTab());

    // With a Projects or Settings tab in front the first Edit tab answers, so the result need not
    // be what the user sees.
    if (tab == nullptr)
        tab = getFirstEditTab();

    return tab != nullptr ? tab->getEdit() : nullptr;
}

StripWindow* MainWindowContent::getCurrentStripWindow() const
{
    auto* tab = dynamic_cast<EditTab*> (getCurrentTab());

    if (tab == nullptr)
        tab = getFirstEditTab();

    return tab != nullptr ? tab->getStripWindow() : nullptr;
}

Project* MainWindowContent::getSelectedProject() const
{
    if (auto* projectTab = getProjectTab())
        if (auto* list = projectTab->getProjectList())
            return list->getSelectedProject().get();

    return nullptr;
}

void MainWindowContent::refreshTabButtons()
{
    for (int i = 0; i < tabs.size(); ++i)
    {
        auto* tab = tabs.getUnchecked (i);
        auto buttonIndex = buttonIndexForTab (i);
        auto* button = tabBar.getTabButton (buttonIndex);

        if (button == nullptr)
            continue;

        auto setName = [&] (const juce::String& name)
        {
            // Renaming makes the bar lay out its buttons again, so an unchanged name is left
            // alone.
            if (button->getButtonText() != name)
                tabBar.setTabName (buttonIndex, name);
        };

        if (auto* editTab = dynamic_cast<EditTab*> (tab))
        {
            auto item = editTab->getProjectItem();
            // Without an item the name is empty, and cutTabName turns it into a single space that
            // the bar accepts.
            setName (cutTabName (item != nullptr ? item->getName() : juce::String()));

            auto id = editTab->getProjectItemID();

            // This close button knows its Edit by ID, so an existing one is simply given the
            // current ID. The decorations of the other tabs refer to the tab object and are
            // replaced when it differs.
            if (auto* close = dynamic_cast<EditTabCloseButton*> (button->getExtraComponent()))
                close->setItemID (id);
            else
                setDecoration<EditTabCloseButton> (*button, juce::TabBarButton::afterText,
                                                   [] (EditTabCloseButton&) { return true; }, id);
        }
        else if (dynamic_cast<DozazoTab*> (tab) != nullptr)
        {
            setName (TRANS ("Marketplace"));
            setDecoration<ComponentTabCloseButton> (*button, juce::TabBarButton::afterText,
                                                    [tab] (ComponentTabCloseButton& close) { return &close.getTab() == tab; },
                                                    *tab);
        }
        else if (dynamic_cast<SettingsTab*> (tab) != nullptr)
        {
            setName (TRANS ("Settings"));
            setDecoration<TabIcon> (*button, juce::TabBarButton::beforeText,
                                    [tab] (TabIcon& icon) { return &icon.getTab() == tab; },
                                    *tab, TabIcon::createSettingsIcon());
        }
        else if (dynamic_cast<ProjectTab*> (tab) != nullptr)
        {
            setName (TRANS ("Projects"));
            setDecoration<TabIcon> (*button, juce::TabBarButton::beforeText,
                                    [tab] (TabIcon& icon) { return &icon.getTab() == tab; },
                                    *tab, TabIcon::createProjectsIcon());
        }
    }

    // Buttons left over from tabs that went (a tab dragged away).
    auto countDetached = [this]
    {
        int n = 0;

        for (int i = 0; i < tabBar.getNumTabs(); ++i)
            n += isDetachedButton (i) ? 1 : 0;

        return n;
    };

    // Detached buttons are left out of the count, as they are still being dragged. With four
    // buttons, one of them detached, and two tabs, one surplus button is taken from the end. A
    // detached button in last place stops the loop.
    while (tabBar.getNumTabs() - countDetached() > tabs.size() && ! isDetachedButton (tabBar.getNumTabs() - 1))
    {
        auto previousCurrent = tabBar.getCurrentTabIndex();
        tabBar.removeTab (tabBar.getNumTabs() - 1);

        if (tabBar.getCurrentTabIndex() < 0)
            selectClampedIndex (previousCurrent);
    }

    // May delete this content, hence the last statement.
    removeWindowIfEmpty();
}

void MainWindowContent::setEditTabFactory (EditTabFactory factory)
{
    getEditTabFactory() = std::move (factory);
}

//==============================================================================
void MainWindowContent::showEdit (ProjectItem::Ptr item)
{
    if (item == nullptr)
        return;

    // An Edit already open in any window is selected there.
    if (auto* manager = WindowManager::getInstance())
    {
        // Includes this window, so asking again for an open Edit just selects its tab and makes no
        // second one.
        for (auto* window : manager->getWindows())
        {
            if (auto* content = window->getContent())
            {
                auto index = content->findTabIndexForEdit (item->getID());

                if (index >= 0)
                {
                    content->setCurrentTab (content->getTabs()[index]);
                    window->toFront (true);
                    return;
                }
            }
        }
    }
    else if (auto index = findTabIndexForEdit (item->getID()); index >= 0)
    {
        setCurrentTab (tabs[index]);
        return;
    }

    // openEdit converts before it calls; this covers callers that come straight here, as
    // MainWindow::createNewEdit does.
    if (item->getSourceFile().hasFileExtension (".fvlnedit"))
        item->convertToCurrentEditFormat();

    if (auto* tab = createEditTab (owner, item))
    {
        addTab (tab, item->getName(), -1, nullptr);
        // addTab leaves an existing selection alone, so the new tab has to be selected separately.
        setCurrentTab (tab);
        resized();
        repaint();
    }
}

void MainWindowContent::openEdit (ProjectItem::Ptr item)
{
    if (item == nullptr || item->getType() != "edit")
        return;

    // Stored before the file is looked for, so an attempt that fails below still sets it.
    GlobalFunctions::setSettingValue (SettingKeys::hasEverOpenedAnEdit, true);

    auto file = item->getSourceFile();

    // An item with no file set passes this test and goes on to the conversion, which then decides.
    if (file != juce::File() && ! file.existsAsFile())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Can't find the source file for this edit"));
        return;
    }

    // The conversion is tried only when the extension is not the current one; if it fails, no tab
    // opens.
    if (file.hasFileExtension (".fervalineedit") || item->convertToCurrentEditFormat())
    {
        // Saving is no reason to create the manager: if there is none, there is nothing to save.
        if (auto* projects = ProjectManager::getInstanceWithoutCreating())
            projects->saveAllProjects();

        showEdit (item);
    }
}

void MainWindowContent::restoreEditTab (ProjectItem::Ptr item)
{
    if (item == nullptr)
        return;

    // Unlike showEdit this neither searches other windows nor selects the tab, so restoring a
    // layout does not bring each Edit to the front in turn.
    if (auto* tab = createEditTab (owner, item))
        addTab (tab, item->getName(), -1, nullptr);
}

void MainWindowContent::showWorkspace()
{
    // Already there: the saving, the cancelling and the disk check below are left out.
    if (dynamic_cast<ProjectTab*> (getCurrentTab()) != nullptr)
        return;

    if (auto* settings = UserSettings::getInstanceWithoutCreating())
        settings->saveIfNeeded();

    hideBubble();
    // Can hold up the message thread for as long as cancelTimeoutMs if the job is slow to react.
    cancelCurrentTask();

    if (auto* projects = ProjectManager::getInstanceWithoutCreating())
        projects->saveAllProjects();

    resized();

    if (auto* manager = WindowManager::getInstance())
        manager->mainWindowActivated (owner);

    checkTemporaryDriveSpace();
    // Without a Projects tab this is null and the current tab stays.
    setCurrentTab (getProjectTab());
}

void MainWindowContent::setFreeSpaceReader (FreeSpaceReader reader)
{
    getFreeSpaceReader() = std::move (reader);
}

void MainWindowContent::checkTemporaryDriveSpace()
{
    auto* holder = getTempFolderHolder();

    if (holder == nullptr)
        return;

    auto folder = holder->getTempFolder();
    auto& reader = getFreeSpaceReader();
    // An empty reader means that the volume itself is asked. The division drops fractions, so 79.9
    // MB counts as 79 and warns, while exactly 80 MB (83886080 bytes) does not.
    auto freeMB = (reader ? reader (folder) : folder.getBytesFreeOnVolume()) / 1048576;

    if (freeMB < lowTemporarySpaceMB)
        GlobalFunctions::showBubbleMessage (TRANS ("WARNING: The drive that Fervaline is using for temporary storage is almost full.")
                                             + "\n\n"
                                             + TRANS ("You should make more space on this drive, or move the temporary directory to a bigger drive using the settings screen."));
}

bool MainWindowContent::showSettingsTab (const juce::String& pageName)
{
    auto* tab = getSettingsTab();

    // A missing Settings tab is not created here; the false result leaves that to the caller.
    if (tab == nullptr)
        return false;

    setCurrentTab (tab);

    if (pageName.isNotEmpty())
        tab->getSettingsPanel().showPage (pageName);

    return true;
}

void MainWindowContent::showLastEditTab()
{
    // lastEditID is recorded by changeListenerCallback. If that Edit has been closed since, the
    // search fails and the first Edit tab is taken.
    auto index = findTabIndexForEdit (lastEditID);

    if (index >= 0)
        setCurrentTab (tabs[index]);
    else if (auto* first = getFirstEditTab())    // restored tabs not shown yet: none was used
        setCurrentTab (first);
}

void MainWindowContent::setFirstRunPanelShown (bool show)
{
    if (isFirstRunPanelVisible() == show)
        return;

    // Stored before the animation starts, since resized reads it for the final layout once the
    // animation is over.
    GlobalFunctions::setUserSetting (SettingKeys::firstRunVisible, show);

    AdvancedComponentAnimator::getInstance()->animateWithCallback (this, [show] (juce::Component* c, float p)
    {
        // Sliding in slows towards the end, with about 0.71 of the panel out at half time; sliding
        // out is linear, with 0.5.
        auto f = show ? std::sin (p * juce::MathConstants<float>::halfPi) : 1.0f - p;
        static_cast<MainWindowContent*> (c)->positionComponents (f);
        return true;
    }, firstRunAnimationMs, 1.0, 1.0);
}

//==============================================================================
void MainWindowContent::positionComponents (float f)
{
    // f is the share of the first-run panel that is out, from 0 (hidden) to 1. With a width of
    // 1200, four squares of 30 leave a strip of 1080. The help display takes 300 of it and the tab
    // bar keeps 780. The marker key display covers 1020 to 1080, and the drop target bar runs from
    // 780 to the right edge.
    auto r = getLocalBounds();
    auto strip = r.removeFromTop (stripHeight);
    auto h = strip.getHeight();

    for (auto* display : std::initializer_list<juce::Component*> { fullScreenButton.get(), retrospectiveDisplay.get(),
                                                                   cpuMeter.get(), taskProgressDisplay.get() })
        display->setBounds (strip.removeFromRight (h));

    // Lies over the right end of the help display.
    markerKeyDisplay->setBounds (strip.withTrimmedLeft (juce::jmax (0, strip.getWidth() - markerKeyDisplayWidth)));
    // Cuts into the strip, so the marker key display has to be placed before it.
    rolloverHelpDisplay->setBounds (strip.removeFromRight (getWidth() / 4));

    tabBar.setBounds (strip);
    dropTargetBar.setBounds (tabBar.getRight(), strip.getY(), getWidth() - tabBar.getRight(), h);

    auto tabsArea = r;

    if (f > 0.0f)
    {
        // Leaves a gap of 4 at the left, top and bottom but none at the right: the panel covers x
        // = 4 to 225.
        auto panel = r.withWidth (firstRunPanelWidth).reduced (4).withTrimmedRight (-4);
        // The full travel is 221 + 4 = 225 pixels. At f = 0.5 the panel moves 112 to the left and
        // the tabs begin at x = 113.
        panel = panel.translated (-(int) ((float) (panel.getWidth() + 4) * (1.0f - f)), 0);
        firstRunComponent->setBounds (panel);
        tabsArea = r.withLeft (panel.getRight());
    }

    // Hidden tabs are sized as well, so that each has the right bounds when it is shown.
    for (auto* tab : tabs)
        tab->setBounds (tabsArea);

    if (interrupter != nullptr)
        interrupter->setBounds (getLocalBounds());
}

void MainWindowContent::resized()
{
    // The animation places everything at each step. Laying out here as well would jump to the end
    // position in the middle of the slide.
    if (auto* animator = AdvancedComponentAnimator::getInstanceWithoutCreating())
        if (animator->isAnimating (this))
            return;

    positionComponents (isFirstRunPanelVisible() ? 1.0f : 0.0f);
}

void MainWindowContent::paint (juce::Graphics& g)
{
    // Uses the current tab's own colour, so that the gaps round the panels match it.
    auto current = tabBar.getCurrentTabIndex();
    g.fillAll (current >= 0 ? tabBar.getTabBackgroundColour (current) : TabBase::commonTabColour());
}

void MainWindowContent::lookAndFeelChanged()
{
    // The bar keeps its own copy of each tab's colour, which has to be brought up to date when the
    // look changes.
    for (int i = tabs.size(); --i >= 0;)
    {
        auto colour = tabs.getUnchecked (i)->getTabColour();

        auto b = buttonIndexForTab (i);

        if (b >= 0 && tabBar.getTabBackgroundColour (b) != colour)
            tabBar.setTabBackgroundColour (b, colour);
    }

    tabBar.repaint();
}

bool MainWindowContent::keyPressed (const juce::KeyPress& key)
{
    auto mods = key.getModifiers();

    // The focus moves in handleAsyncUpdate, after this key press has been dealt with. The Tab key
    // is not claimed here: the result comes from the marker key display alone.
    if (key.getKeyCode() == juce::KeyPress::tabKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
        triggerAsyncUpdate();

    return markerKeyDisplay->handleKeyPress (key);
}

void MainWindowContent::handleAsyncUpdate()
{
    // Any link of this chain may be missing, in which case the focus stays where it is.
    if (auto* tab = getCurrentTab())
        if (auto* holder = tab->getPropertiesHolder())
            if (auto* panel = holder->getPanel())
                panel->focusFirstProperty();
}

void MainWindowContent::updateTabVisibility()
{
    auto* current = getCurrentTab();

    for (auto* tab : tabs)
        if (tab != current)
            tab->setVisible (false);

    if (current != nullptr)
    {
        current->setVisible (true);

        // The toolkit expects a component to be showing before it grabs the focus. The test
        // includes children, so a text field inside the tab that already has the focus keeps it.
        if (current->isShowing() && ! current->hasKeyboardFocus (true))
            current->grabKeyboardFocus();
    }
}

void MainWindowContent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The bar sends its changes asynchronously, so the current tab is looked up anew rather than
    // taken from the message.
    updateTabVisibility();

    if (tabs.isEmpty())
    {
        // May delete this content, so nothing may follow but the return.
        removeWindowIfEmpty();
        return;
    }

    if (auto* editTab = dynamic_cast<EditTab*> (getCurrentTab()))
    {
        // Remembered by ID rather than by pointer, since the tab may be closed before
        // showLastEditTab asks for it.
        lastEditID = editTab->getProjectItemID();

        if (auto* manager = WindowManager::getInstance())
            if (editTab->getEdit() != nullptr)
                manager->setCurrentEdit (editTab->getEdit());
    }

    resized();
}

//==============================================================================
bool MainWindowContent::askUserToSaveEditIfNeeded (int tabIndex)
{
    auto* tab = dynamic_cast<EditTab*> (tabs[tabIndex]);

    // A tab that is no Edit tab, or one without a transport, has nothing to save and counts as
    // agreed.
    if (tab == nullptr || tab->getTransport() == nullptr)
        return true;

    tab->getTransport()->stop ({ .canSendMMCStop = true });

    // Callers take false as a refusal to close.
    return tab->getEdit()->save (true, true, false, getAskBeforeSaving());
}

bool MainWindowContent::removeEditTab (int tabIndex, bool removeEvenIfNotSaved, bool askToSave)
{
    bool agreed = true;
    auto previousCurrent = tabBar.getCurrentTabIndex();

    // Without askToSave the answer stays true and the tab goes. With it, a refusal keeps the tab
    // unless removeEvenIfNotSaved is set. The result is the user's answer, not whether the tab
    // went.
    if (dynamic_cast<EditTab*> (tabs[tabIndex]) != nullptr)
    {
        if (askToSave)
            agreed = askUserToSaveEditIfNeeded (tabIndex);

        if (agreed || removeEvenIfNotSaved)
            removeButtonAndTab (tabIndex);
    }

    // The order matters: a true result means that the window and this object are gone, and the &&
    // then keeps the bar from being touched. From there only the local agreed is used.
    if (! removeWindowIfEmpty() && tabBar.getCurrentTabIndex() < 0)
        selectClampedIndex (previousCurrent);

    return agreed;
}

bool MainWindowContent::closeEditTabsFor (ProjectItemID id, bool removeEvenIfNotSaved, bool askToSave)
{
    // Removing the last tab can delete this object inside the loop, so each pass checks before it
    // reads a member.
    juce::Component::SafePointer<MainWindowContent> safeThis (this);

    // Runs backwards, because removing a tab shifts the ones behind it.
    for (int i = tabs.size(); --i >= 0;)
    {
        if (safeThis == nullptr)
            return true;

        if (auto* editTab = dynamic_cast<EditTab*> (tabs[i]))
            if (editTab->getProjectItemID() == id)
                if (! removeEditTab (i, removeEvenIfNotSaved, askToSave))
                    return false;
    }

    return true;
}

bool MainWindowContent::closeEditTabsOfProject (const Project& project)
{
    juce::Component::SafePointer<MainWindowContent> safeThis (this);

    for (int i = tabs.size(); --i >= 0;)
    {
        if (safeThis == nullptr)
            return true;

        // Works like closeEditTabsFor but matches the project number within the item's ID. It asks
        // about each Edit and keeps a tab whose save was refused.
        if (auto* editTab = dynamic_cast<EditTab*> (tabs[i]))
            if (editTab->getProjectItemID().getProjectNumber() == project.getProjectId())
                if (! removeEditTab (i, false, true))
                    return false;
    }

    return true;
}

bool MainWindowContent::askUserToSaveIfNeeded()
{
    for (auto* tab : tabs)
        if (auto* selection = tab->getSelectionManager())
            selection->deselectAll();

    // A window cannot close under a running task.
    if (currentTask.load() != nullptr)
        return false;

    juce::Logger::writeToLog ("Closing window..");
    hideBubble();

    // Nothing is closed in this loop. The first refusal ends it with the window unchanged, though
    // Edits asked about earlier may have been saved already.
    for (int i = tabs.size(); --i >= 0;)
        if (! askUserToSaveEditIfNeeded (i))
            return false;

    if (auto* manager = WindowManager::getInstance())
        manager->windowAgreedToClose (owner, getCurrentEdit());

    return true;
}

//==============================================================================
bool MainWindowContent::runTaskWithProgressBar (ThreadPoolJobWithProgress& job)
{
    TransportControl::stopAllTransports (true);
    // Only one job is current at a time; an earlier one is asked to stop before its place is
    // taken.
    cancelCurrentTask();
    currentTask = &job;

    // The nested message loop below can close the window. The runner and the overlay are therefore
    // locals, and members are touched afterwards only if this pointer still holds.
    juce::Component::SafePointer<MainWindowContent> safeThis (this);
    auto runner = std::make_unique<TaskRunner> (job, currentTask);

    auto overlay = std::make_unique<InterrupterComponent> (job, *this);
    // Kept for a task started while another one's overlay is still up: the inner call puts the
    // outer overlay back when it ends.
    auto* previousOverlay = interrupter;
    interrupter = overlay.get();
    addAndMakeVisible (*overlay);
    overlay->setBounds (getLocalBounds());
    overlay->toFront (false);
    // Going modal blocks input to the rest of the window and returns at once; the loop below does
    // the waiting.
    overlay->enterModalState (false);

    auto* messageManager = juce::MessageManager::getInstance();

    // Messages are handled in slices of 10 ms, so the end of the job is noticed soon after it
    // comes. A request to quit the program ends the wait too.
    while (runner->isThreadRunning() && ! messageManager->hasStopMessageBeenSent())
    {
        try
        {
            messageManager->runDispatchLoopUntil (10);
        }
        catch (const std::exception& e)
        {
            // Goes to the application's handler and the loop carries on. An exception leaving this
            // method would skip the clean-up of interrupter and currentTask below.
            juce::JUCEApplicationBase::sendUnhandledException (&e, __FILE__, __LINE__);
        }
        catch (...)
        {
            juce::JUCEApplicationBase::sendUnhandledException (nullptr, __FILE__, __LINE__);
        }
    }

    overlay->exitModalState (0);
    overlay->setVisible (false);

    if (safeThis != nullptr)
    {
        // Taken out of the content before the overlay is deleted, and interrupter is moved off it
        // for the same reason.
        removeChildComponent (overlay.get());
        interrupter = previousOverlay;
        currentTask = nullptr;
    }

    // Asked before the runner goes: its destructor asks the job to stop.
    const bool finished = ! job.shouldExit();
    // The overlay's timer and progress bar go before the runner that carries the job. The job
    // itself belongs to the caller and outlives both.
    overlay = nullptr;
    runner = nullptr;
    // A job that was asked to stop counts as unfinished, even if it had done its work by then.
    return finished;
}

void MainWindowContent::cancelCurrentTask()
{
    // Loaded once, so that the test and the call below use the same pointer even if the task ends
    // between them.
    auto* job = currentTask.load();

    if (job == nullptr)
        return;

    job->signalJobShouldExit();

    // Bounded: a job that ignores the request keeps its overlay up until it ends by itself.
    auto start = juce::Time::getMillisecondCounter();

    // The wait blocks the message thread, so it ends early only when another thread clears
    // currentTask. The unsigned subtraction holds when the counter wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    while (currentTask.load() != nullptr && juce::Time::getMillisecondCounter() - start < (juce::uint32) cancelTimeoutMs)
        juce::Thread::sleep (1);
}
