#include "MarketplaceSettingsPanel.h"
#include "../firstrun/FirstRunSettingKeys.h"
#include "../mainwindow/DozazoTab.h"
#include "../mainwindow/WindowManager.h"
#include "../online/Dozazo.h"
#include "misc/ApplicationState.h"
#include "../propertypanels/UIPropertyPanel.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId accountRow ("Show Marketplace Account Settings"), vstRow ("VST Download Path"),
                     vst3Row ("VST3 Download Path"), scanPathsRow ("Ensure Marketplace Downloads are Added to Plugin Scan Paths");

    /** The plug-in formats whose downloads go to the folder: VST modules are LV2 ones here. */
    const char* const scanFormats[] = { "LV2", "VST3" };

    /** The toolkit's write-access test, and for a folder that exists a file made and removed
        in it: the toolkit answers yes for root whatever the folder (immutable, on a read-only
        mount), and downloads would then fail later. */
    bool canWriteInto (const juce::File& folder)
    {
        if (! folder.hasWriteAccess())
            return false;

        if (! folder.isDirectory())
            return true;

        auto probe = folder.getNonexistentChildFile (".fervaline-write-test", {}, false);

        if (! probe.create().wasOk())
            return false;

        probe.deleteFile();
        return true;
    }

    /** Where the format looks by itself: what a scan path starts from before the user set one. */
    juce::FileSearchPath getDefaultLocations (const juce::String& formatName)
    {
        if (auto* filters = FilterManager::getInstanceWithoutCreating())
            for (auto* format : filters->getFormatManager().getFormats())
                if (format->getName() == formatName)
                    return format->getDefaultLocationsToSearch();

        return {};
    }
}

MarketplaceSettingsPanel::MarketplaceSettingsPanel()
    : PropertySetSettingsPanel ("Marketplace", false)
{
    rebuildPropertyPanel();
}

juce::String MarketplaceSettingsPanel::getHelpText()
{
    return getHelpHeading (getName()) + "\r\n" + TRANS ("Here you can set Marketplace preferences and login information.");
}

//==============================================================================
juce::File MarketplaceSettingsPanel::getDefaultDownloadFolder (Kind)
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("Marketplace Downloads");
}

juce::File MarketplaceSettingsPanel::getDownloadFolder (Kind kind)
{
    const auto stored = GlobalFunctions::getUserSetting (downloadPathSetting).toString();

    if (juce::File::isAbsolutePath (stored))
        return juce::File (stored);

    return getDefaultDownloadFolder (kind);
}

juce::PopupMenu MarketplaceSettingsPanel::createBrowseMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Browse") + "...");
    menu.addItem (2, TRANS ("Reset to default"));
    return menu;
}

void MarketplaceSettingsPanel::setDownloadFolder (Kind kind, const juce::var& value)
{
    auto& services = ApplicationServices::get();
    const auto text = value.toString();
    auto folder = getDownloadFolder (kind);

    if (text.startsWithIgnoreCase ("$browse"))
    {
        const int result = services.showMenu (createBrowseMenu());

        if (result == 1)
        {
            folder = services.browseForFolder (TRANS ("Select the location to use"), folder);

            if (folder == juce::File())
                return;
        }
        else if (result == 2)
        {
            folder = juce::File();
        }
    }
    else
    {
        // Only a full path names a folder; a relative text (".." or a bare name) changes nothing.
        if (! juce::File::isAbsolutePath (text.trim()))
            return refreshRows();

        folder = juce::File (text.trim());

        if (! folder.isDirectory())
            folder = folder.getParentDirectory();
    }

    if (folder != juce::File() && ! canWriteInto (folder))
    {
        GlobalFunctions::showWarningMessage (TRANS ("Unable to Write to Folder"),
                                             TRANS ("The selected folder doesn't have write access. Please choose another folder which does."));
        folder = juce::File();
    }

    if (folder == juce::File())
        folder = getDefaultDownloadFolder (kind);

    GlobalFunctions::setUserSetting (downloadPathSetting, folder.getFullPathName());
    refreshRows();
}

EngineSetting MarketplaceSettingsPanel::getScanPathSetting (const juce::String& formatName)
{
    return FirstRunSettingKeys::lastPluginScanPath (formatName);
}

void MarketplaceSettingsPanel::addDownloadFoldersToScanPaths()
{
    const juce::File folders[] = { getDownloadFolder (Kind::vst), getDownloadFolder (Kind::vst3) };

    for (int i = 0; i < 2; ++i)
    {
        if (! folders[i].isDirectory())
            continue;

        const auto key = getScanPathSetting (scanFormats[i]);
        const auto stored = GlobalFunctions::getSettingValue (key).toString();
        juce::FileSearchPath path (stored.isNotEmpty() ? juce::FileSearchPath (stored) : getDefaultLocations (scanFormats[i]));

        if (path.addIfNotAlreadyThere (folders[i]))
            GlobalFunctions::setSettingValue (key, path.toString());
    }
}

//==============================================================================
void MarketplaceSettingsPanel::createPropertySet (PropertyCompSet& set)
{
    set.addButton (accountRow, TRANS ("Opens the Marketplace browser at the account settings page"), 1, 0, 0, 24, 1);
    set.addFileProperty (vstRow, TRANS ("Sets the location for VST plugin downloads"), 0, 2, 24, 1, false, 5.0f);
    set.addFileProperty (vst3Row, TRANS ("Sets the location for VST plugin downloads"), 0, 3, 24, 1, false, 5.0f);
    set.addButton (scanPathsRow, TRANS ("Adds the paths to the plugin scan locations"), 3, 0, 4, 24, 1);
}

juce::var MarketplaceSettingsPanel::getProperty (const juce::String& name)
{
    if (isRow (name, accountRow))      return accountRow.getDisplayText();
    if (isRow (name, vstRow))          return getDownloadFolder (Kind::vst).getFullPathName();
    if (isRow (name, vst3Row))         return getDownloadFolder (Kind::vst3).getFullPathName();
    if (isRow (name, scanPathsRow))    return scanPathsRow.getDisplayText();

    return {};
}

void MarketplaceSettingsPanel::setProperty (const juce::String& name, const juce::var& value)
{
    if (isRow (name, accountRow))
    {
        if (auto* windows = WindowManager::getInstance())
            if (auto* tab = dynamic_cast<DozazoTab*> (windows->showMarketplaceTab()))
                showAccountPage (tab->getBrowser());
    }
    else if (isRow (name, vstRow) || isRow (name, vst3Row))
    {
        const auto kind = isRow (name, vstRow) ? Kind::vst : Kind::vst3;

        // The menu and the chooser come after the row's click has returned.
        juce::Component::SafePointer<MarketplaceSettingsPanel> safe (this);
        juce::MessageManager::callAsync ([safe, kind, value]
        {
            if (safe != nullptr)
                safe->setDownloadFolder (kind, value);
        });
    }
    else if (isRow (name, scanPathsRow))
    {
        addDownloadFoldersToScanPaths();
    }
}

void MarketplaceSettingsPanel::showAccountPage (DozazoBrowser& browser)
{
    // Only a running marketplace knows the page; asking here must not start one.
    if (ApplicationState::isMarketplaceEnabled())
        browser.showSettingsPage();
}

void MarketplaceSettingsPanel::refreshRows()
{
    if (auto* panel = getPropertyPanel())
        panel->refreshAllProperties();
}
