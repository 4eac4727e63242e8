#include "EditPreviewRenderJob.h"
#include "ui/edit/CpuUsageViewer.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditDeleter.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    constexpr int pollIntervalMs = 100;
    constexpr int oggQualityIndex = 8;

    juce::String makeJobName (const Edit* edit)
    {
        return TRANS ("Rendering Edit preview") + ": " + (edit != nullptr ? edit->getName() : juce::String());
    }

    void disposeOf (std::unique_ptr<Edit> edit)
    {
        if (edit == nullptr)
            return;

        if (auto* deleter = Edit::EditDeleter::getInstance())
            deleter->deleteEdit (edit.release());
    }

    /** A fixed name beside the preview, so that the render manager finds a render of the same
        preview that still runs. */
    juce::File getRenderFileFor (const juce::File& preview)
    {
        return preview.getSiblingFile (".tmp_" + preview.getFileName());
    }
}

//==============================================================================
EditPreviewRenderJob::EditPreviewRenderJob (std::unique_ptr<Edit> edit)
    : ThreadPoolJobWithProgress (makeJobName (edit.get()))
{
    FERVALINE_CRASH_TRACER
    startRender (std::move (edit));
}

EditPreviewRenderJob::~EditPreviewRenderJob()
{
    // The task list polls getProgress until the job has left it.
    removeFromManager();

    RenderManager::JobPtr held;

    {
        const juce::ScopedLock sl (renderJobLock);
        held = std::move (renderJob);
    }

    // Still held: this job was stopped before the render ended (the pool also deletes a stopped
    // job that waits in its queue without running it again). Not under renderJobLock: removing
    // the listener waits for a call to renderJobFinished under way.
    if (held != nullptr)
    {
        held->cancelJob();
        held->removeListener (this);
    }

    held = nullptr;

    if (item != nullptr)
        if (auto project = item->findOwningProject())
            project->markChanged();

    previewTempFile = nullptr;
    item = nullptr;
}

bool EditPreviewRenderJob::isWantedFor (const Edit& edit)
{
    if (! (bool) GlobalFunctions::getUserSetting (SettingKeys::renderEditPreviews))
        return false;

    auto projectItem = edit.findProjectItem();

    if (projectItem == nullptr)
        return false;

    auto preview = projectItem->getPreviewFile();

    return preview == juce::File() || ! preview.existsAsFile()
            || (edit.hasChangedSinceSaved() && const_cast<Edit&> (edit).getUndoManager().canUndo());
}

Renderer::Parameters EditPreviewRenderJob::getRenderParameters (Edit& edit, const juce::File& renderFile, int blockSize)
{
    Renderer::Parameters p;
    p.edit = &edit;
    int numTracks = 0;
    edit.forEachTrack ([&numTracks] (Track&) { ++numTracks; return true; });
    p.tracksToRender.setRange (0, numTracks, true);
    p.outputFile = renderFile;
    p.outputFormat = AudioFileFormatManager::getInstance().getOggFormat();
    p.qualityIndex = oggQualityIndex;
    p.blockSize = blockSize;
    p.timeRange = { 0.0, edit.getLength() };
    p.monoIfSourceIsMono = false;
    p.forceMono = false;
    p.processPlugins = true;
    p.processMasterPlugins = true;
    p.antiDenormalNoise = shouldAddAntiDenormalNoise();
    return p;
}

//==============================================================================
void EditPreviewRenderJob::startRender (std::unique_ptr<Edit> edit)
{
    if (edit == nullptr)
        return;

    item = edit->findProjectItem();
    const auto preview = item != nullptr ? item->getPreviewFile() : juce::File();

    // Without an item (or its project) there is nowhere to put a preview.
    if (preview == juce::File())
    {
        disposeOf (std::move (edit));
        return;
    }

    edit->getTransport().freePlaybackContext();

    // The Edit now belongs to the render: its CPU usage window closes.
    if (auto* viewer = CpuUsageViewer::findForEdit (*edit))
        delete viewer->getTopLevelComponent();

    if (auto* controllers = ExternalControllerManager::getInstanceWithoutCreating())
        controllers->editAboutToBeDeleted (edit.get());

    const auto renderFile = getRenderFileFor (preview);

    auto* devices = DeviceManager::getInstanceWithoutCreating();
    auto p = getRenderParameters (*edit, renderFile, devices != nullptr ? devices->getBlockSize() : 16);

    // The Edit is handed over: a render of the same file that still runs is taken instead (and
    // the Edit goes to the deleter), else the new render job owns it.
    auto* editToRender = edit.release();
    auto job = RenderOptions::findOrCreateJob (p, true);

    if (job == nullptr)
    {
        disposeOf (std::unique_ptr<Edit> (editToRender));
        return;
    }

    // Only the job that made the render moves (or removes) its file; a job that shares it
    // leaves the file to that one.
    auto* made = dynamic_cast<EditRenderJob*> (job.get());

    if (made != nullptr && made->getEdit() == editToRender)
        previewTempFile = std::make_unique<juce::TemporaryFile> (preview, renderFile);

    job->addListener (this);

    const juce::ScopedLock sl (renderJobLock);
    renderJob = std::move (job);
}

//==============================================================================
juce::ThreadPoolJob::JobStatus EditPreviewRenderJob::runJob()
{
    FERVALINE_CRASH_TRACER

    if (! shouldExit() && getRenderJob() != nullptr)
    {
        juce::Thread::sleep (pollIntervalMs);
        return jobNeedsRunningAgain;
    }

    // Stopped from the task list or at shut-down: the preview stays as it was.
    if (auto job = getRenderJob())
        job->cancelJob();

    return jobHasFinished;
}

float EditPreviewRenderJob::getProgress()
{
    const juce::ScopedLock sl (renderJobLock);
    return renderJob != nullptr ? renderJob->getProgress() : 1.0f;
}

RenderManager::JobPtr EditPreviewRenderJob::getRenderJob() const
{
    const juce::ScopedLock sl (renderJobLock);
    return renderJob;
}

void EditPreviewRenderJob::renderJobFinished (RenderManager::Job& job, bool succeeded)
{
    FERVALINE_CRASH_TRACER
    RenderManager::JobPtr finished;

    {
        const juce::ScopedLock sl (renderJobLock);

        if (&job != renderJob.get())
            return;

        if (succeeded && previewTempFile != nullptr && previewTempFile->getFile().existsAsFile())
            if (! previewTempFile->overwriteTargetFileWithTemporary())
                logError ("the Edit preview could not be moved into place: "
                          + previewTempFile->getTargetFile().getFullPathName());

        finished = std::move (renderJob);
    }

    job.removeListener (this);
}
