/*
 * Carries a render from a node graph to a finished file, with params.writeMidiFile choosing one of
 * two paths in runJob. The audio path keeps its RendererContext between calls, so repeated calls
 * continue where the last one stopped; the MIDI path steps through the range in a loop of its own.
 * Failure texts are left in errorMessage for whoever ran the job. The second pass takes the first
 * pass's file and its measured levels and writes the requested destination. The static helpers
 * work on hosted plug-ins and touch no task state.
 */
#include "fervaline_RenderTask.h"
#include "fervaline_RendererContext.h"
#include "fervaline_DitherBank.h"
#include "fervaline_FloatingPointState.h"
#include "fervaline_HostedPluginRenderHooks.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoPosition.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginInstanceWrapper.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

namespace fervaline_engine
{

namespace
{
    /** The loaded instance of a hosted plug-in, or null (a built-in plug-in, or nothing loaded). */
    PluginInstanceWrapper* getLoadedInstance (AudioFilter* f)
    {
        if (auto* hosted = dynamic_cast<HostedPluginRenderHooks*> (f))
            if (auto* wrapper = hosted->getInstanceWrapper(); wrapper != nullptr && wrapper->isLoaded())
                return wrapper;

        return nullptr;
    }

    // The rate and block size only set the step of the MIDI loop, 256 / 44100 or about 5.8 ms; the
    // file itself stores ticks, 960 to the quarter note.
    constexpr double midiRenderSampleRate = 44100.0;
    constexpr int midiRenderBlockSize = 256;
    constexpr int midiTicksPerQuarterNote = 960;
    constexpr int secondPassBlockSize = 16384;

    /** One quarter-note clock over the Edit's tempo sequence. */
    struct QuarterNoteClock
    {
        explicit QuarterNoteClock (const TempoSequence& s)  : cursor (s) {}

        double ppqAt (double time) noexcept
        {
            cursor.setTempoPositionTime (time);
            return cursor.getTempoPositionPpq();
        }

        TempoPosition cursor;
    };
}

//==============================================================================
Renderer::RenderTask::RenderTask (const juce::String& name, const Parameters& p, AudioNode* graphToOwn,
                                  float* progressToUpdate, IncomingDataReceiver* receiver)
    : ThreadPoolJobWithProgress (name), params (p), graph (graphToOwn),
      progress (progressToUpdate != nullptr ? progressToUpdate : &localProgress),
      liveReceiver (receiver)
{
}

Renderer::RenderTask::RenderTask (const juce::String& name, const Parameters& p, AudioNode* graphToOwn)
    : RenderTask (name, p, graphToOwn, nullptr, nullptr)
{
}

Renderer::RenderTask::~RenderTask()
{
    // The job leaves its manager first, so that it isn't run while its members go. The context
    // goes before the graph because it was built with a raw pointer to it.
    removeFromManager();
    context.reset();
    graph.reset();
}

float Renderer::RenderTask::getProgress()
{
    return *progress;
}

void Renderer::RenderTask::setProgress (float newProgress) noexcept
{
    *progress = newProgress;
}

//==============================================================================
juce::ThreadPoolJob::JobStatus Renderer::RenderTask::runJob()
{
    FERVALINE_CRASH_TRACER
    enableFlushToZero();

    if (params.writeMidiFile)
    {
        // The result isn't passed on: written, failed or stopped, a MIDI render is over after this
        // one call.
        renderMidi (params);
        return jobHasFinished;
    }

    // False means there are more blocks to do. True also covers a failed start, so the job ends
    // then too instead of being run again and again.
    if (! renderAudio (params))
        return jobNeedsRunningAgain;

    context.reset();
    return jobHasFinished;
}

bool Renderer::RenderTask::renderAudio (Parameters& p)
{
    // Only the first call builds the context; later ones reuse it. The lambda can capture p by
    // reference because this thread waits for the call.
    if (context == nullptr)
    {
        callOnMessageThreadBlocking ([this, &p]
        {
            context = std::make_unique<RendererContext> (*this, p, graph.get(), liveReceiver);
        });

        // Asked to stop before the message thread made the context.
        if (context == nullptr)
            return true;

        // The constructor reports failure through the context's own errorMessage, which must be
        // copied out before reset destroys it.
        if (context->errorMessage.isNotEmpty())
        {
            errorMessage = context->errorMessage;
            context.reset();
            return true;
        }
    }

    float blockProgress = *progress;
    const bool finished = context->renderNextBlock (blockProgress);
    setProgress (blockProgress);

    if (! finished)
        return false;

    context.reset();
    setProgress (1.0f);
    return true;
}

//==============================================================================
bool Renderer::RenderTask::renderMidi (Parameters& p)
{
    FERVALINE_CRASH_TRACER

    if (graph == nullptr || p.edit == nullptr)
    {
        errorMessage = TRANS ("No MIDI was found within the selected region");
        return false;
    }

    graph->purgeSubNodes (false, true);
    NodeProperties props;
    graph->getNodeProperties (props);

    if (! props.hasMidi)
    {
        errorMessage = TRANS ("No MIDI was found within the selected region");
        return false;
    }

    const auto rangeStart = p.timeRange.getStart(), rangeEnd = p.timeRange.getEnd();
    auto t = rangeStart;

    PlayHead midiPlayHead;
    const juce::Array<AudioNode*> roots { graph.get() };
    NodePrepareInfo info;
    info.startTime = t;
    info.sampleRate = midiRenderSampleRate;
    info.blockSizeSamples = midiRenderBlockSize;
    info.rootNodes = &roots;
    info.playHead = &midiPlayHead;
    graph->prepareAudioNodeToPlay (info);

    midiPlayHead.stop();
    midiPlayHead.setPosition (t);
    midiPlayHead.playSection (t, 172800.0);

    auto& tempo = p.edit->getTempoSequence();
    QuarterNoteClock clock (tempo);
    TempoPosition tempoCursor (tempo);

    // Ticks count from the range's start on the Edit's quarter-note grid, as the tempo track's do.
    const auto ppqAtStart = clock.ppqAt (rangeStart);
    auto tickAt = [&] (double time) { return midiTicksPerQuarterNote * (clock.ppqAt (time) - ppqAtStart); };

    juce::Array<juce::MidiMessage> blockMidi;
    NodeRenderContext rc;
    rc.playHead = &midiPlayHead;
    rc.destBuffer = nullptr;
    rc.bufferStartSample = 0;
    rc.bufferNumSamples = midiRenderBlockSize;
    rc.midiBuffer = &blockMidi;
    rc.midiBufferOffset = 0.0;
    // The first block is marked as a jump since nothing came before it; the loop marks the later
    // ones as continuous.
    rc.continuity = NodeRenderContext::positionJumped;
    rc.isRendering = true;

    juce::MidiMessageSequence notes;
    const auto blockLength = midiRenderBlockSize / midiRenderSampleRate;

    for (;;)
    {
        // Stopping here leaves the destination untouched, as the file is opened only after the
        // loop. The graph was prepared above and has to be released on this exit too.
        if (shouldExit())
        {
            graph->releaseResources();
            return false;
        }

        if (t > rangeEnd)
            break;

        const auto blockEnd = t + blockLength;
        tempoCursor.setTempoPositionTime (t);
        resetFloatingPointState();
        blockMidi.clearQuick();
        rc.streamTime = { t, blockEnd };
        graph->prepareForNextBlock (rc);
        graph->renderOver (rc);
        rc.continuity = NodeRenderContext::blockContinuous;

        for (auto& m : blockMidi)
        {
            if (m.getRawDataSize() == 1 && m.getRawData()[0] == 0xfd)
                continue;   // the playback graph's all-notes-off marker, not a MIDI message

            juce::MidiMessage copy (m);
            // Event times are seconds from the block's start. At a steady 120 bpm, an event 1.5 s
            // after the range's start lies 3 quarter notes in, at tick 2880.
            copy.setTimeStamp (tickAt (t + m.getTimeStamp()));
            notes.addEvent (copy);
        }

        t = blockEnd;
        const auto length = rangeEnd - rangeStart;
        // A zero-length range reports 1.0 instead of dividing by zero; the limit catches the last
        // block, which can run past the end.
        setProgress (length > 0.0 ? juce::jlimit (0.0f, 1.0f, (float) ((t - rangeStart) / length)) : 1.0f);
    }

    graph->releaseResources();
    midiPlayHead.stop();
    notes.updateMatchedPairs();

    if (notes.getNumEvents() == 0)
        return false;

    p.outputFile.getParentDirectory().createDirectory();
    juce::FileOutputStream out (p.outputFile, 16384);

    // A FileOutputStream opens an existing file at its end, so it is moved to 0 and truncated;
    // otherwise the new data would follow the old.
    if (out.failedToOpen() || ! out.setPosition (0) || out.truncate().failed())
    {
        errorMessage = TRANS ("Couldn't write to target file");
        return false;
    }

    destinationWritten = true;

    juce::MidiMessageSequence tempoTrack;
    const auto& tempos = tempo.getTempos();

    // The tempo in force at the range's start goes at tick 0; earlier changes are left out.
    for (int i = juce::jmax (0, tempo.indexOfTempoAt (rangeStart)); i < tempos.size(); ++i)
    {
        auto* setting = tempos.getUnchecked (i);
        // With a range starting at quarter note 8, a tempo set at quarter note 4 would land on
        // tick -3840 and is moved to 0; a change at quarter note 10 gets tick 1920.
        const auto tick = juce::jmax (0.0, tickAt (setting->getStartTime()));
        auto* sig = setting->getTimeSig();
        const int numerator = sig != nullptr ? sig->getNumerator() : 4;
        const int denominator = sig != nullptr ? sig->getDenominator() : 4;

        // The tempo's bpm counts quarter notes, as the ticks do.
        const auto microsPerQuarter = juce::roundToInt (60000000.0 / setting->getBpm());

        // At 120 bpm microsPerQuarter is 500000. Signature and tempo share a tick, and 4/4 is
        // written when a setting has no signature.
        tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator), tick);
        tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (microsPerQuarter), tick);
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiTicksPerQuarterNote);
    file.addTrack (tempoTrack);
    file.addTrack (notes);

    if (! file.writeTo (out, 1))
    {
        errorMessage = TRANS ("Couldn't write to target file");
        return false;
    }

    out.flush();

    // The stream buffers its writes, so a full disk may show up only after the flush.
    if (out.getStatus().failed())
    {
        errorMessage = TRANS ("Couldn't write to target file");
        return false;
    }

    return true;
}

//==============================================================================
bool Renderer::RenderTask::performNormalisingAndTrimming (const Parameters& requested, const Parameters& firstPass)
{
    FERVALINE_CRASH_TRACER

    auto timeReference = SamplePosition::ofTime (requested.timeRange.getStart(), requested.sampleRate);

    if (requested.trimSilentEnds)
    {
        setName (TRANS ("Trimming silence") + "...");
        setProgress (0.94f);
        // Trims the first-pass file itself and gives the kept range in samples; an empty range
        // returns before the destination is opened. With a start at 10 s and 44100 Hz the time
        // reference is 441000, and if 22050 leading samples go it becomes 463050.
        const auto range = AudioFileUtils::trimSilenceInPlace (firstPass.outputFile, -70.0f);

        if (range.isEmpty())
        {
            errorMessage = TRANS ("The rendered section was completely silent - no file was produced");
            return false;
        }

        // The trimmed file starts later on the time line.
        timeReference += range.getStart();
    }

    if (requested.normaliseResult || requested.normaliseByRms)
        setName (TRANS ("Normalising") + "...");

    AudioFileManager::getInstance().releaseFile (AudioFile (firstPass.outputFile));
    std::unique_ptr<juce::AudioFormatReader> reader (
        AudioFileFormatManager::getInstance().getReadFormats().createReaderFor (firstPass.outputFile));

    if (reader == nullptr)
    {
        errorMessage = TRANS ("Couldn't read intermediate file");
        return false;
    }

    // The destination carries the time reference of where its first frame sits.
    auto metadata = requested.metadata;
    metadata.addArray (AudioFileUtils::createBroadcastWaveMetadata (timeReference));

    const auto numChannels = (int) reader->numChannels;
    AudioFileWriter out (AudioFile (requested.outputFile), requested.outputFormat, numChannels,
                         requested.sampleRate, requested.bitDepth, metadata, requested.qualityIndex);

    if (! out.isOpen())
    {
        errorMessage = TRANS ("Couldn't write to target file");
        return false;
    }

    // From here a read or write error leaves a partial file, and the flag lets the caller delete
    // it.
    destinationWritten = true;
    setProgress (0.96f);

    double gain = 1.0;
    const auto target = std::pow (10.0, requested.normaliseLevelDb * 0.05);
    // About 0.00006, added to the measured level so that a silent first pass can't cause a
    // division by zero.
    const auto floor = std::pow (2.0, -14.0);

    // RMS wins when both flags are set; with neither, the gain stays 1. The levels must come from
    // firstPass, not requested. The factor 1.005 leaves a little room: a peak of 0.5 with target 1
    // gives a gain of about 1.99, so the result peaks near 0.995.
    if (requested.normaliseByRms)
        gain = target / (firstPass.measuredRms + floor);
    else if (requested.normaliseResult)
        gain = target * 1.0 / (firstPass.measuredPeak * 1.005 + floor);

    // A silent file would otherwise get a huge gain: target 1 over the floor alone is 16384, which
    // is held to 100, or +40 dB.
    gain = juce::jlimit (0.0, 100.0, gain);

    DitherBank dither (numChannels, requested.bitDepth);
    juce::AudioBuffer<float> buffer (numChannels, secondPassBlockSize + 256);
    const bool shouldDither = requested.ditherOutput && requested.bitDepth < 32;

    for (juce::int64 position = 0; position < reader->lengthInSamples; position += secondPassBlockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) secondPassBlockSize, reader->lengthInSamples - position);

        if (! reader->read (&buffer, 0, n, position, true, numChannels > 1))
        {
            errorMessage = TRANS ("Couldn't read intermediate file");
            return false;
        }

        buffer.applyGain (0, n, (float) gain);

        // Dither goes on after the gain, so the gain can't scale its noise; depths of 32 bits or
        // more get none.
        if (shouldDither)
            dither.apply (buffer, n);

        if (! out.appendBuffer (buffer, n))
        {
            errorMessage = TRANS ("Couldn't write to target file");
            return false;
        }
    }

    out.closeForWriting();
    return true;
}

//==============================================================================
void Renderer::RenderTask::flushAllVSTs (PlayHead& playHead, const juce::ReferenceCountedArray<AudioFilter>& filters,
                                         double sampleRate, int blockSize)
{
    FERVALINE_CRASH_TRACER

    if (sampleRate <= 0.0 || blockSize <= 0)
        return;

    const auto blockSeconds = blockSize / sampleRate;
    // Blocks in 20 s, plus one so that there is at least one: 512 samples at 44100 Hz last about
    // 11.6 ms, which makes 1723 blocks.
    const auto maxBlocks = (int) (20.0 / blockSeconds + 1.0);
    juce::AudioBuffer<float> buffer;

    for (auto* f : filters)
    {
        auto* wrapper = getLoadedInstance (f);

        if (wrapper == nullptr || ! f->isEnabled())
            continue;

        f->resetFilter();
        // The plug-in works in place in one buffer, so the buffer needs the larger of its input
        // and output counts.
        const auto numChannels = juce::jmax (wrapper->getTotalNumInputChannels(), wrapper->getTotalNumOutputChannels());

        if (numChannels <= 0)
            continue;

        buffer.setSize (numChannels, blockSize, false, false, true);

        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.streamTime = { -1.0, blockSeconds - 1.0 };
        rc.destBuffer = &buffer;
        rc.bufferStartSample = 0;
        rc.bufferNumSamples = blockSize;
        rc.midiBuffer = nullptr;
        rc.midiBufferOffset = 0.0;
        rc.continuity = NodeRenderContext::blockContinuous;
        rc.isRendering = true;

        constexpr float quiet = 1.25e-4f;

        for (int block = 0; block < maxBlocks; ++block)
        {
            // Silence goes in each time; without the clear, the plug-in would process its own
            // output and a tail might never end.
            buffer.clear();
            f->applyToBuffer (rc);

            const auto* first = buffer.getReadPointer (0);

            // The two single samples are a cheap test that skips the full scan while the tail is
            // loud. The limit, 1.25e-4, is about -78 dB; a plug-in that never falls below it stops
            // at maxBlocks.
            if (std::abs (first[0]) <= quiet && std::abs (first[blockSize / 2]) <= quiet
                 && buffer.getMagnitude (0, 0, blockSize) <= quiet)
                break;
        }
    }
}

void Renderer::RenderTask::setAllVSTsRealtime (const juce::ReferenceCountedArray<AudioFilter>& filters, bool realtime)
{
    // The flag is inverted because the wrapper is told about offline processing, not realtime.
    // Disabled filters and those without a loaded instance are left as they are.
    for (auto* f : filters)
        if (auto* wrapper = getLoadedInstance (f); wrapper != nullptr && f->isEnabled())
            wrapper->setNonRealtime (! realtime);
}

} // namespace fervaline_engine
