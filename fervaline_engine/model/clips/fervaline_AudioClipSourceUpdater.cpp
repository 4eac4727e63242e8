#include "fervaline_AudioClipSourceUpdater.h"
#include "fervaline_ProxyGeneratorJob.h"
#include "fervaline_ProxyRenderingInfo.h"
#include "fervaline_TempoDetectTask.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <cmath>

namespace fervaline_engine
{

AudioClipBase::SourceUpdater::SourceUpdater (AudioClipBase& c)  : clip (c)
{
}

AudioClipBase::SourceUpdater::~SourceUpdater()
{
    stopTimer();
    dropCurrentRenderJob();
}

//==============================================================================
AudioFile AudioClipBase::SourceUpdater::getPlaybackFile() const
{
    auto source = clip.getAudioFile();

    if (clip.areProxiesAllowed() && source.isValid())
    {
        auto stretched = clip.usesTimeStretchedProxy();

        if (stretched || source.getInfo().needsCachedProxy)
            return getProxyFile (stretched);
    }

    return source;
}

juce::int64 AudioClipBase::SourceUpdater::getProxyHash() const
{
    // Every double or float goes to 64 bits by truncation toward zero.
    auto speed = clip.getSpeedRatio();
    auto pitch = clip.getPitchChange();

    auto hash = (juce::int64) (clip.getLoopLength() * 7733.0)
              ^ (juce::int64) (clip.getLoopStart() * 8971.0)
              ^ (juce::int64) (clip.getOffset() * 9997.0)
              ^ clip.getHash()
              ^ (juce::int64) ((juce::uint64) (juce::int64) (pitch * 199.0f) * (juce::uint64) 7342847)
              ^ (juce::int64) (clip.getLength() * 10005.0)
              ^ (juce::int64) (speed * 877.0)
              ^ (juce::int64) clip.getTimeStretchMode()
              ^ clip.getElastiqueProOptions().toString().hashCode64();

    if (clip.getAutoTempo() || clip.getAutoPitch() || differsFromUnitSpeed (speed) || pitch != 0.0f)
    {
        const auto& blocks = clip.getLoopData().getBlocks();

        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const auto& b = blocks[i];
            auto h = (b.fadeOutAtEnd ? (juce::int64) 1234 : (juce::int64) 5432)
                   ^ (juce::int64) (b.pitchChange * 117.0f)
                   ^ (juce::int64) (b.speedRatio * 1003.0f)
                   ^ (juce::int64) ((juce::uint64) b.numSourceSamples * 127u)
                   ^ b.sourceStart;

            hash ^= (juce::int64) ((double) h * ((double) i + 0.1));
        }
    }

    return hash;
}

AudioFile AudioClipBase::SourceUpdater::getProxyFile (bool timeStretched) const
{
    auto folder = clip.edit.getTempDirectory (true);

    if (timeStretched)
        return AudioFile (folder.getChildFile ("clip_" + clip.itemID.toFileNameString() + "_"
                                               + juce::String::toHexString (getProxyHash()) + ".wav"));

    return AudioFile (folder.getChildFile ("proxy_" + juce::String (clip.getHash()) + ".wav"));
}

std::unique_ptr<ProxyRenderingInfo> AudioClipBase::SourceUpdater::createProxyRenderingInfo()
{
    auto info = std::make_unique<ProxyRenderingInfo>();

    LoopData forRendering (clip, true, true);
    info->segments = forRendering.getBlocks();
    info->crossfadeLength = forRendering.getCrossfadeLength();
    info->clipRange = { clip.getStart(), juce::jmax (clip.getStart(), clip.getEnd()) };
    info->speedRatio = clip.getSpeedRatio();

    // There is no ARA player here, and mode 0 only asks for a proxy while pitch or tempo follow
    // the Edit or the pitch is changed: both render with the default stretcher.
    auto mode = clip.getTimeStretchMode();
    info->mode = (mode == TimeStretcher::disabled || mode == TimeStretcher::melodyne) ? TimeStretcher::elastiquePro : mode;
    info->options = clip.getElastiqueProOptions();
    return info;
}

void AudioClipBase::SourceUpdater::proxyRendered (const AudioFile& proxy)
{
    if (proxy == getPlaybackFile())
    {
        clip.markChanged();
        clip.edit.requestGraphRebuild();
    }
}

bool AudioClipBase::SourceUpdater::isAnyClipUsingFile (const AudioFile& file) const
{
    for (auto* clipTrack : clip.edit.getClipTracks())
        for (auto* c : clipTrack->getClips())
            if (auto* audioClip = dynamic_cast<AudioClipBase*> (c))
                if (audioClip->isUsingFile (file))
                    return true;

    return false;
}

bool AudioClipBase::SourceUpdater::performTempoDetect()
{
    FERVALINE_CRASH_TRACER
    TempoDetectTask task (clip.getAudioFile().getFile());
    ApplicationServices::get().runTaskWithProgressBar (task);

    if (! task.isResultSensible())
        return false;

    auto info = clip.getWaveInfo();
    clip.loopInfo.setBpm (task.getBpm(), info.sampleRate, info.lengthInSamples);
    return true;
}

//==============================================================================
void AudioClipBase::SourceUpdater::updateSourceFile()
{
    if (! clip.initialised)
        return;

    auto renderFile = getRenderFileForHash (clip.edit.getTempDirectory (true), clip.getHash());

    if (clip.getSourceFile() != renderFile)
    {
        clip.setSourceFile (renderFile, false);
        clip.markChanged();
    }

    AudioFile render (renderFile);

    if (currentRenderJob != nullptr && currentRenderJob->getDestination() == render && ! currentRenderJob->shouldExit())
        return;

    if (renderFile.existsAsFile() || (render.getHash() != 0 && render.getSampleRate() > 0.0))
        dropCurrentRenderJob();
    else
        startRenderJob();
}

void AudioClipBase::SourceUpdater::startRenderJob()
{
    FERVALINE_CRASH_TRACER
    AudioFile source (clip.getSourceFile());
    auto& file = source.getFile();
    auto isThere = file.existsAsFile() && file.getSize() > 0;

    if (! isThere)
    {
        if (source.getSampleRate() > 0.0)
        {
            dropCurrentRenderJob();
            clip.renderComplete();
            return;
        }
    }
    else if (source.getSampleRate() > 0.0)
    {
        return;
    }

    if (currentRenderJob != nullptr && currentRenderJob->getDestination() == source)
        return;

    if (auto job = clip.getRenderJob (source))
    {
        dropCurrentRenderJob();
        currentRenderJob = job;
        currentRenderJob->addListener (this);
        clip.markChanged();
    }
}

void AudioClipBase::SourceUpdater::renderJobFinished (SourceRenderJob& job, bool completedOk)
{
    if (&job != currentRenderJob.get())
        return;

    renderFailed = ! completedOk;

    if (! completedOk)
        logError ("Rendering failed: " + job.getDestination().getFile().getFileName());

    dropCurrentRenderJob();
    clip.renderComplete();
}

void AudioClipBase::SourceUpdater::dropCurrentRenderJob()
{
    if (auto job = currentRenderJob)
    {
        currentRenderJob = nullptr;
        job->removeListener (this);
    }
}

void AudioClipBase::SourceUpdater::cancelCurrentRender()
{
    if (auto job = currentRenderJob)
        job->cancelJob();
}

void AudioClipBase::SourceUpdater::retryRender()
{
    renderFailed = false;
    startUpdateTimer();
}

//==============================================================================
void AudioClipBase::SourceUpdater::startUpdateTimer()
{
    if (! clip.canStartUpdateTimer())
        return;

    // Every change puts the update off by the whole interval. Restarting a running juce::Timer
    // moves it through the timer thread's sorted queue past every timer due before it, and an
    // undo or a paste that changes thousands of clips at once restarts thousands of timers of
    // one interval: quadratic. So a running timer is left alone, and its callback waits out
    // what is left of the time.
    dueTime = juce::Time::getMillisecondCounterHiRes() + updateTimerIntervalMs;

    if (! isTimerRunning())
        startTimer (updateTimerIntervalMs);
}

void AudioClipBase::SourceUpdater::expediteUpdate()
{
    if (clip.areProxiesAllowed() && isTimerRunning())
    {
        dueTime = 0.0;
        startTimer (1);
    }
}

bool AudioClipBase::SourceUpdater::isUserDragging() const
{
    // A held mouse button stands in for drags the transport does not hear of (clips moved about).
    return clip.edit.getTransport().isUserDragging() || ApplicationServices::get().isMouseButtonDown();
}

void AudioClipBase::SourceUpdater::timerCallback()
{
    if (auto left = dueTime - juce::Time::getMillisecondCounterHiRes(); left > 0.0)
    {
        startTimer (juce::jmax (1, (int) std::ceil (left)));
        return;
    }

    // Nothing while the Edit loads or the user drags; the timer keeps running.
    if (clip.edit.isLoading() || isUserDragging())
        return;

    if (! renderFailed && clip.needsRender())
    {
        updateSourceFile();

        if (clip.getAudioFile().getSampleRate() <= 0.0)
        {
            startUpdateTimer();
            return;
        }
    }

    stopTimer();

    if (! clip.areProxiesAllowed())
        return;

    auto stretched = clip.usesTimeStretchedProxy();
    auto source = clip.getAudioFile();
    auto playback = getPlaybackFile();
    auto proxyChanged = false;

    if (playback == lastProxyFile)
    {
        if (playback.getFile().existsAsFile())
            return;
    }
    else
    {
        // A clip's first look that finds it plays its own source changes nothing anyone plays.
        proxyChanged = ! (lastProxyFile.isNull() && playback == source);

        // Only our own files go: one in the Edit's temporary folder (paths compared exactly)
        // that no clip of the Edit plays or reads.
        auto tempFolder = clip.edit.getTempDirectory (false);

        if (! lastProxyFile.isNull() && lastProxyFile != source
             && lastProxyFile.getFile().isAChildOf (tempFolder)
             && ! isAnyClipUsingFile (lastProxyFile))
            AudioFileManager::getInstance().getAudioProxyGenerator().deleteProxy (lastProxyFile);
    }

    lastProxyFile = playback;

    // A clip that needs stretching but plays its source (no valid source) gets no job: the
    // job's target would be the source itself.
    if (playback != source)
        AudioFileManager::getInstance().getAudioProxyGenerator()
            .beginJob (new ProxyGeneratorJob (source, playback, clip, stretched));

    if (proxyChanged || playback.getFile().existsAsFile())
    {
        clip.markChanged();
        clip.edit.requestGraphRebuild();
    }
}

} // namespace fervaline_engine
