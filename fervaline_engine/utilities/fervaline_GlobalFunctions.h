#pragma once

#include "fervaline_SettingKeys.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace juce
{
    class Component;
}

namespace fervaline_engine
{

class Edit;
class Project;
class ProjectItem;
class TransportControl;
class ThreadPoolJobWithProgress;

//==============================================================================
/**
    The engine's door to the process-wide settings and the application's services.

    Engine settings (device set-ups, plug-in list, "tempDirectory", "cpu", ...) live in
    "Fervaline.settings", held open by GlobalFunctions::PropsFileHolder; user settings (preferences
    such as "countInMode" or "peakHoldMs") live in the application's store and are reached through
    ApplicationServices. Every key is an entry of SettingKeys, whose type names its store.

    The window, tab and Edit functions hand on to ApplicationServices, which answers that there
    is none until the application's windows exist. Any thread unless a function says otherwise.
*/
namespace GlobalFunctions
{
    //==============================================================================
    // The engine settings file and folders

    /** The folder "Fervaline 4" in the application-data folder (FERVALINE_APPDATA when set,
        otherwise ~/.config), created when missing; a failure is logged with "*** ERROR: ". */
    juce::File getAppDataFolder();

    /** The engine settings file's value for the key, as a text var; the table's default (or the
        given one) as text when the key is not stored. */
    juce::var getSettingValue (const EngineSetting& key);
    juce::var getSettingValue (const EngineSetting& key, const juce::var& defaultValue);

    /** Stores the value's text under the key; the file is written 2 seconds after the last change. */
    void setSettingValue (const EngineSetting& key, const juce::var& value);

    /** Stores the element as XML text under the key in the engine settings file. */
    void setXmlSettingValue (const EngineSetting& key, const juce::XmlElement&);

    /** The XML element stored under the key, or null when the key is not stored or its text is
        not XML (the caller then uses its defaults). */
    std::unique_ptr<juce::XmlElement> getXmlSettingValue (const EngineSetting& key);

    /** Removes the key from the engine settings file. */
    void removeSettingValue (const EngineSetting& key);

    /** Writes the engine settings file now when it holds unsaved changes (never in a child
        process): "Wrote settings file: <path>" in the log, with "Settings file save took: ..."
        after a save slower than a second, or "*** ERROR: Failed to write settings file: <path>"
        (the values stay in memory and the next save tries again). */
    void saveSettingsFile();

    /** The path remembered for a kind of file dialogue (engine setting "lastpath_" + kind), or
        the user's documents folder when none is. */
    juce::File getLastPath (const juce::String& kind);
    void setLastPath (const juce::File&, const juce::String& kind);

    /** The folder for new media of a project category (2 recorded, 3 exported, ...): the
        project shown in the active window's Projects tab, else the project of the window's
        current Edit; the user's documents folder without either. Message thread. */
    juce::File getCurrentProjectFolder (int mediaCategory);

    /** Picks the rendering mode of an embedded web view. Windows keeps it in the registry; this
        platform's web view has no such mode, so the call only leaves a line in the log. */
    void setBrowserEmulationMode (int mode);

    //==============================================================================
    // Settings of the engine

    /** The processors mixing may use: the "cpu" setting (default: all of the machine's), limited
        to the machine's count; a stored value of 0 or less gives 1. */
    int getNumberOfCPUsToUse();

    /** The alternate MIDI timing option (use the MIDI driver's time stamps rather than the
        system clock). The settings file holds its inverse under "alternateTiming": the option
        is on when the stored value is false or absent. Read once, then kept; the setter stores
        the inverse and updates the kept value. */
    bool getAlternateTimingSetting();
    void setAlternateTiming (bool useMidiDriverTiming);

    /** The tempo-remap options (getTempoRemapSettings): each sets the process's flag and stores
        its setting. */
    void setRemapAudioOnTempo (bool);
    void setRemapAutoTempoOnTempo (bool);
    void setRemapMidiOnTempo (bool);
    void setRemapPluginAutomationOnTempo (bool);

    /** Sets the process priority: 0 (or less) normal, 1 high (nice -10), 2 (or more) realtime
        (round-robin), given to every thread of the process but the calling one, which runs at
        normal priority. Linux ranks threads, not processes; and a thread once lowered below
        normal cannot be raised again without privileges, so the calling thread (the message
        thread) stays at normal at level 0 too. The process's threads change only when the level
        differs from the one applied last; where the system refuses (no right to raise it) a line
        is logged and the level counts as not applied. The engine chooses the level. Message
        thread. */
    void setProcessPriority (int level);

    //==============================================================================
    // User preferences

    /** The value of a user setting, or the table's default (or the given one) when it is not
        stored. */
    juce::var getUserSetting (const UserSetting& key);
    juce::var getUserSetting (const UserSetting& key, const juce::var& defaultValue);

    /** Stores the value's text under a user setting. */
    void setUserSetting (const UserSetting& key, const juce::var& value);

    /** A copy of the XML element stored under a user setting, or null. */
    std::unique_ptr<juce::XmlElement> getUserSettingNode (const UserSetting& key);

    /** Stores a copy of the XML value under a user setting. */
    void setUserSettingNode (const UserSetting& key, const juce::XmlElement& xml);

    /** The user setting "userName" (written to an Edit's modifiedBy), by default the system's
        logon name. */
    juce::String getUserName();

    /** The octave number that names middle C (user setting "middleC_Octave", default 4), read on
        the first call and kept. The setter stores it, keeps it and refreshes every selection
        manager so that open panels show the new note names. */
    int getMiddleCOctave();
    void setMiddleCOctave (int octave);

    /** The kept values (alternate timing, the middle-C octave) are read again at their next use:
        after their stores changed underneath them (an import of user settings). */
    void rereadCachedSettings();

    /** The user settings "waveformsVisible" and "playMidiGuideNotes" (both true by default). */
    bool getWaveformsVisible();
    bool getPlayMidiGuideNotes();

    //==============================================================================
    // Messages (through ApplicationServices::showNotice)

    /** A warning box that returns at once. */
    void showWarningMessage (const juce::String& title, const juce::String& message);

    /** A modal question; true for OK. Message thread. */
    bool showOkCancelBox (const juce::String& title, const juce::String& message,
                          const juce::String& okText, const juce::String& cancelText);

    /** A short notice near the mouse; the second form does nothing for empty text. */
    void showBubbleMessage (const juce::String& text);
    void showBubbleMessageIfNotEmpty (const juce::String& text);

    /** A short notice pointing at an area of a component (its own coordinates), placements as
        the toolkit's bubble placements (0: any side); the second form points at the whole
        component. */
    void showBubbleMessageAt (const juce::String& text, juce::Component* target,
                              juce::Rectangle<int> area, int placementFlags);
    void showBubbleMessageForComponent (const juce::String& text, juce::Component& target);

    /** A short notice in the active edit window. */
    void showBubbleMessageInActiveEditWindow (const juce::String& text);

    //==============================================================================
    // Windows, tabs and Edits (the engine's view of the user interface). Message thread.

    /** The active main window's current Edit; without an active window the last active Edit. */
    Edit* getActiveEdit();
    Edit* getLastActiveEdit();
    bool isEditShowing (const Edit&);
    juce::Array<Edit*> getAllOpenEdits();

    /** In the active main window: true when a tab of that kind is current already, else shows
        one and answers whether it could; false without an active main window. */
    bool showEditTab();
    bool showSettingsTab();
    bool showProjectsTab();

    void showProjectItemInProjectsTab (ProjectItem&);

    /** The project whose contents the active window's Projects tab shows while that tab is
        current, else null. */
    Project* getProjectShownInProjectsTab();

    void refreshAllProjectTabs();
    void updateAllTabNames();

    /** False as soon as one window's closing of the project's Edit tabs is refused. */
    bool closeAllEditTabsOfProject (Project&);

    /** Runs the task with a progress bar in the active main window (or the first one). */
    bool runTaskWithProgressBar (ThreadPoolJobWithProgress&);

    void fitCurrentEditTracksToHeight();
    void showCurrentQuantiseLevel();
    void pasteIntoOpenMidiEditor();

    bool areBigInputMetersShown();
    void setBigInputMetersShown (bool);

    /** Opens the window that keeps a safe recording running until its stop key is pressed. */
    void showSafeRecordDialog (TransportControl&);

    //==============================================================================
    // The application

    /** "Fervaline 7.2.1": what an Edit records as the program that saved it. */
    juce::String getApplicationNameAndVersion();

    /** The maker's online help page and website (engine settings "helpPageURL" and
        "websiteAddress", empty until set: the features are then off). */
    juce::URL getHelpPageURL();
    juce::String getWebsiteAddress();
}

} // namespace fervaline_engine
