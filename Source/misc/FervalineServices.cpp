#include "FervalineServices.h"
#include "SafeRecordDialog.h"
#include "ApplicationState.h"
#include "BubbleController.h"
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>
#include <juce_gui_basics/juce_gui_basics.h>

FervalineServices::FervalineServices() = default;
FervalineServices::~FervalineServices() = default;

void FervalineServices::showBubbleMessage (const juce::String& text)
{
    BubbleController::postBubbleMessageNearMouse (text);
}

void FervalineServices::showBubbleMessageAt (const juce::String& text, juce::Component* targetComponent,
                                             juce::Rectangle<int> area, int placementFlags)
{
    BubbleController::postBubbleMessage (text, targetComponent, area, placementFlags);
}

void FervalineServices::showMessageBox (BoxType type, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (type == BoxType::warning ? juce::MessageBoxIconType::WarningIcon
                                                                 : juce::MessageBoxIconType::InfoIcon,
                                       title, message);
}

bool FervalineServices::showOkCancelBox (const juce::String& title, const juce::String& message,
                                         const juce::String& okText, const juce::String& cancelText)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                               okText, cancelText, nullptr, nullptr);
}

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
    window.addTextBlock (extraText);
    window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("Cancel"), 2, juce::KeyPress (juce::KeyPress::escapeKey));

    auto result = window.runModalLoop();
    toggleState = toggle.getToggleState();
    return result == 1;
   #else
    return ApplicationServices::showOkCancelBoxWithToggle (title, message, toggleText, extraText, toggleState);
   #endif
}

int FervalineServices::showYesNoCancelBox (const juce::String& title, const juce::String& message,
                                           const juce::String& yesText, const juce::String& noText,
                                           const juce::String& cancelText)
{
    return juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                                  yesText, noText, cancelText, nullptr, nullptr);
}

int FervalineServices::showMenu (const juce::PopupMenu& menu)
{
    auto shownMenu = menu;   // showing needs a mutable menu
    return shownMenu.show();
}

juce::File FervalineServices::browseForFile (const juce::String& title, const juce::File& initialLocation,
                                             const juce::String& patterns, bool forSaving)
{
    juce::FileChooser chooser (title, initialLocation, patterns);

    if (forSaving ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen())
        return chooser.getResult();

    return {};
}

bool FervalineServices::isMouseButtonDown()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

bool FervalineServices::isChildProcessOrSecondInstance()
{
    return ApplicationState::isChildProcess();
}

void FervalineServices::openSafeRecordWindow (fervaline_engine::TransportControl& transport)
{
    closeSafeRecordWindow();
    safeRecordWindow = SafeRecordDialog::launch (transport).getComponent();
}

void FervalineServices::closeSafeRecordWindow()
{
    // The dialog deletes itself when its modal state ends.
    if (auto* window = safeRecordWindow.getComponent())
        window->exitModalState (0);

    safeRecordWindow = nullptr;
}

//==============================================================================
bool FervalineServices::runTaskWithProgressBar (fervaline_engine::ThreadPoolJobWithProgress& job)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    struct ProgressWindow  : public juce::ThreadWithProgressWindow
    {
        explicit ProgressWindow (fervaline_engine::ThreadPoolJobWithProgress& j)
            : ThreadWithProgressWindow (j.getJobName(), true, true), job (j) {}

        void run() override
        {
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
    return ! job.shouldExit();
   #else
    return HeadlessApplicationServices::runTaskWithProgressBar (job);
   #endif
}

bool FervalineServices::openWebsite (const juce::String& address)
{
    if (! (address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")))
        return false;

    juce::ChildProcess opener;
    return opener.start (juce::StringArray { "xdg-open", address }, 0);
}
