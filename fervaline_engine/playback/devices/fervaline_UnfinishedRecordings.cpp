#include "fervaline_UnfinishedRecordings.h"
#include "../../audio_files/fervaline_AudioFileHeaderRepair.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace fervaline_engine
{

namespace
{
    constexpr const char* entryExtension = ".take";

    juce::File getEntryFor (const juce::File& take)
    {
        auto path = take.getFullPathName();
        return UnfinishedRecordings::getFolder().getChildFile (juce::String::toHexString (path.hashCode64()) + entryExtension);
    }

    /** An entry: the recording process's id on the first line, the take's path on the second. */
    struct Entry
    {
        juce::File file, take;
        int processId = 0;

        explicit Entry (const juce::File& f) : file (f)
        {
            auto lines = juce::StringArray::fromLines (f.loadFileAsString());
            processId = lines[0].getIntValue();
            auto path = lines[1];

            if (juce::File::isAbsolutePath (path))
                take = juce::File (path);
        }

        /** Another process that still runs (a second instance) is still recording it. */
        bool isStillRecording() const
        {
            return processId > 0 && processId != (int) ::getpid()
                    && (::kill ((pid_t) processId, 0) == 0 || errno == EPERM);
        }
    };

    juce::Array<juce::File> findEntries()
    {
        return UnfinishedRecordings::getFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + entryExtension);
    }
}

juce::File UnfinishedRecordings::getFolder()
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("Recordings in progress");
}

void UnfinishedRecordings::add (const juce::File& take)
{
    auto entry = getEntryFor (take);

    // Without the entry a killed take is not mended at the next start: worth a line, no more.
    auto text = juce::String ((int) ::getpid()) + "\n" + take.getFullPathName() + "\n";

    if (! getFolder().createDirectory() || ! entry.replaceWithText (text, false, false, "\n"))
        logError ("Can't note the recording in progress: " + entry.getFullPathName());
}

void UnfinishedRecordings::remove (const juce::File& take)
{
    getEntryFor (take).deleteFile();
}

juce::Array<juce::File> UnfinishedRecordings::getLeftovers()
{
    juce::Array<juce::File> takes;

    for (auto& f : findEntries())
    {
        Entry entry (f);

        if (entry.take != juce::File() && ! entry.isStillRecording())
            takes.add (entry.take);
    }

    return takes;
}

int UnfinishedRecordings::repairLeftovers()
{
    int numRepaired = 0;

    for (auto& take : getLeftovers())
    {
        auto claim = AudioFileHeaderRepair::examine (take);

        if (take.existsAsFile() && claim.hasUnclaimedAudio())
        {
            auto result = AudioFileHeaderRepair::repairInPlace (take);

            if (result.wasOk())
            {
                ++numRepaired;
                juce::Logger::writeToLog ("Repaired a recording that was not finished: " + take.getFullPathName()
                                            + " (its header claimed " + juce::String (claim.claimedBytes) + " bytes of audio, the file holds "
                                            + juce::String (claim.heldBytes) + ")");
            }
            else
            {
                logError ("Couldn't repair a recording that was not finished: " + result.getErrorMessage());
            }
        }
    }

    // Every entry goes, readable or not, but those of takes still being recorded: each start
    // looks at a take once.
    for (auto& f : findEntries())
        if (! Entry (f).isStillRecording())
            f.deleteFile();

    return numRepaired;
}

} // namespace fervaline_engine
