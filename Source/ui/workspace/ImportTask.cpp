/*
 * Walks a folder on a job thread, prepares each importable file as the user decides, and makes the
 * project items later on the message thread. runJob asks through CopyQuestion, which holds the job
 * until the message thread has answered, and gathers the prepared files in pending. That array has
 * no lock, so createItems may run only once the job has ended.
 */
#include "ImportTask.h"

#include <fervaline_engine/utilities/fervaline_MessageThreadCallback.h>

using namespace fervaline_engine;

namespace
{
    /** The copy question of one file, put to the user on the message thread. */
    struct CopyQuestion  : public MessageThreadCallback
    {
        CopyQuestion (Project& p, const juce::File& f, ImportBatch& b)  : project (p), file (f), batch (b) {}
        // A performAction still running uses the members that are destroyed next.
        ~CopyQuestion() override        { cancelAndWaitForAction(); }

        void performAction() override   { answer = askToCopyFileIntoProject (project, file, batch, true); }

        Project& project;
        const juce::File file;
        ImportBatch& batch;
        std::atomic<bool> answer { false };
    };
}

ImportTask::ImportTask (Project& p, const juce::File& f, bool subFolders, ImportResults& r)
    : ThreadPoolJobWithProgress (TRANS ("Importing material from 'XZZX'").replace ("XZZX", f.getFullPathName()) + "..."),
      project (&p), folder (f), searchSubFolders (subFolders), results (r)
{
}

ImportTask::~ImportTask()
{
    // The job has to be out of the manager before the members go, since runJob works on the batch
    // and pending.
    removeFromManager();
}

ImportTask::JobStatus ImportTask::runJob()
{
    for (auto& entry : juce::RangedDirectoryIterator (folder, searchSubFolders, "*", juce::File::findFiles,
                                                      juce::File::FollowSymlinks::no))
    {
        if (shouldExit())
            break;

        auto file = entry.getFile();
        setName (TRANS ("Importing files in directory 'XZZX'").replace ("XZZX", file.getParentDirectory().getFullPathName()) + "...");
        progress = entry.getEstimatedProgress();

        // Files that become no item are neither asked about nor copied.
        if (! findImportedItemKind (file).has_value())
            continue;

        if (! file.isAChildOf (project->getDirectory()) && ! batch.applyToAll)
        {
            CopyQuestion question (*project, file, batch);
            question.triggerAndWaitForCallback();

            // Leaving here keeps the batch's earlier copy decision, and files already in pending
            // still become items.
            if (! question.hasFinished() || batch.cancelled)
                break;

            batch.copy = question.answer.load();
        }

        // The question can hold the job for long, so a stop request is looked for again before any
        // copying.
        if (shouldExit())
            break;

        if (auto p = prepareFileImport (*project, file, true, batch))
            pending.add (*p);
    }

    progress = 1.0f;
    return jobHasFinished;
}

void ImportTask::createItems()
{
    createImportedItems (*project, pending, results);
    pending.clear();
}
