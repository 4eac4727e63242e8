/*
 * Renders an Edit into one file, or into one file per selected audio track, a block at a time.
 * setUpRender queues passes, renderNextBlock works on the first one, and deleting a pass moves its
 * finished temporary file into place, reverses it if asked and records it through
 * keepRenderedFile. completeRender then turns the recorded files and items into success or an
 * error text. Work on the Edit, its plug-ins and the project goes to the message thread in
 * blocking calls, while the blocks run on the caller's thread.
 */
#include "fervaline_EditRenderJob.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_FervalineThumbnail.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/export/fervaline_RenderTask.h>
#include <fervaline_engine/model/export/fervaline_RenderingGraph.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_FileHelpers.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

namespace fervaline_engine
{

//==============================================================================
/**
    One rendering of one file: the task writes a temporary file beside the destination, which
    replaces the destination when the task reached its end. Deleting the pass finishes it.
*/
class EditRenderJob::RenderPass
{
public:
    // The pass works on its own copy of the parameters with category 0, and that copy is what the
    // task receives. The real category is put back in the destructor, where keepRenderedFile needs
    // it.
    RenderPass (EditRenderJob& owner, const Renderer::Parameters& p, const juce::String& passName)
        : job (owner), params (p), name (passName), savedCategory (p.itemCategory)
    {
        params.itemCategory = 0;

        if (params.outputFile != juce::File() && ! params.outputFile.isDirectory())
            tempFile = std::make_unique<juce::TemporaryFile> (params.outputFile, juce::TemporaryFile::useHiddenFile);
    }

    // Works in a fixed order: read the task's outcome, release the task, move or delete the
    // temporary file, reverse, then record the result. A pass deleted half-way takes the same
    // path, but its progress is below 1, so its partial file is deleted and the destination is not
    // replaced.
    ~RenderPass()
    {
        bool completed = false;
        bool leftMessage = false;

        if (task != nullptr)
        {
            // Message and progress live in the task, so they are read before it is released. A
            // later pass's message replaces an earlier one, even when it is empty.
            job.setLastTaskMessage (task->errorMessage);
            completed = task->getProgress() == 1.0f;
            leftMessage = task->errorMessage.isNotEmpty();
            task = nullptr;

            if (job.ownsEdit && params.edit != nullptr)
                callOnMessageThreadBlocking ([this] { deinitialiseAllFilters (*params.edit); });
        }

        // Nothing to hear is still a result for an Edit clip: silence of the render's length.
        // A pass that failed (a task error, a file that cannot be written) stays a failure.
        if (! completed && nothingToRender && job.sourceRender.silenceWhenEmpty && tempFile != nullptr)
            completed = job.generateSilence (tempFile->getFile(), params);

        bool moved = false;

        if (tempFile != nullptr)
        {
            if (completed && tempFile->getFile().existsAsFile())
                moved = tempFile->overwriteTargetFileWithTemporary();
            else
                tempFile->deleteTemporaryFile();
        }

        params.itemCategory = savedCategory;

        // The reversal works on the file at its final place. If it fails, the file is deleted,
        // because a forward render left there would count as a result in completeRender.
        if (moved && job.sourceRender.reverse && ! job.reverseInPlace (params.outputFile))
        {
            params.outputFile.deleteFile();
            moved = false;
        }

        if (moved && params.outputFile.existsAsFile())
        {
            auto& owner = job;
            auto finished = params;
            callOnMessageThreadBlocking ([&owner, finished, leftMessage] { owner.keepRenderedFile (finished, leftMessage); });
        }
    }

    /** Starts the task; false when the pass cannot run (no tracks, an unwritable destination,
        nothing to render, or the task's set-up failed). */
    bool start()
    {
        // Marked as started ahead of the checks, so a pass tries its set-up once, whether it works
        // or not.
        FERVALINE_CRASH_TRACER
        started = true;

        if (params.edit == nullptr || tempFile == nullptr)
            return false;

        const auto destination = params.outputFile;

        // The task writes to the temporary file, so a read-only destination would otherwise show
        // up just when the finished file is moved over it.
        if (destination.existsAsFile() && ! destination.hasWriteAccess())
            return false;

        AudioNode* graph = nullptr;

        // The transport, the plug-ins and the graph belong to the message thread.
        callOnMessageThreadBlocking ([this, &graph]
        {
            auto& e = *params.edit;
            deinitialiseAllFilters (e);
            e.prepareFiltersToPlay();
            e.getTransport().stop (false, false, true, false);

            if (params.tracksToRender.isZero())
                return;

            graph = createRenderingAudioNode (params);
        });

        // Reached with no selected track or when no graph came back. This is the one refusal that
        // can still give a file, as it lets the destructor write silence.
        if (graph == nullptr)
        {
            nothingToRender = true;
            return false;
        }

        auto taskParams = params;
        taskParams.outputFile = tempFile->getFile();
        task = std::make_unique<Renderer::RenderTask> (name, taskParams, graph, nullptr,
                                                       params.writeMidiFile ? nullptr : job.thumbnail.get());
        return task->errorMessage.isEmpty();
    }

    /** Renders one block; true when the pass has nothing more to do. */
    bool renderNextBlock()
    {
        // The start is put off until the first call, so with several passes each one prepares the
        // plug-ins after the previous pass has been deleted. A successful start goes straight on
        // to the first block.
        if (! started && ! start())
            return true;

        if (task == nullptr)
            return true;

        const bool finished = task->runJob() == juce::ThreadPoolJob::jobHasFinished;
        job.progress = task->getProgress();
        return finished;
    }

private:
    EditRenderJob& job;
    Renderer::Parameters params;
    const juce::String name;
    const int savedCategory;
    std::unique_ptr<juce::TemporaryFile> tempFile;
    std::unique_ptr<Renderer::RenderTask> task;
    bool started = false;
    bool nothingToRender = false;   // no track selected, or none that sounds

    JUCE_DECLARE_NON_COPYABLE (RenderPass)
};

//==============================================================================
EditRenderJob::EditRenderJob (const Renderer::Parameters& p, bool shouldOwnEdit)
    : Job (AudioFile (p.outputFile)),
      params (p),
      edit (p.edit),
      ownsEdit (shouldOwnEdit),
      editHasProject (p.edit != nullptr && p.edit->findOwningProject() != nullptr),
      errorText (TRANS ("Couldn't render")),
      thumbnail (std::make_unique<FervalineThumbnail> (AudioFileFormatManager::getInstance().getReadFormats(),
                                                       AudioFileManager::getInstance().getThumbnailCache()))
{
}

// The job owns an Edit that does not exist yet, so edit stays null until loadSourceEdit.
// editHasProject is false, which lets completeRender accept a bare file as the result.
EditRenderJob::EditRenderJob (const AudioFile& dest, const SourceRender& source)
    : Job (dest),
      ownsEdit (true),
      editHasProject (false),
      errorText (TRANS ("Couldn't render")),
      thumbnail (std::make_unique<FervalineThumbnail> (AudioFileFormatManager::getInstance().getReadFormats(),
                                                       AudioFileManager::getInstance().getThumbnailCache())),
      sourceRender (source),
      destination (dest.getFile())
{
    // A ValueTree is a shared handle, so copying the struct alone would leave the job reading
    // options that the clip can still change. The deep copy cuts that link.
    sourceRender.options = source.options.createCopy();
    params.outputFile = destination;
}

RenderManager::JobPtr EditRenderJob::getOrCreateRenderJob (const AudioFile& dest, const SourceRender& source)
{
    if (auto* manager = RenderManager::getInstance())
        if (auto running = manager->findJobForFile (dest))
            return running;

    return new EditRenderJob (dest, source);
}

EditRenderJob::~EditRenderJob()
{
    // The task list polls the progress until the job has left it.
    removeFromManager();
    // Deleting a pass uses the Edit and the lists of results. So the passes go before the Edit is
    // deleted, and before the members declared after them, which would otherwise be destroyed
    // first.
    passes.clear();

    if (ownsEdit)
        delete edit;
}

void EditRenderJob::registerRenderJobMaker()
{
    RenderOptions::setRenderJobMaker ([] (const Renderer::Parameters& p, bool ownsEdit)
    {
        return RenderManager::JobPtr (new EditRenderJob (p, ownsEdit));
    });
}

//==============================================================================
bool EditRenderJob::loadSourceEdit()
{
    bool loaded = false;

    // An Edit belongs to the message thread: it is built there, and it makes no proxies of its
    // own (proxies are the open Edit's business).
    callOnMessageThreadBlocking ([this, &loaded]
    {
        auto source = std::make_unique<Edit> (Edit::noProxies, nullptr, 1, sourceRender.sourceEdit);
        RenderOptions options (sourceRender.options, nullptr);
        params = options.buildEditClipRenderParameters (*source);

        // The clip lists the tracks it renders: none listed is nothing to hear.
        if (options.getTrackIDs().isEmpty())
            params.tracksToRender.clear();

        params.outputFile = destination;
        params.itemCategory = 0;
        // A reversed render is made as one file: with reverse set, the per-track option is dropped
        // and setUpRender queues a single pass.
        params.fileForEachTrack = params.fileForEachTrack && ! sourceRender.reverse;
        edit = source.release();
        loaded = true;
    });

    return loaded && edit != nullptr;
}

bool EditRenderJob::setUpRender()
{
    if (sourceRender.sourceEdit.isValid() && ! loadSourceEdit())
        return false;

    if (! params.fileForEachTrack || edit == nullptr)
    {
        passes.add (new RenderPass (*this, params, TRANS ("Edit Render")));
        return true;
    }

    // One pass per selected audio track, each into a sibling named after the track.
    auto tracks = collectAllTracks (*edit);
    int audioTrackNumber = 0;

    // The bits of tracksToRender count tracks of every kind, while audioTrackNumber counts just
    // the audio tracks, selected or not. With an audio track, a track of another kind and a second
    // audio track, the last has bit 2 and is announced as track 2.
    for (int i = 0; i < tracks.size(); ++i)
    {
        auto* audio = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i));

        if (audio == nullptr)
            continue;

        ++audioTrackNumber;

        if (! params.tracksToRender[i])
            continue;

        auto pass = params;
        pass.tracksToRender.clear();
        pass.tracksToRender.setBit (i);

        // For the output Mix.wav and a track called Bass, the untranslated name is "Mix Bass
        // Render 1.wav", in the same folder.
        auto name = juce::File::createLegalFileName (params.outputFile.getFileNameWithoutExtension() + " "
                                                     + audio->getName() + " " + TRANS ("Render") + " 1"
                                                     + params.outputFile.getFileExtension());
        pass.outputFile = makeUniqueFilename (params.outputFile.getSiblingFile (name));

        passes.add (new RenderPass (*this, pass, TRANS ("Rendering Track") + " " + juce::String (audioTrackNumber) + "..."));
    }

    return true;
}

namespace
{
    std::function<void()> silenceBlockWritten;
}

void EditRenderJob::setSilenceBlockWrittenForTests (std::function<void()> f)
{
    silenceBlockWritten = std::move (f);
}

bool EditRenderJob::generateSilence (const juce::File& file, const Renderer::Parameters& p)
{
    auto* format = p.outputFormat != nullptr ? p.outputFormat : AudioFileFormatManager::getInstance().getWavFormat();
    // A FileOutputStream appends to a file that is already there, so an existing one is removed
    // first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (new juce::FileOutputStream (file, 32768));

    if (static_cast<juce::FileOutputStream*> (out.get())->failedToOpen())
        return false;

    const int numChannels = p.forceMono ? 1 : 2;
    // The writer takes over the stream only when it is created. On failure the unique_ptr still
    // owns the stream and closes it.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (out.get(), p.sampleRate, (unsigned int) numChannels,
                                                                              p.bitDepth, {}, 0));
    if (writer == nullptr)
        return false;

    out.release();      // the writer owns the stream now

    // A fraction of a sample is cut off. 2.5 seconds at 44100 Hz gives 110250 samples, written as
    // three blocks of 32758 and one of 11976. An empty range skips the loop and leaves a file
    // without samples.
    const auto total = (juce::int64) (p.timeRange.getLength() * p.sampleRate);
    constexpr int silenceBlockSize = 32758;
    juce::AudioBuffer<float> silence (numChannels, silenceBlockSize);
    silence.clear();

    for (juce::int64 written = 0; written < total;)
    {
        if (shouldStop())
            return false;

        auto num = (int) juce::jmin ((juce::int64) silenceBlockSize, total - written);

        if (! writer->writeFromAudioSampleBuffer (silence, 0, num))
            return false;

        written += num;
        progress = (float) ((double) written / (double) total);

        if (silenceBlockWritten != nullptr)
            silenceBlockWritten();
    }

    // A stop that came during the last block still counts, so the destructor discards the file.
    return ! shouldStop();
}

bool EditRenderJob::reverseInPlace (const juce::File& file)
{
    // The reversed copy is written beside the file and then replaces it, since the original is
    // still being read meanwhile. With a local progress value, the job's own progress stands still
    // during this step.
    juce::TemporaryFile reversed (file, juce::TemporaryFile::useHiddenFile);
    float reverseProgress = 0.0f;

    if (AudioFileUtils::reverse (file, AudioFile (reversed.getFile()), reverseProgress, this, true)
         && reversed.overwriteTargetFileWithTemporary())
        return true;

    logError ("Couldn't reverse the render " + file.getFullPathName());
    return false;
}

bool EditRenderJob::renderNextBlock()
{
    // Removing a pass deletes it, so its file has been dealt with when this call returns. The call
    // that finishes the last pass also reports the end.
    if (auto* pass = passes.getFirst())
        if (pass->renderNextBlock())
            passes.removeObject (pass);     // finishes it

    return passes.isEmpty();
}

bool EditRenderJob::completeRender()
{
    // A file kept without an item (a read-only project said so) is still the render.
    const bool fileIsTheResult = params.outputFile.existsAsFile()
                                  && (params.itemCategory == 0 || ! editHasProject || writtenFiles.contains (params.outputFile));

    // errorText starts out as the general failure text from the constructor. An audio file that
    // keepRenderedFile deleted because of a task message fails both tests, so that message becomes
    // the error if no later pass has replaced it.
    if (! createdItems.isEmpty() || fileIsTheResult)
        errorText.clear();
    else if (auto message = getLastTaskMessage(); message.isNotEmpty())
        errorText = message;

    return errorText.isEmpty();
}

void EditRenderJob::keepRenderedFile (const Renderer::Parameters& p, bool taskLeftMessage)
{
    // Listed before the early returns below, so a file that gets no project item still counts as
    // written.
    writtenFiles.addIfNotAlreadyThere (p.outputFile);

    if (p.itemCategory == 0 || p.edit == nullptr)
        return;

    auto project = p.edit->findOwningProject();

    // Nowhere to list it: the file is the result.
    if (project == nullptr)
        return;

    if (project->isReadOnly())
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Couldn't add the new file to the project (because this project is read-only)"));
        return;
    }

    // A task message spoils an audio render but not a MIDI one, which is listed regardless.
    if (p.writeMidiFile || ! taskLeftMessage)
    {
        if (auto item = project->createNewItem (p.outputFile, p.writeMidiFile ? "midi" : "wave",
                                                p.outputFile.getFileNameWithoutExtension().trim(),
                                                Renderer::describeRender (*p.edit), p.itemCategory, true))
            createdItems.add (item);
    }
    else
    {
        writtenFiles.removeFirstMatchingValue (p.outputFile);
        p.outputFile.deleteFile();
    }
}

//==============================================================================
juce::String EditRenderJob::getLastTaskMessage() const
{
    // Copied under the lock, because a pass can replace the message on the job's thread while
    // another thread reads it.
    const juce::ScopedLock sl (lastTaskMessageLock);
    return lastTaskMessage;
}

void EditRenderJob::setLastTaskMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lastTaskMessageLock);
    lastTaskMessage = message;
}

} // namespace fervaline_engine
