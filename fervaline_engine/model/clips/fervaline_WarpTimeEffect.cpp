/*
 * Connects a set of warp markers to the clip effect chain. The effect hands its input file to the
 * marker manager and takes its hash from it; the render job shares that manager, has the segments
 * cut from the markers on the message thread during set-up, then renders them all in a single
 * renderNextBlock call. The job refers to the effect only weakly, so the effect may be deleted
 * while the job waits or runs.
 */
#include "fervaline_WarpTimeEffect.h"
#include "fervaline_AudioClipBase.h"
#include "fervaline_ClipEffects.h"

#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace fervaline_engine
{

WarpTimeEffect::WarpTimeEffect (const juce::ValueTree& v, ClipEffects& owner)
    : ClipEffect (v, owner),
      warpTimeManager (new WarpTimeManager (owner.clip.edit, AudioFile(), v))
{
    // The input is known now when the effects before it are; the Edit's items are once it has loaded.
    sourceMediaChanged();
    loadFinishedCallback = std::make_unique<Edit::LoadFinishedCallback<WarpTimeEffect>> (*this, edit);
}

WarpTimeEffect::~WarpTimeEffect()
{
    loadFinishedCallback.reset();
    // Weak references, such as a render job's, turn null here, before the members are destroyed.
    masterReference.clear();
}

void WarpTimeEffect::editFinishedLoading()
{
    sourceMediaChanged();
    loadFinishedCallback.reset();
}

void WarpTimeEffect::sourceMediaChanged()
{
    warpTimeManager->setSourceFile (getSourceFile());
}

juce::int64 WarpTimeEffect::getIndividualHash()
{
    return warpTimeManager->getHash();
}

ClipEffect::ClipEffectRenderJob::Ptr WarpTimeEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    return new WarpTimeEffectRenderJob (getDestinationFile(), source, sourceLength, *this);
}

//==============================================================================
WarpTimeEffect::WarpTimeEffectRenderJob::WarpTimeEffectRenderJob (const AudioFile& dest, const AudioFile& src,
                                                                  double length, WarpTimeEffect& e)
    : BlockBasedRenderJob (dest, src, length), effect (&e), manager (e.warpTimeManager)
{
    renderingInfo.speedRatio = 1.0;

    auto mode = e.getClip().getTimeStretchMode();
    // The proxy render gets elastiquePro when the clip's mode is disabled or melodyne; other modes
    // are kept.
    renderingInfo.mode = (mode == TimeStretcher::disabled || mode == TimeStretcher::melodyne) ? TimeStretcher::elastiquePro : mode;
    renderingInfo.options = {};
}

void WarpTimeEffect::WarpTimeEffectRenderJob::buildSegments (WarpTimeEffect& e)
{
    auto loopData = LoopData::createWarpTimeLoopData (e.getClip(), *manager, source);
    renderingInfo.segments = loopData->getBlocks();
    renderingInfo.crossfadeLength = loopData->getCrossfadeLength();
    renderingInfo.clipRange = { 0.0, juce::jmax (0.0, manager->getWarpEndMarkerTime()) };
    // Set last, once the rest of renderingInfo is filled in. Without segments it stays false and
    // setUpRender fails.
    segmentsReady = ! renderingInfo.segments.empty();
}

bool WarpTimeEffect::WarpTimeEffectRenderJob::setUpRender()
{
    FERVALINE_CRASH_TRACER

    if (! BlockBasedRenderJob::setUpRender())
        return false;

    // The markers and the clip live on the message thread; the wait ends when the job stops.
    callOnMessageThreadBlocking ([this]
    {
        // If the effect has been deleted by now, nothing is built and segmentsReady stays false,
        // which fails the job.
        if (auto* e = effect.get())
            buildSegments (*e);
    });

    if (! segmentsReady)
        logError ("Couldn't warp clip effect source " + source.getFile().getFullPathName());

    return segmentsReady;
}

bool WarpTimeEffect::WarpTimeEffectRenderJob::renderNextBlock()
{
    FERVALINE_CRASH_TRACER
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();

    if (renderingInfo.render (source, *writer, job, progress))
        position = totalSamples;    // complete: completeRender moves the file into place
    else if (job == nullptr || ! job->shouldExit())
        logError ("Couldn't warp clip effect source " + source.getFile().getFullPathName());

    return true;
}

} // namespace fervaline_engine
