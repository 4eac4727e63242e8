#include "fervaline_AudioClipNodeBuilder.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_CreateAudioNodeParams.h"
#include "../../playback/audionodes/fervaline_FadeInOutAudioNode.h"
#include "../../playback/audionodes/fervaline_SpeedRampAudioNode.h"
#include "../../playback/audionodes/fervaline_SubSampleWaveAudioNode.h"
#include "../../playback/audionodes/fervaline_TimestretchingPreviewAudioNode.h"
#include "../../plugins/fervaline_FilterManager.h"
#include "../../plugins/ARA/fervaline_ARADocument.h"
#include "../../plugins/ARA/fervaline_ARADocumentHolder.h"
#include "../../plugins/ARA/fervaline_MelodyneFileReader.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    /** Set while a setupARA call runs: a nested call must not report a reader that is not made yet. */
    std::atomic<bool> araSetupInProgress { false };
}

AudioNode* AudioClipBase::NodeBuilder::createAudioNode (CreateAudioNodeParams& params)
{
    FERVALINE_CRASH_TRACER
    auto start = clip.getStart();
    auto end = juce::jmax (clip.getEnd(), start);

    auto* node = createNodeForFile (clip.getLiveClipLevel(), true, { start, end });

    if (node == nullptr)
        return nullptr;

    // The clip's plug-ins, one node each in list order, around the file node.
    if (params.includePlugins)
        node = clip.pluginList.createAudioNode (node, params.addAntiDenormalNoise);

    auto in = clip.getFadeIn(), out = clip.getFadeOut();

    if (! (in > 0.0 || out > 0.0))
        return node;

    auto rampIn = clip.getFadeInBehaviour() == speedRamp && in > 0.0;
    auto rampOut = clip.getFadeOutBehaviour() == speedRamp && out > 0.0;

    if (rampIn || rampOut)
        node = new SpeedRampAudioNode (node,
                                       rampIn ? juce::Range<double> (start, start + in) : juce::Range<double>(),
                                       rampOut ? juce::Range<double> (end - out, end) : juce::Range<double>(),
                                       clip.getFadeInType(), clip.getFadeOutType());

    // A ramped end still gets a short level fade, so that the stop itself does not click.
    constexpr double rampedEndFade = 0.003;
    auto levelIn = rampIn ? juce::jmin (in, rampedEndFade) : in;
    auto levelOut = rampOut ? juce::jmin (out, rampedEndFade) : out;

    return new FadeInOutAudioNode (node, { start, start + levelIn }, { end - levelOut, end },
                                   clip.getFadeInType(), clip.getFadeOutType(), true);
}

AudioNode* AudioClipBase::NodeBuilder::createNodeForFile (LiveClipLevel level, bool allowARA, juce::Range<double> editRange)
{
    auto playback = clip.getPlaybackFile();

    if (playback.isNull())
        return nullptr;

    // A clip played by its ARA plug-in gives only that plug-in's node, and only where asked.
    if (setupARA (clip.edit, false))
        return allowARA ? clip.melodyneReader->createAudioNode (level) : nullptr;

    auto source = clip.getAudioFile();
    auto stretched = clip.usesTimeStretchedProxy();

    if (! clip.hasRenderFailed() && clip.needsRender() && (source.isNull() || ! (source.getSampleRate() > 0.0)))
        clip.startUpdateTimer();

    if ((stretched || source.getInfo().needsCachedProxy) && ! (playback.getSampleRate() > 0.0))
        clip.startUpdateTimer();

    // A stretched proxy already holds the stretched, looped audio from the clip's start. A
    // looped clip's offset counts from its loop start (editTimeToSourceTime): the node's reader
    // wraps positions into the loop, so it is given the position in the file.
    auto loop = stretched ? juce::Range<double>() : clip.getLoopRange();
    auto offset = stretched ? 0.0 : clip.getOffset() + (loop.isEmpty() ? 0.0 : loop.getStart());
    auto speed = stretched ? 1.0 : clip.getSpeedRatio();

    if (clip.usePreviewNode && (clip.loopInfo.getNumBeats() > 0.0 || clip.loopInfo.getRootNote() != -1))
        return new TimestretchingPreviewAudioNode (clip);

    auto storedRamp = (clip.getFadeInBehaviour() == speedRamp && clip.fadeIn.get() > 0.0)
                       || (clip.getFadeOutBehaviour() == speedRamp && clip.fadeOut.get() > 0.0);

    if (storedRamp)
        return new SubSampleWaveAudioNode (playback, level, clip.useLeftChannel, clip.useRightChannel,
                                           editRange.getStart(), editRange.getEnd(), offset,
                                           loop.getStart(), loop.getEnd(), speed);

    return new WaveAudioNode (playback, level, clip.useLeftChannel, clip.useRightChannel,
                              editRange.getStart(), editRange.getEnd(), offset,
                              loop.getStart(), loop.getEnd(), speed);
}

AudioNode* AudioClipBase::NodeBuilder::createMelodyneAudioNode()
{
    // Only a clip with an ARA reader has this node; createAudioNode gives the same one inside the
    // clip's chain, so a caller takes one or the other, never both.
    if (! setupARA (clip.edit, true))
        return nullptr;

    auto start = clip.getStart();
    auto end = juce::jmax (clip.getEnd(), start);
    auto* node = createNodeForFile (clip.getLiveClipLevel(), true, { start, end });

    if (node != nullptr && (clip.getFadeIn() > 0.0 || clip.getFadeOut() > 0.0))
        node = new FadeInOutAudioNode (node, { start, start + clip.getFadeIn() }, { end - clip.getFadeOut(), end },
                                       clip.getFadeInType(), clip.getFadeOutType(), true);

    return node;
}

bool AudioClipBase::NodeBuilder::setupARA (Edit& edit, bool suppressErrors)
{
    if (! clip.isUsingMelodyne())
    {
        // Another mode: the plug-in lets go of the clip.
        clip.melodyneReader = nullptr;
        return false;
    }

    // Asked before the re-entry guard: making the document sets up the Edit's other mode-5
    // clips quietly, and each of those must get through.
    auto* holder = edit.getARADocument();
    auto* document = holder != nullptr ? holder->getPimpl().document.get() : nullptr;

    // A nested call answers false: the reader the outer call makes may not exist yet.
    if (araSetupInProgress.exchange (true))
        return false;

    struct ClearFlag { ~ClearFlag() { araSetupInProgress = false; } } clearFlag;

    // A reader whose set-up only came at a bad moment (a drag) is tried again; a refusal is not.
    if (clip.melodyneReader != nullptr && clip.melodyneReader->failedOnlyForTheMoment())
        clip.melodyneReader = nullptr;

    if (clip.melodyneReader == nullptr && document != nullptr)
    {
        juce::Logger::writeToLog ("Created ARA reader!");
        clip.melodyneReader = new MelodyneFileReader (edit, clip);
    }

    if (clip.melodyneReader != nullptr && clip.melodyneReader->isValid())
        return true;

    // Without a document (no ARA factory, as on a machine without ARA) or a player there is
    // no ARA playback: the clip plays its time-stretched proxy, which renders mode 5 as mode 6.

    // Told once per clip: the graph asks at every rebuild.
    if (! suppressErrors && ! clip.araSetupFailureReported)
    {
        clip.araSetupFailureReported = true;
        logError ("Failed setting up ARA for audio clip!");

        if (! FilterManager::isAraStretchPluginKnown())
        {
            logError ("No ARA-compatible plugins were found!");
            ApplicationServices::get().showBubbleMessage (TRANS ("This audio clip is setup with Melodyne's time-stretching, but there aren't any ARA-compatible plugins available!")
                                                            + "\n\n"
                                                            + TRANS ("If you know you have ARA-compatible plugins installed, they must be scanned and part of the list of known plugins!"));
        }
    }

    return false;
}

} // namespace fervaline_engine
