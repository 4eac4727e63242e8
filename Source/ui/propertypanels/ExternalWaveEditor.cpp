#include "ExternalWaveEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <unistd.h>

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

bool isUsableEditor (const juce::File& editor)
{
    // A regular file the user may run (links followed): a folder or a document would fail or
    // be handed to something else.
    return editor.existsAsFile() && ::access (editor.getFullPathName().toRawUTF8(), X_OK) == 0;
}

bool editFileInExternalWaveEditor (const juce::File& file)
{
    auto& services = ApplicationServices::get();

    if (file == juce::File() || ! file.existsAsFile())
    {
        services.showBubbleMessage (TRANS ("Couldn't find the wave file this clip refers to"));
        return false;
    }

    // A relative path names nothing in particular (and would trip juce::File).
    const auto editorPath = GlobalFunctions::getSettingValue (SettingKeys::audioEditor).toString().trim();
    const auto editor = juce::File::isAbsolutePath (editorPath) ? juce::File (editorPath) : juce::File();

    if (! isUsableEditor (editor))
    {
        services.showBubbleMessage (TRANS ("No valid wave editor application has been selected"));
        return false;
    }

    // Made before the list, so that the list goes first at exit and the leak check sees none.
    auto process = std::make_unique<juce::ChildProcess>();
    reapFinishedEditors();

    // An argument array, never a command line: no character of the path reaches a shell.
    if (! process->start (juce::StringArray { editor.getFullPathName(), file.getFullPathName() }, 0))
    {
        logError ("couldn't start the audio editor " + editor.getFullPathName());
        services.showBubbleMessage (TRANS ("Couldn't start the external audio editor"));
        return false;
    }

    getRunningEditors().add (process.release());

    if (GlobalFunctions::getUserSetting (SettingKeys::minimiseOnExtEditor))
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); window != nullptr && window->isOnDesktop())
                if (auto* peer = window->getPeer())
                    peer->setMinimised (true);

    return true;
}

bool editClipInExternalWaveEditor (AudioClipBase& clip)
{
    return editFileInExternalWaveEditor (clip.getSourceFile());
}

bool editClipInExternalWaveEditor (ProjectItem& item)
{
    if (item.getType() != "wave")
        return false;

    return editFileInExternalWaveEditor (item.getSourceFile());
}

}
