#include "fervaline_ExtractionTask.h"
#include "fervaline_ArchiveFile.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

ExtractionTask::ExtractionTask (ArchiveFile& a, const juce::File& folder, bool ask,
                                juce::Array<juce::File>& created, bool& aborted)
    : ThreadPoolJobWithProgress (TRANS ("Unpacking archive") + "..."),
      archive (a), destinationFolder (folder), askBeforeOverwriting (ask),
      createdFiles (created), wasAborted (aborted)
{
}

ExtractionTask::~ExtractionTask()
{
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus ExtractionTask::runJob()
{
    FERVALINE_CRASH_TRACER
    juce::ScopedNoDenormals noDenormals;

    if (! destinationFolder.createDirectory())
        return jobHasFinished;

    auto firstOfThisRun = createdFiles.size();
    auto numEntries = archive.getNumFiles();

    for (int i = 0; i < numEntries; ++i)
    {
        if (shouldExit())
        {
            wasAborted = true;

            // Only what this run wrote: the caller's list may hold older files.
            for (int j = createdFiles.size(); --j >= firstOfThisRun;)
                createdFiles.getReference (j).deleteFile();

            finished = true;
            return jobHasFinished;
        }

        progress = (float) i / (float) numEntries;
        juce::File created;

        if (! archive.extractFile (i, destinationFolder, created, askBeforeOverwriting))
            return jobHasFinished;

        if (created != juce::File() && created.exists())
            createdFiles.add (created);
    }

    progress = 1.0f;
    finished = true;
    return jobHasFinished;
}

} // namespace fervaline_engine
