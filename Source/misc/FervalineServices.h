#pragma once

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

//==============================================================================
/**
    The application's services for the engine: the user settings file (UserSettings), bubble
    notices in the main window (through the BubbleController), real message boxes, menus and
    file choosers, the real mouse-button state and the process facts of ApplicationState. The
    active Edit is the window manager's current one; the other window, tab and Edit
    questions keep the base's answers (there is none) until the main window's tabs answer them.

    Owned by FervalineApp, installed for the life of the application. Dialogs: message thread.
*/
class FervalineServices  : public fervaline_engine::ApplicationServices
{
public:
    FervalineServices();
    ~FervalineServices() override;

    //==============================================================================
    /** The user settings file (UserSettings). Any thread. */
    juce::var getUserSetting (const juce::String& name, const juce::var& defaultValue) override;
    void setUserSetting (const juce::String& name, const juce::var& value) override;
    std::unique_ptr<juce::XmlElement> getUserSettingNode (const juce::String& name) override;
    void setUserSettingNode (const juce::String& name, const juce::XmlElement& xml) override;

    /** Bubbles through the BubbleController, boxes as the toolkit's alert windows (modal or
        asynchronous), log lines to the log. */
    void showNotice (const Notice&) override;
    bool showOkCancelBox (const juce::String& title, const juce::String& message,
                          const juce::String& okText, const juce::String& cancelText) override;
    bool showOkCancelBoxWithToggle (const juce::String& title, const juce::String& message,
                                    const juce::String& toggleText, const juce::String& extraText,
                                    bool& toggleState) override;
    int showYesNoCancelBox (const juce::String& title, const juce::String& message,
                            const juce::String& yesText, const juce::String& noText,
                            const juce::String& cancelText) override;
    int showYesNoCancelBoxWithToggles (const juce::String& title, const juce::String& message,
                                       const juce::String& yesText, const juce::String& noText,
                                       const juce::String& cancelText, const juce::StringArray& toggleTexts,
                                       juce::Array<bool>& toggleStates) override;
    int showMenu (const juce::PopupMenu& menu) override;

    /** In the active main window (else the first) behind its overlay; without a main window a
        modal progress window with the job's name, its progress bar and a cancel button that
        asks the job to stop, the job running on the window's thread. */
    bool runTaskWithProgressBar (fervaline_engine::ThreadPoolJobWithProgress& job) override;
    juce::File browseForFile (const juce::String& title, const juce::File& initialLocation,
                              const juce::String& patterns, bool forSaving) override;
    juce::File browseForFolder (const juce::String& title, const juce::File& initialLocation) override;
    juce::File browseForFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                    const juce::String& patterns, juce::Component* preview) override;
    juce::Array<juce::File> browseForFilesToOpen (const juce::String& title, const juce::File& initialLocation,
                                                  const juce::String& patterns, juce::Component* preview) override;

    /** The preview volume plug-in ("PreviewVolume"). */
    juce::ReferenceCountedObjectPtr<fervaline_engine::AudioFilter> createFallbackFilter (const fervaline_engine::FilterCreationInfo&) override;

    /** Every preview of the PreviewManager (players and the strip preview). */
    void stopAllFilePreviews() override;

    bool isMouseButtonDown() override;
    bool isApplicationInitialising() override;
    bool isChildProcessOrSecondInstance() override;

    void openSafeRecordWindow (fervaline_engine::TransportControl&) override;
    void closeSafeRecordWindow() override;

    //==============================================================================
    // Menus built by the engine, name-entry and choice boxes, the controller mappings editor.
    int runMenu (const fervaline_engine::MenuModel&) override;
    bool showTextEntryBox (const juce::String& title, const juce::String& message,
                           const juce::String& label, juce::String& text) override;
    int showChoiceBox (const juce::String& title, const juce::String& message,
                       const juce::StringArray& choices) override;

    /** The dialog "MIDI Controller Mappings" (700 x 600) holding a ParameterControlMappingsEditor,
        run modally. */
    void showMappingsEditor (fervaline_engine::ParameterControlMappings&) override;
    void showCustomSurfaceMappingsEditor (fervaline_engine::CustomControlSurface&) override;

    /** The toolkit's menu for an engine menu, with the same ids, texts and sub-menus. */
    static juce::PopupMenu toPopupMenu (const fervaline_engine::MenuModel&);

    //==============================================================================
    // Clipboard and paste
    bool showQuestionWithTickBox (const juce::String& title, const juce::String& message,
                                  const juce::String& tickText, const juce::String& firstButton,
                                  const juce::String& secondButton, bool& tickState,
                                  bool escapePicksFirst = false) override;

    /** The manager of the focused window part (its nearest ComponentWithSelectionManager), or
        null. */
    fervaline_engine::SelectionManager* getActiveSelectionManager() override;

    /** WebAccess::openWebsite: a vetted address, opened by xdg-open without a shell. */
    bool openWebsite (const juce::String& address) override;

    //==============================================================================
    /** The process's big-input-meters flag; a change sends a look-and-feel change to every
        window, so that everything lays itself out and draws again. */
    bool areBigInputMetersShown() override;
    void setBigInputMetersShown (bool) override;

    /** Every level meter's overload indicator clears at its next refresh. */
    void resetAllOverloadIndicators() override;

    /** The toolkit's current modifier keys. */
    bool isCommandKeyDown() override;
    bool isShiftKeyDown() override;

    /** The active main window's current Edit (its current Edit tab's, else its first Edit
        tab's); without an active window the window manager's last active Edit. */
    fervaline_engine::Edit* getActiveEdit() override;

    /** The keys of the command of that name (its text or its accelerator name) in the command
        manager's current mappings. */
    juce::StringArray getKeyPressesForCommand (const juce::String& commandName) override;

    /** The command the command manager's current mappings assign to the key, invoked at once. */
    bool invokeCommandForKeyPress (const juce::KeyPress&) override;

    /** keyPressed of the component the toolkit names as having the keyboard focus. */
    bool sendKeyPressToFocusedComponent (const juce::KeyPress&) override;

    //==============================================================================
    // The windows, their tabs and Edits, answered by the window manager's windows.
    bool showEditTab() override;
    bool showProjectsTab() override;
    bool showSettingsTab() override;
    void refreshWindowShowingEdit (fervaline_engine::Edit&) override;
    bool hasActiveMainWindow() override;
    fervaline_engine::Edit* getLastActiveEdit() override;
    bool isEditShowing (const fervaline_engine::Edit&) override;
    juce::Array<fervaline_engine::Edit*> getAllOpenEdits() override;
    void showProjectItemInProjectsTab (fervaline_engine::ProjectItem&) override;
    fervaline_engine::Project* getShownProject() override;
    void refreshAllProjectTabs() override;
    void updateAllTabNames() override;
    bool closeAllEditTabsOfProject (fervaline_engine::Project&) override;
    void fitCurrentEditTracksToHeight() override;

private:
    juce::Component::SafePointer<juce::Component> safeRecordWindow;
    std::atomic<bool> bigInputMetersShown { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineServices)
};
