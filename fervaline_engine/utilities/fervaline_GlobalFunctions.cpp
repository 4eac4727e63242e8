/*
 * Gives the engine one place to reach settings, folders, messages, tabs and process priority.
 * Engine settings go through PropsFileHolder to a properties file, which saveSettingsFile writes
 * out, while user settings and nearly all window, tab and message calls are handed to
 * ApplicationServices. The timing choice and the middle C octave are also cached in atomics: the
 * first read fills them, their setters update them and rereadCachedSettings empties them. Process
 * priority is applied thread by thread, with the calling thread kept at normal.
 */
#include "fervaline_GlobalFunctions.h"
#include "fervaline_RealtimeScheduling.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_PropsFileHolder.h"
#include "fervaline_OutsideXml.h"
#include "fervaline_TempoRemapSettings.h"
#include "../model/edit/fervaline_Edit.h"
#include "../project/fervaline_Project.h"
#include "../selection/fervaline_SelectionManager.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include "fervaline_ErrorLog.h"
#include "fervaline_UserFolders.h"

namespace fervaline_engine
{

// FERVALINE_APPDATA, when set, replaces the user's application data directory as the root. The
// folder is made on demand, and its path comes back even if that fails, so a returned path is no
// proof that the folder exists.
juce::File GlobalFunctions::getAppDataFolder()
{
    auto root = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});

    auto folder = (root.isNotEmpty() ? juce::File (root)
                                     : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
                      .getChildFile ("Fervaline 4");

    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        // Once per folder: callers ask often, and one line says it all.
        static juce::CriticalSection lock;
        static juce::String lastFailedFolder;
        const juce::ScopedLock sl (lock);

        if (lastFailedFolder != folder.getFullPathName())
        {
            lastFailedFolder = folder.getFullPathName();
            logError ("Failed to create folder: " + lastFailedFolder);
        }
    }

    return folder;
}

juce::var GlobalFunctions::getSettingValue (const EngineSetting& key)
{
    return getSettingValue (key, key.defaultValue);
}

// Both branches turn the default into text, so a caller without a stored value gets a string var
// whether or not there is a holder, and converts it itself, as getNumberOfCPUsToUse does with
// getIntValue.
juce::var GlobalFunctions::getSettingValue (const EngineSetting& key, const juce::var& defaultValue)
{
    if (auto* holder = PropsFileHolder::getInstance())
        return holder->getPropertiesFile().getValue (key.name, defaultValue.toString());

    return defaultValue.toString();
}

// The value is dropped without a log line when there is no holder or the holder's canStore turns
// the name down.
void GlobalFunctions::setSettingValue (const EngineSetting& key, const juce::var& value)
{
    FERVALINE_CRASH_TRACER

    if (key.name.isEmpty())
    {
        logError ("A setting without a name was not stored");
        return;
    }

    if (auto* holder = PropsFileHolder::getInstance())
        if (holder->canStore (key.name))
            holder->getPropertiesFile().setValue (key.name, value);
}

// The element is stored as text under the key and getXmlSettingValue parses that text again, so no
// pointer to xml is kept.
void GlobalFunctions::setXmlSettingValue (const EngineSetting& key, const juce::XmlElement& xml)
{
    FERVALINE_CRASH_TRACER

    if (key.name.isEmpty())
    {
        logError ("A setting without a name was not stored");
        return;
    }

    if (auto* holder = PropsFileHolder::getInstance())
        if (holder->canStore (key.name))
            holder->getPropertiesFile().setValue (key.name, &xml);
}

std::unique_ptr<juce::XmlElement> GlobalFunctions::getXmlSettingValue (const EngineSetting& key)
{
    if (auto* holder = PropsFileHolder::getInstance())
        return OutsideXml::parseXml (holder->getPropertiesFile().getValue (key.name), "the setting \"" + key.name + "\"");

    return {};
}

void GlobalFunctions::removeSettingValue (const EngineSetting& key)
{
    if (auto* holder = PropsFileHolder::getInstance())
        holder->getPropertiesFile().removeValue (key.name);
}

// A child process or second instance returns first, so it does not write the settings file from
// here. For the others, just pending changes cause a write, and the log tells whether it worked.
void GlobalFunctions::saveSettingsFile()
{
    FERVALINE_CRASH_TRACER

    if (ApplicationServices::get().isChildProcessOrSecondInstance())
        return;

    // Asked for without creating: if no holder exists yet, no setting has been changed through it
    // and there is nothing to write.
    auto* holder = PropsFileHolder::getInstanceWithoutCreating();

    if (holder == nullptr)
        return;

    auto& file = holder->getPropertiesFile();

    // needsToBeSaved takes the file's own lock.
    if (! file.needsToBeSaved())
        return;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto path = file.getFile().getFullPathName();

    // The holder writes the file itself: the toolkit's own save would not report a cut write.
    if (! holder->saveIfNeeded())
    {
        logError ("Failed to write settings file: " + path);
        return;
    }

    juce::Logger::writeToLog ("Wrote settings file: " + path);

    const auto took = juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - started));

    // A save of 1500 ms is logged with its duration; one of exactly 1000 ms is not.
    if (took.inSeconds() > 1.0)
        juce::Logger::writeToLog ("Settings file save took: " + took.getDescription ("0"));
}

juce::File GlobalFunctions::getLastPath (const juce::String& kind)
{
    auto path = getSettingValue (SettingKeys::lastPath (kind)).toString();

    // juce::File expects an absolute path, so an empty or relative stored value falls through to
    // the documents folder. Whether the stored path still exists is not checked.
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return UserFolders::get (UserFolders::Kind::documents);
}

void GlobalFunctions::setLastPath (const juce::File& f, const juce::String& kind)
{
    setSettingValue (SettingKeys::lastPath (kind), f.getFullPathName());
}

// The project shown in the projects tab comes before the one that owns the active Edit, and both
// count only while a main window is active. mediaCategory matters just for a project's folder; the
// documents fallback ignores it.
juce::File GlobalFunctions::getCurrentProjectFolder (int mediaCategory)
{
    auto& services = ApplicationServices::get();

    if (services.hasActiveMainWindow())
    {
        if (auto* shown = services.getShownProject())
            return shown->getDefaultMediaFolder (mediaCategory);

        if (auto* edit = services.getActiveEdit())
            if (auto owner = edit->findOwningProject())
                return owner->getDefaultMediaFolder (mediaCategory);
    }

    return UserFolders::get (UserFolders::Kind::documents);
}

void GlobalFunctions::setBrowserEmulationMode (int mode)
{
    ApplicationServices::get().showNotice ({ .kind = ApplicationServices::Notice::Kind::logLine,
                                             .text = "Browser emulation mode " + juce::String (mode)
                                                       + " requested: nothing to set on this platform" });
}

//==============================================================================
int GlobalFunctions::getNumberOfCPUsToUse()
{
    // At least 1, so that the upper limit below stays valid if the system reports no CPUs.
    auto machineCPUs = juce::jmax (1, juce::SystemStats::getNumCpus());
    auto stored = getSettingValue (SettingKeys::cpu, machineCPUs).toString().getIntValue();

    // On a machine with 8 CPUs, a stored 4 gives 4, 16 gives 8, and 0, a negative number or text
    // that is no number gives 1. With nothing stored, all 8 are used.
    return stored <= 0 ? 1 : juce::jmin (stored, machineCPUs);
}

namespace
{
    // -1 until first read; plain atomics, as the caches are read from the MIDI threads too.
    std::atomic<int> alternateTimingCache { -1 };
    // 999 marks a value not read yet; getMiddleCOctave then fetches the setting.
    std::atomic<int> middleCOctaveCache { 999 };
}

bool GlobalFunctions::getAlternateTimingSetting()
{
    auto cached = alternateTimingCache.load();

    if (cached < 0)
    {
        // The stored setting is the opposite of what this returns: a stored true is cached as 0
        // and returned as false. setAlternateTiming inverts in the same way, so setting true
        // stores false, which reads back as true.
        cached = (bool) getSettingValue (SettingKeys::alternateTiming) ? 0 : 1;
        alternateTimingCache = cached;
    }

    return cached != 0;
}

void GlobalFunctions::setAlternateTiming (bool useMidiDriverTiming)
{
    alternateTimingCache = useMidiDriverTiming ? 1 : 0;
    setSettingValue (SettingKeys::alternateTiming, ! useMidiDriverTiming);
}

void GlobalFunctions::setRemapAudioOnTempo (bool b)             { getTempoRemapSettings().set (TempoRemapSettings::Option::audioClips, b); }
void GlobalFunctions::setRemapAutoTempoOnTempo (bool b)         { getTempoRemapSettings().set (TempoRemapSettings::Option::autoTempoClips, b); }
void GlobalFunctions::setRemapMidiOnTempo (bool b)              { getTempoRemapSettings().set (TempoRemapSettings::Option::midiClips, b); }
void GlobalFunctions::setRemapPluginAutomationOnTempo (bool b)  { getTempoRemapSettings().set (TempoRemapSettings::Option::pluginAutomation, b); }

//==============================================================================
juce::var GlobalFunctions::getUserSetting (const UserSetting& key)
{
    return getUserSetting (key, key.defaultValue);
}

juce::var GlobalFunctions::getUserSetting (const UserSetting& key, const juce::var& defaultValue)
{
    // The default goes on as the var it is, not as text, unlike in getSettingValue.
    return ApplicationServices::get().getUserSetting (key.name, defaultValue);
}

void GlobalFunctions::setUserSetting (const UserSetting& key, const juce::var& value)
{
    ApplicationServices::get().setUserSetting (key.name, value);
}

std::unique_ptr<juce::XmlElement> GlobalFunctions::getUserSettingNode (const UserSetting& key)
{
    return ApplicationServices::get().getUserSettingNode (key.name);
}

void GlobalFunctions::setUserSettingNode (const UserSetting& key, const juce::XmlElement& xml)
{
    ApplicationServices::get().setUserSettingNode (key.name, xml);
}

juce::String GlobalFunctions::getUserName()
{
    // The logon name is a default for this read and is not written to the settings here.
    return getUserSetting (SettingKeys::userName, juce::SystemStats::getLogonName()).toString();
}

int GlobalFunctions::getMiddleCOctave()
{
    auto cached = middleCOctaveCache.load();

    if (cached == 999)
    {
        cached = (int) getUserSetting (SettingKeys::middleC_Octave);
        middleCOctaveCache = cached;
    }

    return cached;
}

void GlobalFunctions::setMiddleCOctave (int octave)
{
    setUserSetting (SettingKeys::middleC_Octave, juce::String (octave));
    // Set before the refresh, so that a selection manager that asks for the octave while
    // refreshing gets the new one.
    middleCOctaveCache = octave;
    SelectionManager::refreshAllSelectionManagers();
}

// Needed after the stored settings change by a way other than the setters, which keep the caches
// up to date themselves. The next getter call reads the store again.
void GlobalFunctions::rereadCachedSettings()
{
    alternateTimingCache = -1;
    middleCOctaveCache = 999;
}

bool GlobalFunctions::getWaveformsVisible()     { return (bool) getUserSetting (SettingKeys::waveformsVisible); }
bool GlobalFunctions::getPlayMidiGuideNotes()   { return (bool) getUserSetting (SettingKeys::playMidiGuideNotes); }

//==============================================================================
void GlobalFunctions::showWarningMessage (const juce::String& title, const juce::String& message)
{
    ApplicationServices::get().showWarningMessage (title, message);
}

bool GlobalFunctions::showOkCancelBox (const juce::String& title, const juce::String& message,
                                       const juce::String& okText, const juce::String& cancelText)
{
    return ApplicationServices::get().showOkCancelBox (title, message, okText, cancelText);
}

void GlobalFunctions::showBubbleMessage (const juce::String& text)
{
    ApplicationServices::get().showBubbleMessage (text);
}

void GlobalFunctions::showBubbleMessageIfNotEmpty (const juce::String& text)
{
    if (text.isNotEmpty())
        showBubbleMessage (text);
}

void GlobalFunctions::showBubbleMessageAt (const juce::String& text, juce::Component* target,
                                           juce::Rectangle<int> area, int placementFlags)
{
    ApplicationServices::get().showBubbleMessageAt (text, target, area, placementFlags);
}

void GlobalFunctions::showBubbleMessageForComponent (const juce::String& text, juce::Component& target)
{
    // An empty area stands for the whole component.
    showBubbleMessageAt (text, &target, {}, 0);
}

void GlobalFunctions::showBubbleMessageInActiveEditWindow (const juce::String& text)
{
    ApplicationServices::get().showBubbleMessageInActiveEditWindow (text);
}

//==============================================================================
Edit* GlobalFunctions::getActiveEdit()
{
    auto& services = ApplicationServices::get();

    // With an active main window its answer stands, even a null one; the last active Edit is used
    // only when no main window is active.
    if (services.hasActiveMainWindow())
        return services.getActiveEdit();

    return services.getLastActiveEdit();
}

Edit* GlobalFunctions::getLastActiveEdit()                  { return ApplicationServices::get().getLastActiveEdit(); }
bool GlobalFunctions::isEditShowing (const Edit& e)         { return ApplicationServices::get().isEditShowing (e); }
juce::Array<Edit*> GlobalFunctions::getAllOpenEdits()       { return ApplicationServices::get().getAllOpenEdits(); }
bool GlobalFunctions::showEditTab()                         { return ApplicationServices::get().showEditTab(); }
bool GlobalFunctions::showSettingsTab()                     { return ApplicationServices::get().showSettingsTab(); }
bool GlobalFunctions::showProjectsTab()                     { return ApplicationServices::get().showProjectsTab(); }
void GlobalFunctions::showProjectItemInProjectsTab (ProjectItem& i) { ApplicationServices::get().showProjectItemInProjectsTab (i); }
Project* GlobalFunctions::getProjectShownInProjectsTab()    { return ApplicationServices::get().getShownProject(); }
void GlobalFunctions::refreshAllProjectTabs()               { ApplicationServices::get().refreshAllProjectTabs(); }
void GlobalFunctions::updateAllTabNames()                   { ApplicationServices::get().updateAllTabNames(); }
bool GlobalFunctions::closeAllEditTabsOfProject (Project& p) { return ApplicationServices::get().closeAllEditTabsOfProject (p); }
bool GlobalFunctions::runTaskWithProgressBar (ThreadPoolJobWithProgress& job) { return ApplicationServices::get().runTaskWithProgressBar (job); }
void GlobalFunctions::fitCurrentEditTracksToHeight()        { ApplicationServices::get().fitCurrentEditTracksToHeight(); }
void GlobalFunctions::showCurrentQuantiseLevel()            { ApplicationServices::get().showCurrentQuantiseLevel(); }
void GlobalFunctions::pasteIntoOpenMidiEditor()             { ApplicationServices::get().pasteIntoOpenMidiEditor(); }
bool GlobalFunctions::areBigInputMetersShown()              { return ApplicationServices::get().areBigInputMetersShown(); }
void GlobalFunctions::setBigInputMetersShown (bool b)       { ApplicationServices::get().setBigInputMetersShown (b); }
void GlobalFunctions::showSafeRecordDialog (TransportControl& t) { ApplicationServices::get().openSafeRecordWindow (t); }

//==============================================================================
juce::String GlobalFunctions::getApplicationNameAndVersion()
{
    return juce::String ("Fervaline ") + FERVALINE_VERSION_STRING;
}

juce::URL GlobalFunctions::getHelpPageURL()
{
    // Trimming makes an address of blanks count as empty, and the caller then gets an empty URL.
    auto address = getSettingValue (SettingKeys::helpPageURL).toString().trim();
    return address.isNotEmpty() ? juce::URL (address) : juce::URL();
}

juce::String GlobalFunctions::getWebsiteAddress()
{
    return getSettingValue (SettingKeys::websiteAddress).toString().trim();
}

namespace
{
    /** Linux ranks threads, not processes: the process's priority is that of each of its threads. */
    bool setThreadPriorityLevel (pid_t tid, int level)
    {
        sched_param param {};

        if (level == 2)
        {
            // Round-robin needs a priority within its own range; 0 would be refused.
            param.sched_priority = sched_get_priority_min (SCHED_RR);
            return sched_setscheduler (tid, SCHED_RR, &param) == 0;
        }

        // The normal class takes priority 0 alone. The thread has to leave round-robin before the
        // nice value matters, since the real-time classes ignore it. Success is judged by the
        // setpriority call.
        param.sched_priority = 0;
        sched_setscheduler (tid, SCHED_OTHER, &param);
        // On Linux, PRIO_PROCESS with a thread id changes the nice value of that thread alone.
        return setpriority (PRIO_PROCESS, (id_t) tid, level == 1 ? -10 : 0) == 0;
    }
}

void GlobalFunctions::setProcessPriority (int level)
{
    static int lastApplied = 0;     // a process starts at normal priority

    // 5 becomes 2 and -3 becomes 0, so setThreadPriorityLevel sees just three levels: 0 normal, 1
    // high, 2 realtime.
    level = juce::jlimit (0, 2, level);
    // The kernel's thread id, the form in which /proc/self/task names threads and the scheduler
    // calls take them.
    const auto self = (pid_t) syscall (SYS_gettid);

    // The level goes to the listed threads except this one and the realtime ones. The call that
    // sets it stands before "&& ok", so one refusal does not stop the rest from being tried.
    if (level != lastApplied)
    {
        // Realtime is the round-robin class at its lowest priority, high a nice value of -10:
        // most systems (and every container without CAP_SYS_NICE) refuse both to an ordinary user.
        bool ok = true;

        // The audio and mixer threads keep their first-in first-out class: any level would
        // lower them.
        for (auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (const auto tid = (pid_t) task.getFileName().getIntValue(); tid > 0 && tid != self
                                                                              && ! RealtimeScheduling::isRealtime ((int) tid))
                ok = setThreadPriorityLevel (tid, level) && ok;

        // Kept just on full success, so a refused level is tried again the next time it is asked
        // for.
        if (ok)
            lastApplied = level;
        else
            juce::Logger::writeToLog ("Process priority level " + juce::String (level)
                                        + " refused by the system: " + juce::String (strerror (errno)));
    }

    // The calling thread (the message thread) runs at normal priority whatever the process does.
    setThreadPriorityLevel (self, 0);
}

} // namespace fervaline_engine
