#include "fervaline_GlobalFunctions.h"
#include "fervaline_RealtimeScheduling.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_PropsFileHolder.h"
#include "fervaline_OutsideXml.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include "fervaline_ErrorLog.h"

namespace fervaline_engine
{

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

juce::var GlobalFunctions::getSettingValue (const juce::String& key, const juce::var& defaultValue)
{
    if (auto* holder = PropsFileHolder::getInstance())
        return holder->getPropertiesFile().getValue (key, defaultValue.toString());

    return defaultValue.toString();
}

void GlobalFunctions::setSettingValue (const juce::String& key, const juce::var& value)
{
    FERVALINE_CRASH_TRACER

    if (key.isEmpty())
    {
        logError ("A setting without a name was not stored");
        return;
    }

    if (auto* holder = PropsFileHolder::getInstance())
        if (holder->canStore (key))
            holder->getPropertiesFile().setValue (key, value);
}

void GlobalFunctions::setXmlSettingValue (const juce::String& key, const juce::XmlElement& xml)
{
    FERVALINE_CRASH_TRACER

    if (key.isEmpty())
    {
        logError ("A setting without a name was not stored");
        return;
    }

    if (auto* holder = PropsFileHolder::getInstance())
        if (holder->canStore (key))
            holder->getPropertiesFile().setValue (key, &xml);
}

std::unique_ptr<juce::XmlElement> GlobalFunctions::getXmlSettingValue (const juce::String& key)
{
    if (auto* holder = PropsFileHolder::getInstance())
        return OutsideXml::parseXml (holder->getPropertiesFile().getValue (key), "the setting \"" + key + "\"");

    return {};
}

void GlobalFunctions::removeSettingValue (const juce::String& key)
{
    if (auto* holder = PropsFileHolder::getInstance())
        holder->getPropertiesFile().removeValue (key);
}

juce::File GlobalFunctions::getLastPath (const juce::String& key)
{
    auto path = getSettingValue ("lastpath_" + key).toString();

    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void GlobalFunctions::setLastPath (const juce::File& f, const juce::String& key)
{
    setSettingValue ("lastpath_" + key, f.getFullPathName());
}

juce::String GlobalFunctions::getUserName()
{
    return getSettingValue ("userName").toString();
}

juce::var GlobalFunctions::getUserSetting (const juce::String& name, const juce::var& defaultValue)
{
    return ApplicationServices::get().getUserSetting (name, defaultValue);
}

void GlobalFunctions::setUserSetting (const juce::String& name, const juce::var& value)
{
    ApplicationServices::get().setUserSetting (name, value);
}

std::unique_ptr<juce::XmlElement> GlobalFunctions::getUserSettingXml (const juce::String& name)
{
    return ApplicationServices::get().getUserSettingXml (name);
}

void GlobalFunctions::setUserSettingXml (const juce::String& name, const juce::XmlElement& xml)
{
    ApplicationServices::get().setUserSettingXml (name, xml);
}

int GlobalFunctions::getNumberOfCPUsToUse()
{
    auto machineCPUs = juce::jmax (1, juce::SystemStats::getNumCpus());
    auto stored = getSettingValue ("cpu", machineCPUs).toString().getIntValue();

    return stored <= 0 ? 1 : juce::jmin (stored, machineCPUs);
}

int GlobalFunctions::getMiddleCOctave()
{
    static const int octave = (int) getUserSetting ("middleC_Octave", 4);
    return octave;
}

void GlobalFunctions::showBubbleMessage (const juce::String& text)
{
    ApplicationServices::get().showBubbleMessage (text);
}

void GlobalFunctions::showBubbleMessageInActiveEditWindow (const juce::String& text)
{
    ApplicationServices::get().showBubbleMessageInActiveEditWindow (text);
}

namespace
{
    /** Linux ranks threads, not processes: the process's priority is that of each of its threads. */
    bool setThreadPriorityLevel (pid_t tid, int level)
    {
        sched_param param {};

        if (level == 2)
        {
            param.sched_priority = sched_get_priority_min (SCHED_RR);
            return sched_setscheduler (tid, SCHED_RR, &param) == 0;
        }

        param.sched_priority = 0;
        sched_setscheduler (tid, SCHED_OTHER, &param);
        return setpriority (PRIO_PROCESS, (id_t) tid, level == 1 ? -10 : 0) == 0;
    }
}

void GlobalFunctions::applyPriorityLevel (int level)
{
    static int lastApplied = 0;     // a process starts at normal priority

    level = juce::jlimit (0, 2, level);
    const auto self = (pid_t) syscall (SYS_gettid);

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
