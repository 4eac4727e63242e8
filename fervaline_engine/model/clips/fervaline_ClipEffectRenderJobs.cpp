/*
 * Renders a clip's chain of effects offline on the render pool. AggregateJob takes the steps in
 * order and drives each one through setUpRender, repeated renderNextBlock calls and
 * completeRender, handing the file of one step to the next. A step either streams blocks from a
 * reader to a writer or runs an AudioNode tree against a play head of its own. Both kinds write to
 * a temporary file and put it in place in completeRender, once the writer is closed. A
 * renderNextBlock that returns true only says that the work has ended; completeRender decides
 * whether it succeeded.
 */
#include "fervaline_ClipEffectRenderJobs.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/utilities/fervaline_AudioScratchBuffer.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace fervaline_engine
{

namespace
{
    // The file sits in the destination's own folder, so the final move is a rename rather than a
    // copy across volumes. The random part keeps two renders of the same destination apart.
    juce::File makeTemporarySibling (const juce::File& destination)
    {
        const auto random = (juce::int64) juce::Random::getSystemRandom().nextInt64();
        return destination.getSiblingFile ("temp_effect_" + juce::String::toHexString (random)
                                           + destination.getFileExtension());
    }

    // The "None" default makes info without a MetaDataSource entry count as not AIFF, so its
    // metadata is passed on.
    juce::StringPairArray getMetadataToCopy (const AudioFileInfo& info)
    {
        // Nothing of an AIFF header goes into a WAV file.
        if (info.metadata.getValue ("MetaDataSource", "None") == "AIFF")
            return {};

        return info.metadata;
    }
}

//==============================================================================
ClipEffectTemporaryOutput::ClipEffectTemporaryOutput (const AudioFile& dest)
    : destination (dest), temp (makeTemporarySibling (dest.getFile()))
{
}

ClipEffectTemporaryOutput::~ClipEffectTemporaryOutput()
{
    // After a successful move nothing is left under the temporary name, so this only acts for a
    // step that failed or was dropped.
    if (temp.getFile().exists())
    {
        AudioFileManager::getInstance().releaseFile (temp);
        temp.getFile().deleteFile();
    }
}

// Call this only after the writer has been closed. Both files are released first, because an open
// handle can block the delete or the move on some platforms. The old destination goes before the
// move, so after a failed move neither version is under that name.
bool ClipEffectTemporaryOutput::moveOntoDestination()
{
    auto& files = AudioFileManager::getInstance();
    files.releaseFile (temp);
    files.releaseFile (destination);
    destination.getFile().deleteFile();
    return temp.getFile().moveFileTo (destination.getFile());
}

std::unique_ptr<AudioFileWriter> createClipEffectWriter (const AudioFile& target, const AudioFileInfo& info,
                                                         int numChannels)
{
    // An 8-bit source is written with 16 bits, while a 24-bit one keeps its 24. Info that reports
    // 0 bits also ends up at 16.
    auto writer = std::make_unique<AudioFileWriter> (target, AudioFileFormatManager::getInstance().getWavFormat(),
                                                     numChannels, info.sampleRate,
                                                     juce::jmax (16, info.bitsPerSample),
                                                     getMetadataToCopy (info), 0);

    if (! writer->isOpen())
    {
        logError ("Couldn't write clip effect file " + target.getFile().getFullPathName());
        return {};
    }

    return writer;
}

//==============================================================================
BlockBasedRenderJob::BlockBasedRenderJob (const AudioFile& dest, const AudioFile& src, double length)
    : ClipEffectRenderJob (dest, src), sourceLength (length)
{
}

BlockBasedRenderJob::~BlockBasedRenderJob() = default;

bool BlockBasedRenderJob::setUpRender()
{
    FERVALINE_CRASH_TRACER
    auto info = AudioFileInfo::readFrom (source);
    juce::AudioFormat* format = nullptr;
    reader.reset (AudioFileUtils::createReaderFor (source.getFile(), format));

    // An empty source is refused along with an unreadable one, before a temporary file is named or
    // opened.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
    {
        logError ("Couldn't read clip effect source " + source.getFile().getFullPathName());
        reader = nullptr;
        return false;
    }

    // The file info can lack a rate although the reader opened. The writer takes its format from
    // info, so the reader's values fill it in.
    if (info.sampleRate <= 0.0)
    {
        info.sampleRate = reader->sampleRate;
        info.bitsPerSample = (int) reader->bitsPerSample;
    }

    // The length comes from the caller and not from the reader, and the fraction is cut off: 1.5 s
    // at 44100 Hz gives 66150 samples.
    totalSamples = (juce::int64) (sourceLength * reader->sampleRate);
    output = std::make_unique<ClipEffectTemporaryOutput> (destination);
    writer = createClipEffectWriter (output->getFile(), info, getNumOutputChannels ((int) reader->numChannels));
    // A length that comes to no samples fails here, so a step never finishes with an empty file.
    return writer != nullptr && totalSamples > 0;
}

bool BlockBasedRenderJob::renderNextBlock()
{
    // The last block is whatever remains: 66150 samples are read as 32768, 32768 and 614.
    FERVALINE_CRASH_TRACER
    const auto n = (int) juce::jmin ((juce::int64) blockSize, totalSamples - position);

    if (n > 0)
    {
        AudioScratchBuffer scratch ((int) reader->numChannels, n);
        auto& block = scratch.buffer;
        // Whatever the read doesn't fill must be silence and not old contents of the pooled
        // buffer.
        block.clear();
        reader->read (&block, 0, n, getReadPosition (n), true, true);
        processBlock (block);

        auto& toWrite = getBlockToWrite (block);

        // A subclass may hand back a buffer of its own, so its length limits the write too. On
        // failure position stays where it was, which makes completeRender report the step as
        // incomplete.
        if (! writer->appendBuffer (toWrite, juce::jmin (n, toWrite.getNumSamples())))
            return true;    // progress stays below 1: the step fails

        // position counts source samples, so it moves by n whatever was written.
        position += n;
    }

    progress = totalSamples > 0 ? (float) ((double) position / (double) totalSamples) : 1.0f;
    return position >= totalSamples;
}

bool BlockBasedRenderJob::completeRender()
{
    // Taken before the writer is dropped below, since a missing writer counts as incomplete.
    const bool complete = writer != nullptr && position >= totalSamples;

    // The writer must be closed before the move, so that the file is finished and no longer held
    // open.
    if (writer != nullptr)
        writer->closeForWriting();

    writer = nullptr;
    reader = nullptr;

    return complete && output != nullptr && output->moveOntoDestination();
}

//==============================================================================
AudioNodeRenderJob::RenderContext::RenderContext (const AudioFile& dest, const AudioFile& src, int size, double preRollTime)
    : blockSize (juce::jmax (1, size))
{
    auto info = AudioFileInfo::readFrom (src);
    // The fallback only keeps the divisions below valid. Without a rate in the info no writer is
    // made, and isValid then reports false.
    sampleRate = info.sampleRate > 0.0 ? info.sampleRate : 44100.0;
    range = { 0.0, info.getLengthInSeconds() };

    output = std::make_unique<ClipEffectTemporaryOutput> (dest);

    if (info.sampleRate > 0.0 && info.numChannels > 0)
        writer = createClipEffectWriter (output->getFile(), info, info.numChannels);

    buffer.setSize (juce::jmax (1, info.numChannels), blockSize + 256);
    buffer.clear();

    // The pre-roll is rounded up to whole blocks so that its last block ends exactly at time 0.
    // With 0.5 s at 44100 Hz and blocks of 512, 43.07 becomes 44 blocks, and time starts at about
    // -0.511 s.
    preRollBlocks = (int) std::ceil (sampleRate * preRollTime / blockSize);
    const auto preRollLength = preRollBlocks * blockSize / sampleRate;
    time = -preRollLength;
    playHead.setPosition (-preRollLength);
    playHead.playSection (-preRollLength, range.getEnd());
}

AudioNodeRenderJob::RenderContext::~RenderContext()
{
    playHead.stop();
    // This runs before the members are destroyed, so the writer has let go of the temporary file
    // by the time output deletes it.
    closeWriter();
}

// Can be called repeatedly, as the writer is null after the first call. From then on isValid is
// false and render returns at once.
void AudioNodeRenderJob::RenderContext::closeWriter()
{
    if (writer != nullptr)
    {
        writer->closeForWriting();
        AudioFileManager::getInstance().releaseFile (writer->getFile());
        writer = nullptr;
    }
}

bool AudioNodeRenderJob::RenderContext::render (AudioNode& node, std::atomic<float>& progress)
{
    if (writer == nullptr)
        return false;

    const auto blockEnd = juce::jmin (range.getEnd(), time + blockSize / sampleRate);
    // Rounded and not truncated, because time is a sum of many block lengths and may fall a hair
    // short of a whole sample.
    const auto samplesLeft = juce::roundToInt ((range.getEnd() - time) * sampleRate);

    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.destBuffer = &buffer;
    rc.bufferStartSample = 0;
    rc.midiBuffer = nullptr;
    rc.midiBufferOffset = 0.0;
    rc.isRendering = true;

    // Pre-roll blocks run through the node like later ones but are never appended and leave
    // progress alone. Only the very first block is marked as a jump, so with a pre-roll the
    // written audio starts in a continuous stream.
    if (preRollBlocks > 0)
    {
        --preRollBlocks;
        rc.streamTime = { time, time + blockSize / sampleRate };
        rc.bufferNumSamples = blockSize;
        rc.continuity = continuity;
        node.prepareForNextBlock (rc);
        node.renderOver (rc);
        continuity = NodeRenderContext::blockContinuous;
        time = rc.streamTime.getEnd();
        return true;
    }

    // One second at 44100 Hz in blocks of 512 takes 87 blocks, the last with 68 samples. The 88th
    // call finds n at 0 and ends the render.
    const int n = juce::jmin (blockSize, samplesLeft);

    if (n > 0)
    {
        rc.streamTime = { time, blockEnd };
        rc.bufferNumSamples = n;
        rc.continuity = continuity;
        node.prepareForNextBlock (rc);
        node.renderOver (rc);
        continuity = NodeRenderContext::blockContinuous;
        time = blockEnd;

        const auto length = range.getLength();
        // Held at 0.9 or below while blocks are being written, because completeRender takes
        // exactly 1 as the sign of success.
        progress = length > 0.0 ? juce::jlimit (0.0f, 0.9f, (float) ((time - range.getStart()) / length * 0.9)) : 0.9f;

        if (writer->appendBuffer (buffer, n))
            return true;
    }

    // Reached at the end of the range or after a failed write. In the second case n is above 0, so
    // progress stays below 1.
    playHead.stop();
    closeWriter();

    if (n <= 0)
        progress = 1.0f;

    return false;
}

//==============================================================================
AudioNodeRenderJob::AudioNodeRenderJob (const AudioFile& dest, const AudioFile& src, AudioNode* nodeToOwn,
                                        int size, double preRoll)
    : ClipEffectRenderJob (dest, src), node (nodeToOwn), blockSize (size), preRollTime (preRoll)
{
}

AudioNodeRenderJob::~AudioNodeRenderJob()
{
    // Resources are released only if the prepare call really ran; a job that failed earlier has
    // nothing to release.
    if (prepared && node != nullptr)
        node->releaseResources();
}

bool AudioNodeRenderJob::setUpRender()
{
    FERVALINE_CRASH_TRACER
    context = std::make_unique<RenderContext> (destination, source, blockSize, preRollTime);

    if (node == nullptr || ! context->isValid())
    {
        logError ("Couldn't render clip effect from " + source.getFile().getFullPathName());
        return false;
    }

    // Trees are prepared on the message thread, as for playback: plug-ins initialise there. The
    // wait ends early when the job is asked to stop.
    callOnMessageThreadBlocking ([this]
    {
        NodeProperties props;
        node->getNodeProperties (props);

        // The array and info live only for this call, so a node must not keep the rootNodes
        // pointer. The play head belongs to the context and lives longer.
        const juce::Array<AudioNode*> roots { node.get() };
        NodePrepareInfo info;
        info.startTime = 0.0;
        info.sampleRate = context->getSampleRate();
        info.blockSizeSamples = blockSize;
        info.rootNodes = &roots;
        info.playHead = &context->playHead;
        node->prepareAudioNodeToPlay (info);
        prepared = true;
    });

    // Still false when the wait ended before the preparation ran, which fails the step.
    return prepared;
}

bool AudioNodeRenderJob::renderNextBlock()
{
    // The sense is turned round: render returns true while there is more to do, a step returns
    // true when it has ended.
    FERVALINE_CRASH_TRACER
    return context == nullptr || ! context->render (*node, progress);
}

bool AudioNodeRenderJob::completeRender()
{
    if (context == nullptr)
        return false;

    // Closes the writer before the file moves.
    auto out = std::move (context->output);
    // The output was moved out first because the context would otherwise delete the temporary file
    // along with itself.
    context = nullptr;

    return progress.load() == 1.0f && out != nullptr && out->moveOntoDestination();
}

//==============================================================================
AggregateJob::AggregateJob (const AudioFile& dest, const AudioFile& first,
                            juce::ReferenceCountedArray<ClipEffect::ClipEffectRenderJob> steps)
    : RenderManager::Job (dest),
      firstInput (first),
      lastOutput (first.getFile()),
      jobs (std::move (steps)),
      numJobs (jobs.size())
{
}

AggregateJob::~AggregateJob() = default;

bool AggregateJob::isFirstInputReady() const
{
    return firstInput.getHash() != 0 && firstInput.getSampleRate() > 0.0;
}

// Each call does one small piece of work: it waits, sets up a step, renders a block or finishes a
// step. That lets the job be stopped between calls. True means ended, and stepFailed tells
// completeRender how.
bool AggregateJob::renderNextBlock()
{
    FERVALINE_CRASH_TRACER

    if (! isFirstInputReady())
    {
        // An input nobody makes never comes; one another job makes may, but not forever.
        if (RenderManager::getInstance()->findJobForFile (firstInput) == nullptr
             || inputWaitedMs >= inputWaitLimitMs)
        {
            logError ("Clip effect input missing: " + firstInput.getFile().getFullPathName());
            stepFailed = true;
            return true;
        }

        juce::Thread::sleep (100);
        // Only the sleeps are counted, so the limit of 60000 ms is reached after 600 waits.
        inputWaitedMs += 100;
        return false;
    }

    if (currentJob == nullptr)
    {
        // With no steps at all, the call falls through and ends the job, and completeRender copies
        // the first input.
        if (! jobs.isEmpty())
        {
            currentJob = jobs.removeAndReturn (0);

            if (! currentJob->setUpRender())
            {
                stepFailed = true;
                return true;
            }
        }
    }
    else if (currentJob->renderNextBlock())
    {
        if (! currentJob->completeRender())
        {
            stepFailed = true;
            return true;
        }

        const auto done = currentJob->destination;
        AudioFileManager::getInstance().releaseFile (done);

        if (done.getHash() != 0)
            refreshFinishedStepFile (done);

        lastOutput = done.getFile();
        currentJob = nullptr;
        ++jobsDone;
    }

    const float current = currentJob != nullptr ? currentJob->progress.load() : 0.0f;
    // With three steps, one done and the second at 0.5, this gives 1.5 / 3 = 0.5. jmax avoids
    // dividing by zero for an empty chain.
    progress = (float) (jobsDone + current) / (float) juce::jmax (1, numJobs);

    return currentJob == nullptr && jobs.isEmpty();
}

void AggregateJob::refreshFinishedStepFile (const AudioFile& file)
{
    // The wait ends early when the job is asked to stop, so a message thread that waits for
    // this job never deadlocks with it.
    callOnMessageThreadBlocking ([file]
    {
        auto& files = AudioFileManager::getInstance();
        files.getInfo (file);
        files.forceFileUpdate (file);
        files.getCache().clearMappingFailure (file);
    });
}

bool AggregateJob::completeRender()
{
    if (stepFailed || ! jobs.isEmpty() || currentJob != nullptr || shouldStop())
        return false;

    auto destination = getProxy().getFile();

    // The last step may already have written to the proxy itself, which leaves nothing to copy.
    if (lastOutput == destination)
        return true;

    if (! lastOutput.existsAsFile())
        return false;

    AudioFileManager::getInstance().releaseFile (getProxy());
    // Copied and not moved: the step's own file stays, so that ClipEffects::createRenderJob can
    // reuse it next time.
    return lastOutput.copyFileTo (destination);
}

} // namespace fervaline_engine
