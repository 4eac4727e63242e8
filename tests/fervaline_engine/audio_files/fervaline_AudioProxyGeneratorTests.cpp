/*
 * Checks that a background job rendering an audio proxy runs once per proxy, leaves no file behind
 * when it fails and stops when its proxy is deleted. Each test hands the generator a
 * ProxyGeneratorTestJob, whose render runs on a pool thread and reports through atomics in a
 * ProxyJobProbe. Two gates let a test hold the job just after its file is opened, or halfway
 * through the audio, and look at the generator meanwhile. The generator owns a job once beginJob
 * has it, so tests follow the job's end through the probe, which the fixture keeps until the job
 * is gone.
 */
#include "fervaline_AudioFileTestSupport.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioProxyGenerator.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

using namespace fervaline_engine;
using fervaline_test::pumpUntil;

namespace
{
    /** What a proxy test job reports; outlives the job. */
    struct ProxyJobProbe
    {
        // Atomic because the job writes them on a pool thread while the test polls them on its
        // own.
        std::atomic<int> renders { 0 };
        // stillListedAfterRun starts as true, so a job whose runJob did not reach its end cannot
        // pass for one that left the list.
        std::atomic<bool> destroyed { false }, stillListedAfterRun { true }, sawStop { false };
    };

    /** Writes a short tone into the proxy; the gate holds the write until opened. */
    class ProxyGeneratorTestJob  : public AudioProxyGenerator::GeneratorJob
    {
    public:
        ProxyGeneratorTestJob (const AudioFile& proxyFile, ProxyJobProbe& p, bool succeeds = true)
            : GeneratorJob (proxyFile), probe (p), renderSucceeds (succeeds)
        {
            // Both gates begin open, so a job runs straight through. A test that wants to hold it
            // resets a gate before beginJob, as afterwards the job may already have passed it.
            gate.signal();
            openGate.signal();
        }

        ~ProxyGeneratorTestJob() override   { probe.destroyed = true; }

        JobStatus runJob() override
        {
            auto status = GeneratorJob::runJob();
            // Asked after the base class has finished the job but before the pool gets the status,
            // the last point where this job surely still exists.
            probe.stillListedAfterRun = AudioFileManager::getInstance().getAudioProxyGenerator().hasActiveJobFor (proxy);
            return status;
        }

        bool render() override
        {
            ++probe.renders;
            juce::WavAudioFormat wav;
            auto stream = std::make_unique<juce::FileOutputStream> (proxy.getFile());

            if (! stream->openedOk())
                return false;

            // The file is there and still empty (the stream writes when flushed).
            opened.signal();

            // Waits in steps of 10 ms so that a stop request is noticed while the gate is shut;
            // one endless wait would keep the pool thread stuck.
            while (! openGate.wait (10))
                if (shouldExit())
                    return false;

            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 44100.0, 1, 16, {}, 0));

            if (writer == nullptr)
                return false;

            // The block is written twice, so a full run gives 2 x 4410 = 8820 frames, the length
            // the tests look for.
            juce::AudioBuffer<float> block (1, 4410);
            block.clear();
            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            // The flush puts the first half on disk before the job waits, so a test can see the
            // file grow past 0 bytes.
            writer->flush();
            progress = 0.5f;

            while (! gate.wait (10))
            {
                if (shouldExit())
                {
                    probe.sawStop = true;
                    return false;
                }
            }

            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            // With renderSucceeds false the file is complete and only the result says failure, so
            // removing it is left to whoever called render().
            return renderSucceeds;
        }

        ProxyJobProbe& probe;
        // Manual-reset events: once signalled they stay so, and a wait that begins after the
        // signal still returns at once.
        juce::WaitableEvent gate { true }, openGate { true }, opened { true };
        bool renderSucceeds = true;
    };

    class AudioProxyGeneratorTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void TearDown() override
        {
            // Jobs hold a reference to their probe and the probes die with the fixture, so the
            // jobs must be gone first.
            EXPECT_TRUE (pumpUntil ([this]
            {
                for (auto* p : probes)
                    if (! p->destroyed)
                        return false;

                return true;
            }, 10000));

            // A fresh job manager per test, and none left running when the process ends. Its end
            // waits for the pool's threads, 30 s at most: a job's deletion must not wait for the
            // message thread meanwhile (the probe says "destroyed" before the base destructor runs).
            const auto resetStart = juce::Time::getMillisecondCounter();
            BackgroundJobManager::resetForTests();
            EXPECT_LT (juce::Time::getMillisecondCounter() - resetStart, 15000u) << "the job manager's end waited for a job's deletion";
            AudioFileTest::TearDown();
        }

        // The array holds pointers, so a reference handed out stays valid when later probes are
        // added.
        ProxyJobProbe& newProbe()               { return *probes.add (new ProxyJobProbe()); }
        AudioProxyGenerator& generator()        { return AudioFileManager::getInstance().getAudioProxyGenerator(); }

        juce::OwnedArray<ProxyJobProbe> probes;
    };
}

//==============================================================================
TEST_F (AudioProxyGeneratorTest, TwoRequestsForOneProxyRunOneJob)
{
    AudioFile proxy (folder.getChildFile ("proxy.wav"));
    auto& firstProbe = newProbe();
    auto& secondProbe = newProbe();

    EXPECT_FLOAT_EQ (generator().getJobProgressFor (proxy), 1.0f) << "no job: done";

    auto* first = new ProxyGeneratorTestJob (proxy, firstProbe);
    // The closed gate also keeps the raw pointer usable after beginJob: the job cannot end before
    // the gate opens, and after that the pool may delete it at any moment.
    first->gate.reset();
    generator().beginJob (first);
    generator().beginJob (new ProxyGeneratorTestJob (proxy, secondProbe));

    // Checked without pumping, so the refused job has to be deleted inside beginJob itself.
    EXPECT_TRUE (secondProbe.destroyed.load()) << "the second job is dropped at once";
    EXPECT_EQ (secondProbe.renders, 0);
    EXPECT_TRUE (generator().hasActiveJobFor (proxy));

    // 0.5 is set just before the wait at the gate, so seeing it means the job is held with half
    // its audio written.
    ASSERT_TRUE (pumpUntil ([&] { return generator().getJobProgressFor (proxy) == 0.5f; }));
    first->gate.signal();

    ASSERT_TRUE (pumpUntil ([&] { return firstProbe.destroyed.load(); }));
    EXPECT_EQ (firstProbe.renders, 1);
    EXPECT_FALSE (firstProbe.stillListedAfterRun.load()) << "the job leaves the list before the pool deletes it";
    EXPECT_FALSE (generator().hasActiveJobFor (proxy));
    EXPECT_FLOAT_EQ (generator().getJobProgressFor (proxy), 1.0f);
    EXPECT_EQ (proxy.getLengthInSamples(), 8820);
}

// The second request comes while the job's file is opened and empty: it is the job's, not an
// unreadable proxy to delete (the job then wrote into a file no longer there, and no proxy came).
TEST_F (AudioProxyGeneratorTest, ASecondRequestLeavesTheRunningJobsEmptyFileAlone)
{
    AudioFile proxy (folder.getChildFile ("proxy.wav"));
    auto& firstProbe = newProbe();
    auto& secondProbe = newProbe();

    auto* first = new ProxyGeneratorTestJob (proxy, firstProbe);
    first->openGate.reset();
    generator().beginJob (first);
    // The signal comes from inside render(), so from here the job sits at openGate with its stream
    // open and nothing flushed.
    ASSERT_TRUE (first->opened.wait (10000));
    ASSERT_TRUE (proxy.getFile().existsAsFile());
    ASSERT_EQ (proxy.getFile().getSize(), 0) << "the file is still empty";

    generator().beginJob (new ProxyGeneratorTestJob (proxy, secondProbe));
    EXPECT_TRUE (secondProbe.destroyed.load());
    EXPECT_TRUE (proxy.getFile().existsAsFile()) << "the running job's file was deleted";

    first->openGate.signal();
    ASSERT_TRUE (pumpUntil ([&] { return firstProbe.destroyed.load(); }));
    EXPECT_EQ (firstProbe.renders, 1);
    EXPECT_EQ (secondProbe.renders, 0);
    EXPECT_EQ (proxy.getLengthInSamples(), 8820);
}

TEST_F (AudioProxyGeneratorTest, AReadableProxyIsKeptAndAnUnreadableOneRewritten)
{
    struct Case { const char* name; bool readable; int expectedRenders; };

    // A readable tone is kept and its job ends with 0 renders; a text file named as audio cannot
    // be read as a proxy and is rendered once. The job is deleted in both cases.
    for (auto c : { Case { "readable", true, 0 }, Case { "garbage", false, 1 } })
    {
        SCOPED_TRACE (c.name);
        AudioFile proxy (c.readable ? makeTone (juce::String (c.name) + ".wav", 44100, 1, 1.0)
                                    : folder.getChildFile (juce::String (c.name) + ".wav"));

        if (! c.readable)
            proxy.getFile().replaceWithText ("not audio");

        auto& probe = newProbe();
        generator().beginJob (new ProxyGeneratorTestJob (proxy, probe));
        ASSERT_TRUE (pumpUntil ([&] { return probe.destroyed.load(); }));

        EXPECT_EQ (probe.renders, c.expectedRenders);
        EXPECT_EQ (proxy.getFile().getSize() > 0 && proxy.getSampleRate() > 0, true);
        EXPECT_TRUE (AudioProxyGenerator::isValidProxy (proxy));
    }
}

TEST_F (AudioProxyGeneratorTest, FailuresLeaveNoProxyAndNeverTouchAFolder)
{
    auto& failedProbe = newProbe();
    AudioFile failed (folder.getChildFile ("failed.wav"));
    generator().beginJob (new ProxyGeneratorTestJob (failed, failedProbe, false));

    auto& folderProbe = newProbe();
    auto namedFolder = folder.getChildFile ("a_folder.wav");
    ASSERT_TRUE (namedFolder.createDirectory());
    namedFolder.getChildFile ("inside.txt").replaceWithText ("keep");
    // A folder cannot be opened as an output stream, so this job cannot succeed; clearing up after
    // it must not take the folder's contents along.
    generator().beginJob (new ProxyGeneratorTestJob (AudioFile (namedFolder), folderProbe));

    ASSERT_TRUE (pumpUntil ([&] { return failedProbe.destroyed && folderProbe.destroyed; }));
    EXPECT_EQ (failedProbe.renders, 1);
    EXPECT_FALSE (failed.getFile().exists());
    EXPECT_TRUE (namedFolder.getChildFile ("inside.txt").existsAsFile());
    EXPECT_FALSE (AudioProxyGenerator::isValidProxy (failed));
}

TEST_F (AudioProxyGeneratorTest, DeletingAProxyStopsItsJob)
{
    AudioFile proxy (folder.getChildFile ("obsolete.wav"));
    auto& probe = newProbe();
    auto* job = new ProxyGeneratorTestJob (proxy, probe);
    job->gate.reset();
    generator().beginJob (job);

    // A size above 0 shows that the first half is flushed. The gate stays shut, so from here only
    // a stop request can end the job.
    ASSERT_TRUE (pumpUntil ([&] { return proxy.getFile().getSize() > 0; }));
    generator().deleteProxy (proxy);

    // Nothing is pumped between the call and these checks: by the time deleteProxy returns, the
    // job has seen the stop and the file is gone.
    EXPECT_TRUE (probe.sawStop.load());
    EXPECT_FALSE (proxy.getFile().exists());
    EXPECT_FALSE (generator().hasActiveJobFor (proxy));
}
