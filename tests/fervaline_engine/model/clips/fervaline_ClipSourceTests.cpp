/*
 * Checks how a wave clip's source is tied to project items: which ID and file the clip reports
 * after a change, when an item is created, repointed or renamed, and what a new clip takes from
 * its source. Each test starts from one fixture, which makes a project, an item for take.wav and
 * an Edit whose single clip names that item by ID. The tests act through the clip or its track,
 * then compare clip, item and project, since one call can change all three.
 */
#include "../../project/fervaline_ProjectTestFixture.h"
#include "fervaline_LoopWaveFile.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    /** An Edit of one wave clip in a listed project, the clip's source item made in that project. */
    class ClipSources  : public fervaline_test::ProjectTest
    {
    protected:
        void SetUp() override
        {
            ProjectTest::SetUp();
            SelectableUpdateTimer::getInstance();

            project = makeListedProject ("Sources");
            original = makeFile (project->getDirectory().getChildFile ("take.wav"));
            originalItem = project->createNewItem (original, "wave", "take", {}, 5, false);
            ASSERT_NE (originalItem, nullptr);

            // The item has to exist before this text is written, because the clip is tied to it
            // only by the ID in its source attribute.
            auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
            editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"take\" start=\"0\" length=\"2\" "
                                      "mediaId=\"1/2\" source=\"" + originalItem->getID().toString() + "\"/></TRACK></EDIT>");

            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);

            // The list can hold tracks that are not clip tracks, hence the cast, and clip tracks
            // that are empty, hence the size check before the first clip is taken.
            for (auto* t : collectAllTracks (*edit))
                if (auto* ct = dynamic_cast<ClipTrack*> (t))
                    if (ct->getClips().size() > 0)
                        clip = ct->getClips()[0];

            ASSERT_NE (clip, nullptr);
        }

        // Teardown runs in reverse: the raw clip pointer is cleared, then the Edit that holds the
        // clip goes, and only then the item and project it refers to. The base class comes last.
        void TearDown() override
        {
            clip = nullptr;
            edit = nullptr;
            originalItem = nullptr;
            project = nullptr;
            ProjectTest::TearDown();
        }

        Project::Ptr project;
        juce::File original;
        ProjectItem::Ptr originalItem;
        std::unique_ptr<Edit> edit;
        // Borrowed from the Edit, so it is valid only while the Edit lives and something there
        // still holds the clip.
        Clip* clip = nullptr;
    };
}

TEST_F (ClipSources, ANewFileBecomesAnItemOfTheEditsProject)
{
    ASSERT_EQ (clip->getSourceFile(), original);

    auto other = makeFile (project->getDirectory().getChildFile ("other take.wav"));
    // Passing true lets the project change. take.wav still exists, so its item is left alone and a
    // second one is made, named after the file without its extension.
    clip->setSourceFile (other, true);

    EXPECT_EQ (clip->getSourceFile(), other);
    EXPECT_NE (clip->getSourceID(), originalItem->getID());
    auto newItem = project->getProjectItemForFile (other);
    ASSERT_NE (newItem, nullptr);
    EXPECT_EQ (clip->getSourceID(), newItem->getID());
    EXPECT_EQ (newItem->getName(), "other take");
    EXPECT_EQ (originalItem->getSourceFile(), original);
}

TEST_F (ClipSources, AnItemWhoseFileHasGoneIsPointedAtTheNewFile)
{
    // Deleting the file first is what changes the outcome: the same call now keeps the clip's
    // source ID and gives the existing item the new path.
    ASSERT_TRUE (original.deleteFile());
    auto found = makeFile (project->getDirectory().getChildFile ("found.wav"));

    clip->setSourceFile (found, true);

    EXPECT_EQ (clip->getSourceID(), originalItem->getID());
    EXPECT_EQ (originalItem->getSourceFile(), found);
    EXPECT_EQ (clip->getSourceFile(), found);
}

TEST_F (ClipSources, WithoutUpdatingOnlyAKnownItemIsTaken)
{
    auto unknown = makeFile (project->getDirectory().getChildFile ("unknown.wav"));
    // With false the clip still switches to the file, but its ID goes on naming the old item and
    // the project gains none, so file and ID disagree here.
    clip->setSourceFile (unknown, false);
    EXPECT_EQ (clip->getSourceFile(), unknown);
    EXPECT_EQ (clip->getSourceID(), originalItem->getID());
    EXPECT_EQ (project->getProjectItemForFile (unknown), nullptr);

    auto known = makeFile (project->getDirectory().getChildFile ("known.wav"));
    auto knownItem = project->createNewItem (known, "wave", "known", {}, 5, false);
    // The same flag with a file that already has an item: the ID moves to that item, as nothing in
    // the project has to be created.
    clip->setSourceFile (known, false);
    EXPECT_EQ (clip->getSourceID(), knownItem->getID());
}

TEST_F (ClipSources, RenamingRenamesTheSourceOnlyWhenTheUserAsks)
{
    clip->setName ("Verse");
    EXPECT_EQ (originalItem->getName(), "take");

    // This is a user setting rather than part of the Edit, so it is put back to false at the end
    // to keep it from leaking into other tests.
    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::renameClipRenamesSource, true);
    clip->setName ("Chorus");
    EXPECT_EQ (originalItem->getName(), "Chorus");
    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::renameClipRenamesSource, false);
}

TEST_F (ClipSources, ATrackKnowsWhichFilesItsAudioClipsPlay)
{
    // Fetched before the clip is removed, since the clip is the only route to the track here and
    // the last check still needs it.
    auto* track = clip->getClipTrack();
    EXPECT_TRUE (track->hasAudioClipUsingFile (AudioFile (original)));
    EXPECT_FALSE (track->hasAudioClipUsingFile (AudioFile (original.getSiblingFile ("other.wav"))));
    EXPECT_FALSE (track->hasAudioClipUsingFile (AudioFile()));

    clip->removeFromParentTrack();
    EXPECT_FALSE (track->hasAudioClipUsingFile (AudioFile (original)));
}

TEST_F (ClipSources, ANewClipOfALoopFollowsTheTempoForItsBeats)
{
    auto loopFile = project->getDirectory().getChildFile ("loop.wav");
    ASSERT_TRUE (fervaline_test::writeLoopWaveFile (loopFile, 4, 100.0, 44100));

    auto loopItem = project->createNewItem (loopFile, "wave", "loop", {}, 5, false);
    ASSERT_NE (loopItem, nullptr);

    auto* track = clip->getClipTrack();
    // The 3.0 is the length asked for. The item's loop data overrides it: 16 beats at 120 bpm last
    // 16 * 60 / 120 = 8 seconds, and the 100 bpm written to the file plays no part.
    auto* made = track->insertNewClip ("loop", TrackItem::Type::wave, false, false, {}, edit->createNewProjectItemID(),
                                       10.0, 3.0, 0.0, loopItem->getID());
    ASSERT_NE (made, nullptr);

    // 16 beats at the Edit's 120 bpm, whatever length was asked for.
    EXPECT_DOUBLE_EQ (made->getLength(), 8.0);
    EXPECT_TRUE ((bool) made->state[IDs::autoTempo]);
    EXPECT_TRUE ((bool) made->state[IDs::autoPitch]);
    EXPECT_TRUE ((bool) made->state[IDs::stretchMode]);
    EXPECT_EQ ((int) made->state[IDs::elastiqueMode], 6);
    EXPECT_EQ ((int) made->state[IDs::sync], 0);
    EXPECT_EQ (made->getSourceID(), loopItem->getID());
    EXPECT_EQ ((double) made->state.getChildWithName (IDs::LOOPINFO)[LoopInfo::numBeatsID], 16.0);

    // A plain file: the asked-for length, no tempo following.
    auto* plain = track->insertNewClip ("take", TrackItem::Type::wave, false, false, {}, edit->createNewProjectItemID(),
                                        20.0, 3.0, 0.0, originalItem->getID());
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getLength(), 3.0);
    // Tests for the property being absent, which is stricter than reading it as false.
    EXPECT_FALSE (plain->state.hasProperty (IDs::autoTempo));
}
