#include "ExternalWaveEditor.h"

#include "../mainwindow/MainWindow.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace ExternalWaveEditor
{

namespace
{
    juce::OwnedArray<juce::ChildProcess>& getRunningEditors()
    {
        static juce::OwnedArray<juce::ChildProcess> editors;
        return editors;
    }

    void reapFinishedEditors()
    {
        auto& editors = getRunningEditors();

        for (int i = editors.size(); --i >= 0;)
            if (! editors.getUnchecked (i)->isRunning())
                editors.remove (i);
    }
}

bool editClipInExternalWaveEditor (AudioClipBase& clip)
{
    auto& services = ApplicationServices::get();
    const auto file = clip.getSourceFile();

    if (file == juce::File() || ! file.existsAsFile())
    {
        services.showBubbleMessage (TRANS ("Couldn't find the wave file this clip refers to"));
        return false;
    }

    const juce::File editor (GlobalFunctions::getSettingValue (SettingKeys::audioEditor).toString().trim());

    if (! editor.existsAsFile())
    {
        services.showBubbleMessage (TRANS ("No external audio editor has been chosen"));
        return false;
    }

    // Made before the list, so that the list goes first at exit and the leak check sees none.
    auto process = std::make_unique<juce::ChildProcess>();
    reapFinishedEditors();

    if (! process->start (juce::StringArray { editor.getFullPathName(), file.getFullPathName() }, 0))
    {
        logError ("couldn't start the audio editor " + editor.getFullPathName());
        services.showBubbleMessage (TRANS ("Couldn't start the external audio editor"));
        return false;
    }

    getRunningEditors().add (process.release());

    if (GlobalFunctions::getUserSetting (SettingKeys::minimiseOnExtEditor))
        if (auto* manager = WindowManager::getInstance())
            if (auto* window = manager->getActiveOrFirstMainWindow())
                window->setMinimised (true);

    return true;
}

}
