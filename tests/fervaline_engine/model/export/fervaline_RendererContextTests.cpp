/*
 * Drives render tasks over a single probe node instead of an Edit's graph and checks what comes
 * out. The probe is made from a function of time, so a test knows the level to expect at a given
 * second. Most tests fill in parameters, hand them to a task with the probe, run the task to its
 * end, and then read the probe's log, the receiver, the file or the task's error text. The last
 * two tests turn to the pass that trims and normalises a first-pass file, once through whole
 * renders and once by calling it directly.
 */
#include "fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/export/fervaline_DitherBank.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** Records what a render hands a live waveform. */
    struct RecordingReceiver  : public fe::Renderer::RenderTask::IncomingDataReceiver
    {
        void reset (int channels, double rate, juce::int64 total) override
        {
            numChannels = channels;
            sampleRate = rate;
            totalFrames = total;
        }

        void addBlock (juce::int64 position, const juce::AudioBuffer<float>& buffer, int start, int n) override
        {
            // The samples are not kept, just the shape of the block: its place in the output, its
            // length, the buffer's channel count and the offset to read from.
            blocks.push_back ({ position, n, buffer.getNumChannels(), start });
        }

        struct Block { juce::int64 position; int numFrames, numChannels, start; };
        std::vector<Block> blocks;
        int numChannels = 0;
        double sampleRate = 0.0;
        // Starts at -1 so that a receiver never reset can be told from one told to expect zero
        // frames.
        juce::int64 totalFrames = -1;
    };
}

class RendererContextTest  : public RenderTest
{
protected:
    /** A render of the probe alone (no Edit), parameters as given. */
    std::unique_ptr<fe::Renderer::RenderTask> makeTask (const fe::Renderer::Parameters& p, RenderProbeNode*& probe,
                                                       std::function<float (double)> level, int channels = 2,
                                                       fe::Renderer::RenderTask::IncomingDataReceiver* receiver = nullptr)
    {
        // The task is given the node itself and the caller a plain pointer to it, so the probe
        // must not be deleted by a test and is to be read while the task is still alive.
        probe = new RenderProbeNode (std::move (level), channels);
        return std::make_unique<fe::Renderer::RenderTask> ("test", p, probe, nullptr, receiver);
    }

    fe::Renderer::Parameters probeParams (const juce::File& destination, juce::Range<double> range) const
    {
        auto p = audioParams (destination, range);
        // The graph is passed in ready made, so the track selection is emptied rather than left
        // naming tracks these renders do not use.
        p.tracksToRender.clear();
        return p;
    }
};

TEST_F (RendererContextTest, PreRollStandsStillThenPlaysAndTheRenderStartsExactlyAtTheRangeStart)
{
    // Half a second at 44.1 kHz is 22050 frames, or 43.07 blocks of 512, and 44 is that rounded up
    // to whole blocks.
    EXPECT_EQ (fe::Renderer::RenderTask::RendererContext::getPreRollBlockCount (44100.0, 512), 44);

    auto p = probeParams (out ("a.wav"), { 2.0, 2.25 });
    RenderProbeNode* probe = nullptr;
    RecordingReceiver receiver;
    auto task = makeTask (p, probe, [] (double) { return 0.5f; }, 2, &receiver);
    runOnThisThread (*task);

    ASSERT_TRUE (task->errorMessage.isEmpty()) << task->errorMessage;
    // The checks below index up to block 44, so a shorter run has to end the test here instead of
    // reading past the vector.
    ASSERT_GT (probe->blocks.size(), 45u);
    const auto blockSeconds = 512 / 44100.0;
    // 44 blocks last about 0.511 s, so the graph is prepared for roughly 1.489 s and reaches 2.0
    // on a block boundary.
    EXPECT_DOUBLE_EQ (probe->prepared.startTime, 2.0 - 44 * blockSeconds);

    // 22 blocks with the play head standing still, then 22 playing towards the start.
    for (size_t i = 0; i < 44; ++i)
    {
        SCOPED_TRACE ("pre-roll block " + juce::String ((int) i));
        EXPECT_EQ (probe->blocks[i].playing, i >= 22);
        // The end of the block is compared, not its start: a pre-roll block reaching past 2.0
        // would overlap the first written one.
        EXPECT_LE (probe->blocks[i].streamTime.getEnd(), 2.0);
    }

    EXPECT_TRUE (probe->blocks[44].playing);
    EXPECT_EQ (probe->blocks[44].streamTime.getStart(), 2.0);

    // Nothing of the pre-roll reaches the receiver; the written blocks line up from 0.
    const auto frames = fe::Renderer::RenderTask::RendererContext::getFramesToWrite (p);
    EXPECT_EQ (frames, 11025);
    EXPECT_EQ (receiver.totalFrames, frames);
    EXPECT_EQ (receiver.numChannels, 2);
    ASSERT_EQ (receiver.blocks.size(), 22u);   // 21 whole blocks and 273 frames

    for (size_t i = 0; i < receiver.blocks.size(); ++i)
    {
        SCOPED_TRACE ("written block " + juce::String ((int) i));
        EXPECT_EQ (receiver.blocks[i].position, (juce::int64) i * 512);
        EXPECT_EQ (receiver.blocks[i].numFrames, i + 1 < receiver.blocks.size() ? 512 : 11025 - 21 * 512);
        EXPECT_EQ (receiver.blocks[i].numChannels, 2);
    }

    EXPECT_FLOAT_EQ (task->getProgress(), 1.0f);
    // Read by an outside program, so a header that disagrees with the frames the receiver saw
    // would show.
    EXPECT_EQ (soxi (out ("a.wav"), "-s"), "11025");
}

TEST_F (RendererContextTest, TheTailRunsOnUntilItDiesAwayOrTheAllowanceEnds)
{
    // The range ends at 1.0 s and the allowance counts from there. A sound that never stops is cut
    // at 1.5 with an allowance of 0.5, while one that ends at 1.3 with an allowance of 2.0 stops
    // the render near 1.3.
    struct Case
    {
        const char* name;
        double soundEnd, tailAllowance;
        double expectedLastBlockEndMin, expectedLastBlockEndMax;
    };

    // About 11.6 ms. The upper limits allow two blocks, as the end is noticed at block boundaries
    // and the quiet block itself still has to be rendered.
    const auto block = 512 / 44100.0;

    const Case cases[] = {
        { "material ends inside the range: first quiet block after the end", 0.5, 2.0, 1.0, 1.0 + 2 * block },
        { "a tail past the end dies away before the allowance", 1.3, 2.0, 1.3, 1.3 + 2 * block },
        { "a tail that never dies stops at the allowance", 100.0, 0.5, 1.5, 1.5 + 2 * block },
        { "no allowance: the block after the end", 100.0, 0.0, 1.0, 1.0 + 2 * block },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = probeParams ({}, { 0.0, 1.0 });
        p.tailAllowance = c.tailAllowance;
        RenderProbeNode* probe = nullptr;
        auto task = makeTask (p, probe, [end = c.soundEnd] (double t) { return t < end ? 0.5f : 0.0f; });
        runOnThisThread (*task);

        ASSERT_FALSE (probe->blocks.empty());
        // The probe logs the blocks it was asked for, so the end of the last one tells when the
        // render gave up waiting for the tail.
        const auto lastEnd = probe->blocks.back().streamTime.getEnd();
        EXPECT_GE (lastEnd, c.expectedLastBlockEndMin);
        EXPECT_LE (lastEnd, c.expectedLastBlockEndMax);
    }
}

TEST_F (RendererContextTest, MonoFilesFollowTheSourceOrAreForced)
{
    // The third case shows that a mono source alone does not narrow the file: monoIfMono must be
    // set too. The expected count is text because soxi prints it.
    struct Case { const char* name; int sourceChannels; bool monoIfMono, forceMono; const char* expected; };

    const Case cases[] = {
        { "stereo source", 2, true, false, "2" },
        { "mono source, mono allowed", 1, true, false, "1" },
        { "mono source, kept stereo", 1, false, false, "2" },
        { "stereo source forced mono", 2, false, true, "1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one file name, so a render must also replace the file before it. The
        // counts go 2, 1, 2, 1, and a stale file would show.
        auto f = out ("mono.wav");
        auto p = probeParams (f, { 0.0, 0.1 });
        p.monoIfSourceIsMono = c.monoIfMono;
        p.forceMono = c.forceMono;
        RenderProbeNode* probe = nullptr;
        auto task = makeTask (p, probe, [] (double) { return 0.25f; }, c.sourceChannels);
        runOnThisThread (*task);
        EXPECT_EQ (soxi (f, "-c"), c.expected);
    }
}

TEST_F (RendererContextTest, AnEmptyDestinationMeasuresEveryWrittenFrameAndWritesNothing)
{
    auto p = probeParams ({}, { 0.0, 1.0 });
    RenderProbeNode* probe = nullptr;

    // Louder past the end, in the part of the last block a file would not hold: the levels
    // count only the frames that would be written.
    auto task = makeTask (p, probe, [] (double t) { return t < 1.0 ? 0.25f : 0.9f; });
    runOnThisThread (*task);

    EXPECT_TRUE (task->errorMessage.isEmpty());
    // One second is 44100 frames, that is 86 blocks of 512 and 68 frames more. The last block
    // therefore holds 444 frames at 0.9, and counting them would lift the peak to 0.9.
    EXPECT_NEAR (task->params.measuredPeak, 0.25f, 1.0e-6f);
    EXPECT_NEAR (task->params.measuredRms, 0.25f, 1.0e-4f);
    EXPECT_FALSE (task->hasWrittenDestination());
    EXPECT_EQ (folder.getChildFile ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (RendererContextTest, AGraphWithoutAudioOrAnUnwritableDestinationFailsBeforeRendering)
{
    // A plain file in the place of a parent folder makes the second destination impossible to
    // create.
    auto blocker = folder.getChildFile ("a file");
    blocker.replaceWithText ("x");

    struct Case { const char* name; bool audio; juce::File destination; const char* message; };

    const Case cases[] = {
        { "no audio", false, out ("x.wav"), "Didn't find any audio to render" },
        { "folder in the way", true, blocker.getChildFile ("x.wav"), "Couldn't write to target file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = probeParams (c.destination, { 0.0, 1.0 });
        auto* node = new RenderProbeNode ([] (double) { return 0.5f; });
        // Owns the probe in the case that does not use it. The other case releases it to the task,
        // so the node has one owner either way.
        std::unique_ptr<fe::AudioNode> graph (node);

        struct Silent  : public RenderProbeNode
        {
            using RenderProbeNode::RenderProbeNode;
            // Leaves the properties as the caller set them, so this graph never announces audio.
            void getNodeProperties (fe::NodeProperties&) override {}
        };

        fe::AudioNode* root = c.audio ? graph.release() : new Silent ([] (double) { return 0.0f; });
        fe::Renderer::RenderTask task ("test", p, root);
        runOnThisThread (task);

        EXPECT_EQ (task.errorMessage, c.message);
        EXPECT_FALSE (task.hasWrittenDestination());
        EXPECT_FALSE (c.destination.exists());
    }
}

TEST_F (RendererContextTest, AStoppedRenderDeletesItsFileAndEnds)
{
    auto f = out ("stopped.wav");
    auto p = probeParams (f, { 0.0, 60.0 });
    RenderProbeNode* probe = nullptr;
    auto task = makeTask (p, probe, [] (double) { return 0.5f; });

    // Sixty seconds are over 5000 blocks, so the job must still want to go on when it is told to
    // stop.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ (task->runJob(), juce::ThreadPoolJob::jobNeedsRunningAgain);

    // The file has to exist before the stop, or its absence afterwards would prove nothing.
    EXPECT_TRUE (f.existsAsFile());
    task->signalJobShouldExit();
    EXPECT_EQ (task->runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_FALSE (f.exists());
    EXPECT_GE (probe->releases, 1);
}

TEST_F (RendererContextTest, ARealTimeRenderTakesAtLeastItsLength)
{
    // 1400 ms is the expected 1500 less some slack, and 1.0e9 is in effect no upper limit, so a
    // loaded machine cannot fail the real-time case.
    struct Case { const char* name; bool realTime; double minimumMs, maximumMs; };

    // The real-time one waits out its half-second pre-roll and its second of audio; the other
    // sleeps through neither (a pre-roll paced in wall-clock time would take about 500 ms).
    const Case cases[] = {
        { "real time", true, 1400.0, 1.0e9 },
        { "as fast as it goes", false, 0.0, 300.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = probeParams ({}, { 0.0, 1.0 });
        p.renderInRealTime = c.realTime;
        RenderProbeNode* probe = nullptr;
        auto task = makeTask (p, probe, [] (double) { return 0.1f; });
        const auto start = juce::Time::getMillisecondCounterHiRes();
        runOnThisThread (*task);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_GE (elapsed, c.minimumMs);
        EXPECT_LE (elapsed, c.maximumMs);
    }
}

TEST_F (RendererContextTest, DitherKeepsSilenceSilentAndStaysWithinAnLsb)
{
    // Channel 0 stays silent throughout, while channel 1 is silent for 2048 samples and then steps
    // to 0.25. Silence is thus tried both alone and in a channel that also carries sound.
    fe::DitherBank bank (2, 16);
    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();

    for (int i = 0; i < 2048; ++i)
        buffer.setSample (1, 2048 + i, 0.25f);

    bank.apply (buffer, 4096);
    const auto lsb = 1.0f / 32768.0f;

    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), 0.0f);
        ASSERT_EQ (buffer.getSample (1, i), 0.0f);
    }

    // The control: loud samples are dithered (they move), by no more than a few LSBs.
    int moved = 0;

    for (int i = 2048; i < 4096; ++i)
    {
        const auto d = std::abs (buffer.getSample (1, i) - 0.25f);
        moved += d > 0.0f ? 1 : 0;
        ASSERT_LT (d, 4.0f * lsb);
    }

    // Without this a bank that did nothing would pass the checks above. 1000 is just under half of
    // the 2048 loud samples.
    EXPECT_GT (moved, 1000);
}

//==============================================================================
TEST_F (RendererContextTest, TheSecondPassNormalisesTrimsAndReportsSilence)
{
    // Normalising brings the peak to full scale with a gain of at most 100: 0.5 is doubled to 1.0,
    // while 0.00001 would need 100000, gets 100 and ends at 0.001. The limit also settles silence,
    // for which no finite gain would do.
    struct Case
    {
        const char* name;
        float level;
        bool trim, normalise;
        float expectedPeakMin, expectedPeakMax;   // < 0: no file
        const char* message;
    };

    const Case cases[] = {
        { "a 0.5 peak normalised to 0 dB", 0.5f, false, true, 0.99f, 1.0f, "" },
        { "silence is amplified by at most 100", 0.0f, false, true, 0.0f, 0.0f, "" },
        { "a quiet render is amplified by at most 100", 1.0e-5f, false, true, 0.9e-3f, 1.01e-3f, "" },
        { "all silent and trimmed: no file", 0.0f, true, false, -1.0f, -1.0f,
          "The rendered section was completely silent - no file was produced" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = out ("second.wav");
        // The last case expects no file, so one left by the case before must be gone first.
        f.deleteFile();
        auto p = probeParams (f, { 0.0, 0.5 });
        p.bitDepth = 32;    // float: the peak is read back exactly
        p.trimSilentEnds = c.trim;
        p.normaliseResult = c.normalise;
        RenderProbeNode* probe = nullptr;
        auto task = makeTask (p, probe, [level = c.level] (double) { return level; });

        std::vector<float> progress;

        // Stepped by hand so that progress can be sampled between calls. The value after the
        // finishing call is not collected, which is why the maximum below is 0.9 and not 1.
        while (task->runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
            progress.push_back (task->getProgress());

        EXPECT_EQ (task->errorMessage, c.message);

        // The first pass fills 0 ... 0.9; the second pass ends at 1.
        ASSERT_FALSE (progress.empty());
        EXPECT_NEAR (*std::max_element (progress.begin(), progress.end()), 0.9f, 0.02f);
        EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));

        // No temporary first-pass file is left beside the destination.
        EXPECT_EQ (f.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.fvlnaudio").size(), 0);

        if (c.expectedPeakMin < 0.0f)
        {
            EXPECT_FALSE (f.exists());
            continue;
        }

        EXPECT_FLOAT_EQ (task->getProgress(), 1.0f);
        std::unique_ptr<juce::AudioFormatReader> reader (fe::AudioFileFormatManager::getInstance().getReadFormats().createReaderFor (f));
        ASSERT_NE (reader, nullptr);
        // Half a second at 44.1 kHz: normalising alone does not change the length.
        EXPECT_EQ (reader->lengthInSamples, 22050);
        juce::Range<float> levels[2];
        reader->readMaxLevels (0, reader->lengthInSamples, levels, 2);
        EXPECT_GE (levels[0].getEnd(), c.expectedPeakMin);
        EXPECT_LE (levels[0].getEnd(), c.expectedPeakMax);
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (RendererContextTest, TheSecondPassMovesTheProgressOnAndNamesItsFailures)
{
    auto& formats = fe::AudioFileFormatManager::getInstance();

    // A first-pass file as the context writes it: raw float, the level given.
    auto makeFirstPass = [&] (const juce::String& name, float level)
    {
        auto f = out (name);
        fe::AudioFileWriter writer (fe::AudioFile (f), formats.getFloatFormat(), 2, 44100.0, 32, {}, 0);
        juce::AudioBuffer<float> b (2, 4410);
        b.clear();

        // Frames 1000 to 2999 carry the level and the rest stay zero, so trimming has 1000 frames
        // to remove in front and 1410 behind.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c, 1000), level, 2000);

        writer.appendBuffer (b, 4410);
        // Finishes the file before the second pass opens it by name.
        writer.closeForWriting();
        return f;
    };

    // expectedProgress is where the pass stood when it returned: 0.94 once the trim has found
    // nothing but silence, 0.96 after a normalised result, and 0 if the first-pass file could not
    // be read.
    struct Case
    {
        const char* name;
        juce::File firstPass;
        bool trim, normalise;
        bool expectedResult;
        float expectedProgress;
        const char* message;
    };

    const Case cases[] = {
        { "trimming silence", makeFirstPass ("silent.fvlnaudio", 0.0f), true, false, false, 0.94f,
          "The rendered section was completely silent - no file was produced" },
        { "trimming and normalising", makeFirstPass ("tone.fvlnaudio", 0.5f), true, true, true, 0.96f, "" },
        { "normalising", makeFirstPass ("tone2.fvlnaudio", 0.5f), false, true, true, 0.96f, "" },
        { "no first-pass file", out ("missing.fvlnaudio"), false, true, false, 0.0f, "Couldn't read intermediate file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto destination = out ("final.wav");
        destination.deleteFile();
        auto requested = probeParams (destination, { 0.0, 0.1 });
        requested.trimSilentEnds = c.trim;
        requested.normaliseResult = c.normalise;
        // The same request with another file and a measured peak, as a first pass would hand it
        // on. The peak is set by hand because nothing has been measured here.
        auto firstPass = requested;
        firstPass.outputFile = c.firstPass;
        firstPass.measuredPeak = 0.5f;

        // No graph is needed, as the pass works from the first-pass file and runJob is not called
        // on this task.
        fe::Renderer::RenderTask task ("second pass", requested, nullptr);
        EXPECT_EQ (task.performNormalisingAndTrimming (requested, firstPass), c.expectedResult);
        EXPECT_FLOAT_EQ (task.getProgress(), c.expectedProgress);
        EXPECT_EQ (task.errorMessage, c.message);
        EXPECT_EQ (destination.existsAsFile(), c.expectedResult);

        // The shared trim ends its range at the last loud sample's index, so it may keep one
        // frame fewer than the 2000 loud ones.
        if (c.expectedResult)
        {
            EXPECT_NEAR (soxi (destination, "-s").getIntValue(), c.trim ? 2000 : 4410, c.trim ? 1 : 0);
        }
    }
}

} // namespace fervaline_test
