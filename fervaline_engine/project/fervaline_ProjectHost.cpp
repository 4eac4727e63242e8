/*
 * Answers the project code's questions about its surroundings when the application supplies no
 * answers of its own. Callers reach a host through one process-wide pointer, and a default object
 * stands in while that pointer is null. Settings live in two in-memory sets under one lock,
 * questions come back as cancelled, and notices go on to the application services. Copying an
 * audio section and unpacking an archive do real work even in the default object.
 */
#include "fervaline_ProjectHost.h"
#include "../utilities/fervaline_ApplicationServices.h"
#include "../model/export/fervaline_ArchiveFile.h"
#include "../audio_files/fervaline_AudioFileUtils.h"

namespace fervaline_engine
{

// Not owned. Atomic, because get() may read it on one thread while another installs a host.
static std::atomic<ProjectHost*> installedHost { nullptr };

ProjectHost::~ProjectHost()
{
    ProjectHost* self = this;
    // Clears the pointer just when it still names this host, so destroying an old host after a new
    // one was installed leaves the new one in place. The exchange writes into its first argument
    // on a mismatch, hence the local copy of this.
    installedHost.compare_exchange_strong (self, nullptr);
}

ProjectHost& ProjectHost::get()
{
    // Loaded once, so the pointer tested is the pointer returned even if setInstance() runs in
    // between.
    if (auto* h = installedHost.load())
        return *h;

    // Built on the first call that finds no host. Settings stored in it are not carried over to a
    // host installed later.
    static ProjectHost defaultHost;
    return defaultHost;
}

void ProjectHost::setInstance (ProjectHost* newHost)
{
    installedHost = newHost;
}

//==============================================================================
juce::var ProjectHost::getSettingValue (const EngineSetting& key)
{
    // The returned value is copied before the lock is released, so a write from another thread
    // can't disturb it.
    const juce::ScopedLock sl (settingsLock);
    return engineSettings.getWithDefault (key.name, key.defaultValue);
}

void ProjectHost::setSettingValue (const EngineSetting& key, const juce::var& value)
{
    const juce::ScopedLock sl (settingsLock);
    engineSettings.set (key.name, value);
}

juce::var ProjectHost::getUserSettingValue (const UserSetting& key)
{
    const juce::ScopedLock sl (settingsLock);
    return userSettings.getWithDefault (key.name, key.defaultValue);
}

void ProjectHost::setUserSettingValue (const UserSetting& key, const juce::var& value)
{
    const juce::ScopedLock sl (settingsLock);
    userSettings.set (key.name, value);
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
    // Goes through the virtual getter, so a host that overrides just the data folder moves this
    // one as well.
    return getAppDataFolder().getChildFile ("Temporary");
}

//==============================================================================
bool ProjectHost::askOkCancel (const juce::String&, const juce::String&, const juce::String&, const juce::String&)   { return false; }
int ProjectHost::askYesNoCancel (const juce::String&, const juce::String&, const juce::String&,
                                 const juce::String&, const juce::String&)                                   { return 0; }
void ProjectHost::showWarning (const juce::String& title, const juce::String& message)    { ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, title, message); }
void ProjectHost::showBubbleMessage (const juce::String& message)                         { ApplicationServices::get().showBubbleMessage (message); }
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

double ProjectHost::copyAudioSection (const juce::File& source, const juce::File& target, double start, double length)
{
    // Export sections may reach a little past the end of the file: copy no silence for that.
    AudioFile audio (source);
    // For a 10 s file, start 8 and length 5 give an end of 10, so 2 s are copied. A start of 12
    // lies behind that end and returns 0 before any file is written.
    auto end = juce::jmin (start + length, audio.getLengthInSeconds());
    auto rate = audio.getSampleRate();

    if (end <= start)
        return 0.0;

    // The length comes from the frames written, not from the range asked for: 96000 frames at
    // 48000 Hz are 2.0 s.
    auto frames = AudioFileUtils::copySectionToNewFile (source, target, start, end);
    return frames > 0 && rate > 0.0 ? (double) frames / rate : 0.0;
}

bool ProjectHost::redirectEditReferences (const juce::File&, int, int)                    { return false; }
bool ProjectHost::repointEditReferences (const juce::File&, ProjectItemID, ProjectItemID) { return false; }
juce::File ProjectHost::chooseFolder (const juce::String&, const juce::File&)             { return {}; }

bool ProjectHost::unpackArchive (const juce::File& archiveFile, const juce::File& targetFolder, juce::StringArray& writtenPaths)
{
    ArchiveFile archive (archiveFile);

    if (! archive.isValid())
        return false;

    juce::Array<juce::File> written;
    bool aborted = false;
    auto finished = archive.extractAllWithProgress (targetFolder, false, written, aborted);

    // The paths are handed over before the outcome is judged, so the caller's list may be filled
    // even when the result is false.
    for (auto& f : written)
        writtenPaths.add (f.getFullPathName());

    return finished && ! aborted;
}

} // namespace fervaline_engine
