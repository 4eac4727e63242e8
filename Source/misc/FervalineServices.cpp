/*
 * Gives the engine its way to the user interface: settings, notices, questions, file choosers,
 * menus, commands, and the windows and tabs that show Edits and projects. Many methods look up a
 * singleton such as UserSettings, WindowManager or FervalineCommandManager at each call and give a
 * neutral answer (a default, null, false or nothing done) when it does not exist. Questions that
 * return an answer run a modal loop and so block their caller; where modal loops are not built in,
 * several pass the question to the base class ApplicationServices. The window methods either go to
 * the active main window or visit all main windows.
 */
#include "FervalineServices.h"
#include "../ui/ColourVariables.h"
#include "../ui/FileDialog.h"
#include "../ui/LookAndFeelInstances.h"
#include "../ui/PreviewManager.h"
#include "../ui/PreviewVolumeFilter.h"
#include "../ui/macros/FervalineCommandManager.h"
#include "../ui/mainwindow/EditTab.h"
#include "../ui/mainwindow/MainWindow.h"
#include "../ui/mainwindow/MainWindowContent.h"
#include "../ui/mainwindow/ProjectTab.h"
#include "../ui/mainwindow/SettingsTab.h"
#include "../ui/edit/StripWindow.h"
#include "../ui/workspace/MediaListComponent.h"
#include "../ui/workspace/ProjectListComponent.h"
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include "../ui/mainwindow/WindowManager.h"
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include "SafeRecordDialog.h"
#include "ApplicationState.h"
#include "BubbleController.h"
#include "UserSettings.h"
#include "WebAccess.h"
#include "ui/automation/ParameterControlMappingsEditor.h"
#include "ui/propertypanels/CustomControlSurfaceMappingsEditor.h"
#include "ui/meters/LevelMeterComponentManager.h"
#include <fervaline_engine/utilities/fervaline_MenuModel.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>
#include <juce_gui_basics/juce_gui_basics.h>

FervalineServices::FervalineServices() = default;
FervalineServices::~FervalineServices() = default;

//==============================================================================
juce::var FervalineServices::getUserSetting (const juce::String& name, const juce::var& defaultValue)
{
    // Without a settings object the caller's default comes back, so a read works at any time. The
    // matching setter drops the value silently in that case.
    if (auto* settings = UserSettings::getInstance())
        return settings->getValueByName (name, defaultValue);

    return defaultValue;
}

void FervalineServices::setUserSetting (const juce::String& name, const juce::var& value)
{
    if (auto* settings = UserSettings::getInstance())
        settings->setValueByName (name, value);
}

std::unique_ptr<juce::XmlElement> FervalineServices::getUserSettingNode (const juce::String& name)
{
    // The caller gets a copy of its own: changing it does not alter the setting until it is passed
    // to setUserSettingNode(). Null when there is no settings object.
    if (auto* settings = UserSettings::getInstance())
        return settings->getSettingXmlCopyByName (name);

    return {};
}

void FervalineServices::setUserSettingNode (const juce::String& name, const juce::XmlElement& xml)
{
    if (auto* settings = UserSettings::getInstance())
        settings->setSettingXmlByName (name, xml);
}

//==============================================================================
void FervalineServices::showNotice (const Notice& notice)
{
    using Kind = Notice::Kind;

    // Bubbles and log lines are handled within the call. Boxes wait for the user only when the
    // notice asks for it and the call comes from the message thread; otherwise they are posted and
    // this returns before the box is seen.
    switch (notice.kind)
    {
        case Kind::bubble:
            // A bubble without a component to point at appears near the mouse, and the notice's
            // area and placement flags are then not used.
            if (notice.targetComponent != nullptr)
                BubbleController::postBubbleMessage (notice.text, notice.targetComponent, notice.area, notice.placementFlags);
            else
                BubbleController::postBubbleMessageNearMouse (notice.text);
            break;

        case Kind::editWindowBubble:
            // The edit window's own bubble comes with the window manager; until then it is the
            // main window's.
            BubbleController::postBubbleMessageNearMouse (notice.text);
            break;

        case Kind::infoBox:
        case Kind::warningBox:
        {
            auto icon = notice.kind == Kind::warningBox ? juce::MessageBoxIconType::WarningIcon
                                                        : juce::MessageBoxIconType::InfoIcon;
           #if JUCE_MODAL_LOOPS_PERMITTED
            // Both conditions are needed: a modal loop can run on the message thread alone, so a
            // notice from another thread is posted even if it asks to wait.
            if (notice.waitForUser && juce::MessageManager::getInstance()->isThisTheMessageThread())
            {
                juce::AlertWindow::showMessageBox (icon, notice.title, notice.text);
                break;
            }
           #endif

            // The strings are copied because the lambda runs after this method has returned, when
            // the caller's notice may be gone. Capturing the notice by reference would leave the
            // lambda with a dangling one.
            auto title = notice.title, text = notice.text;
            juce::MessageManager::callAsync ([icon, title, text] { juce::AlertWindow::showMessageBoxAsync (icon, title, text); });
            break;
        }

        case Kind::logLine:
            juce::Logger::writeToLog (notice.text);
            break;
    }
}

bool FervalineServices::showOkCancelBox (const juce::String& title, const juce::String& message,
                                         const juce::String& okText, const juce::String& cancelText)
{
    // The two null arguments are the associated component and the callback. With no callback JUCE
    // runs the box modally and returns the answer, true for the OK button.
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                               okText, cancelText, nullptr, nullptr);
}

// The toggle's state is written back whichever button closes the box, so a caller that must ignore
// a cancelled change has to look at the result first.
bool FervalineServices::showOkCancelBoxWithToggle (const juce::String& title, const juce::String& message,
                                                   const juce::String& toggleText, const juce::String& extraText,
                                                   bool& toggleState)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon);
    juce::ToggleButton toggle (toggleText);
    toggle.setSize (400, 20);
    toggle.setToggleState (toggleState, juce::dontSendNotification);
    window.addCustomComponent (&toggle);
    // Added after the toggle, so that the extra text stands below it.
    window.addTextBlock (extraText);
    window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("Cancel"), 2, juce::KeyPress (juce::KeyPress::escapeKey));

    // OK gives 1 and Cancel, also reached with Escape, gives 2. Comparing with 1 also turns a box
    // closed in another way into a no.
    auto result = window.runModalLoop();
    toggleState = toggle.getToggleState();
    return result == 1;
   #else
    return ApplicationServices::showOkCancelBoxWithToggle (title, message, toggleText, extraText, toggleState);
   #endif
}

//==============================================================================
// Clipboard and paste
bool FervalineServices::showQuestionWithTickBox (const juce::String& title, const juce::String& message,
                                                 const juce::String& tickText, const juce::String& firstButton,
                                                 const juce::String& secondButton, bool& tickState,
                                                 bool escapePicksFirst)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    // The tick box is created in each case but shown only when it has a text. Without one,
    // tickState is put in and read back unchanged.
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon);
    juce::ToggleButton tick (tickText);
    tick.setSize (200, 20);
    tick.setToggleState (tickState, juce::dontSendNotification);

    if (tickText.isNotEmpty())
        window.addCustomComponent (&tick);

    // Return picks the first button. With escapePicksFirst, Escape is its second shortcut; without
    // it, Escape belongs to no button, and the alert window ends its loop with 0, which the test
    // for 1 below counts as the second choice.
    window.addButton (firstButton, 1, juce::KeyPress (juce::KeyPress::returnKey),
                      escapePicksFirst ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());
    window.addButton (secondButton, 2);

    auto result = window.runModalLoop();
    tickState = tick.getToggleState();
    return result == 1;
   #else
    return ApplicationServices::showQuestionWithTickBox (title, message, tickText, firstButton, secondButton, tickState, escapePicksFirst);
   #endif
}

fervaline_engine::SelectionManager* FervalineServices::getActiveSelectionManager()
{
    if (auto* sm = fervaline_engine::SelectionManager::findSelectionManager (juce::Component::getCurrentlyFocusedComponent()))
        return sm;

    // Nothing focused (a menu button takes no focus, a closed menu leaves none): the current
    // tab of the active window, else of the first, is where the user works.
    if (auto* manager = WindowManager::getInstance())
    {
        // The active window comes first, then the first in the list, and the list may be empty, so
        // the window is tested again before its content is used.
        auto* window = manager->getActiveMainWindow();

        if (window == nullptr)
            window = manager->getWindows().getFirst();

        if (auto* content = window != nullptr ? window->getContent() : nullptr)
            if (auto* tab = content->getCurrentTab())
                return tab->getSelectionManager();
    }

    return nullptr;
}

// An active main window has the last word: if its content has no current Edit, null is returned
// without asking the manager. The manager's current Edit counts only when no main window is
// active.
fervaline_engine::Edit* FervalineServices::getActiveEdit()
{
    auto* manager = WindowManager::getInstance();

    if (manager == nullptr)
        return nullptr;

    if (auto* window = manager->getActiveMainWindow())
        return window->getContent()->getCurrentEdit();

    return manager->getCurrentEdit();
}

juce::StringArray FervalineServices::getKeyPressesForCommand (const juce::String& commandName)
{
    juce::StringArray descriptions;

    // A command ID of 0 means that no command has that name, which leaves the list empty, just as
    // for a command without keys.
    if (auto* commands = FervalineCommandManager::getInstance())
        if (auto id = commands->findCommandIDByName (commandName))
            for (auto& key : commands->getKeyMappings()->getKeyPressesAssignedToCommand (id))
                descriptions.add (FervalineCommandManager::describeKey (key));

    return descriptions;
}

// The result says whether the key is mapped to a command, not whether the command did its work. A
// caller can pass unmapped keys on elsewhere.
bool FervalineServices::invokeCommandForKeyPress (const juce::KeyPress& key)
{
    if (auto* commands = FervalineCommandManager::getInstance())
    {
        if (auto id = commands->getKeyMappings()->findCommandForKeyPress (key))
        {
            // A mapped key is taken even when its command cannot run now.
            commands->invokeDirectly (id, false);
            return true;
        }
    }

    return false;
}

// True means that a component had the focus and was given the key. Whether it made use of the key
// is not reported.
bool FervalineServices::sendKeyPressToFocusedComponent (const juce::KeyPress& key)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr)
        return false;

    focused->keyPressed (key);
    return true;
}

int FervalineServices::showYesNoCancelBox (const juce::String& title, const juce::String& message,
                                           const juce::String& yesText, const juce::String& noText,
                                           const juce::String& cancelText)
{
    // JUCE's numbers are passed on as they are: 1 for yes, 2 for no and 0 for cancel.
    // showYesNoCancelBoxWithToggles() gives its buttons the same numbers, so callers can read both
    // results alike.
    return juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                                  yesText, noText, cancelText, nullptr, nullptr);
}

// Shows one toggle for each text, in order. The states array may be shorter than the texts: a
// missing entry starts as off, and the array is filled up on return. With three texts and one
// state, the array comes back with three entries. States are written back after a cancel too.
int FervalineServices::showYesNoCancelBoxWithToggles (const juce::String& title, const juce::String& message,
                                                      const juce::String& yesText, const juce::String& noText,
                                                      const juce::String& cancelText, const juce::StringArray& toggleTexts,
                                                      juce::Array<bool>& toggleStates)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    std::unique_ptr<juce::AlertWindow> window (createAlertWindow (title, message, juce::MessageBoxIconType::QuestionIcon, nullptr));
    juce::OwnedArray<juce::ToggleButton> toggles;

    for (int i = 0; i < toggleTexts.size(); ++i)
    {
        auto* toggle = toggles.add (new juce::ToggleButton (toggleTexts[i]));
        toggle->setSize (200, 20);
        toggle->setName ({});       // the window would label it with its name above its own text
        // An index past the end of a juce::Array reads as a default value, here false, so a short
        // array needs no check.
        toggle->setToggleState (toggleStates[i], juce::dontSendNotification);
        window->addCustomComponent (toggle);
    }

    window->addButton (yesText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    // The no button's shortcut is the first letter of its text in lower case, so it follows the
    // translation: "No" gives the key n.
    window->addButton (noText, 2, juce::KeyPress (juce::CharacterFunctions::toLowerCase (noText[0])));
    window->addButton (cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));

    auto result = window->runModalLoop();

    for (int i = 0; i < toggles.size(); ++i)
    {
        // Pads the array up to this index first, so that set() below replaces an existing entry.
        while (toggleStates.size() <= i)
            toggleStates.add (false);

        toggleStates.set (i, toggles[i]->getToggleState());
    }

    // The window holds the toggles without owning them: it goes first.
    window = nullptr;
    return result;
   #else
    return ApplicationServices::showYesNoCancelBoxWithToggles (title, message, yesText, noText, cancelText, toggleTexts, toggleStates);
   #endif
}

int FervalineServices::showMenu (const juce::PopupMenu& menu)
{
    auto shownMenu = menu;   // showing needs a mutable menu
    // Blocks until the menu closes and returns the chosen item's ID, or 0 when it was dismissed
    // without a choice.
    return shownMenu.show();
}

juce::File FervalineServices::browseForFile (const juce::String& title, const juce::File& initialLocation,
                                             const juce::String& patterns, bool forSaving)
{
    auto chosen = FileDialog::show (title, forSaving ? FileDialog::Mode::saveFile : FileDialog::Mode::openFile,
                                    initialLocation, patterns);
    // An empty list becomes an empty File, so callers have to test the result before they use it
    // as a path.
    return chosen.isEmpty() ? juce::File() : chosen.getFirst();
}

juce::File FervalineServices::browseForFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                                   const juce::String& patterns, juce::Component* preview)
{
    // A preview that is not a juce::FilePreviewComponent turns into null here and is passed to the
    // dialog as such.
    auto chosen = FileDialog::show (title, FileDialog::Mode::openFile, initialLocation, patterns,
                                    dynamic_cast<juce::FilePreviewComponent*> (preview));
    return chosen.isEmpty() ? juce::File() : chosen.getFirst();
}

juce::Array<juce::File> FervalineServices::browseForFilesToOpen (const juce::String& title, const juce::File& initialLocation,
                                                                const juce::String& patterns, juce::Component* preview)
{
    return FileDialog::show (title, FileDialog::Mode::openFiles, initialLocation, patterns,
                             dynamic_cast<juce::FilePreviewComponent*> (preview));
}

juce::File FervalineServices::browseForFolder (const juce::String& title, const juce::File& initialLocation)
{
    auto chosen = FileDialog::show (title, FileDialog::Mode::chooseFolder, initialLocation, "*");
    return chosen.isEmpty() ? juce::File() : chosen.getFirst();
}

juce::ReferenceCountedObjectPtr<fervaline_engine::AudioFilter> FervalineServices::createFallbackFilter (const fervaline_engine::FilterCreationInfo& info)
{
    return PreviewVolumeFilter::createFor (info);
}

void FervalineServices::stopAllFilePreviews()
{
    // Looked up without creating it: if there is no preview manager yet, it has no previews to
    // stop.
    if (auto* previews = PreviewManager::getInstanceWithoutCreating())
        previews->stopAllPreviews();
}

bool FervalineServices::isMouseButtonDown()
{
    // The buttons as the program has handled its mouse events, not the pointer's state now: a
    // program that lags behind its events (a loaded machine) still has the drag's moves and its
    // release queued when the button is already up. Asking the display would end the undo step
    // of the drag halfway, and the toolkit, which takes the answer as its own state, would hand
    // the queued moves out as a release.
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

bool FervalineServices::isApplicationInitialising()
{
    return ApplicationState::isInitialising();
}

bool FervalineServices::isChildProcessOrSecondInstance()
{
    return ApplicationState::isChildProcess();
}

void FervalineServices::openSafeRecordWindow (fervaline_engine::TransportControl& transport)
{
    // An earlier dialog is closed first, because the member can follow one window: overwriting it
    // would leave the old dialog open with no way to close it from here.
    closeSafeRecordWindow();
    safeRecordWindow = SafeRecordDialog::launch (transport).getComponent();
}

void FervalineServices::closeSafeRecordWindow()
{
    // The dialog deletes itself when its modal state ends.
    if (auto* window = safeRecordWindow.getComponent())
        window->exitModalState (0);

    // Forgets the dialog at once, so that a second close, or an open straight after, does not end
    // its modal state again.
    safeRecordWindow = nullptr;
}

//==============================================================================
bool FervalineServices::runTaskWithProgressBar (fervaline_engine::ThreadPoolJobWithProgress& job)
{
    // The active main window (else the first) runs it behind its overlay.
    if (auto* manager = WindowManager::getInstance())
        if (auto* window = manager->getActiveOrFirstMainWindow())
            return window->getContent()->runTaskWithProgressBar (job);

   #if JUCE_MODAL_LOOPS_PERMITTED
    struct ProgressWindow  : public juce::ThreadWithProgressWindow
    {
        explicit ProgressWindow (fervaline_engine::ThreadPoolJobWithProgress& j)
            : ThreadWithProgressWindow (j.getJobName(), true, true), job (j) {}

        void run() override
        {
            // This runs on the progress window's own thread. The window's cancel button sets that
            // thread's exit flag, which the job does not see, so the callback hands it on as the
            // job's own signal and also copies progress and name to the window.
            runJobToItsEnd (job, [this]
            {
                if (threadShouldExit())
                    job.signalJobShouldExit();

                setProgress (job.getProgress());
                setStatusMessage (job.getJobName());
            });
        }

        fervaline_engine::ThreadPoolJobWithProgress& job;
    };

    ProgressWindow window (job);
    window.runThread();
    // The answer comes from the job instead of the window: a job told to stop counts as not
    // completed, whoever told it.
    return ! job.shouldExit();
   #else
    // Without modal loops the job runs on the calling thread, with nothing shown.
    runJobToItsEnd (job);
    return ! job.shouldExit();
   #endif
}

//==============================================================================
namespace
{
    // Calls itself for each submenu, so menus may nest to any depth. The separator test comes
    // first, so an item marked as a separator ignores its other fields. A submenu's own entry gets
    // no item ID; the IDs of the items inside are passed on unchanged and must differ across the
    // whole menu for the choice to be clear.
    void addMenuItems (juce::PopupMenu& menu, const std::vector<fervaline_engine::MenuModel::Item>& items)
    {
        for (auto& i : items)
        {
            if (i.isSeparator)
            {
                menu.addSeparator();
            }
            else if (i.isSubMenu)
            {
                juce::PopupMenu sub;
                addMenuItems (sub, i.subMenu);
                menu.addSubMenu (i.text, sub, i.isEnabled);
            }
            else
            {
                menu.addItem (i.itemID, i.text, i.isEnabled, i.isTicked);
            }
        }
    }
}

juce::PopupMenu FervalineServices::toPopupMenu (const fervaline_engine::MenuModel& model)
{
    juce::PopupMenu menu;
    addMenuItems (menu, model.getItems());
    return menu;
}

// Returns the itemID of the chosen model item, or 0 if the menu was dismissed, so models should
// not use 0 for a real item.
int FervalineServices::runMenu (const fervaline_engine::MenuModel& model)
{
    return toPopupMenu (model).show();
}

bool FervalineServices::showTextEntryBox (const juce::String& title, const juce::String& message,
                                          const juce::String& label, juce::String& text)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon);
    // The name "setName" is the key under which the text is fetched again below; both places must
    // use the same one.
    window.addTextEditor ("setName", text, label);
    window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The caller's text is left as it was unless OK was chosen. An empty entry confirmed with OK
    // is still a success.
    if (window.runModalLoop() != 1)
        return false;

    text = window.getTextEditorContents ("setName");
    return true;
   #else
    return ApplicationServices::showTextEntryBox (title, message, label, text);
   #endif
}

int FervalineServices::showChoiceBox (const juce::String& title, const juce::String& message,
                                      const juce::StringArray& choices)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon);
    juce::ComboBox combo;
    combo.setSize (200, 20);
    // Combo box IDs start at 1 because JUCE keeps 0 for "nothing selected".
    combo.addItemList (choices, 1);
    combo.setSelectedId (1, juce::dontSendNotification);
    window.addCustomComponent (&combo);
    window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (window.runModalLoop() != 1)
        return -1;

    // Turns the ID back into an index: the third choice has ID 3 and gives 2. With an empty list
    // nothing can be selected, so OK gives 0 - 1 = -1, the same as Cancel.
    return combo.getSelectedId() - 1;
   #else
    return ApplicationServices::showChoiceBox (title, message, choices);
   #endif
}

namespace
{
    // The mapping editors' dialog: around the active window, resizable, Escape closes it; the
    // caller keeps the editor.
    void runMappingsDialog (juce::Component& editor, const juce::String& title)
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        juce::DialogWindow::LaunchOptions options;
        // Not owned, because the editor lives on the caller's stack and must not be deleted by the
        // dialog. That works because runModal() returns only after the dialog has closed; a dialog
        // launched without waiting would outlive its content.
        options.content.setNonOwned (&editor);
        options.dialogTitle = title;
        options.dialogBackgroundColour = containerBackground;
        options.componentToCentreAround = juce::TopLevelWindow::getActiveTopLevelWindow();
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = true;
        options.useBottomRightCornerResizer = false;
        options.runModal();
       #else
        juce::ignoreUnused (editor, title);
       #endif
    }
}

void FervalineServices::showMappingsEditor (fervaline_engine::ParameterControlMappings& mappings)
{
    ParameterControlMappingsEditor editor (mappings);
    runMappingsDialog (editor, TRANS ("MIDI Controller Mappings"));
}

void FervalineServices::showCustomSurfaceMappingsEditor (fervaline_engine::CustomControlSurface& surface)
{
    CustomControlSurfaceMappingsEditor editor (surface);
    runMappingsDialog (editor, TRANS ("Custom control surface mappings"));
}

bool FervalineServices::openWebsite (const juce::String& address)
{
    return WebAccess::openWebsite (address);
}

//==============================================================================
void FervalineServices::resetAllOverloadIndicators()
{
    LevelMeterComponentManager::resetAllOverloadIndicators();
}

bool FervalineServices::areBigInputMetersShown()
{
    return bigInputMetersShown.load();
}

void FervalineServices::setBigInputMetersShown (bool shouldBeShown)
{
    // The exchange stores the new value and returns the old one in a single step. If the value is
    // already set, the costly refresh of all windows is skipped.
    if (bigInputMetersShown.exchange (shouldBeShown) == shouldBeShown)
        return;

    auto& desktop = juce::Desktop::getInstance();

    // Goes through the desktop's windows from last to first and tests each pointer, since a
    // window's reaction may change the list during the loop. The look-and-feel change reaches the
    // child components too, so they can lay themselves out for the new setting.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            window->sendLookAndFeelChange();
}

bool FervalineServices::isCommandKeyDown()
{
    // Reads the keyboard's state at this moment, unlike isMouseButtonDown(), which goes by the
    // events handled so far.
    return juce::ModifierKeys::getCurrentModifiersRealtime().isCommandDown();
}

bool FervalineServices::isShiftKeyDown()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
}

//==============================================================================
namespace
{
    // There is no fallback to the first window here: when no main window is active the result is
    // null, and the methods that switch tabs or read the shown project then do nothing and return
    // false or null.
    MainWindowContent* getActiveContent()
    {
        if (auto* manager = WindowManager::getInstance())
            if (auto* window = manager->getActiveMainWindow())
                return window->getContent();

        return nullptr;
    }

    // A null current tab counts as not being of the kind, since dynamic_cast of null gives null.
    template <typename TabKind>
    bool isCurrentTabA (MainWindowContent& content)
    {
        return dynamic_cast<TabKind*> (content.getCurrentTab()) != nullptr;
    }

    template <typename Visitor>
    void forEachContent (Visitor&& visit)
    {
        if (auto* manager = WindowManager::getInstance())
            for (auto* window : manager->getWindows())
                if (auto* content = window->getContent())
                    visit (*content);
    }
}

bool FervalineServices::showEditTab()
{
    auto* content = getActiveContent();

    if (content == nullptr)
        return false;

    // Switches only when another kind of tab is in front, so an Edit tab already showing is not
    // exchanged for the last one.
    if (! isCurrentTabA<EditTab> (*content))
        content->showLastEditTab();

    // Looks again instead of assuming that the switch worked: the result is false if no Edit tab
    // came to the front.
    return isCurrentTabA<EditTab> (*content);
}

bool FervalineServices::showProjectsTab()
{
    auto* content = getActiveContent();

    if (content == nullptr)
        return false;

    if (! isCurrentTabA<ProjectTab> (*content))
        content->showWorkspace();

    return isCurrentTabA<ProjectTab> (*content);
}

bool FervalineServices::showSettingsTab()
{
    auto* content = getActiveContent();

    if (content == nullptr)
        return false;

    // When the settings tab is already in front, the second half is not run, so the tab is not
    // opened anew.
    return isCurrentTabA<SettingsTab> (*content) || content->showSettingsTab ({});
}

void FervalineServices::refreshWindowShowingEdit (fervaline_engine::Edit& edit)
{
    if (auto* manager = WindowManager::getInstance())
        if (auto* tab = manager->findEditTabFor (edit))
            tab->getOwnerWindow().repaint();
}

bool FervalineServices::hasActiveMainWindow()
{
    auto* manager = WindowManager::getInstance();
    return manager != nullptr && manager->getActiveMainWindow() != nullptr;
}

fervaline_engine::Edit* FervalineServices::getLastActiveEdit()
{
    auto* manager = WindowManager::getInstance();
    return manager != nullptr ? manager->getCurrentEdit() : nullptr;
}

bool FervalineServices::isEditShowing (const fervaline_engine::Edit& edit)
{
    bool showing = false;

    forEachContent ([&] (MainWindowContent& content)
    {
        // The Edit may have a tab in several windows; one that is showing is enough. Having a tab
        // that is hidden behind another does not count.
        if (auto* tab = content.getEditTabFor (edit))
            showing = showing || tab->isShowing();
    });

    return showing;
}

juce::Array<fervaline_engine::Edit*> FervalineServices::getAllOpenEdits()
{
    juce::Array<fervaline_engine::Edit*> edits;

    if (auto* manager = WindowManager::getInstance())
        manager->getAllOpenEdits (edits);

    return edits;
}

void FervalineServices::showProjectItemInProjectsTab (fervaline_engine::ProjectItem& item)
{
    auto* content = getActiveContent();

    if (content == nullptr)
        return;

    // Selects the item for the tab in front first, whichever kind it is. The steps below then move
    // the projects tab's lists to the item, without bringing that tab to the front.
    if (auto* tab = content->getCurrentTab())
        if (auto* selection = tab->getSelectionManager())
            selection->selectOnly (&item);

    if (auto* projectsTab = content->getProjectTab())
        if (auto* list = projectsTab->getProjectList())
            if (auto project = item.findOwningProject(); project != nullptr && list->selectProject (*project))
                if (auto* media = projectsTab->getMediaList())
                    media->selectItemWithID (item.getID());
}

fervaline_engine::Project* FervalineServices::getShownProject()
{
    // A project selected in a projects tab that is not in front does not count as shown.
    if (auto* content = getActiveContent(); content != nullptr && isCurrentTabA<ProjectTab> (*content))
        return content->getSelectedProject();

    return nullptr;
}

void FervalineServices::refreshAllProjectTabs()
{
    forEachContent ([] (MainWindowContent& content)
    {
        if (auto* tab = content.getProjectTab())
            if (auto* list = tab->getProjectList())
                list->refresh();
    });
}

void FervalineServices::updateAllTabNames()
{
    forEachContent ([] (MainWindowContent& content) { content.refreshTabButtons(); });
}

bool FervalineServices::closeAllEditTabsOfProject (fervaline_engine::Project& project)
{
    if (auto* manager = WindowManager::getInstance())
        for (auto* window : juce::Array<MainWindow*> (manager->getWindows().begin(), manager->getWindows().size()))
            if (manager->ownsWindow (window) && ! window->getContent()->closeEditTabsOfProject (project))
                return false;

    return true;
}

void FervalineServices::fitCurrentEditTracksToHeight()
{
    auto* manager = WindowManager::getInstance();
    // The current Edit is tested before it is dereferenced, so with no manager or no Edit the tab
    // is null and nothing is done.
    auto* tab = manager != nullptr && manager->getCurrentEdit() != nullptr ? manager->findEditTabFor (*manager->getCurrentEdit()) : nullptr;

    if (tab != nullptr && tab->getEditViewState() != nullptr)
        if (auto* view = tab->getStripWindow())
            tab->getEditViewState()->fitTracksToHeight (view->getHeight());
}
