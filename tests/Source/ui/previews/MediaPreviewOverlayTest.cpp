/*
 * Drives the preview overlay of a media item with simulated mouse presses and direct timer calls,
 * then reads back the player's position, the marker and the drawn pixels. The views are laid out
 * at 100 pixels a second, so an x position divided by 100 is the expected time. One test goes
 * through the whole window instead: selecting an item brings up its preview row, whose button
 * starts the overlay's player. The last test needs no project and checks the geometry and painting
 * of the strip preview's arrow alone.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "ui/ColourVariables.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/StripPreview.h"
#include "ui/workspace/MediaListComponent.h"
#include "ui/workspace/MediaPreviewComponent.h"
#include "ui/propertypanels/ProjectItemSelectableClass.h"
#include "ui/workspace/MediaPreviewOverlayComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using Arrow = PreviewManager::StripPreview::ArrowComponent;

namespace
{
    /** A project of the Projects tab holding a sox tone of 4 s as an item. */
    class MediaPreviewOverlayTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        void SetUp() override
        {
            ProjectsTabTest::SetUp();

            // A skip in the base class set-up returns only from that function, so without this
            // check the code below would go on without what the base prepares.
            if (IsSkipped())
                return;

            // In place before an overlay can load, so that preview Edits can get their
            // PreviewVolumeFilter.
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
            ProjectItemSelectableClass::registerWith (selectableClasses);
            auto* projects = ProjectManager::getInstance();
            project = projects->addProjectToFolder (makeUnlistedProject ("Sounds"), true, -1, projects->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);

            auto file = project->getDirectory().getChildFile ("tone.wav");
            // Mono, 4 s long: the length the overlays with a view of 0 to 4 s rely on.
            ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "16", file.getFullPathName(),
                                                   "synth", "4", "sine", "440" }));
            tone = project->createNewItem (file, "wave", "tone", {}, 2, false);
            ASSERT_NE (tone, nullptr);
        }

        // The item and the project are released first, so these references do not outlive the
        // project manager's state that the base class tears down. The two preview singletons
        // follow, for the next test to start with fresh ones.
        void TearDown() override
        {
            tone = nullptr;
            project = nullptr;
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();
            ProjectsTabTest::TearDown();
        }

        Project::Ptr project;
        ProjectItem::Ptr tone;
        SelectableClass::Registrations selectableClasses;     // as the application's start-up makes them
    };
}

TEST_F (MediaPreviewOverlayTest, PressAndDragScrubWithoutLoadingAndTheReleaseLoadsOncePlayingFromThere)
{
    // 400 pixels over 0 .. 4 s: 100 pixels a second; playable from 1 s on.
    MediaPreviewOverlayComponent overlay (tone, nullptr, 0.0, 4.0);
    overlay.setBounds (0, 0, 400, 40);
    overlay.setPlayRange (1.0, 4.0);
    fervaline_test::MouseDriver mouse (overlay, &services);

    // 2.5 s, then 3.0 s after the drag. Both lie inside the play range, so the range cannot be the
    // reason that nothing is loaded.
    mouse.down ({ 250.0f, 20.0f });
    mouse.drag ({ 300.0f, 20.0f });
    EXPECT_EQ (overlay.getPlayer().getPreviewEdit(), nullptr) << "nothing loads while the mouse is down";

    // Released left of the play range: it starts from the range's lowest time.
    mouse.up ({ 50.0f, 20.0f });
    auto* preview = overlay.getPlayer().getPreviewEdit();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (overlay.getFile(), tone->getSourceFile());
    // x = 50 is 0.5 s, below the range's start, so it is raised to 1.0.
    EXPECT_NEAR (overlay.getPlayer().getPosition(), 1.0, 0.02);

    // A second press moves the loaded preview to the unlimited time under the mouse; the
    // release plays without loading again.
    mouse.down ({ 50.0f, 20.0f });
    EXPECT_NEAR (overlay.getPlayer().getPosition(), 0.5, 0.02);
    mouse.up ({ 200.0f, 20.0f });
    // The same pointer as after the first release: the preview Edit was kept and not built anew.
    EXPECT_EQ (overlay.getPlayer().getPreviewEdit(), preview);
    EXPECT_NEAR (overlay.getPlayer().getPosition(), 2.0, 0.02);

    // Called directly so that the marker catches up with the player now, without waiting for the
    // timer to fire.
    overlay.timerCallback();
    EXPECT_NEAR (overlay.getMarkerPosition(), overlay.getPlayer().getPosition(), 0.05);
}

TEST_F (MediaPreviewOverlayTest, PassingTheViewEndUnloadsThePreviewAndTheMarkerGoes)
{
    // Only the first 2 s are shown.
    MediaPreviewOverlayComponent overlay (tone, nullptr, 0.0, 2.0);
    overlay.setBounds (0, 0, 200, 40);
    overlay.startPreview();
    ASSERT_NE (overlay.getPlayer().getPreviewEdit(), nullptr);
    EXPECT_EQ (overlay.getMarkerPosition(), 0.0);

    // Past the view's end at 2 s but well inside the 4 s tone, so the unload comes from the view
    // and not from the end of the file.
    overlay.getPlayer().setPosition (2.5);
    overlay.timerCallback();
    EXPECT_EQ (overlay.getPlayer().getPreviewEdit(), nullptr);
    // The marker may go later than the preview, so messages are pumped until its position turns
    // negative, which stands for no marker.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return overlay.getMarkerPosition() < 0.0; }));

    // The owner's button: start, then stop.
    overlay.togglePlayback();
    // The preview was unloaded above, so this toggle is a start.
    EXPECT_NE (overlay.getPlayer().getPreviewEdit(), nullptr);
}

TEST_F (MediaPreviewOverlayTest, TheMarkerAndTheHighlightBandAreDrawnWhereTheirTimesFall)
{
    MediaPreviewOverlayComponent overlay (tone, nullptr, 0.0, 4.0);
    overlay.setBounds (0, 0, 400, 40);
    fervaline_test::MouseDriver mouse (overlay, &services);

    // A shift-press sets an empty highlight: nothing red.
    mouse.down ({ 100.0f, 20.0f }, juce::ModifierKeys::shiftModifier);
    mouse.up ({ 100.0f, 20.0f });
    // x = 100 sets both ends to the same time, 1 s, which makes the range empty.
    EXPECT_EQ (overlay.getHighlightStart(), overlay.getHighlightEnd());
    overlay.getPlayer().setPosition (3.0);
    overlay.timerCallback();

    {
        auto probe = fervaline_test::PixelProbe::ofComponent (overlay);
        EXPECT_TRUE (probe.hasColourAt (300, 20, glow.withAlpha (0.8f), 40)) << "the marker at 3 s";
        // 1.5 s lies inside the band that is set further down; finding it untouched now shows that
        // the red seen later comes from that band.
        EXPECT_TRUE (probe.isUntouchedAt (150, 20));
        EXPECT_TRUE (probe.isUntouchedAt (100, 20)) << "no band for an empty highlight";
    }

    // The ends are given in reverse order, and the band must still cover 1 s to 2 s, which is x =
    // 100 to 200. So 150 is inside it and 250 is outside.
    overlay.setHighlightRange (2.0, 1.0);
    auto probe = fervaline_test::PixelProbe::ofComponent (overlay);
    EXPECT_TRUE (probe.hasColourAt (150, 20, juce::Colours::red.withAlpha (0.3f), 10));
    EXPECT_TRUE (probe.isUntouchedAt (250, 20));
}

TEST_F (MediaPreviewOverlayTest, SelectingAnAudioItemShowsItsPreviewRowInTheTabsPanelAndItsButtonPlays)
{
    auto& media = *content->getProjectTab()->getMediaList();
    // The workspace, the project and the window must all be showing before the selection, because
    // isShowing is true only when the parents are visible too.
    content->showWorkspace();
    ASSERT_TRUE (projectList().selectProject (*project));
    window->setVisible (true);

    // The preview row of the item the tab's panel shows, if any.
    auto findRow = [&]() -> MediaPreviewComponent*
    {
        // A std::function with its type written out, since the lambda calls itself by name. It
        // searches depth first and returns the first row found, or null when the whole tree has
        // none.
        std::function<MediaPreviewComponent* (juce::Component&)> find = [&] (juce::Component& c) -> MediaPreviewComponent*
        {
            if (auto* row = dynamic_cast<MediaPreviewComponent*> (&c))
                return row;

            for (auto* child : c.getChildren())
                if (auto* row = find (*child))
                    return row;

            return nullptr;
        };

        return find (*content->getProjectTab());
    };

    media.selectItemWithID (tone->getID());
    // The row is looked up afresh on each poll, so no pointer is kept to a component that the
    // panel may replace while it follows the selection.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto* r = findRow(); return r != nullptr && r->getItem() == tone; }));
    auto* row = findRow();
    EXPECT_TRUE (row->isShowing());
    ASSERT_NE (row->getOverlay(), nullptr);

    // The play button starts the preview of the item's file.
    row->getPlayButton()->triggerClick();
    // triggerClick only posts the click, so the preview can appear no sooner than the messages are
    // handled.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return row->getOverlay()->getPlayer().getPreviewEdit() != nullptr; }));
    EXPECT_EQ (row->getOverlay()->getPlayer().getCurrentFile(), tone->getSourceFile());

    // An Edit (the project's first item) gets no preview row.
    media.selectItemWithID (project->getProjectItemAt (0)->getID());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findRow() == nullptr; }));
}

//==============================================================================
TEST (StripPreviewArrow, TwoWhiteTrianglesPointAtTheLineFromTopAndBottom)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    Arrow arrow;
    parent.addAndMakeVisible (arrow);

    // A line at x = 50 from y = 20 to 80: the bounds grow by 8 + 1 sideways and 12 + 1 up and down.
    arrow.setArrowArea ({ 50.0f, 20.0f, 1.0f, 60.0f });
    // Left 50 - 9 = 41 and width 1 + 18 = 19; top 20 - 13 = 7 and height 60 + 26 = 86.
    EXPECT_EQ (arrow.getBounds(), juce::Rectangle<int> (41, 7, 19, 86));

    auto probe = fervaline_test::PixelProbe::ofComponent (arrow);
    // The probe counts from the component's own corner: 50 - 41 = 9, the middle of its 19 columns.
    const int x = 50 - arrow.getX();
    const auto white = juce::Colours::white.withAlpha (0.9f);
    EXPECT_TRUE (probe.hasColourAt (x, 3, white, 40)) << "inside the top triangle";
    // 86 - 4 = 82, the mirror image of row 3 above.
    EXPECT_TRUE (probe.hasColourAt (x, arrow.getHeight() - 4, white, 40)) << "inside the bottom triangle";
    EXPECT_TRUE (probe.isUntouchedAt (x, arrow.getHeight() / 2)) << "nothing between them";
    EXPECT_TRUE (probe.isUntouchedAt (1, 10)) << "beside the tip";
}
