#include "../export/fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** What soxi says of a file; exit code not 0 when it cannot read it. */
    struct SoxiFacts
    {
        int exitCode = -1;
        int channels = 0, sampleRate = 0;
        juce::int64 samples = 0;
    };

    SoxiFacts askSoxi (const juce::File& f)
    {
        SoxiFacts facts;
        auto ask = [&] (const char* option)
        {
            int code = -1;
            auto out = runProgram ({ "soxi", option, f.getFullPathName() }, code, 20000).trim();
            facts.exitCode = code;
            return out;
        };

        facts.channels = ask ("-c").getIntValue();
        facts.sampleRate = ask ("-r").getIntValue();
        facts.samples = ask ("-s").getLargeIntValue();
        return facts;
    }

    /** The RMS level of a stretch of the file, as sox measures it. */
    double soxRms (const juce::File& f, double start, double length)
    {
        int code = -1;
        auto out = runProgram ({ "sox", f.getFullPathName(), "-n", "trim", juce::String (start), juce::String (length), "stat" },
                               code, 20000);
        return out.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    }

    struct FinishListener  : public fe::RenderManager::Job::Listener
    {
        void renderJobFinished (fe::RenderManager::Job&, bool ok) override     { ++finished; succeeded = ok; }
        int finished = 0;
        bool succeeded = false;
    };
}

class EditRenderJobTest  : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        fe::EditRenderJob::registerRenderJobMaker();
    }

    void TearDown() override
    {
        EXPECT_TRUE (pumpUntil ([] { return fe::RenderManager::getInstance()->countRunningJobs() == 0; }, 20000));
        fe::RenderOptions::setRenderJobMaker ({});
        fe::RenderManager::cleanUpAndDelete();
        fe::BackgroundJobManager::resetForTests();
        RenderTest::TearDown();
    }

    /** An Edit of one track holding a stereo 440 Hz tone clip over [start, start + length). */
    void openToneEdit (double start, double length)
    {
        auto tone = makeSource ("tone.wav", { "-r", "44100", "-c", "2", "-b", "16" },
                                { "synth", juce::String (length + 1.0), "sine", "440", "vol", "0.5" });
        openEditWith ("<TRACK mediaId=\"1234/1\" name=\"T\">" + waveClip (tone, start, length) + "</TRACK>");
    }

    fe::Renderer::Parameters oggParams (const juce::File& destination) const
    {
        auto p = audioParams (destination, { 0.0, edit->getLength() });
        p.outputFormat = fe::AudioFileFormatManager::getInstance().getOggFormat();
        p.qualityIndex = 8;
        p.bitDepth = 16;
        p.monoIfSourceIsMono = false;
        p.processMasterPlugins = true;
        return p;
    }

    /** Every file of the folder, hidden ones too. */
    static juce::Array<juce::File> filesIn (const juce::File& dir)
    {
        return dir.findChildFiles (juce::File::findFiles, false, "*");
    }
};

//==============================================================================
// The engine's Ogg Vorbis writer (the toolkit's, through the format manager) writes a file that
// an independent reader takes at its exact length; a file of junk is its control.
TEST_F (EditRenderJobTest, TheFormatManagersOggWriterWritesWhatSoxiReads)
{
    auto* ogg = fe::AudioFileFormatManager::getInstance().getOggFormat();
    ASSERT_NE (ogg, nullptr);
    ASSERT_GT (ogg->getQualityOptions().size(), 8) << "option index 8 must exist";

    auto f = folder.getChildFile ("tone.ogg");
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (ogg->createWriterFor (new juce::FileOutputStream (f), 44100.0, 2, 16, {}, 8));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> block (2, 66150);

        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.5f * std::sin ((float) i * 0.0627f));

        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()));
    }

    auto facts = askSoxi (f);
    EXPECT_EQ (facts.exitCode, 0);
    EXPECT_EQ (facts.channels, 2);
    EXPECT_EQ (facts.sampleRate, 44100);
    EXPECT_EQ (facts.samples, 66150);
    EXPECT_NEAR (soxRms (f, 0.0, 1.0), 0.5 / std::sqrt (2.0), 0.02);

    auto junk = folder.getChildFile ("junk.ogg");
    junk.replaceWithText ("not an ogg stream");
    EXPECT_NE (askSoxi (junk).exitCode, 0);
}

// A background render of the whole Edit: the destination holds the mix at the Edit's length,
// the clip where it sits (silence before it), and no temporary file stays behind.
TEST_F (EditRenderJobTest, AnEditRendersInTheBackgroundToAFileOfItsLength)
{
    openToneEdit (0.5, 2.0);
    ASSERT_DOUBLE_EQ (edit->getLength(), 2.5);

    auto outFolder = folder.getChildFile ("out");
    ASSERT_TRUE (outFolder.createDirectory().wasOk());
    auto destination = outFolder.getChildFile ("mix.ogg");

    FinishListener listener;
    fe::RenderManager::JobPtr job (new fe::EditRenderJob (oggParams (destination), false));
    job->addListener (&listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.finished > 0; }, 30000));
    job->removeListener (&listener);

    EXPECT_TRUE (listener.succeeded);
    auto facts = askSoxi (destination);
    EXPECT_EQ (facts.exitCode, 0);
    EXPECT_EQ (facts.channels, 2);
    EXPECT_EQ (facts.sampleRate, 44100);
    EXPECT_EQ (facts.samples, 110250) << "2.5 s at 44.1 kHz";
    EXPECT_LT (soxRms (destination, 0.0, 0.4), 0.01) << "before the clip";
    EXPECT_GT (soxRms (destination, 1.0, 1.0), 0.2) << "inside the clip";
    EXPECT_EQ (dynamic_cast<fe::EditRenderJob*> (job.get())->getErrorText(), juce::String());
    EXPECT_EQ (filesIn (outFolder), juce::Array<juce::File> ({ destination }));
}

// Stopped half-way, the render leaves no file (neither the destination nor its temporary one),
// and a second request for the same file while it ran got the running job.
TEST_F (EditRenderJobTest, ARequestForARunningRendersFileGetsItAndAStopLeavesNoFile)
{
    openToneEdit (0.0, 60.0);
    auto outFolder = folder.getChildFile ("out");
    ASSERT_TRUE (outFolder.createDirectory().wasOk());
    auto destination = outFolder.getChildFile ("long.ogg");
    auto p = oggParams (destination);
    p.blockSize = 64;

    auto first = fe::RenderOptions::findOrCreateJob (p, false);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (fe::RenderOptions::findOrCreateJob (p, false), first);
    EXPECT_EQ (fe::RenderManager::getInstance()->countRunningJobs(), 1);

    FinishListener listener;
    first->addListener (&listener);
    ASSERT_TRUE (pumpUntil ([&] { return first->getProgress() > 0.01f; }, 30000));
    first->cancelJob();
    ASSERT_TRUE (pumpUntil ([&] { return listener.finished > 0; }, 30000));
    first->removeListener (&listener);
    EXPECT_FALSE (listener.succeeded);

    first = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return filesIn (outFolder).isEmpty(); }, 10000))
        << filesIn (outFolder).getFirst().getFullPathName();
}

// An Edit of nothing (length 0) ends at once with no file and no hang.
TEST_F (EditRenderJobTest, AnEmptyEditEndsAtOnceWithoutAFile)
{
    openEditWith ("<TRACK mediaId=\"1234/1\" name=\"T\"/>");
    ASSERT_EQ (edit->getLength(), 0.0);
    auto destination = folder.getChildFile ("empty.ogg");

    FinishListener listener;
    fe::RenderManager::JobPtr job (new fe::EditRenderJob (oggParams (destination), false));
    job->addListener (&listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.finished > 0; }, 10000));
    job->removeListener (&listener);

    EXPECT_FALSE (listener.succeeded);
    EXPECT_FALSE (destination.exists());
}

} // namespace fervaline_test
