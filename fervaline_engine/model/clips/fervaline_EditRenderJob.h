#pragma once

#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/model/export/fervaline_RendererParameters.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

#include <functional>
#include <memory>

namespace fervaline_engine
{

class Edit;
class FervalineThumbnail;

//==============================================================================
/**
    Renders tracks of an Edit to an audio file as a background render job: each pass builds the
    playback graph on the message thread, lets a Renderer::RenderTask write a temporary file
    beside the pass's destination one block per pool call, and moves the finished file over the
    destination. A render that is stopped or fails leaves the destination as it was (the render
    manager deletes its own partial file). When the parameters name a media category, the
    finished file becomes a new item of the Edit's project (an Edit without a project keeps
    just the file).

    Made on the message thread and run by the render manager. With ownsEdit the job deletes the
    parameters' Edit when it is deleted (by the manager, on the message thread); otherwise the
    caller keeps the Edit alive until the job has ended. The render steps run on a pool thread.
*/
class EditRenderJob  : public RenderManager::Job
{
public:
    /** Renders into the parameters' output file. */
    EditRenderJob (const Renderer::Parameters&, bool ownsEdit);

    /** What an Edit clip asks of the render of its source Edit. */
    struct SourceRender
    {
        juce::ValueTree options;        // the clip's render options (copied)
        ProjectItemID sourceEdit;       // loaded by the job, without proxies
        bool silenceWhenEmpty = true;   // no audible or selected tracks: a file of silence
        bool reverse = false;
    };

    /** The render manager's running job for the destination, else a new job that loads the
        source Edit itself. Message thread. */
    static RenderManager::JobPtr getOrCreateRenderJob (const AudioFile& destination, const SourceRender&);

    /** Renders the source Edit of an Edit clip into the destination. */
    EditRenderJob (const AudioFile& destination, const SourceRender&);
    ~EditRenderJob() override;

    /** Makes this job the one that RenderOptions::findOrCreateJob creates. Called once at
        start-up. */
    static void registerRenderJobMaker();

    //==============================================================================
    bool setUpRender() override;
    bool renderNextBlock() override;
    bool completeRender() override;

    Edit* getEdit() const noexcept                      { return edit; }
    const Renderer::Parameters& getParameters() const noexcept   { return params; }

    /** The message of the last pass's render task (empty when it had none). Any thread. */
    juce::String getLastTaskMessage() const;

    /** Empty after a successful render. */
    const juce::String& getErrorText() const noexcept   { return errorText; }

    /** What the finished render made: the project items, and every file it wrote (with or
        without an item). Read them once the job has finished (message thread). */
    const juce::ReferenceCountedArray<ProjectItem>& getCreatedItems() const noexcept  { return createdItems; }
    const juce::Array<juce::File>& getWrittenFiles() const noexcept     { return writtenFiles; }

    /** The waveform of what the render has written so far, fed block by block from the pool
        thread; drawn on the message thread (the thumbnail locks its summary). MIDI renders
        feed nothing. */
    FervalineThumbnail& getLiveThumbnail() const noexcept    { return *thumbnail; }

    class RenderPass;

    /** Called on the job's thread after each block of silence is written, so that a test can
        hold the writer there (say, to cancel it at a known point). Set it while no job runs. */
    static void setSilenceBlockWrittenForTests (std::function<void()>);

private:
    //==============================================================================
    Renderer::Parameters params;
    Edit* edit = nullptr;
    const bool ownsEdit;
    const bool editHasProject;
    juce::OwnedArray<RenderPass> passes;
    juce::String errorText;
    juce::ReferenceCountedArray<ProjectItem> createdItems;     // message thread
    juce::Array<juce::File> writtenFiles;                      // message thread
    std::unique_ptr<FervalineThumbnail> thumbnail;
    juce::String lastTaskMessage;
    juce::CriticalSection lastTaskMessageLock;

    void setLastTaskMessage (const juce::String&);

    SourceRender sourceRender;      // used when sourceRender.sourceEdit is valid
    juce::File destination;

    bool loadSourceEdit();
    bool generateSilence (const juce::File&, const Renderer::Parameters&);
    bool reverseInPlace (const juce::File&);
    void keepRenderedFile (const Renderer::Parameters&, bool taskLeftMessage);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditRenderJob)
};

} // namespace fervaline_engine
