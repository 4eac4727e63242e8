/*
 * Makes and runs the job that writes a clip's warped audio to a file. The constructor copies the
 * blocks, range and stretch settings out of the clip into renderingInfo, and renderNextBlock later
 * works from that copy alone. The outcome travels through succeeded, which completeRender hands to
 * the render manager.
 */
#include "fervaline_WarpTimeRenderJob.h"
#include "fervaline_AudioClipBase.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../audio_files/fervaline_AudioFileWriter.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

WarpTimeRenderJob::Ptr WarpTimeRenderJob::getOrCreateRenderJob (AudioClipBase& clip, const AudioFile& src, const AudioFile& destination)
{
    // A job that is already stopping is passed over, since joining it would leave the caller
    // waiting for a file that is not going to appear.
    if (auto* manager = RenderManager::getInstance())
        for (auto& job : manager->getRenderJobsForFile (destination))
            if (auto* warp = dynamic_cast<WarpTimeRenderJob*> (job.get()))
                if (! warp->shouldStop())
                    return warp;

    return new WarpTimeRenderJob (clip, src, destination);
}

WarpTimeRenderJob::WarpTimeRenderJob (AudioClipBase& clip, const AudioFile& src, const AudioFile& destination)
    : RenderManager::Job (destination), source (src), manager (clip.getWarpTimeManager())
{
    if (manager != nullptr)
    {
        auto loopData = LoopData::createWarpTimeLoopData (clip, *manager, source.getInfo(), clip.getLoopInfo());
        renderingInfo.segments = loopData->getBlocks();
        renderingInfo.crossfadeLength = loopData->getCrossfadeLength();
        // The end is held at zero or above, so the range never runs backwards.
        renderingInfo.clipRange = { 0.0, juce::jmax (0.0, manager->getWarpEndMarkerTime()) };
    }

    renderingInfo.speedRatio = 1.0;

    auto mode = clip.getTimeStretchMode();
    // Blocks need a working stretcher even when the clip itself plays unstretched, so these two
    // modes fall back to elastiquePro and any other is kept.
    renderingInfo.mode = (mode == TimeStretcher::disabled || mode == TimeStretcher::melodyne) ? TimeStretcher::elastiquePro : mode;
    renderingInfo.options = {};
}

WarpTimeRenderJob::~WarpTimeRenderJob() = default;

//==============================================================================
bool WarpTimeRenderJob::renderNextBlock()
{
    FERVALINE_CRASH_TRACER
    auto target = proxy.getFile();
    target.getParentDirectory().createDirectory();

    // The temporary file goes once this scope ends, whatever happened.
    juce::TemporaryFile temp (target);

    // The order matters: renderToFile has closed its writer by the time the temporary file is
    // moved, and a job cancelled during the render stops before touching the target.
    succeeded = renderToFile (AudioFile (temp.getFile()))
                 && ! shouldStop()
                 && temp.overwriteTargetFileWithTemporary();

    // A cancelled job ends quietly; only a real failure is logged.
    if (! succeeded && ! shouldStop())
        logError ("Couldn't warp " + source.getFile().getFullPathName());

    // True means finished, not successful, so a failed render ends here too instead of being
    // called again.
    progress = 1.0f;
    return true;
}

bool WarpTimeRenderJob::renderToFile (const AudioFile& temporary)
{
    auto info = source.getInfo();

    // Written as a negated comparison so that a NaN sample rate is refused as well.
    if (info.format == nullptr || ! (info.sampleRate > 0.0) || info.numChannels <= 0)
        return false;

    auto metadata = info.metadata;

    if (metadata.getValue ("MetaDataSource", "None") == "AIFF")
        metadata.clear();   // AIFF metadata does not belong in a WAV file

    // The bit depth is at least 16: an 8-bit source is written with 16 bits, a 24-bit one keeps
    // its 24.
    AudioFileWriter writer (temporary, AudioFileFormatManager::getInstance().getWavFormat(),
                            ProxyRenderingInfo::getNumProxyChannels (info.numChannels),
                            info.sampleRate, juce::jmax (16, info.bitsPerSample), metadata, 0);

    if (! writer.isOpen())
        return false;

    auto ok = renderingInfo.render (source, writer, this, progress);
    // Closed even after a failed render, and before the caller tries to replace the target.
    writer.closeForWriting();
    return ok;
}

} // namespace fervaline_engine
