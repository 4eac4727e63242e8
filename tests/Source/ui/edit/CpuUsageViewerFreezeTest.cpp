/*
 * Checks that the CPU usage window can freeze and unfreeze tracks through its row menu, its
 * whole-edit button and its selected-tracks button. Each test makes a tone file, opens an edit
 * whose tracks play it through plug-ins, and then builds a CpuUsageViewer on that edit. A menu's
 * answer is queued before the click that opens it, while a button's click takes effect once the
 * message loop has run. Results are read from the tracks' freeze state first, then from the
 * viewer's texts and rows.
 */
#include "fervaline_engine/model/tracks/fervaline_FreezeTestSupport.h"

#include "ui/edit/CpuUsageViewer.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** The CPU usage window's row menu over a track that really renders: a sine clip through an
    EQ and a delay. */
class CpuUsageViewerFreezeTest  : public FreezeTest
{
protected:
    // The viewer is built on the edit, so it has to go before the base fixture clears up.
    void TearDown() override
    {
        viewer = nullptr;
        FreezeTest::TearDown();
    }

    // Matches the rows' item IDs against the plug-ins of track 1 only, and gives -1 when no row
    // fits. The tests look the row up afresh for each click, since the rows may change in between.
    int rowOfType (const juce::String& type)
    {
        auto& rows = viewer->getModel().getCurrentRows();

        for (int i = 0; i < rows.size(); ++i)
            for (auto* f : track (1)->getPluginList().getFilters())
                if (f->getID() == rows[i]->itemID && f->getPluginType() == type)
                    return i;

        return -1;
    }

    // Calls the table model directly with a made-up event, whose right-button modifier is what
    // marks it as a menu click.
    void rightClick (int row)
    {
        juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier,
                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, viewer.get(), viewer.get(), juce::Time(), {}, juce::Time(), 1, false);
        viewer->getModel().cellClicked (row, 2, e);
    }

    std::unique_ptr<CpuUsageViewer> viewer;
};

TEST_F (CpuUsageViewerFreezeTest, TheRowMenuFreezesUpToThePluginAndUnfreezes)
{
    const auto tone = makeTone ("tone.wav", 0.4, 441, 0.4f);
    openEditWith (trackXml (1, waveClip (tone, 0.0, 0.4) + "<FILTER type=\"4bandEq\"/><FILTER type=\"delay\"/><FILTER type=\"volume\"/>"));
    viewer = std::make_unique<CpuUsageViewer> (*edit);
    auto& t = *track (1);

    // Answers count the menu's items from 1: here 1 picks the freeze, and further down 2 picks the
    // unfreeze.
    services.addAnswer (1);
    rightClick (rowOfType ("4bandEq"));
    ASSERT_TRUE (t.isFrozen (fe::Track::individualFreeze)) << bubbles().joinIntoString ("; ");
    EXPECT_EQ (chainOf (t), "4bandEq*, freezePoint, delay, volume");
    // 0.4 s at 44100 samples a second is 17640 samples.
    EXPECT_EQ (readFloatHeader (t.getFreezeFile()), "44100 17640 2");

    // The frozen EQ's menu says that freezing again unfreezes what follows, and offers the unfreeze.
    viewer->update();
    auto texts = viewer->getModel().getRowMenuTexts (rowOfType ("4bandEq"));
    ASSERT_EQ (texts.size(), 2);
    EXPECT_EQ (texts[0], "Freeze track up to this plugin (Will unfreeze subsequent plugins)");
    EXPECT_EQ (texts[1], "Unfreeze track");

    services.addAnswer (2);
    rightClick (rowOfType ("4bandEq"));
    EXPECT_FALSE (t.isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (chainOf (t), "4bandEq, delay, volume");
}

TEST_F (CpuUsageViewerFreezeTest, FreezingTheEditLeavesTracksFedByOthers)
{
    const auto tone = makeTone ("tone.wav", 0.4, 441, 0.4f);
    const auto clip = waveClip (tone, 0.0, 0.4) + "<FILTER type=\"4bandEq\"/><FILTER type=\"volume\"/>";
    // Track 1 plays into track 2, which makes track 2 fed by another track, while track 3 stands
    // alone and can freeze.
    openEditWith (trackXml (1, clip, "track 2") + trackXml (2, "<FILTER type=\"volume\"/>") + trackXml (3, clip));
    viewer = std::make_unique<CpuUsageViewer> (*edit);
    ASSERT_TRUE (track (2)->isFedByOtherTrack());

    viewer->getFreezeEditButton().triggerClick();
    // triggerClick only posts the click, so the loop has to run before the result can be read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (track (3)->isFrozen (fe::Track::groupFreeze)) << bubbles().joinIntoString ("; ");
    EXPECT_FALSE (track (2)->isFrozen (fe::Track::groupFreeze));
    EXPECT_TRUE (viewer->isAnyTrackFrozen());
    EXPECT_EQ (viewer->getFreezeEditButton().getButtonText(), "Unfreeze Edit");

    viewer->getFreezeEditButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (track (3)->isFrozen (fe::Track::anyFreeze));
    EXPECT_FALSE (viewer->isAnyTrackFrozen());
}

TEST_F (CpuUsageViewerFreezeTest, TheSelectedTracksFreezeOnTheirOwnWhileGrouped)
{
    const auto tone = makeTone ("tone.wav", 0.4, 441, 0.4f);
    const auto clip = waveClip (tone, 0.0, 0.4) + "<FILTER type=\"4bandEq\"/><FILTER type=\"volume\"/>";
    openEditWith (trackXml (1, clip) + trackXml (2, clip));
    viewer = std::make_unique<CpuUsageViewer> (*edit);
    auto& table = viewer->getTable();

    viewer->getGroupByTrackButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // With the rows grouped by track, a row carries the track's ID and not a plug-in's, so
    // rowOfType can't find it.
    auto rowOfTrack = [this] (int id)
    {
        auto& rows = viewer->getModel().getCurrentRows();

        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->itemID == track (id)->itemID)
                return i;

        return -1;
    };

    table.selectRow (rowOfTrack (2));
    viewer->getFreezeSelectedButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // This button freezes the chosen track individually and leaves track 1 alone, unlike the group
    // freeze of the whole-edit button.
    EXPECT_TRUE (track (2)->isFrozen (fe::Track::individualFreeze)) << bubbles().joinIntoString ("; ");
    EXPECT_FALSE (track (1)->isFrozen (fe::Track::anyFreeze));
    viewer->update();
    EXPECT_EQ (viewer->getFreezeSelectedButton().getButtonText(), "Unfreeze Tracks");
    EXPECT_FALSE (viewer->getModel().getCurrentRows()[rowOfTrack (2)]->enabled) << "a frozen track's row is drawn disabled";

    viewer->getFreezeSelectedButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (track (2)->isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (viewer->getFreezeSelectedButton().getButtonText(), "Freeze Selected Tracks");
}

} // namespace fervaline_test
