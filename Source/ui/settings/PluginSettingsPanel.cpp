#include "PluginSettingsPanel.h"
#include "ArrangeableTreeView.h"
#include "PluginTreeItem.h"
#include "PluginTableModel.h"
#include "BridgeLibraryCheck.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../LookAndFeelInstances.h"
#include "../edit/filtercomponents/PluginChooserSettings.h"
#include "../edit/plugins/PluginThumbnailScanRunner.h"
#include "../FramedComponent.h"
#include "../propertypanels/UIPropertyPanel.h"
#include "../../misc/SetupTaskManager.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

using namespace fervaline_engine;

namespace
{
    constexpr int treeFrameBorder = 6;

    // The rows, keyed by their English texts (the page compares their display texts).
    const PropertyId scanOptionsRow ("Plugin scanning options<p>"), thumbnailsRow ("Scan for plugin thumbnails<p>"),
                     selectorRow ("Plugin Selector"), sortingRow ("Selector Sorting"),
                     openingRow ("Opening Plugin Windows"), pinningRow ("Pinning Plugin Windows"),
                     customEditorRow ("Show Custom Menu Editor"), showAllRow ("Show All Plugins"),
                     reWireRow ("Enable Rewire"), denormalRow ("Add low-level noise to avoid denormalisation");

    FilterManager& getFilterManager()
    {
        auto* manager = FilterManager::getInstance();
        jassert (manager != nullptr);
        return *manager;
    }

    juce::PropertiesFile* getEngineSettingsFile()
    {
        if (auto* holder = GlobalFunctions::PropsFileHolder::getInstance())
            return &holder->getPropertiesFile();

        return nullptr;
    }

    juce::File getDeadMansPedalFile()
    {
        if (auto* temp = TempFolderHolder::getInstance())
            return temp->getTempFile ("PluginTestState");

        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("PluginTestState");
    }

    int indexOfChoice (const juce::StringArray& choices, const juce::var& value)
    {
        return choices.indexOf (value.toString());
    }
}

//==============================================================================
PluginSettingsPanel::PluginSettingsPanel()
    : PropertySetSettingsPanel ("Plugins", false),
      pluginList (getFilterManager().getFormatManager(), getFilterManager().getKnownPluginList(),
                  getDeadMansPedalFile(), getEngineSettingsFile())
{
    scanThumbnails = [] (const juce::Array<juce::PluginDescription>& plugins) { scanPluginThumbnails (plugins); };
    installReWire = [] { return ensureBridgeLibraryInstalled(); };

    auto& table = pluginList.getTableListBox();
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setRowHeight (18);
    table.setHeaderHeight (24);
    table.getViewport()->setScrollBarThickness (10);
    pluginList.setScanDialogText (TRANS ("Scanning for plugins..."), TRANS ("Searching for all possible plugin files..."));

    addChildComponent (addTagTarget);
    addChildComponent (removeTagTarget);

    library->addChangeListener (this);
    treeFrame = std::make_unique<FramedComponent>();
    addChildComponent (*treeFrame);

    rebuildPropertyPanel();
    installTableModel();
    createMenuEditor();
    applySelectorVisibility();
    lookAndFeelChanged();
}

PluginSettingsPanel::~PluginSettingsPanel()
{
    library->removeChangeListener (this);

    // Whatever reads the custom menu later reads the stored setting, not this page's tree.
    if (treeView != nullptr && library->getCustomPluginMenu() == treeView->getStateTree())
        library->setCustomPluginMenu (treeView->getStateTree().createCopy());

    if (auto* tasks = SetupTaskManager::getInstance())
        tasks->removeTaskComponent (SetupTaskManager::pluginScanTask, &pluginList.getOptionsButton());
}

void PluginSettingsPanel::installTableModel()
{
    auto* model = new PluginTableModel (pluginList, getFilterManager().getKnownPluginList());
    pluginList.setTableModel (model);
    tableModel = model;

    auto& header = pluginList.getTableListBox().getHeader();
    PluginTableModel::addColumns (header);
    header.reSortTable();

    pluginList.setNumberOfThreadsForScanning (FilterManager::getNumScanThreads());
    addAndMakeVisible (pluginList);
    pluginList.setOptionsButtonText (TRANS ("Scanning and Sorting") + "...");
    registerScanButtonWithSetupTask();

    addAndMakeVisible (addTagTarget);
    addAndMakeVisible (removeTagTarget);
}

void PluginSettingsPanel::createMenuEditor()
{
    ArrangeableTreeView::Options options;
    options.title = TRANS ("Custom Plugin List");
    options.message = TRANS ("Plugin List Empty") + "\r\n" + TRANS ("Drag plugins here to begin") + "...";
    options.disabledText = TRANS ("Enable from the Plugin Selector option below");
    options.settingName = customMenuSettingName;
    options.opennessSettingName = customMenuOpennessSettingName;
    options.createRootItem = [] (const juce::ValueTree& root, juce::UndoManager& undoManager)
    {
        return std::make_unique<PluginTreeItem> (root, undoManager);
    };

    treeView = std::make_unique<ArrangeableTreeView> (options);
    treeView->getTreeView().setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    treeFrame->setContentComponent (treeView.get(), treeFrameBorder, false);

    // Shared, not copied: the chooser sees every edit at once.
    library->setCustomPluginMenu (treeView->getStateTree());
}

void PluginSettingsPanel::registerScanButtonWithSetupTask()
{
    auto* tasks = SetupTaskManager::getInstance();

    if (tasks == nullptr)
        return;

    const auto text = TRANS ("Scanning and Sorting") + "...";

    for (auto* child : pluginList.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                tasks->addTaskComponent (SetupTaskManager::pluginScanTask, button);
}

//==============================================================================
juce::StringArray PluginSettingsPanel::getSelectorChoices()
{
    return { TRANS ("Popup menu"), TRANS ("Popup tree"), TRANS ("Custom popup menu"),
             TRANS ("Custom popup tree"), TRANS ("Tag menu") };
}

juce::StringArray PluginSettingsPanel::getSortingChoices()
{
    return { TRANS ("Sort by disk location"), TRANS ("Sort by category"), TRANS ("Sort by manufacturer") };
}

juce::StringArray PluginSettingsPanel::getPinningChoices()
{
    return { TRANS ("Plugin windows are unpinned by default"), TRANS ("Plugin windows are pinned by default") };
}

juce::StringArray PluginSettingsPanel::getOpeningChoices()
{
    return { TRANS ("Single-click on a plugin to open its GUI window"),
             TRANS ("Double-click on a plugin to open its GUI window") };
}

juce::String PluginSettingsPanel::getScanningOptionsText (bool separateProcess, int numThreads)
{
    auto text = TRANS ("Plugin scanning options") + ": "
                  + (separateProcess ? TRANS ("Separate process") : TRANS ("Main process"));

    if (numThreads > 1)
        text << ", " << numThreads << " " << TRANS ("simultanous scans");

    return text + "<p>";
}

bool PluginSettingsPanel::isCustomSelectorChosen()
{
    const int selection = GlobalFunctions::getUserSetting (PluginChooserSettings::filterSelection);
    return selection == 2 || selection == 3;
}

//==============================================================================
juce::String PluginSettingsPanel::getHelpText()
{
    return getHelpHeading (getName())
             + TRANS ("If you have installed any third-party plugins click the 'Scanning and Sorting...' button to detect these plugins.")
             + "\r\n\r\n"
             + TRANS ("They should then appear in the list and be available from the plugin menu when you're editing.")
             + "\r\n\r\n"
             + TRANS ("Tip: as well as scanning, you can also drag-and-drop plugin binaries onto the list to add them.");
}

void PluginSettingsPanel::createPropertySet (PropertyCompSet& set)
{
    set.addButton (scanOptionsRow, TRANS ("Shows advanced options for plugin scanning"), 3, 0, 0, 14, 1);
    set.addButton (thumbnailsRow, {}, 3, 14, 0, 10, 1);
    set.addChoiceProperty (selectorRow, getSelectorChoices(), TRANS ("Changes the type of plugin selector panel"), 0, 1, 14, 1, nullptr);
    set.addChoiceProperty (sortingRow, getSortingChoices(), TRANS ("Chooses how the plugin list is organised"), 0, 2, 14, 1, nullptr);
    set.addChoiceProperty (openingRow, getOpeningChoices(), {}, 0, 3, 14, 1, nullptr);
    set.addChoiceProperty (pinningRow, getPinningChoices(), TRANS ("Chooses whether plugin GUIs are pinned by default"), 0, 4, 14, 1, nullptr);
    set.addButtonPropertyWithTarget (customEditorRow, {}, 3, 14, 1, 10, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget (showAllRow, TRANS ("Ensures all plugins are shown in menus (ignoring show column above)"),
                                     1, 14, 2, 10, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget (reWireRow, TRANS ("Enables fervaline as a ReWire host."), 3, 14, 3, 10, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget (denormalRow, {}, 3, 14, 4, 10, 1, nullptr, 0.4f, nullptr);
}

juce::var PluginSettingsPanel::getProperty (const juce::String& name)
{
    if (isRow (name, scanOptionsRow))
        return getScanningOptionsText (FilterManager::useSeparateProcessForScanning(), FilterManager::getNumScanThreads());

    if (isRow (name, thumbnailsRow))
        return thumbnailsRow.getDisplayText();

    if (isRow (name, selectorRow))
        return getSelectorChoices()[(int) GlobalFunctions::getUserSetting (PluginChooserSettings::filterSelection)];

    if (isRow (name, sortingRow))
        return getSortingChoices()[(int) GlobalFunctions::getUserSetting (PluginChooserSettings::filterSort)];

    if (isRow (name, openingRow))
        return getOpeningChoices()[FilterManager::openPluginWindowsOnDoubleClick() ? 1 : 0];

    if (isRow (name, pinningRow))
        return getPinningChoices()[FilterManager::showFilterGui() ? 1 : 0];

    if (isRow (name, customEditorRow))
        return (bool) GlobalFunctions::getUserSetting (showCustomEditorSetting);

    if (isRow (name, showAllRow))
        return (bool) GlobalFunctions::getUserSetting (PluginChooserSettings::showAllPlugins);

    if (isRow (name, reWireRow))
        return (bool) GlobalFunctions::getSettingValue (SettingKeys::reWireEnabled);

    if (isRow (name, denormalRow))
        return shouldAddAntiDenormalNoise();

    return {};
}

void PluginSettingsPanel::setProperty (const juce::String& name, const juce::var& value)
{
    if (isRow (name, scanOptionsRow))
    {
        showScanOptionsMenu();
    }
    else if (isRow (name, thumbnailsRow))
    {
        showThumbnailScanMenu();
    }
    else if (isRow (name, selectorRow))
    {
        if (auto index = indexOfChoice (getSelectorChoices(), value); index >= 0)
            GlobalFunctions::setUserSetting (PluginChooserSettings::filterSelection, index);

        applySelectorVisibility();
    }
    else if (isRow (name, sortingRow))
    {
        if (auto index = indexOfChoice (getSortingChoices(), value); index >= 0)
            GlobalFunctions::setUserSetting (PluginChooserSettings::filterSort, index);
    }
    else if (isRow (name, pinningRow))
    {
        if (auto index = indexOfChoice (getPinningChoices(), value); index >= 0)
            FilterManager::setShowFilterGui (index != 0);
    }
    else if (isRow (name, openingRow))
    {
        if (auto index = indexOfChoice (getOpeningChoices(), value); index >= 0)
            FilterManager::setOpenPluginWindowsOnDoubleClick (index > 0);
    }
    else if (isRow (name, customEditorRow))
    {
        GlobalFunctions::setUserSetting (showCustomEditorSetting, (bool) value);
        resized();
    }
    else if (isRow (name, showAllRow))
    {
        GlobalFunctions::setUserSetting (PluginChooserSettings::showAllPlugins, (bool) value);
    }
    else if (isRow (name, reWireRow))
    {
        setReWireEnabled ((bool) value);
    }
    else if (isRow (name, denormalRow))
    {
        DeviceManager::setAddAntiDenormalNoise ((bool) value);
    }
}

void PluginSettingsPanel::setReWireEnabled (bool enabled)
{
    auto& services = ApplicationServices::get();

    // Without its library ReWire cannot be hosted: the check has told the user why, and the
    // switch goes back off rather than claiming a host that will never start.
    if (enabled && ! installReWire())
    {
        GlobalFunctions::setSettingValue (SettingKeys::reWireEnabled, false);

        juce::Component::SafePointer<PluginSettingsPanel> safe (this);
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                if (auto* panel = safe->getPropertyPanel())
                    panel->refreshAllProperties();
        });

        return;
    }

    ReWireFilter::setReWireEnabled (enabled);
    services.showBubbleMessage (TRANS ("For these changes to take effect, it's necessary to quit and restart Fervaline"));
}

//==============================================================================
juce::PopupMenu PluginSettingsPanel::createScanOptionsMenu (bool separateProcess, int numThreads, int numCores)
{
    juce::PopupMenu menu, threads;
    menu.addItem (separateProcessItemId, TRANS ("Use a separate process for plugin scanning"), true, separateProcess);

    for (int i = 1; i <= juce::jmax (1, numCores); ++i)
        threads.addItem (i, juce::String (i), true, i == numThreads);

    menu.addSubMenu (TRANS ("Number of simultaneous scans"), threads);
    menu.addSeparator();
    menu.addItem (resetScanOptionsItemId, TRANS ("Reset to defaults"));
    return menu;
}

void PluginSettingsPanel::applyScanOptionsResult (int result)
{
    if (result == 0)
        return;

    auto& manager = getFilterManager();

    if (result == resetScanOptionsItemId)
    {
        FilterManager::setNumScanThreads (juce::jmin (1, juce::SystemStats::getNumCpus()));
        manager.setUseSeparateProcessForScanning (true);
    }
    else if (result == separateProcessItemId)
    {
        manager.setUseSeparateProcessForScanning (! FilterManager::useSeparateProcessForScanning());
    }
    else
    {
        FilterManager::setNumScanThreads (result);
    }

    pluginList.setNumberOfThreadsForScanning (FilterManager::getNumScanThreads());

    if (auto* panel = getPropertyPanel())
        panel->refreshAllProperties();
}

void PluginSettingsPanel::showScanOptionsMenu()
{
    // The menu runs after the row's click has returned: a refresh must not meet the row mid-call.
    juce::Component::SafePointer<PluginSettingsPanel> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe == nullptr)
            return;

        const auto menu = createScanOptionsMenu (FilterManager::useSeparateProcessForScanning(),
                                                 FilterManager::getNumScanThreads(), juce::SystemStats::getNumCpus());
        const int result = ApplicationServices::get().showMenu (menu);

        if (safe != nullptr)
            safe->applyScanOptionsResult (result);
    });
}

juce::PopupMenu PluginSettingsPanel::createThumbnailScanMenu()
{
    juce::PopupMenu menu;
    menu.addItem (scanNewThumbnails, TRANS ("Scan for new thumbnails"));
    menu.addItem (scanAllThumbnails, TRANS ("Scan for all thumbnails"));
    menu.addItem (scanSelectedThumbnails, TRANS ("Scan for selected thumbnails"));
    return menu;
}

void PluginSettingsPanel::applyThumbnailScanResult (int result)
{
    if (result != scanNewThumbnails && result != scanAllThumbnails && result != scanSelectedThumbnails)
        return;

    auto& table = pluginList.getTableListBox();
    juce::Array<juce::PluginDescription> plugins;
    tableModel->refreshRows();

    if (result == scanSelectedThumbnails)
    {
        if (table.getNumSelectedRows() == 0)
        {
            ApplicationServices::get().showBubbleMessage (TRANS ("No rows selected"));
            return;
        }

        const auto selected = table.getSelectedRows();

        for (int i = 0; i < selected.size(); ++i)
            if (auto* d = tableModel->getPlugin (selected[i]))
                plugins.add (*d);
    }
    else
    {
        for (int row = 0; row < tableModel->getNumPluginRows(); ++row)
            if (result == scanAllThumbnails || tableModel->getExistingThumbnail (row) == juce::File())
                plugins.add (*tableModel->getPlugin (row));
    }

    if (scanThumbnails != nullptr)
        scanThumbnails (plugins);

    table.updateContent();
    table.repaint();
}

void PluginSettingsPanel::showThumbnailScanMenu()
{
    juce::Component::SafePointer<PluginSettingsPanel> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe == nullptr)
            return;

        const int result = ApplicationServices::get().showMenu (createThumbnailScanMenu());

        if (safe != nullptr)
            safe->applyThumbnailScanResult (result);
    });
}

//==============================================================================
void PluginSettingsPanel::applySelectorVisibility()
{
    const bool custom = isCustomSelectorChosen();

    if (auto* row = getPropertySet().findComponent (sortingRow.getDisplayText()))
        row->setVisible (! custom);

    if (treeView != nullptr)
        treeView->setDisabledTextVisible (! custom);
}

void PluginSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Tags and shown flags changed in the library: the table shows both.
    pluginList.getTableListBox().repaint();
}

//==============================================================================
void PluginSettingsPanel::paint (juce::Graphics& g)
{
    auto* laf = FervalineLookAndFeel::getFor (this);

    if (laf == nullptr)
        return;

    laf->drawPanelBox (g, getLocalBounds());

    auto& table = pluginList.getTableListBox();
    auto rows = getLocalArea (&table, table.getLocalBounds()).withTrimmedTop (table.getHeaderHeight());
    laf->drawInsetBox (g, rows.expanded (4).withTrimmedBottom (3), true, false);
}

void PluginSettingsPanel::resized()
{
    auto r = getLocalBounds().reduced (margin);
    r = r.removeFromLeft (920);

    auto options = r.removeFromBottom (130).expanded (2);
    options.removeFromBottom (8);

    if (auto* panel = getPropertyPanel())
        panel->setBounds (options);

    treeArea = {};
    const bool showEditor = GlobalFunctions::getUserSetting (showCustomEditorSetting);

    if (showEditor)
    {
        treeArea = r.removeFromRight (300).withTrimmedBottom (34);
        treeArea.removeFromLeft (4);
    }

    if (treeFrame != nullptr)
    {
        treeFrame->setVisible (showEditor);
        treeFrame->setBounds (treeArea);
    }

    pluginList.setBounds (r.reduced (4).withTrimmedBottom (2));

    auto strip = r.removeFromBottom (28).withWidth (options.getWidth()).withTrimmedRight (4);
    removeTagTarget.setBounds (strip.removeFromRight (120));
    strip.removeFromRight (4);
    addTagTarget.setBounds (strip.removeFromRight (120));
}

void PluginSettingsPanel::lookAndFeelChanged()
{
    auto& table = pluginList.getTableListBox();

    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* laf = instances->getRoles().tableListBoxHeaderLookAndFeel; laf != nullptr && &table.getLookAndFeel() != laf)
            table.setLookAndFeel (laf);

    table.setColour (juce::ListBox::textColourId, textColour);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    repaint();
}
