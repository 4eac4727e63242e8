#include "fervaline_ProjectHost.h"

namespace fervaline_engine
{

static std::atomic<ProjectHost*> installedHost { nullptr };

ProjectHost::~ProjectHost()
{
    ProjectHost* self = this;
    installedHost.compare_exchange_strong (self, nullptr);
}

ProjectHost& ProjectHost::get()
{
    if (auto* h = installedHost.load())
        return *h;

    static ProjectHost defaultHost;
    return defaultHost;
}

void ProjectHost::setInstance (ProjectHost* newHost)
{
    installedHost = newHost;
}

//==============================================================================
juce::var ProjectHost::getSettingValue (const juce::String& key, const juce::var& defaultValue)
{
    const juce::ScopedLock sl (settingsLock);
    return settings.getWithDefault (key, defaultValue);
}

void ProjectHost::setSettingValue (const juce::String& key, const juce::var& value)
{
    const juce::ScopedLock sl (settingsLock);
    settings.set (key, value);
}

juce::var ProjectHost::getUserSettingValue (const juce::String& key, const juce::var& defaultValue)
{
    return getSettingValue (key, defaultValue);
}

juce::File ProjectHost::getAppDataFolder()
{
    auto overridden = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});

    if (overridden.isNotEmpty())
        return juce::File (overridden);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Fervaline 4");
}

juce::File ProjectHost::getTemporaryFolder()
{
    return getAppDataFolder().getChildFile ("Temporary");
}

//==============================================================================
bool ProjectHost::askOkCancel (const juce::String&, const juce::String&, const juce::String&, const juce::String&)   { return false; }
int ProjectHost::askYesNoCancel (const juce::String&, const juce::String&, const juce::String&,
                                 const juce::String&, const juce::String&)                                   { return 0; }
void ProjectHost::showWarning (const juce::String& title, const juce::String& message)    { juce::Logger::writeToLog (title + ": " + message); }
void ProjectHost::showBubbleMessage (const juce::String& message)                         { juce::Logger::writeToLog (message); }
bool ProjectHost::confirmDeletingOutsideFile (const juce::File&)                          { return false; }
void ProjectHost::refreshProjectViews()                                                   {}
void ProjectHost::showProjectInProjectsTab (Project&)                                     {}
bool ProjectHost::closeEditTabsForProject (Project&)                                      { return true; }
void ProjectHost::projectRemoved (Project&)                                               {}
void ProjectHost::sourceFilesChanged()                                                    {}
void ProjectHost::itemRemoved (ProjectItemID)                                             {}
void ProjectHost::stopAllTransports()                                                     {}
void ProjectHost::releaseFile (const juce::File&)                                         {}
void ProjectHost::fileChanged (const juce::File&)                                         {}
juce::Array<ProjectItemID> ProjectHost::getItemIDsUsedByEdit (const juce::File&)          { return {}; }
bool ProjectHost::redirectEditReferences (const juce::File&, int, int)                    { return false; }

} // namespace fervaline_engine
