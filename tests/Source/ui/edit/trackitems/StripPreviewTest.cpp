/*
 * Steers the strip preview through the single PreviewManager and checks where the preview's own
 * transport stands, whether its arrow shows and when the preview goes. Each test first opens the
 * same one-clip layout, then acts on it by calling the manager directly or by mouse gestures on
 * the strip or its button bar. The manager is process-wide, so what one test leaves in it would
 * reach the next; teardown deletes it for that reason. Tests fetch the preview again after each
 * step that may have ended it.
 */
#include "AudioStripTestFixture.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/StripPreview.h"
#include "ui/edit/trackitems/StripComponentButtons.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** One audio clip "A" from 1 to 3 s over a sox sine, in an edit window. */
    class StripPreviewTest  : public fervaline_test::AudioStripTest
    {
    protected:
        void SetUp() override
        {
            AudioStripTest::SetUp();
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
        }

        void TearDown() override
        {
            // The manager has been given a plain pointer to a strip, so it goes before the base
            // fixture takes down what the strip belongs to.
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();
            AudioStripTest::TearDown();
        }

        AudioStripBase& openClip (const ProjectItem::Ptr& item)
        {
            // The two numbers are start and length, so the clip ends at 1.0 + 2.0 = 3.0 s; the
            // times in the tests are chosen around that.
            openRows (row ("t1", waveClip ("A", item, 1.0, 2.0)));
            auto* strip = stripNamed ("A");
            EXPECT_NE (strip, nullptr);
            return *strip;
        }

        static PreviewManager& previews()       { return *PreviewManager::getInstance(); }
    };
}

TEST_F (StripPreviewTest, ADragPreviewsUpToTenMillisecondsPastTheClipsEnd)
{
    auto& strip = openClip (makeSine ("sine"));
    previews().setStripToPreview (&strip);
    auto* preview = previews().getStripPreview();
    ASSERT_NE (preview, nullptr);
    ASSERT_NE (preview->getTransport(), nullptr);

    // Times outside the window stop the preview where it stood and take the arrow away.
    struct Case { double time; bool previews; };
    // With the end at 3.0 s the limit is 3.01: 3.005 still previews, 3.02 doesn't. The start has
    // no such margin, so 0.99 is refused. 1.5 follows a refused time to show that a stopped
    // preview can start again.
    const Case cases[] = { { 2.0, true }, { 3.005, true }, { 3.02, false }, { 1.5, true }, { 0.99, false } };
    double lastPreviewed = 0.0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        previews().startPreviewAt (c.time);

        // Refused times leave this alone, so 3.02 expects the transport still at 3.005, and 0.99
        // expects it at 1.5.
        if (c.previews)
            lastPreviewed = c.time;

        EXPECT_NEAR (preview->getTransport()->getPosition(), lastPreviewed, 0.001);
        EXPECT_EQ (preview->getArrow() != nullptr, c.previews);
    }

    // The arrow stands over the strip at the play position, on the window.
    previews().startPreviewAt (2.0);
    auto* arrow = preview->getArrow();
    ASSERT_NE (arrow, nullptr);
    EXPECT_EQ (arrow->getParentComponent(), strip.getTopLevelComponent());
    // The arrow is a child of the window, so the strip's bounds and the time's x are converted to
    // window coordinates before they are compared.
    auto stripInWindow = strip.getTopLevelComponent()->getLocalArea (&strip, strip.getLocalBounds());
    auto timeX = strip.getTopLevelComponent()->getLocalPoint (&strip, pointAt (strip, 2.0)).x;
    EXPECT_NEAR (arrow->getArrowArea().getX(), timeX, 1.0f);
    EXPECT_EQ ((int) arrow->getArrowArea().getY(), stripInWindow.getY());
}

TEST_F (StripPreviewTest, ADoubleClickDragAuditionsAndMovingTheCursorAfterwardsEndsIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("a display for a showing window");

    auto& strip = openClip (makeSine ("sine"));

    // A strip that isn't showing ends its preview on the first tick after the release.
    window->addToDesktop (0);
    window->setVisible (true);
    ASSERT_TRUE (strip.isShowing());
    fervaline_test::MouseDriver mouse (strip, &services);

    // The click count has to be set before the press, since the press is what starts the audition.
    mouse.setNumberOfClicks (2);
    mouse.down (pointAt (strip, 1.5));
    ASSERT_EQ (previews().getPreviewedStrip(), &strip);
    mouse.drag (pointAt (strip, 2.5));
    EXPECT_NEAR (previews().getStripPreview()->getTransport()->getPosition(), 2.5, 0.01);
    EXPECT_NEAR (edit->getTransport().getPosition(), 0.0, 0.001) << "the Edit's own transport stays put";

    mouse.up (pointAt (strip, 2.5));
    ASSERT_NE (previews().getStripPreview(), nullptr);
    EXPECT_TRUE (previews().getStripPreview()->isFollowingPlayback()) << "it plays on after the release";

    // The control: a stray tick over the strip keeps it.
    previews().getStripPreview()->timerCallback();
    // Without this check the wait below would also pass for a preview that ends on any tick.
    ASSERT_NE (previews().getStripPreview(), nullptr);

    window->getEditViewState().cursorPosition = 0.25;
    EXPECT_TRUE (fervaline_test::pumpUntil ([] { return previews().getStripPreview() == nullptr; }));

    // Played on past the strip's end, the arrow leaves it and the preview goes.
    mouse.setNumberOfClicks (2);
    mouse.down (pointAt (strip, 2.0));
    mouse.up (pointAt (strip, 2.0));
    ASSERT_NE (previews().getStripPreview(), nullptr);
    // Moving the transport directly gets past the end without waiting for playback; startPreviewAt
    // would refuse 3.5.
    previews().getStripPreview()->getTransport()->setCurrentPosition (3.5, false, false);
    previews().getStripPreview()->timerCallback();
    EXPECT_EQ (previews().getStripPreview(), nullptr);
}

TEST_F (StripPreviewTest, AClipWhoseFileCannotPlayGivesNoStripPreview)
{
    auto textFile = project->getDirectory().getChildFile ("text.wav");
    // The file exists and is named as a wave, but holds no audio, so the clip gets a strip and
    // only the preview fails.
    textFile.replaceWithText ("not audio at all");
    auto& strip = openClip (project->createNewItem (textFile, "wave", "text", {}, 5, false));

    previews().setStripToPreview (&strip);
    EXPECT_EQ (previews().getStripPreview(), nullptr);
    previews().startPreviewAt (1.5);  // nothing to forward to
}

// With "Audible trimming" on, dragging a clip's start plays the clip from where the start is
// dragged to, until the release; with it off, or when stretching, a drag plays nothing.
TEST_F (StripPreviewTest, AudibleTrimmingPlaysTheClipFromItsDraggedStartUntilTheRelease)
{
    auto& strip = openClip (makeSine ("sine"));
    strip.showButtons();
    auto* bar = dynamic_cast<StripComponentButtons*> (strip.getButtons());
    ASSERT_NE (bar, nullptr);
    auto& lane = *strip.getLane();
    // The conversion runs on each call, so a point stays tied to its time in the lane even if the
    // bar has moved with the clip's start.
    auto barPoint = [&] (double t) { return bar->getLocalPoint (&lane, juce::Point<float> ((float) lane.timeToX (t), 5.0f)); };

    struct Case { bool option; bool stretch; bool previews; };
    // The last case has the option on, so stretching alone must keep it silent.
    const Case cases[] = { { true, false, true }, { false, false, false }, { true, true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("option ") + (c.option ? "on" : "off") + (c.stretch ? ", stretching" : ""));
        services.setUserSetting ("audibleTrim", c.option);
        fervaline_test::MouseDriver mouse (*bar, &services);
        mouse.down (barPoint (1.05));
        bar->startDrag (mouse.makeEvent (barPoint (1.05)), DragClipsOperation::plainStart, c.stretch);
        mouse.drag (barPoint (1.55));

        auto* preview = previews().getStripPreview();
        ASSERT_EQ (preview != nullptr && previews().getPreviewedStrip() == &strip, c.previews);

        if (c.previews)
        {
            // The start moves by the dragged distance, not to the mouse: 1.0 + (1.55 - 1.05) =
            // 1.5.
            EXPECT_NEAR (clipNamed ("A")->getStart(), 1.5, 0.02);
            EXPECT_NEAR (preview->getTransport()->getPosition(), clipNamed ("A")->getStart(), 0.01);
        }

        mouse.up (barPoint (1.55));
        EXPECT_EQ (previews().getStripPreview(), nullptr);
        // Puts the start back at 1.0, so the next case's press at 1.05 meets the same layout.
        edit->undo();
    }
}
