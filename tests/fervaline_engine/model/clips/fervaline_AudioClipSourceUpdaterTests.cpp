#include "fervaline_AudioClipTestFixture.h"

using namespace fervaline_engine;
using fervaline_test::AudioClips;
using fervaline_test::RenderingClip;

TEST_F (AudioClips, ARenderedSourceIsRenderedOnceAndPlayedWhenDone)
{
    openWith ({});
    juce::ValueTree v (IDs::CLIP);
    v.setProperty (IDs::type, "wave", nullptr).setProperty (IDs::length, 4.0, nullptr)
     .setProperty (IDs::source, toneItem->getID().toString(), nullptr);

    juce::ReferenceCountedObjectPtr<RenderingClip> rendering (new RenderingClip (v, *track, edit->createNewProjectItemID(), -12345));
    rendering->initialise();

    auto renderFile = edit->getTempDirectory (false).getChildFile ("render_-12345.wav");
    EXPECT_EQ (rendering->getSourceFile(), renderFile);

    // The timer waits while a mouse button is held.
    services.setMouseButtonDown (true);
    rendering->startUpdateTimer();
    fervaline_test::pumpFor (800);     // fixed: past the timer, and no job may start
    EXPECT_EQ (rendering->jobs.size(), 0);

    services.setMouseButtonDown (false);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return rendering->jobs.size() == 1; }));
    auto job = rendering->jobs[0];
    EXPECT_EQ (job->getDestination(), AudioFile (renderFile));
    EXPECT_EQ (rendering->getCurrentRenderJob(), job.get());

    // Asking again while it runs reuses the job.
    rendering->updateSourceFile();
    rendering->expediteUpdate();
    fervaline_test::pumpFor (50);      // fixed: no second job may start
    EXPECT_EQ (rendering->jobs.size(), 1);

    job->finish (true);
    EXPECT_EQ (rendering->getCurrentRenderJob(), nullptr);
    EXPECT_EQ (job->getNumListeners(), 0);
    EXPECT_FALSE (rendering->hasRenderFailed());
    EXPECT_TRUE (renderFile.existsAsFile());
    EXPECT_EQ (rendering->getPlaybackFile(), AudioFile (renderFile));
    EXPECT_TRUE (rendering->isUsingFile (AudioFile (renderFile)));
    EXPECT_FALSE (rendering->isUsingFile (AudioFile (tone)));

    // A render that is there already is not made again.
    rendering->startUpdateTimer();
    rendering->expediteUpdate();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! rendering->isUpdatePending(); }));
    EXPECT_EQ (rendering->jobs.size(), 1);

    // A second clip of the same content finds the file and starts nothing.
    juce::ReferenceCountedObjectPtr<RenderingClip> second (new RenderingClip (v.createCopy(), *track, edit->createNewProjectItemID(), -12345));
    second->initialise();
    second->updateSourceFile();
    EXPECT_EQ (second->jobs.size(), 0);
}

TEST_F (AudioClips, AFailedRenderWaitsForARetry)
{
    openWith ({});
    juce::ValueTree v (IDs::CLIP);
    v.setProperty (IDs::type, "wave", nullptr).setProperty (IDs::length, 4.0, nullptr);

    juce::ReferenceCountedObjectPtr<RenderingClip> rendering (new RenderingClip (v, *track, edit->createNewProjectItemID(), 777));
    rendering->initialise();
    rendering->updateSourceFile();
    ASSERT_EQ (rendering->jobs.size(), 1);

    rendering->jobs[0]->finish (false);
    EXPECT_TRUE (rendering->hasRenderFailed());
    EXPECT_EQ (rendering->getCurrentRenderJob(), nullptr);

    rendering->startUpdateTimer();
    rendering->expediteUpdate();
    fervaline_test::pumpFor (100);     // fixed: no new job until the retry
    EXPECT_EQ (rendering->jobs.size(), 1);

    rendering->retryRender();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return rendering->jobs.size() == 2; }));

    // Cancelling tells the clip at once, as a failure.
    rendering->cancelCurrentRender();
    EXPECT_TRUE (rendering->jobs[1]->shouldExit());
    EXPECT_TRUE (rendering->hasRenderFailed());
    EXPECT_EQ (rendering->getCurrentRenderJob(), nullptr);
    EXPECT_FALSE (edit->getTempDirectory (false).getChildFile ("render_777.wav").exists());

    // New clip effects clear the failure too; a clip without proxies runs no updates.
    rendering->state.appendChild (juce::ValueTree (IDs::EFFECTS), nullptr);
    EXPECT_FALSE (rendering->hasRenderFailed());
    EXPECT_TRUE (rendering->isUpdatePending());

    rendering->setUsesProxy (false);
    EXPECT_FALSE (rendering->isUpdatePending());
    rendering->startUpdateTimer();
    EXPECT_FALSE (rendering->isUpdatePending());
}
