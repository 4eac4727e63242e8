/*
 * Runs an archive's entries through ArchiveUnpacking in index order on a pool thread, looking for
 * a cancel before each one, and commits them together at the end. The outcome reaches the caller
 * through the references it passed in and the finished flag, which stays false when the run stops
 * on an entry or at the commit.
 */
#include "fervaline_ExtractionTask.h"
#include "fervaline_ArchiveFile.h"
#include "fervaline_ArchiveUnpacking.h"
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
    // Done before the members go, as getProgress reads one of them.
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus ExtractionTask::runJob()
{
    FERVALINE_CRASH_TRACER
    juce::ScopedNoDenormals noDenormals;

    if (! destinationFolder.createDirectory())
        return jobHasFinished;

    // Nothing is put in place before every entry has been unpacked whole: a cancel or a failure
    // leaves the folder as it was.
    ArchiveUnpacking unpacking (archive, destinationFolder);
    auto numEntries = archive.getNumFiles();

    for (int i = 0; i < numEntries; ++i)
    {
        if (shouldExit())
        {
            wasAborted = true;
            finished = true;
            return jobHasFinished;
        }

        // Counts the entries already done: with 4 entries the third shows 0.5, and 1.0 appears
        // only after the commit.
        progress = (float) i / (float) numEntries;
        auto outcome = unpacking.unpack (i, askBeforeOverwriting);

        if (outcome == ArchiveUnpacking::Outcome::failed || outcome == ArchiveUnpacking::Outcome::cancelled)
            return jobHasFinished;
    }

    if (! unpacking.commit (createdFiles))
        return jobHasFinished;

    progress = 1.0f;
    finished = true;
    return jobHasFinished;
}

} // namespace fervaline_engine
