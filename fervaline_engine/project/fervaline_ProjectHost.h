#pragma once

#include "fervaline_ProjectItemID.h"
#include "../utilities/fervaline_SettingKeys.h"

namespace fervaline_engine
{

class Project;

//==============================================================================
/**
    What projects, project items and the project manager need from the rest of the program:
    engine and user settings, folders, dialogs, view refreshes, transports, the audio file
    manager and open Edits. The application installs its implementation at start-up with
    ProjectHost::setInstance(); tests install a fake. The default answers keep settings in
    memory, answer every question with its cancel button, pass warnings and bubbles on to the
    ApplicationServices notices and do nothing else.

    Owned by whoever installs it (it must outlive its use). Settings may be read from any
    thread; dialogs, refreshes and Edit work are asked for on the message thread only.
*/
class ProjectHost
{
public:
    ProjectHost() = default;
    virtual ~ProjectHost();

    /** The installed host, or a process-wide default one when none is installed. */
    static ProjectHost& get();

    /** Installs a host (nullptr goes back to the default). The caller keeps ownership. */
    static void setInstance (ProjectHost*);

    //==============================================================================
    /** Engine settings (the project list, recent projects, examples flag): the stored value, or
        the key's default when none is stored. */
    virtual juce::var getSettingValue (const EngineSetting& key);
    virtual void setSettingValue (const EngineSetting& key, const juce::var& value);

    /** User settings (the rename mode of project items, the last archive folder). */
    virtual juce::var getUserSettingValue (const UserSetting& key);
    virtual void setUserSettingValue (const UserSetting& key, const juce::var& value);

    /** The application's data folder (examples live in its "examples" folder). */
    virtual juce::File getAppDataFolder();

    /** The engine's temporary folder (previews live in its "previews" folder). */
    virtual juce::File getTemporaryFolder();

    //==============================================================================
    /** An OK/cancel box; true for the OK button. */
    virtual bool askOkCancel (const juce::String& title, const juce::String& message,
                              const juce::String& okButton, const juce::String& cancelButton);

    /** A three-button box: 1 for the first button, 2 for the second, 0 for cancel. */
    virtual int askYesNoCancel (const juce::String& title, const juce::String& message,
                                const juce::String& yesButton, const juce::String& noButton,
                                const juce::String& cancelButton);

    /** A modal warning box and a bubble notice, through ApplicationServices::showNotice. */
    virtual void showWarning (const juce::String& title, const juce::String& message);
    virtual void showBubbleMessage (const juce::String& message);

    /** Asks whether a source file that lies outside its project's folder may go to the trash. */
    virtual bool confirmDeletingOutsideFile (const juce::File&);

    //==============================================================================
    /** Every project view redraws its list. */
    virtual void refreshProjectViews();

    /** Shows the project in the Projects tab. */
    virtual void showProjectInProjectsTab (Project&);

    /** Asks every main window to close the Edit tabs of the project; false when one refuses. */
    virtual bool closeEditTabsForProject (Project&);

    /** A project left the list: selections, clipboard and open Edits drop what referred to it. */
    virtual void projectRemoved (Project&);

    /** An item's source file moved: every open Edit re-resolves its source files. */
    virtual void sourceFilesChanged();

    /** An item was removed: selections and the clipboard drop it. */
    virtual void itemRemoved (ProjectItemID);

    virtual void stopAllTransports();

    /** The audio file manager lets go of a file (before a move or delete). */
    virtual void releaseFile (const juce::File&);

    /** The audio file manager re-reads a file that changed. */
    virtual void fileChanged (const juce::File&);

    //==============================================================================
    /** The item IDs that an Edit file refers to (opened for examination). */
    virtual juce::Array<ProjectItemID> getItemIDsUsedByEdit (const juce::File& editFile);

    /** Unpacks an Edit archive into the folder with a progress bar, without overwrite questions;
        fills the paths written. False when it failed or the user aborted it (which removes what
        was written). */
    virtual bool unpackArchive (const juce::File& archive, const juce::File& targetFolder, juce::StringArray& writtenPaths);

    /** Writes the time range (seconds) of an audio file into a new file; the length written. */
    virtual double copyAudioSection (const juce::File& source, const juce::File& target, double start, double length);

    /** Re-points every ID of an Edit file with the old project number at the new one and saves it. */
    virtual bool redirectEditReferences (const juce::File& editFile, int oldProjectNumber, int newProjectNumber);

    //==============================================================================
    // Archive import
    /** Re-points the Edit file's uses of one item at another and saves it (a merged item that had
        to take a new number). */
    virtual bool repointEditReferences (const juce::File& editFile, ProjectItemID oldID, ProjectItemID newID);

    /** Asks for a folder; an empty File when cancelled. */
    virtual juce::File chooseFolder (const juce::String& title, const juce::File& initialLocation);

private:
    juce::NamedValueSet engineSettings, userSettings;
    juce::CriticalSection settingsLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectHost)
};

} // namespace fervaline_engine
