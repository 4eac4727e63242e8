/*
 * Runs scripted jobs through the window content's task call, which blocks its caller while the
 * message loop keeps turning. Each observer is therefore posted with callAsync before that call
 * and runs in the middle of it. Where an observer has to see a running job, an atomic flag keeps
 * the job going until the observer has finished. The last two tests build the overlay directly on
 * a job that is never started, to check its name and its drawing.
 */
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/InterrupterComponent.h"
#include "ui/mainwindow/WindowManager.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "../support/ComponentTestHelpers.h"
#include "MainWindowTest.h"

#include "support/fervaline_LogCapture.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

using namespace fervaline_engine;

namespace
{
    /** A job whose every slice is a call of the test's function (true: run again). */
    struct ScriptedJob  : public ThreadPoolJobWithProgress
    {
        // The slice receives the job itself, so that a test's function can ask shouldExit()
        // without capturing the job.
        ScriptedJob (const juce::String& name, std::function<bool (ScriptedJob&)> s)
            : ThreadPoolJobWithProgress (name), slice (std::move (s)) {}

        JobStatus runJob() override     { return slice (*this) ? jobNeedsRunningAgain : jobHasFinished; }
        float getProgress() override    { return progress; }

        std::function<bool (ScriptedJob&)> slice;
        std::atomic<float> progress { 0.0f };
    };

    using TaskOverlayTest = fervaline_test::MainWindowTest;
}

//==============================================================================
TEST_F (TaskOverlayTest, AJobRunsToItsEndOnAThreadOfItsOwnBehindTheOverlay)
{
    // The flags start at the opposite of what is expected, so a job that never ran fails the test.
    // They are atomic because the job's thread writes or reads them; overlayUpWhileRunning stays
    // on the message thread and needs no such care.
    std::atomic<bool> flushesDenormals { false }, onMessageThread { true }, observed { false };
    bool overlayUpWhileRunning = false;
    std::atomic<int> slices { 0 };

    // It cannot end before the message loop has looked at the window.
    ScriptedJob job ("Counting", [&] (ScriptedJob&)
    {
        // The two bits are 0x8000 (flush-to-zero) and 0x0040 (denormals-are-zero). Comparing with
        // the full mask demands both; one alone gives false.
        flushesDenormals = (_mm_getcsr() & 0x8040) == 0x8040;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        // The count rises on every call, as it is evaluated first. If the window was observed
        // during slice 1, slices 1 and 2 return true and slice 3 returns false; if later, the job
        // goes on past three.
        return ++slices < 3 || ! observed.load();
    });

    // Seen from the message loop, which keeps running meanwhile.
    juce::MessageManager::callAsync ([&]
    {
        overlayUpWhileRunning = content->getInterrupter() != nullptr && content->getInterrupter()->isVisible()
                                 && content->getInterrupter()->getBounds() == content->getLocalBounds();
        // Set last, because it allows the job to end and the overlay to go.
        observed = true;
    });

    // The task thread inherits the message thread's state: clear it, so that the job must set it.
    const auto savedState = _mm_getcsr();
    _mm_setcsr (savedState & ~0x8040u);
    EXPECT_TRUE (content->runTaskWithProgressBar (job));
    // Read before the saved state is restored, otherwise the check would see the restored bits and
    // not what the task left behind.
    const auto stateAfter = _mm_getcsr();
    _mm_setcsr (savedState);

    EXPECT_EQ (stateAfter & 0x8040u, 0u) << "the message thread's own state is untouched";
    EXPECT_TRUE (overlayUpWhileRunning);
    EXPECT_GE (slices.load(), 3);
    EXPECT_TRUE (flushesDenormals) << "flush-to-zero and denormals-are-zero";
    EXPECT_FALSE (onMessageThread);
    EXPECT_EQ (content->getInterrupter(), nullptr) << "the overlay is gone afterwards";
    EXPECT_EQ (content->getCurrentTask(), nullptr);

}

TEST_F (TaskOverlayTest, WhileAJobRunsTheWindowRefusesToCloseAndFilesCannotBeDropped)
{
    std::atomic<bool> release { false };
    bool closeRefused = false, dropsRefused = false;

    ScriptedJob job ("Waiting", [&] (ScriptedJob&) { return ! release.load(); });

    juce::MessageManager::callAsync ([&]
    {
        // A false answer means that the window may not close.
        closeRefused = ! content->askUserToSaveIfNeeded();

        // Without an overlay dropsRefused keeps its false, and the test fails instead of crashing.
        if (auto* overlay = content->getInterrupter())
            dropsRefused = ! overlay->isInterestedInFileDrag ({ "/tmp/a.wav" });

        release = true;
    });

    EXPECT_TRUE (content->runTaskWithProgressBar (job));
    EXPECT_TRUE (closeRefused);
    EXPECT_TRUE (dropsRefused);

    // Control: with no task the window may close.
    EXPECT_TRUE (content->askUserToSaveIfNeeded());
}

TEST_F (TaskOverlayTest, CancelReturnsWithinItsBoundFromAJobThatIgnoresIt)
{
    std::atomic<bool> release { false };
    juce::uint32 cancelMs = 0;
    bool overlayStayedUp = false;

    ScriptedJob job ("Stubborn", [&] (ScriptedJob&) { return ! release.load(); });   // never checks shouldExit

    juce::MessageManager::callAsync ([&]
    {
        auto start = juce::Time::getMillisecondCounter();
        content->getInterrupter()->getCancelButton().triggerClick();
        // triggerClick() only posts the click, so messages have to be pumped inside this callback
        // for it to be handled. The time measured includes the cancel handler's wait for the job.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return job.shouldExit(); }));
        cancelMs = juce::Time::getMillisecondCounter() - start;

        // Taken before release is set, while the job is certainly still running.
        overlayStayedUp = content->getInterrupter() != nullptr && content->getCurrentTask() == &job;
        release = true;
    });

    EXPECT_FALSE (content->runTaskWithProgressBar (job)) << "a cancelled job did not finish";
    // The lower limit leaves 50 ms for timer inaccuracy, the upper one 3000 ms for a slow machine.
    EXPECT_GE (cancelMs, (juce::uint32) MainWindowContent::cancelTimeoutMs - 50) << "it did wait for the job";
    EXPECT_LT (cancelMs, (juce::uint32) MainWindowContent::cancelTimeoutMs + 3000) << "but not for ever";
    EXPECT_TRUE (overlayStayedUp) << "the overlay stays until the job ends";
    EXPECT_EQ (content->getInterrupter(), nullptr);
}

TEST_F (TaskOverlayTest, AJobThatListensIsCancelledAtOnce)
{
    // This job ends by itself once it is told to exit, so no release flag is needed.
    ScriptedJob job ("Polite", [] (ScriptedJob& j) { return ! j.shouldExit(); });
    juce::uint32 cancelMs = 0;

    juce::MessageManager::callAsync ([&]
    {
        auto start = juce::Time::getMillisecondCounter();
        // Called directly and not through the button, so the time is that of the cancel call
        // alone.
        content->cancelCurrentTask();
        cancelMs = juce::Time::getMillisecondCounter() - start;
    });

    // The last slice ends normally here, yet the result is false: a cancelled task does not count
    // as completed.
    EXPECT_FALSE (content->runTaskWithProgressBar (job));
    EXPECT_LT (cancelMs, (juce::uint32) MainWindowContent::cancelTimeoutMs) << "no wait for the full bound";
}

TEST_F (TaskOverlayTest, AJobThatThrowsEndsTheTaskAndIsLogged)
{
    fervaline_test::LogCapture log;
    // The return type is written out because a lambda that only throws would be deduced as void
    // and would not fit the slice's type.
    ScriptedJob job ("Faulty", [] (ScriptedJob&) -> bool { throw std::runtime_error ("broken slice"); });

    content->runTaskWithProgressBar (job);

    EXPECT_EQ (content->getInterrupter(), nullptr);
    EXPECT_EQ (content->getCurrentTask(), nullptr);
    // The line carries the job's name in quotes and the exception's own text.
    EXPECT_TRUE (log.contains ("*** ERROR: the task \"Faulty\" failed: broken slice")) << log.getLines().joinIntoString ("\n");
}

TEST_F (TaskOverlayTest, TheOverlayShowsTheJobsNewNameAtItsNextReading)
{
    ScriptedJob job ("First name", [] (ScriptedJob&) { return false; });
    // The overlay refers to the job, which is declared first and so is destroyed after it.
    InterrupterComponent overlay (job, *content);

    EXPECT_EQ (overlay.getShownJobName(), "First name");
    // At most 33 ms between readings, which is about 30 a second.
    EXPECT_LE (InterrupterComponent::refreshIntervalMs, 33);

    job.setName ("Second name");
    // No messages are pumped since the renaming, so the timer cannot have fired yet.
    EXPECT_EQ (overlay.getShownJobName(), "First name") << "read on the timer, not at once";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return overlay.getShownJobName() == "Second name"; }));
}

TEST_F (TaskOverlayTest, TheOverlayDarkensTheWindowAndDrawsItsPanelOpaque)
{
    ScriptedJob job ("Drawing", [] (ScriptedJob&) { return false; });
    InterrupterComponent overlay (job, *content);
    overlay.setBounds (0, 0, 400, 300);

    // The panel is centred across the 400 pixels: (400 - 200) / 2 = 100. The button is centred in
    // it, 100 + (200 - 100) / 2 = 150, and ends at 154 + 22 = 176, 4 pixels above the panel's
    // lower edge at 180.
    EXPECT_EQ (overlay.getPanelArea(), juce::Rectangle<int> (100, 135, 200, 45));
    EXPECT_EQ (overlay.getCancelButton().getBounds(), juce::Rectangle<int> (150, 154, 100, 22));

    auto image = fervaline_test::paintToImage (overlay);
    // This point is outside the panel, so it shows nothing but the darkening.
    auto corner = image.getPixelAt (5, 5);
    EXPECT_NEAR (corner.getFloatAlpha(), 0.8f, 0.01f) << "the scheme's dark at 0.8";
    // Both alphas are made equal, so that the colour is compared apart from the opacity checked
    // above.
    EXPECT_EQ (corner.withAlpha (1.0f), dark.withAlpha (1.0f));

    // Control: inside the panel its own colour lies over the darkening.
    auto inside = image.getPixelAt (110, 150);
    // The point lies within the panel but left of the button, which starts at x 150, so the
    // panel's own fill is what is measured.
    EXPECT_EQ (inside.getAlpha(), 255) << inside.toDisplayString (true);
}
