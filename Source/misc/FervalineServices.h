#pragma once

#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The application's services for the engine: bubble notices in the main window (through the
    BubbleController), real message boxes, menus and file choosers, the real mouse-button state
    and the process facts of ApplicationState. The user settings store is still the in-memory
    one of the headless services.

    Owned by FervalineApp, installed for the life of the application. Dialogs: message thread.
*/
class FervalineServices  : public fervaline_engine::HeadlessApplicationServices
{
public:
    FervalineServices();
    ~FervalineServices() override;

    void showBubbleMessage (const juce::String& text) override;
    void showBubbleMessageAt (const juce::String& text, juce::Component* targetComponent,
                              juce::Rectangle<int> area, int placementFlags) override;

    void showMessageBox (BoxType type, const juce::String& title, const juce::String& message) override;
    bool showOkCancelBox (const juce::String& title, const juce::String& message,
                          const juce::String& okText, const juce::String& cancelText) override;
    bool showOkCancelBoxWithToggle (const juce::String& title, const juce::String& message,
                                    const juce::String& toggleText, const juce::String& extraText,
                                    bool& toggleState) override;
    int showYesNoCancelBox (const juce::String& title, const juce::String& message,
                            const juce::String& yesText, const juce::String& noText,
                            const juce::String& cancelText) override;
    int showMenu (const juce::PopupMenu& menu) override;

    /** A modal progress window with the job's name, its progress bar and a cancel button that
        asks the job to stop; the job runs on the window's thread. */
    bool runTaskWithProgressBar (fervaline_engine::ThreadPoolJobWithProgress& job) override;
    juce::File browseForFile (const juce::String& title, const juce::File& initialLocation,
                              const juce::String& patterns, bool forSaving) override;

    bool isMouseButtonDown() override;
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

    /** The toolkit's menu for an engine menu, with the same ids, texts and sub-menus. */
    static juce::PopupMenu toPopupMenu (const fervaline_engine::MenuModel&);

    //==============================================================================
    // Clipboard and paste
    bool showQuestionWithTickBox (const juce::String& title, const juce::String& message,
                                  const juce::String& tickText, const juce::String& firstButton,
                                  const juce::String& secondButton, bool& tickState) override;

    /** The manager of the focused window part (its nearest ComponentWithSelectionManager),
        else the one the windows set. */
    fervaline_engine::SelectionManager* getActiveSelectionManager() override;

    /** Starts xdg-open with the address as its one argument (no shell), for http(s) addresses. */
    bool openWebsite (const juce::String& address) override;

private:
    juce::Component::SafePointer<juce::Component> safeRecordWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineServices)
};
