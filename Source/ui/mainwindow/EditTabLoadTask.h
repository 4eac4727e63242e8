#pragma once

#include "EditTab.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

//==============================================================================
/**
    Loads an Edit through the background job manager ("Loading Edit", cancellable from the task
    list while it waits there or reads): the job reads and parses the Edit's file on the pool
    (Edit::readFile), and the Edit is built from that on the message thread once the job has run
    (takeLoadedEdit), as the engine's Edit is not yet safe to build beside the message thread.
    Its constructor first offers to open a newer temporary copy of the Edit's file, on the
    message thread. An Edit that did not finish loading, or that nobody took when the job is
    deleted, goes to the Edit deleter.

    Owned by the Edit tab, or by itself once the tab abandoned it while it ran (abandon()).
*/
class EditTab::LoadTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    LoadTask (int role, int maxUndoLevels, fervaline_engine::ProjectItemID);
    ~LoadTask() override;

    /** When the item's Edit file has a temporary version newer than itself, asks whether to
        open that one; yes replaces the file with it in one rename (a failed rename keeps the
        file and says so). */
    static void checkForTemporaryVersion (fervaline_engine::ProjectItemID);

    /** Gives the job to the manager's pool; the caller keeps owning it. */
    void startInBackground();

    JobStatus runJob() override;
    float getProgress() override        { return loadContext.progress; }
    bool canCancel() override           { return true; }

    /** The loaded Edit, taken out of the job; null when loading did not complete. */
    std::unique_ptr<fervaline_engine::Edit> takeLoadedEdit();

    /** True while the manager's pool holds the job (queued or running). */
    bool isInPool() const;

    /** Stops the job and lets go of it: a job that has not started is deleted now; one that runs
        deletes itself (and its Edit, through the Edit deleter) once it has ended, so nobody
        waits for it. */
    static void abandon (std::unique_ptr<LoadTask>);

    const fervaline_engine::ProjectItemID itemID;
    const int role, maxUndoLevels;

private:
    juce::File editFile;        // the item's file, found on the message thread
    fervaline_engine::Edit::LoadProgress loadContext;
    juce::CriticalSection lock;
    std::unique_ptr<fervaline_engine::Edit> loadedEdit;
    std::unique_ptr<fervaline_engine::EditFileReader::Result> fileRead;     // guarded by lock
    std::atomic<bool> readyToBuild { false };

    class Reaper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadTask)
};
