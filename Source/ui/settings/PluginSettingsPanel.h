#pragma once

#include "PropertySetSettingsPanel.h"
#include "PluginDropTarget.h"
#include "PluginScanningList.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class ArrangeableTreeView;
class FramedComponent;
class PluginTableModel;

//==============================================================================
/**
    The "Plugins" page of the settings screen: the table of known plug-ins (the toolkit's list
    component with its scan button, over the plug-in manager's format manager and known list),
    the option rows (scanning, thumbnails, the plug-in selector, plug-in windows, ReWire,
    denormal noise), the custom plug-in menu editor and the two tag drop targets.

    Scans run in the toolkit's list component through the known list's scanner, which the
    plug-in manager installs (a child process per file when "useSeparateProcessForScanning" is
    on). Per-plug-in data (shown or not, tags, pictures) lives in the plug-in library.

    Made with the other settings pages; owned by the SettingsPanel. Message thread only.
*/
class PluginSettingsPanel  : public PropertySetSettingsPanel,
                             private juce::ChangeListener
{
public:
    PluginSettingsPanel();
    ~PluginSettingsPanel() override;

    //==============================================================================
    /** "showCustomEditor": whether the custom menu editor is shown. */
    static inline const fervaline_engine::UserSetting showCustomEditorSetting { "showCustomEditor", false };

    /** The choices of the selector, sorting, pinning and opening rows (translated). */
    static juce::StringArray getSelectorChoices();
    static juce::StringArray getSortingChoices();
    static juce::StringArray getPinningChoices();
    static juce::StringArray getOpeningChoices();

    /** The text of the scanning options row for a mode and thread count. */
    static juce::String getScanningOptionsText (bool separateProcess, int numThreads);

    //==============================================================================
    /** Ids of the scanning options menu beside the thread counts 1 .. cores. */
    static constexpr int separateProcessItemId = 65535, resetScanOptionsItemId = 65536;

    static juce::PopupMenu createScanOptionsMenu (bool separateProcess, int numThreads, int numCores);

    /** Acts on a scanning options menu result: 0 nothing, 65536 one thread in a separate
        process, 65535 flips the separate process, any other id sets the threads (clamped). */
    void applyScanOptionsResult (int result);

    /** Ids of the thumbnail scan menu. */
    enum ThumbnailScan { scanNewThumbnails = 1, scanAllThumbnails = 2, scanSelectedThumbnails = 3 };

    static juce::PopupMenu createThumbnailScanMenu();

    /** The plug-ins a thumbnail scan menu result takes: those without a picture file (1), all
        (2) or the selected plug-in rows (3; "No rows selected" when none is). Then scans them
        through scanThumbnails and refreshes the table. */
    void applyThumbnailScanResult (int result);

    /** What makes the pictures; scanPluginThumbnails (a modal progress window) by default. */
    std::function<void (const juce::Array<juce::PluginDescription>&)> scanThumbnails;

    /** What makes sure the ReWire library is in place when the row is switched on
        (ensureBridgeLibraryInstalled); false, having told the user, when it cannot be. */
    std::function<bool()> installReWire;

    //==============================================================================
    juce::PluginListComponent& getPluginList() noexcept         { return pluginList; }
    PluginTableModel& getTableModel() const noexcept            { return *tableModel; }
    PluginDropTarget& getAddTagTarget() noexcept                { return addTagTarget; }
    PluginDropTarget& getRemoveTagTarget() noexcept             { return removeTagTarget; }

    /** Whether "filterSelection" names a custom selector (2 or 3). */
    static bool isCustomSelectorChosen();

    /** The area the custom menu editor takes in resized (empty while it is hidden). */
    juce::Rectangle<int> getTreeArea() const noexcept           { return treeArea; }

    /** The custom plug-in menu editor; its state tree is the library's custom menu. */
    ArrangeableTreeView& getTreeView() const noexcept           { return *treeView; }

    /** The user settings the editor keeps its tree and its open folders in. */
    static constexpr const char* customMenuSettingName = "customPluginMenu";
    static constexpr const char* customMenuOpennessSettingName = "customPluginMenuOpenness";

    //==============================================================================
    juce::String getHelpText() override;
    void createPropertySet (PropertyCompSet&) override;
    void setProperty (const juce::String& name, const juce::var& value) override;
    juce::var getProperty (const juce::String& name) override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    //==============================================================================
    juce::SharedResourcePointer<PluginLibrary> library;
    PluginScanningList pluginList;
    PluginTableModel* tableModel = nullptr;     // owned by pluginList
    std::unique_ptr<FramedComponent> treeFrame;
    std::unique_ptr<ArrangeableTreeView> treeView;
    PluginDropTarget addTagTarget { true }, removeTagTarget { false };
    juce::Rectangle<int> treeArea;
    bool tableInstalled = false;

    void installTableModel();
    void createMenuEditor();
    void applySelectorVisibility();
    void registerScanButtonWithSetupTask();
    void showScanOptionsMenu();
    void showThumbnailScanMenu();
    void setReWireEnabled (bool);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsPanel)
};
