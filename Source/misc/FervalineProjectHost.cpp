#include "FervalineProjectHost.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
using fervaline_engine::ApplicationServices;

FervalineProjectHost::FervalineProjectHost() = default;
FervalineProjectHost::~FervalineProjectHost() = default;

//==============================================================================
juce::var FervalineProjectHost::getSettingValue (const juce::String& key, const juce::var& defaultValue)
{
    return GlobalFunctions::getSettingValue (key, defaultValue);
}

void FervalineProjectHost::setSettingValue (const juce::String& key, const juce::var& value)
{
    GlobalFunctions::setSettingValue (key, value);
}

juce::var FervalineProjectHost::getUserSettingValue (const juce::String& key, const juce::var& defaultValue)
{
    return GlobalFunctions::getUserSetting (key, defaultValue);
}

juce::File FervalineProjectHost::getAppDataFolder()
{
    return GlobalFunctions::getAppDataFolder();
}

juce::File FervalineProjectHost::getTemporaryFolder()
{
    if (auto* holder = fervaline_engine::getTempFolderHolder())
        return holder->getTempFolder();

    return {};   // asked for after the shut-down deleted the holder
}

//==============================================================================
bool FervalineProjectHost::askOkCancel (const juce::String& title, const juce::String& message,
                                        const juce::String& okButton, const juce::String& cancelButton)
{
    return ApplicationServices::get().showOkCancelBox (title, message, okButton, cancelButton);
}

int FervalineProjectHost::askYesNoCancel (const juce::String& title, const juce::String& message,
                                          const juce::String& yesButton, const juce::String& noButton,
                                          const juce::String& cancelButton)
{
    return ApplicationServices::get().showYesNoCancelBox (title, message, yesButton, noButton, cancelButton);
}

void FervalineProjectHost::showWarning (const juce::String& title, const juce::String& message)
{
    ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, title, message);
}

void FervalineProjectHost::showBubbleMessage (const juce::String& message)
{
    ApplicationServices::get().showBubbleMessage (message);
}

bool FervalineProjectHost::confirmDeletingOutsideFile (const juce::File& file)
{
    return askOkCancel (TRANS ("Delete File"),
                        TRANS ("The file \"XZZX\" lies outside the project's folder.")
                            .replace ("XZZX", file.getFullPathName())
                          + "\n\n" + TRANS ("Move it to the trash anyway?"),
                        TRANS ("Move to Trash"), TRANS ("Cancel"));
}

juce::File FervalineProjectHost::chooseFolder (const juce::String& title, const juce::File& initialLocation)
{
    juce::FileChooser chooser (title, initialLocation, "*");

    if (chooser.browseForDirectory())
        return chooser.getResult();

    return {};
}
