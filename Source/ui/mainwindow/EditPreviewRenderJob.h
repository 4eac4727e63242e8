#pragma once

#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/model/export/fervaline_RendererParameters.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

#include <memory>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    Renders a closed Edit, every track through the master, to its project item's preview file
    (Ogg Vorbis) in the background. The Edit goes to a render job of the render manager; this
    job waits for it, polling every 100 ms on the shared pool, and moves the finished file over
    the preview, so that a failed or stopped render leaves the old preview as it was.

    Made on the message thread when an Edit tab closes, then handed to the BackgroundJobManager,
    which runs and deletes it. Two closes of the same Edit while its render runs share that
    render: the second job's Edit is deleted at once and only the first moves the file.
*/
class EditPreviewRenderJob  : public fervaline_engine::ThreadPoolJobWithProgress,
                              private fervaline_engine::RenderManager::Job::Listener
{
public:
    /** Takes the Edit and starts its render (none when the Edit has no project item with a
        preview file; the Edit is then deleted). Message thread. */
    explicit EditPreviewRenderJob (std::unique_ptr<fervaline_engine::Edit>);
    ~EditPreviewRenderJob() override;

    /** Whether closing the Edit should render its preview: "renderEditPreviews" is on, the Edit
        has a project item, and the item's preview file is missing or the Edit has unsaved
        undoable changes. */
    static bool isWantedFor (const fervaline_engine::Edit&);

    /** What a preview render of the Edit into the file asks of the renderer: the whole Edit,
        master plug-ins on, Ogg Vorbis at the preview quality. */
    static fervaline_engine::Renderer::Parameters getRenderParameters (fervaline_engine::Edit&, const juce::File& renderFile,
                                                                       int blockSize);

    //==============================================================================
    JobStatus runJob() override;
    float getProgress() override;
    bool canCancel() override                   { return true; }

    /** The render job this one waits for (shared by a second job of the same item), or null. */
    fervaline_engine::RenderManager::JobPtr getRenderJob() const;

private:
    //==============================================================================
    fervaline_engine::ProjectItem::Ptr item;
    fervaline_engine::RenderManager::JobPtr renderJob;      // guarded by renderJobLock
    std::unique_ptr<juce::TemporaryFile> previewTempFile;   // null when the render is another job's
    juce::CriticalSection renderJobLock;

    void startRender (std::unique_ptr<fervaline_engine::Edit>);
    void renderJobFinished (fervaline_engine::RenderManager::Job&, bool succeeded) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditPreviewRenderJob)
};
