#pragma once

#include <fervaline_engine/project/fervaline_ProjectHost.h>

//==============================================================================
/**
    The application's answers to what projects ask of the program: settings and folders come
    from the engine's settings (GlobalFunctions and the temporary-folder holder), questions and
    notices go to the installed ApplicationServices. The view, transport and Edit hooks keep the
    default do-nothing answers until those parts of the program exist.

    Owned by FervalineApp, installed for the life of the application. Settings: any thread;
    dialogs: message thread.
*/
class FervalineProjectHost  : public fervaline_engine::ProjectHost
{
public:
    FervalineProjectHost();
    ~FervalineProjectHost() override;

    //==============================================================================
    juce::var getSettingValue (const fervaline_engine::EngineSetting& key) override;
    void setSettingValue (const fervaline_engine::EngineSetting& key, const juce::var& value) override;
    juce::var getUserSettingValue (const fervaline_engine::UserSetting& key) override;
    void setUserSettingValue (const fervaline_engine::UserSetting& key, const juce::var& value) override;

    juce::File getAppDataFolder() override;
    juce::File getTemporaryFolder() override;

    //==============================================================================
    bool askOkCancel (const juce::String& title, const juce::String& message,
                      const juce::String& okButton, const juce::String& cancelButton) override;
    int askYesNoCancel (const juce::String& title, const juce::String& message,
                        const juce::String& yesButton, const juce::String& noButton,
                        const juce::String& cancelButton) override;
    bool confirmDeletingOutsideFile (const juce::File&) override;

    /** The toolkit's folder chooser, run modally. */
    juce::File chooseFolder (const juce::String& title, const juce::File& initialLocation) override;

    //==============================================================================
    /** Every open Edit's clips look for their moved files. */
    void sourceFilesChanged() override;

    /** Through the transports and the audio file manager, before and after a file moves. */
    void stopAllTransports() override;
    void releaseFile (const juce::File&) override;
    void fileChanged (const juce::File&) override;

    /** Each opens the Edit file for examination (no playback, proxies or outside plug-ins) and
        asks its exportable objects; the two that re-point write the Edit back only when a use
        changed. An unreadable file uses nothing and changes nothing. */
    juce::Array<fervaline_engine::ProjectItemID> getItemIDsUsedByEdit (const juce::File& editFile) override;
    bool redirectEditReferences (const juce::File& editFile, int oldProjectNumber, int newProjectNumber) override;
    bool repointEditReferences (const juce::File& editFile, fervaline_engine::ProjectItemID oldID,
                                fervaline_engine::ProjectItemID newID) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineProjectHost)
};
