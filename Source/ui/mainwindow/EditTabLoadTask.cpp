#include "EditTabLoadTask.h"

#include <fervaline_engine/model/edit/fervaline_EditDeleter.h>
#include <fervaline_engine/project/fervaline_ProjectFiles.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

namespace
{
    void handToEditDeleter (std::unique_ptr<Edit> edit)
    {
        if (edit == nullptr)
            return;

        if (auto* deleter = Edit::EditDeleter::getInstance())
            deleter->deleteEdit (edit.release());
    }
}

//==============================================================================
/** Holds an abandoned job until the pool has let go of it, then deletes it. Deletes itself. */
class EditTab::LoadTask::Reaper  : private juce::Timer
{
public:
    explicit Reaper (std::unique_ptr<LoadTask> j)  : job (std::move (j))
    {
        startTimer (50);
    }

private:
    std::unique_ptr<LoadTask> job;

    void timerCallback() override
    {
        if (! job->isInPool())
            delete this;
    }
};

//==============================================================================
EditTab::LoadTask::LoadTask (int r, int undoLevels, ProjectItemID id)
    : ThreadPoolJobWithProgress (TRANS ("Loading Edit")),
      itemID (id), role (r), maxUndoLevels (undoLevels)
{
    loadContext.job = this;
    checkForTemporaryVersion (itemID);

    // The project lookups belong to the message thread; the pool thread gets the file itself.
    if (auto* projects = ProjectManager::getInstance())
        if (auto item = projects->getProjectItem (itemID))
            editFile = item->getSourceFile();
}

EditTab::LoadTask::~LoadTask()
{
    // The manager's poll reads loadContext until the job is off its list.
    removeFromManager();
    handToEditDeleter (takeLoadedEdit());
}

void EditTab::LoadTask::checkForTemporaryVersion (ProjectItemID id)
{
    FERVALINE_CRASH_TRACER
    auto* projects = ProjectManager::getInstance();
    auto item = projects != nullptr ? projects->getProjectItem (id) : nullptr;

    if (item == nullptr)
        return;

    auto file = item->getSourceFile();

    if (file == juce::File() || ! file.existsAsFile())
        return;

    auto temp = Edit::getTempVersionOfFile (file);

    if (! temp.existsAsFile() || temp.getLastModificationTime().toMilliseconds() <= file.getLastModificationTime().toMilliseconds())
        return;

    auto message = TRANS ("Fervaline has found a temporary copy of this edit which was saved at a later time than the original edit file.")
                     + "\n\n" + TRANS ("This might have happened because an error occurred before the file could be saved properly.")
                     + "\n\n" + TRANS ("You can either open the more recent temporary copy, or ignore this and open the edit as it was when it was last successfully saved.");

    auto& services = ApplicationServices::get();

    if (! services.showOkCancelBox (TRANS ("Loading edit") + ": " + item->getName(), message,
                                    TRANS ("Open Temporary"), TRANS ("Open Original")))
        return;

    juce::Logger::writeToLog ("Loading from temp file!");

    // One rename: the Edit file is either the old one or the copy, never gone.
    if (auto moved = replaceFileAtomically (temp, file); moved.failed())
    {
        logError ("the temporary copy " + temp.getFullPathName().quoted() + " could not replace "
                    + file.getFullPathName().quoted() + ": " + moved.getErrorMessage());
        services.showWarningMessage (TRANS ("Loading edit") + ": " + item->getName(),
                                     TRANS ("The temporary copy could not replace the edit file, so the edit opens as it was last saved.")
                                       + "\n\n" + moved.getErrorMessage());
    }
}

void EditTab::LoadTask::startInBackground()
{
    if (auto* manager = BackgroundJobManager::getInstance())
        manager->addJob (this, false);
}

juce::ThreadPoolJob::JobStatus EditTab::LoadTask::runJob()
{
    FERVALINE_CRASH_TRACER

    // The file is read and parsed here, off the message thread. The Edit itself is built from
    // it by takeLoadedEdit on the message thread: while it is built, its clips' and tracks'
    // asynchronous updates already run there, and they would meet the half-built Edit of
    // another thread (the heap was seen corrupted one load in four).
    if (editFile != juce::File() && ! shouldExit())
    {
        auto read = Edit::readFile (editFile);
        const juce::ScopedLock sl (lock);
        fileRead = std::make_unique<EditFileReader::Result> (std::move (read));
    }

    loadContext.progress = 0.5f;
    readyToBuild = ! shouldExit();
    return jobHasFinished;
}

std::unique_ptr<Edit> EditTab::LoadTask::takeLoadedEdit()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The pool marks every job that has ended as stopping: what counts is how it ran.
    if (readyToBuild.exchange (false))
    {
        std::unique_ptr<EditFileReader::Result> read;

        {
            const juce::ScopedLock sl (lock);
            read = std::move (fileRead);
        }

        // Nothing can stop a build on this thread; the ended job would read as stopping.
        loadContext.job = nullptr;
        std::unique_ptr<Edit> newEdit;

        if (read != nullptr)
            newEdit = std::make_unique<Edit> (role, &loadContext, maxUndoLevels, itemID, editFile, std::move (*read));
        else if (editFile != juce::File())
            newEdit = std::make_unique<Edit> (role, &loadContext, maxUndoLevels, itemID, editFile);
        else
            newEdit = std::make_unique<Edit> (role, &loadContext, maxUndoLevels, itemID);

        if (loadContext.completed)
        {
            const juce::ScopedLock sl (lock);
            handToEditDeleter (std::move (loadedEdit));
            loadedEdit = std::move (newEdit);
        }
        else
        {
            handToEditDeleter (std::move (newEdit));
        }
    }

    const juce::ScopedLock sl (lock);
    return std::move (loadedEdit);
}

bool EditTab::LoadTask::isInPool() const
{
    auto* manager = BackgroundJobManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getPool().contains (this);
}

void EditTab::LoadTask::abandon (std::unique_ptr<LoadTask> job)
{
    if (job == nullptr)
        return;

    job->signalJobShouldExit();

    // A queued job leaves the pool at once; a running one is waited for by nobody.
    if (auto* manager = BackgroundJobManager::getInstanceWithoutCreating())
        if (! manager->getPool().removeJob (job.get(), true, 0))
            new Reaper (std::move (job));
}
