/*
 * Runs FilePreviewPlayer through load, position, loop and unload, with real files that sox writes
 * and real Edits, but without mouse input or a sound device. A load builds a preview Edit inside
 * the player; the checks read that Edit's tempo, master filters and level measurer to see what it
 * took over from the window's Edit. The players also share state through the PreviewManager
 * singleton and the user settings, so the fixture deletes the singletons after each test. Change
 * messages arrive asynchronously, which is why pending messages are delivered before a count is
 * read.
 */
#include "../support/WindowTest.h"
#include "ui/FilePreviewPlayer.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/playback/fervaline_SharedLevelMeasurer.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    class FilePreviewPlayerTest  : public fervaline_test::WindowTest
    {
    protected:
        // Runs after the base class set-up and before a preview is loaded: the level test expects
        // a PreviewVolumeFilter at the head of the preview's master list, and this creator is what
        // can make one.
        void SetUp() override
        {
            WindowTest::SetUp();
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
        }

        // Both singletons go before the base class tears down, so that slot levels and registered
        // previews of one test cannot reach the next.
        void TearDown() override
        {
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();
            WindowTest::TearDown();
        }

        // Writes a stereo 16-bit 440 Hz tone into the test's own folder. A sox failure is recorded
        // without ending the test, so the file returned may then not exist and the load that
        // follows fails as well.
        juce::File writeSine (const juce::String& name, double seconds)
        {
            auto f = appDataFolder.getChildFile (name);
            EXPECT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", f.getFullPathName(),
                                                   "synth", juce::String (seconds), "sine", "440" }));
            return f;
        }

        static double firstTempo (Edit& e)     { return e.getTempoSequence().getTempo (0)->getBpm(); }

        // A ChangeBroadcaster merges several changes into one later callback, so the count tells
        // whether listeners were told, not how many changes there were. The tests therefore
        // compare it with 0 and not with an exact number.
        struct ChangeCounter  : public juce::ChangeListener
        {
            void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++count; }
            int count = 0;
        };
    };
}

TEST_F (FilePreviewPlayerTest, AFileNoFormatReadsLeavesThePlayerEmptyAndSilent)
{
    // Three ways for a load to fail: text under an audio extension, a file of zero bytes, and a
    // path where nothing exists.
    auto notAudio = appDataFolder.getChildFile ("noise.wav");
    notAudio.replaceWithText ("not audio at all");
    auto empty = appDataFolder.getChildFile ("empty.wav");
    empty.create();

    FilePreviewPlayer player;
    ChangeCounter changes;
    player.addChangeListener (&changes);

    for (auto& f : { notAudio, empty, appDataFolder.getChildFile ("missing.wav") })
    {
        SCOPED_TRACE (f.getFileName());
        player.loadFile (f, false, nullptr, 0);
        EXPECT_EQ (player.getPreviewEdit(), nullptr);
        EXPECT_EQ (player.getCurrentFile(), juce::File());
        EXPECT_EQ (player.getProportion(), 0.0);
        EXPECT_FALSE (player.isPlaying());
    }

    // Without this the count would be 0 merely because a posted message had not arrived yet.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (changes.count, 0);
    // The counter is declared after the player and so is destroyed before it; removing it here
    // keeps the player from holding a pointer to a dead listener.
    player.removeChangeListener (&changes);
}

TEST_F (FilePreviewPlayerTest, ALoadedFilePlaysAtItsSlotsLevelOnTheMeterOfTheEditItMatches)
{
    auto tone = writeSine ("tone.wav", 1.0);
    auto windowEdit = Edit::createSingleTrackEdit();
    // Shows that the window's Edit starts without a measurer, so the one found further down must
    // have come with the load.
    ASSERT_EQ (windowEdit->getSharedLevelMeasurer(), nullptr);

    FilePreviewPlayer player;
    ChangeCounter changes;
    player.addChangeListener (&changes);
    player.loadFile (tone, false, windowEdit.get(), 2);

    auto* preview = player.getPreviewEdit();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (player.getCurrentFile(), tone);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_GT (changes.count, 0);

    auto* head = dynamic_cast<PreviewVolumeFilter*> (preview->getMasterPluginList().getFilters().getFirst());
    // The cast gives null for a filter of another type, so this checks the head's type as well as
    // its presence.
    ASSERT_NE (head, nullptr);
    EXPECT_EQ (head->getPreviewSlot(), 2);
    EXPECT_NEAR (preview->getMasterVolumeFilter()->getVolumeDb(), 0.0f, 0.01) << "no headroom taken off a preview";

    // The window's Edit got a meter, and the preview feeds that one.
    ASSERT_NE (windowEdit->getSharedLevelMeasurer(), nullptr);
    EXPECT_EQ (preview->getSharedLevelMeasurer(), windowEdit->getSharedLevelMeasurer());

    // Positions by proportion stop at the loop end; the proportion never passes 1.
    player.setPositionAsProportion (0.5);
    // The tone lasts 1 s, so 0.5 falls at 0.5 s, and the 3.0 below would be 3 s but stops at 1 s.
    EXPECT_NEAR (player.getPosition(), 0.5, 0.01);
    player.setPositionAsProportion (3.0);
    EXPECT_NEAR (player.getPosition(), 1.0, 0.01);
    player.setPosition (5.0);
    EXPECT_EQ (player.getProportion(), 1.0);

    player.setLooping (true);
    EXPECT_TRUE (player.isLooping());

    // The load has already been counted; starting again from 0 keeps it out of the check after the
    // unload.
    changes.count = 0;
    player.unloadFile();
    EXPECT_EQ (player.getPreviewEdit(), nullptr);
    EXPECT_EQ (player.getCurrentFile(), juce::File());
    EXPECT_EQ (player.getProportion(), 0.0);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_GT (changes.count, 0) << "listeners hear of the unload";
    player.removeChangeListener (&changes);
}

TEST_F (FilePreviewPlayerTest, ASecondPreviewFollowsTheFirstPreviewWhenSyncedAndNothingInModeZero)
{
    // The window's Edit at 100 bpm; the first preview is moved to 90 after loading; a preview
    // that follows nothing keeps the new Edit's 120.
    struct Case { const char* name; bool synced; int mode; double secondTempo; int syncedEdits; };
    const Case cases[] = {
        { "synced: follows the first preview",   true,  3, 90.0,  2 },
        { "not synced: follows the window",      false, 3, 100.0, 0 },
        { "mode 0: follows nothing, still joins", true, 0, 120.0, 2 },
    };

    auto a = writeSine ("a.wav", 1.0), b = writeSine ("b.wav", 1.0);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both settings are in place before the first load, since each load is expected to go by
        // them.
        GlobalFunctions::setUserSetting (SettingKeys::loopPreviewsSynced, c.synced);
        GlobalFunctions::setUserSetting (SettingKeys::loopPreviewMode, c.mode);

        // A new Edit and two new players for each case, so no tempo carries over. The players are
        // declared after the Edit and are therefore destroyed before it.
        auto windowEdit = Edit::createSingleTrackEdit();
        windowEdit->getTempoSequence().getTempo (0)->setBpm (100.0);

        FilePreviewPlayer first, second;
        first.loadFile (a, true, windowEdit.get(), 0);
        ASSERT_NE (first.getPreviewEdit(), nullptr);
        // 90 differs from the window's 100 and a new Edit's 120, so the second preview's tempo
        // tells which of the three it was taken from.
        first.getPreviewEdit()->getTempoSequence().getTempo (0)->setBpm (90.0);

        second.loadFile (b, true, windowEdit.get(), 0);
        ASSERT_NE (second.getPreviewEdit(), nullptr);
        EXPECT_NEAR (firstTempo (*second.getPreviewEdit()), c.secondTempo, 0.001);

        // Bound as a reference, so the same variable shows the list shrinking as the players
        // unload.
        auto& synced = PreviewManager::getInstance()->getSyncedEdits();
        EXPECT_EQ (synced.size(), c.syncedEdits);

        // An unloaded preview leaves the list whatever the setting says.
        GlobalFunctions::setUserSetting (SettingKeys::loopPreviewsSynced, false);
        first.unloadFile();
        EXPECT_FALSE (synced.contains (first.getPreviewEdit()));
        // With 2 synced Edits one is left; with none, 0 - 1 is raised to 0.
        EXPECT_EQ (synced.size(), juce::jmax (0, c.syncedEdits - 1));
        second.unloadFile();
        EXPECT_TRUE (synced.isEmpty());
    }
}

TEST_F (FilePreviewPlayerTest, StopAllUnloadsEveryPlayerAndAPlayerOutlivingTheManagerDoesNotBringItBack)
{
    auto tone = writeSine ("tone.wav", 1.0);

    {
        auto player = std::make_unique<FilePreviewPlayer>();
        FilePreviewPlayer other;
        player->loadFile (tone, false, nullptr, 0);
        other.loadFile (tone, false, nullptr, 0);
        ASSERT_NE (player->getPreviewEdit(), nullptr);

        PreviewManager::getInstance()->stopAllPreviews();
        EXPECT_EQ (player->getPreviewEdit(), nullptr);
        EXPECT_EQ (other.getPreviewEdit(), nullptr);

        // stopAllPreviews left both players empty, so one is loaded again to give the manager's
        // deletion a preview to stop.
        player->loadFile (tone, false, nullptr, 0);
        // Both players are still alive here. They are destroyed at the closing brace, with the
        // manager already gone, and their destructors must not create it again.
        PreviewManager::deleteInstance();
        EXPECT_EQ (player->getPreviewEdit(), nullptr) << "shut-down stops the previews";
    }

    // getInstance would create the manager and hide the very thing being checked.
    EXPECT_EQ (PreviewManager::getInstanceWithoutCreating(), nullptr);
}
