/*
 * Renders a comp, which is a row of sections each naming a take, into one audio file. render()
 * writes to a temporary file through renderToFile(), which picks the output format and opens the
 * writer, and renderTake() then builds a node graph from the sections and pulls it block by block.
 * The comp file is replaced only once the whole render has succeeded. A stop request is looked at
 * before each section and after each block.
 */
#include "fervaline_CompGeneratorJob.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../audio_files/fervaline_AudioFileWriter.h"
#include "../../playback/audionodes/fervaline_CombiningAudioNode.h"
#include "../../playback/audionodes/fervaline_FadeInOutAudioNode.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../../playback/audionodes/fervaline_WaveAudioNode.h"
#include "../../playback/fervaline_PlayHead.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    // The convex curve of the fade shapes.
    constexpr int convexFade = 2;
}

CompGeneratorJob::CompGeneratorJob (const juce::String& clipName, ProjectItemID id, const AudioFile& compFile,
                                    std::unique_ptr<CompRenderContext> c)
    : GeneratorJob (compFile), clipID (id), context (std::move (c))
{
    setName (TRANS ("Creating Comp") + ": " + clipName);
}

CompGeneratorJob::~CompGeneratorJob()
{
    removeFromManager();
}

bool CompGeneratorJob::render()
{
    FERVALINE_CRASH_TRACER
    const auto& compFile = proxy.getFile();
    juce::Random random;
    // A random name keeps two renders of one comp apart, and the same folder lets the move be a
    // plain rename.
    auto temporary = compFile.getSiblingFile ("temp_comp_" + juce::String::toHexString (random.nextInt64())
                                              + compFile.getFileExtension());

    auto ok = renderToFile (temporary);

    if (ok)
    {
        proxy.deleteFile();
        ok = temporary.moveFileTo (compFile);
    }

    // After a successful move nothing is left under this name; the call clears away what a failed
    // or stopped render wrote.
    AudioFile (temporary).deleteFile();
    AudioFileManager::getInstance().releaseFile (proxy);

    if (! ok && ! shouldExit())
        logError ("Could not render the comp " + compFile.getFullPathName());

    return ok;
}

bool CompGeneratorJob::renderToFile (const juce::File& destination)
{
    AudioFile format;

    for (auto& f : context->takeFiles)
    {
        if (f.existsAsFile())
        {
            format = AudioFile (f);
            break;
        }
    }

    auto info = format.getInfo();

    // Written as a negated comparison so that a NaN rate is refused too.
    if (format.isNull() || ! (info.sampleRate > 0.0) || info.numChannels <= 0)
        return false;

    auto metadata = info.metadata;

    if (metadata.getValue ("MetaDataSource", "None") == "AIFF")
        metadata.clear();

    bool ok = false;

    {
        // A 24-bit take gives a 24-bit comp, an 8-bit one is raised to 16.
        AudioFileWriter writer (AudioFile (destination), AudioFileFormatManager::getInstance().getWavFormat(),
                                info.numChannels, info.sampleRate, juce::jmax (16, info.bitsPerSample), metadata, 0);

        if (! writer.isOpen())
            return false;

        ok = renderTake (*context, writer, this, progress);
        writer.closeForWriting();
    }

    AudioFileManager::getInstance().releaseFile (AudioFile (destination));
    return ok;
}

bool CompGeneratorJob::renderTake (const CompRenderContext& c, AudioFileWriter& writer, juce::ThreadPoolJob* job,
                                   std::atomic<float>& progress)
{
    auto shouldStop = [job] { return job != nullptr && job->shouldExit(); };

    const juce::Range<double> takeTime (0.0, c.maxTakeLength);
    const auto fade = c.crossfadeLength;
    const auto halfFade = fade / 2.0;
    const auto ratio = c.timeRatio > 0.0 ? c.timeRatio : 1.0;
    // Section ends and the offset are in stretched clip time; dividing by the ratio gives take
    // time. With a ratio of 2 and an offset of 1, an end of 6 becomes 3, and 3.5 once shifted.
    const auto shift = c.offset / ratio;
    const auto numSections = c.comp.getNumChildren();
    double previousEnd = 0.0;

    CombiningAudioNode combiner;

    for (int i = 0; i < numSections; ++i)
    {
        if (shouldStop())
            return false;

        auto section = c.comp.getChild (i);
        const int takeIndex = section.getProperty (IDs::takeIndex, -1);
        const double end = (double) section[IDs::endTime] / ratio;

        // A section with no take, such as index -1, adds no input and so stays silent, but its end
        // still moves previousEnd on for the next one.
        if (juce::isPositiveAndBelow (takeIndex, c.takeFiles.size()))
        {
            // Each side reaches half a fade over its boundary. With a 0.02 s fade, sections ending
            // at 1 and 2 give 0.99 to 2.01 for the second, and the third starts at 1.99, so the
            // two overlap for the whole fade.
            auto start = previousEnd - halfFade;
            juce::Range<double> range (start, juce::jmax (start, end + halfFade));
            range = range + shift;

            AudioNode* node = new WaveAudioNode (AudioFile (c.takeFiles[takeIndex]), {}, true, true,
                                                 takeTime.getStart(), takeTime.getEnd(), 0.0, 0.0, 0.0, 1.0);

            auto fadeIn = i == 0 ? juce::Range<double>() : juce::Range<double> (range.getStart(), range.getStart() + fade);
            auto fadeOut = i == numSections - 1 ? juce::Range<double>() : juce::Range<double> (range.getEnd() - fade, range.getEnd());

            if (! fadeIn.isEmpty() || ! fadeOut.isEmpty())
                node = new FadeInOutAudioNode (node, fadeIn, fadeOut, convexFade, convexFade, true);

            // The node spans the entire take; this window is what cuts out the section, held
            // inside the take's time.
            combiner.addInput (juce::jmax (range.getStart(), 0.0), juce::jmin (range.getEnd(), c.maxTakeLength), node);
        }

        previousEnd = end;
    }

    if (shouldStop())
        return false;

    const auto sampleRate = writer.getSampleRate();
    PlayHead playHead;
    playHead.playSection (takeTime.getStart(), 172800.0);

    NodePrepareInfo prepare;
    prepare.startTime = takeTime.getStart();
    prepare.sampleRate = sampleRate;
    prepare.blockSizeSamples = blockSize;
    prepare.playHead = &playHead;
    combiner.prepareAudioNodeToPlay (prepare);

    juce::AudioBuffer<float> buffer (juce::jmax (1, writer.getNumChannels()), blockSize + 256);
    const auto totalSamples = (juce::int64) std::llround (takeTime.getLength() * sampleRate);
    bool ok = true;

    for (juce::int64 done = 0; done < totalSamples;)
    {
        auto numSamples = (int) juce::jmin ((juce::int64) blockSize, totalSamples - done);
        // Times come from the sample count and not from adding up block lengths, so rounding
        // doesn't build up. At 44100 Hz, 2.5 s is 110250 samples: three full blocks and one of
        // 11946.
        auto blockStart = takeTime.getStart() + (double) done / sampleRate;
        auto blockEnd = takeTime.getStart() + (double) (done + numSamples) / sampleRate;

        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = numSamples;
        rc.streamTime = { blockStart, blockEnd };
        rc.continuity = done == 0 ? NodeRenderContext::positionJumped : NodeRenderContext::blockContinuous;
        rc.isRendering = true;

        // The graph adds to the buffer, so without this the previous block would sound again under
        // the new one.
        buffer.clear (0, numSamples);
        combiner.prepareForNextBlock (rc);
        combiner.renderAdding (rc);

        progress = juce::jlimit (0.0f, 0.9f, (float) (0.9 * (blockEnd - takeTime.getStart()) / takeTime.getLength()));

        // Leaves by break, not return, so that releaseResources() still runs.
        if (shouldStop())
        {
            ok = false;
            break;
        }

        // A refused block (a full disk, a size limit) fails the render: a shortened comp must
        // not be kept under the comp's hash.
        if (! writer.appendBuffer (buffer, numSamples))
        {
            logError ("Writing the comp stopped at " + juce::String ((double) done / sampleRate, 3)
                      + " s: " + writer.getFile().getFile().getFullPathName());
            ok = false;
            break;
        }

        done += numSamples;
    }

    combiner.releaseResources();

    if (ok)
        progress = 1.0f;

    return ok;
}

} // namespace fervaline_engine
