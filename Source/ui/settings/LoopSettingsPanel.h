#pragma once

#include "PropertySetSettingsPanel.h"
#include "../../projects/LibraryManager.h"

#include <functional>

//==============================================================================
/**
    The "Loop Database" settings page: where the loop library looks for loops (the user loop
    folder and the loop folders), its scans (new and changed loops, or the whole database
    again), the file types a scan takes, what happens to loops from outside the loop folders,
    how loops are previewed, and the order of the libraries on the search page.

    Holds the library manager while it lives. Made with the other settings pages; owned by the
    SettingsPanel. Message thread only.
*/
class LoopSettingsPanel  : public PropertySetSettingsPanel
{
public:
    LoopSettingsPanel();
    ~LoopSettingsPanel() override;

    //==============================================================================
    /** "userLoopPaths" in the engine settings: the folder made and imported loops go to. */
    static void setUserLoopPaths (const juce::File&);

    /** "loopPreviewMode": 0 matches neither tempo nor pitch, 1 tempo, 2 pitch, 3 both. */
    static int getLoopPreviewMode();
    static void setLoopPreviewMode (int);

    /** "loopPreviewsSynced": file previews play in step with playing Edits and each other. */
    static bool isLoopPreviewSynced();
    static void setLoopPreviewSynced (bool);

    //==============================================================================
    /** Ids of the scan menu. */
    enum ScanMenu { scanNewAndChanged = 1, clearAndRescanAll = 2 };

    static juce::PopupMenu createScanMenu();

    /** Acts on a scan menu result: 2 asks first ("Rescan loops"); a scan marks the loop set-up
        task done. 0 (dismissed) and a cancelled question do nothing. */
    void applyScanMenuResult (int result);

    /** The file-type menu, each item ticked while its setting is on; 1 to 5 stand for
        "appleLoops", "acidLoops", "rex", "waveaiff" and "mp3oggetc". */
    static juce::PopupMenu createFileTypeMenu();

    /** Switches the setting of a file-type menu result; others do nothing. */
    static void applyFileTypeMenuResult (int result);

    /** The user settings behind the file-type menu's items 1 to 5. */
    static const fervaline_engine::UserSetting& getFileTypeSetting (int item);

    /** The library order as the row shows it ("Loop Preset Plugin") and as it is stored. */
    static juce::String toShownOrder (const juce::StringArray& storedOrder);
    static juce::StringArray fromShownOrder (const juce::String& shownText);

    //==============================================================================
    juce::String getHelpText() override;
    void createPropertySet (PropertyCompSet&) override;
    void setProperty (const juce::String& name, const juce::var& value) override;
    juce::var getProperty (const juce::String& name) override;

private:
    const juce::StringArray addLoopsChoices, previewChoices;
    juce::SharedResourcePointer<LibraryManager> libraryManager;
    juce::Component::SafePointer<juce::Component> scanButton;

    void registerScanButtonWithSetupTask();
    void browseForUserLoopFolder();
    void refreshRows();

    /** Shows the menu once the row's click has returned, then hands its result on. */
    void showMenuLater (std::function<juce::PopupMenu()> createMenu, std::function<void (LoopSettingsPanel&, int)> apply);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopSettingsPanel)
};
