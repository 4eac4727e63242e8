#include "FervalineServices.h"
#include "ApplicationState.h"
#include <juce_gui_basics/juce_gui_basics.h>

FervalineServices::FervalineServices() = default;
FervalineServices::~FervalineServices() = default;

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
