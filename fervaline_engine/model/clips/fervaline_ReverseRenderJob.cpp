/*
 * Reverses a source file into a destination as one render manager job. A request first looks for a
 * live job on the same destination and makes a new one only if there is none. When run,
 * setUpRender() clears the destination, renderNextBlock() does all the work through a temporary
 * file, and completeRender() reports the stored result.
 */
#include "fervaline_ReverseRenderJob.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

ReverseRenderJob::ReverseRenderJob (const AudioFile& dest, const juce::File& source)
    : RenderManager::Job (dest), sourceFile (source)
{
    setName (TRANS ("Reversing"));
}

ReverseRenderJob::~ReverseRenderJob() = default;

// A job already asked to stop is passed over, since it would finish as failed. Looking up does not
// create the manager.
ReverseRenderJob::Ptr ReverseRenderJob::findRunningJob (const AudioFile& dest)
{
    if (auto* manager = RenderManager::getInstanceWithoutCreating())
        for (auto& job : manager->getRenderJobsForFile (dest))
            if (auto* reverse = dynamic_cast<ReverseRenderJob*> (job.get()))
                if (! reverse->shouldStop())
                    return reverse;

    return {};
}

ReverseRenderJob::Ptr ReverseRenderJob::getOrCreateRenderJob (const AudioFile& dest, const juce::File& source)
{
    if (auto running = findRunningJob (dest))
        return running;

    return new ReverseRenderJob (dest, source);
}

//==============================================================================
bool ReverseRenderJob::setUpRender()
{
    proxy.getFile().deleteFile();
    return true;
}

bool ReverseRenderJob::renderNextBlock()
{
    FERVALINE_CRASH_TRACER
    auto target = proxy.getFile();
    // The temporary file is made in the target's folder, so the folder has to exist first.
    target.getParentDirectory().createDirectory();

    // The temporary file goes once this scope ends, whatever happened.
    juce::TemporaryFile temp (target);
    float p = 0.0f;

    // The chain stops at the first failure, and the replacement is its last link, so a stopped or
    // failed reverse never reaches it.
    succeeded = sourceFile.existsAsFile()
                 && AudioFileUtils::reverse (sourceFile, AudioFile (temp.getFile()), p, this, true)
                 && ! shouldStop()
                 && temp.getFile().existsAsFile()   // gone when the Edit's temporary folder was deleted meanwhile
                 && temp.overwriteTargetFileWithTemporary();

    if (! succeeded && ! shouldStop())
        logError ("Couldn't reverse " + sourceFile.getFullPathName());

    // Reached on failure too: returning true ends the job, while "succeeded" tells how it went.
    progress = 1.0f;
    AudioFileManager::getInstance().checkFileForChangesAsync (proxy);
    return true;
}

} // namespace fervaline_engine
