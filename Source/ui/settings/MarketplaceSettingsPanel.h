#pragma once

#include "PropertySetSettingsPanel.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

class DozazoBrowser;

//==============================================================================
/**
    The "Marketplace" settings page: a button to the marketplace's account page, the folder
    downloaded plug-ins go to (one setting behind both the VST and the VST3 row), and a button
    that adds that folder to the plug-in scan paths.

    Listed only while the marketplace is on. Owned by the SettingsPanel. Message thread only.
*/
class MarketplaceSettingsPanel  : public PropertySetSettingsPanel
{
public:
    MarketplaceSettingsPanel();

    /** "marketplaceVSTPath": the download folder's full path; empty for the default. */
    static inline const fervaline_engine::UserSetting downloadPathSetting { "marketplaceVSTPath", juce::String() };

    /** The kinds of download a folder row stands for. */
    enum class Kind { vst, vst3 };

    /** The folder downloads go to without a choice of the user's: "Marketplace Downloads" in
        the application-data folder, for both kinds. */
    static juce::File getDefaultDownloadFolder (Kind);

    /** The stored folder, or the default one. */
    static juce::File getDownloadFolder (Kind);

    /** Applies a value a folder row sent: "$browse" offers a menu (1 browse, 2 reset to
        default); a typed path that is no folder stands for its parent; a folder without write
        access is refused with a warning and the default taken. Stores and refreshes the rows;
        a dismissed menu or a cancelled chooser changes nothing. */
    void setDownloadFolder (Kind, const juce::var& value);

    /** The browse menu of the folder rows. */
    static juce::PopupMenu createBrowseMenu();

    /** Adds the download folder, when it exists, to the scan paths of the formats its plug-ins
        come in (LV2 for the VST row on this system, and VST3), unless it is there already. */
    static void addDownloadFoldersToScanPaths();

    /** Sends the Marketplace tab's browser to the account-settings page the marketplace's
        service named, when it has named one. */
    static void showAccountPage (DozazoBrowser&);

    /** The toolkit's remembered scan path of a plug-in format. */
    static fervaline_engine::EngineSetting getScanPathSetting (const juce::String& formatName);

    //==============================================================================
    juce::String getHelpText() override;
    void createPropertySet (PropertyCompSet&) override;
    void setProperty (const juce::String& name, const juce::var& value) override;
    juce::var getProperty (const juce::String& name) override;

private:
    void refreshRows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarketplaceSettingsPanel)
};
