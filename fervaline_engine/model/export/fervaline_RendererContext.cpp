#include "fervaline_RendererContext.h"
#include "fervaline_FilterNodeVisitor.h"
#include "fervaline_FloatingPointState.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

namespace fervaline_engine
{

namespace
{
    /** The end of a play section that a render never reaches (48 hours). */
    constexpr double openEndedSectionEnd = 172800.0;
}

int Renderer::RenderTask::RendererContext::getPreRollBlockCount (double sampleRate, int blockSize) noexcept
{
    return (int) (sampleRate * 0.5 / blockSize + 1.0);
}

juce::int64 Renderer::RenderTask::RendererContext::getFramesToWrite (const Parameters& p) noexcept
{
    // From the sample nearest the range's start to the one before the sample nearest its end.
    const auto start = p.timeRange.getStart();
    return juce::jmax ((juce::int64) 0, SamplePosition::inBlock (p.timeRange.getEnd() + p.tailAllowance, start, p.sampleRate));
}

//==============================================================================
Renderer::RenderTask::RendererContext::RendererContext (RenderTask& owner, const Parameters& p,
                                                        AudioNode* graphToRender, IncomingDataReceiver* receiver)
    : task (owner), activeParams (p), graph (graphToRender), liveReceiver (receiver)
{
    FERVALINE_CRASH_TRACER
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    auto& formats = AudioFileFormatManager::getInstance();

    // A trimmed or normalised render goes to a raw float file first; the second pass writes
    // the destination from it.
    if ((p.trimSilentEnds || p.normaliseResult || p.normaliseByRms) && p.outputFile != juce::File())
    {
        finalParams = p;
        secondPassNeeded = true;

        auto* floatFormat = formats.getFloatFormat();
        activeParams.outputFormat = floatFormat;
        activeParams.bitDepth = 32;
        firstPassFile = std::make_unique<juce::TemporaryFile> (
            p.outputFile.withFileExtension (floatFormat->getFileExtensions()[0]));
        activeParams.outputFile = firstPassFile->getFile();
        activeParams.trimSilentEnds = activeParams.normaliseResult = activeParams.normaliseByRms = false;

        // The second pass dithers after its gain: noise added here would be amplified with it.
        activeParams.ditherOutput = false;
    }

    if (graph == nullptr)
    {
        errorMessage = TRANS ("Didn't find any audio to render");
        return;
    }

    graph->purgeSubNodes (true, false);
    NodeProperties props;
    graph->getNodeProperties (props);

    if (! props.hasAudio)
    {
        errorMessage = TRANS ("Didn't find any audio to render");
        return;
    }

    channelCount = 2;

    if (activeParams.forceMono || (activeParams.monoIfSourceIsMono && props.numberOfChannels < 2))
        channelCount = 1;

    const auto timeReference = SamplePosition::ofTime (activeParams.timeRange.getStart(), activeParams.sampleRate);
    activeParams.metadata.addArray (AudioFileUtils::createBroadcastWaveMetadata (timeReference));

    if (activeParams.outputFile != juce::File())
    {
        writer = std::make_unique<AudioFileWriter> (AudioFile (activeParams.outputFile), activeParams.outputFormat,
                                                    channelCount, activeParams.sampleRate, activeParams.bitDepth,
                                                    activeParams.metadata, activeParams.qualityIndex);

        if (! writer->isOpen())
        {
            writer.reset();
            errorMessage = TRANS ("Couldn't write to target file");
            return;
        }

        if (! secondPassNeeded)
            task.destinationWritten = true;
    }

    silenceThreshold = std::pow (10.0f, -3.5f);
    const auto blockSize = juce::jmax (1, activeParams.blockSize);
    activeParams.blockSize = blockSize;
    blockBuffer.setSize (channelCount, blockSize + 256);
    blockBuffer.clear();
    blockSeconds = blockSize / activeParams.sampleRate;
    preRollBlockCount = getPreRollBlockCount (activeParams.sampleRate, blockSize);
    blockMillis = (int) (blockSeconds * 1000.0 + 0.99);
    lastBlockTime = lastPauseTime = juce::Time::getMillisecondCounterHiRes();

    if (activeParams.edit != nullptr)
        tempoCursor = std::make_unique<TempoPosition> (activeParams.edit->getTempoSequence());

    ditherBank = std::make_unique<DitherBank> (channelCount, activeParams.bitDepth);
    peak = initialPeak;
    rmsSum = 0.0;
    rmsCount = 0;
    preRollBlocksLeft = preRollBlockCount;
    nextBlockStart = activeParams.timeRange.getStart() - preRollBlockCount * blockSeconds;

    const juce::Array<AudioNode*> roots { graph };
    NodePrepareInfo info;
    info.startTime = nextBlockStart;
    info.sampleRate = activeParams.sampleRate;
    info.blockSizeSamples = blockSize;
    info.rootNodes = &roots;
    info.playHead = &playHead;
    graph->prepareAudioNodeToPlay (info);
    graphPrepared = true;

    {
        FilterNodeVisitor visitor;
        graph->visitNodes (visitor);
        visitor.addFiltersInsideRacks();
        flushAllVSTs (playHead, visitor.filters, activeParams.sampleRate, blockSize);

        // The hosted plug-ins go offline for a render as fast as they allow and are put back
        // into realtime at the end.
        offlineSwitchList = visitor.filters;
    }

    setAllVSTsRealtime (offlineSwitchList, activeParams.renderInRealTime);

    playHead.stop();
    playHead.setPosition (nextBlockStart);
    framesLeftToWrite = getFramesToWrite (activeParams);

    if (liveReceiver != nullptr)
        liveReceiver->reset (channelCount, activeParams.sampleRate, framesLeftToWrite);

    blockContext.playHead = &playHead;
    blockContext.streamTime = {};
    blockContext.destBuffer = &blockBuffer;
    blockContext.bufferStartSample = 0;
    blockContext.bufferNumSamples = blockSize;
    blockContext.midiBuffer = &midiMessages;
    blockContext.midiBufferOffset = 0.0;
    blockContext.continuity = NodeRenderContext::positionJumped;
    blockContext.isRendering = true;
}

Renderer::RenderTask::RendererContext::~RendererContext()
{
    FERVALINE_CRASH_TRACER

    const auto rms = rmsCount > 0 ? (float) (rmsSum / (double) rmsCount) : 0.0f;
    task.params.measuredPeak = activeParams.measuredPeak = peak;
    task.params.measuredRms = activeParams.measuredRms = rms;

    playHead.stop();
    setAllVSTsRealtime (offlineSwitchList, true);

    if (writer != nullptr)
    {
        writer->closeForWriting();
        AudioFileManager::getInstance().releaseFile (writer->getFile());
        writer.reset();
    }

    if (graphPrepared && graph != nullptr)
        graph->releaseResources();

    if (secondPassNeeded && firstPassComplete)
        task.performNormalisingAndTrimming (finalParams, activeParams);
}

//==============================================================================
bool Renderer::RenderTask::RendererContext::stopAndDiscard()
{
    graph->releaseResources();
    graphPrepared = false;

    if (writer != nullptr)
    {
        writer->closeForWriting();
        writer.reset();
    }

    AudioFile destination (activeParams.outputFile);
    AudioFileManager::getInstance().releaseFile (destination);

    if (activeParams.outputFile != juce::File())
        activeParams.outputFile.deleteFile();

    playHead.stop();
    setAllVSTsRealtime (offlineSwitchList, true);
    return true;
}

bool Renderer::RenderTask::RendererContext::renderNextBlock (float& progress)
{
    FERVALINE_CRASH_TRACER

    // A short pause now and then keeps a fast render from starving the other threads; counted
    // in time, not blocks, so that small blocks do not make the render pay for it many times over.
    if (const auto now = juce::Time::getMillisecondCounterHiRes(); now - lastPauseTime >= pauseIntervalMs)
    {
        juce::Thread::sleep (1);
        lastPauseTime = juce::Time::getMillisecondCounterHiRes();
    }

    if (task.shouldExit())
        return stopAndDiscard();

    const auto rangeStart = activeParams.timeRange.getStart();
    const auto rangeEnd = activeParams.timeRange.getEnd();

    // Block times come from the block's number, not from adding block lengths up: the blocks
    // meet exactly, and the first written one starts exactly at the range's start.
    nextBlockStart = rangeStart - preRollBlocksLeft * blockSeconds;
    auto blockEnd = rangeStart - (preRollBlocksLeft - 1) * blockSeconds;

    if (preRollBlocksLeft > 0)
        blockEnd = juce::jmin (rangeStart, blockEnd);

    if (preRollBlocksLeft > preRollBlockCount / 2)
    {
        playHead.setPosition (nextBlockStart);
    }
    else if (preRollBlocksLeft == preRollBlockCount / 2)
    {
        playHead.playSection (nextBlockStart, openEndedSectionEnd);
    }
    else if (preRollBlocksLeft == 0)
    {
        // Started again only when it has drifted off the start: a play head that is moved counts
        // as a jump, and the clips would fade in over the first written frames.
        if (playHead.streamTimeToEditTime (rangeStart) != rangeStart)
            playHead.playSection (rangeStart, openEndedSectionEnd);
    }

    if (activeParams.renderInRealTime)
    {
        // Each block starts one block length after the one before it started; the start is
        // taken after the wait, or every other block would find its wait used up already.
        const auto wait = blockMillis - (juce::Time::getMillisecondCounterHiRes() - lastBlockTime);

        if (wait > 0)
            juce::Thread::sleep ((int) std::ceil (wait));

        lastBlockTime = juce::Time::getMillisecondCounterHiRes();
    }

    if (tempoCursor != nullptr)
        tempoCursor->setTempoPositionTime (nextBlockStart);

    midiMessages.clearQuick();
    resetFloatingPointState();
    blockContext.streamTime = { nextBlockStart, blockEnd };
    graph->prepareForNextBlock (blockContext);

    if (! graph->isReadyToRender() && ! task.shouldExit())
        return false;

    graph->renderOver (blockContext);
    blockContext.continuity = NodeRenderContext::blockContinuous;
    nextBlockStart = blockEnd;

    const auto blockSize = activeParams.blockSize;
    const auto magnitude = blockBuffer.getMagnitude (0, blockSize);

    // A thrown-away pre-roll block costs only its rendering: the sources are ready once the
    // graph says so, and a real-time render is already paced above.
    if (preRollBlocksLeft <= 0)
    {
        const bool dithered = activeParams.ditherOutput && activeParams.bitDepth < 32;

        if (dithered)
            ditherBank->apply (blockBuffer, blockSize);

        const auto n = (int) juce::jmin (framesLeftToWrite, (juce::int64) blockSize);

        if (n > 0)
        {
            framesLeftToWrite -= n;
            measureAndWrite (n, dithered ? -1.0f : magnitude);

            if (writer != nullptr && ! writer->appendBuffer (blockBuffer, n))
            {
                // What was written is not the render that was asked for.
                task.errorMessage = TRANS ("Couldn't write to target file");
                return true;
            }
        }
    }

    if (nextBlockStart > rangeEnd + activeParams.tailAllowance
         || (preRollBlocksLeft <= 0 && nextBlockStart > rangeEnd && magnitude <= silenceThreshold))
    {
        firstPassComplete = true;
        return true;
    }

    const auto length = rangeEnd - rangeStart;
    auto p = length > 0.0 ? (float) ((nextBlockStart - rangeStart) / length) : 1.0f;

    if (secondPassNeeded)
        p *= 0.9f;

    progress = juce::jlimit (0.0f, 1.0f, p);

    --preRollBlocksLeft;    // below 0 once the written blocks have begun
    return false;
}

void Renderer::RenderTask::RendererContext::measureAndWrite (int numFrames, float blockMagnitude)
{
    // Levels count only what goes into the file, so a normalised result follows its own audio;
    // a whole undithered block's peak is the one already measured for the end test.
    peak = juce::jmax (peak, numFrames == activeParams.blockSize && blockMagnitude >= 0.0f
                               ? blockMagnitude : blockBuffer.getMagnitude (0, numFrames));

    for (int channel = channelCount; --channel >= 0;)
    {
        rmsSum += blockBuffer.getRMSLevel (channel, 0, numFrames);
        ++rmsCount;
    }

    if (liveReceiver != nullptr)
    {
        const juce::AudioBuffer<float> written (blockBuffer.getArrayOfWritePointers(), channelCount, numFrames);
        liveReceiver->addBlock (framesWritten, written, 0, numFrames);
    }

    framesWritten += numFrames;
}

} // namespace fervaline_engine
