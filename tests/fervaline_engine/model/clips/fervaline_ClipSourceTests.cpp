#include "../../project/fervaline_ProjectTestFixture.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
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

            auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
            editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"take\" start=\"0\" length=\"2\" "
                                      "mediaId=\"1/2\" source=\"" + originalItem->getID().toString() + "\"/></TRACK></EDIT>");

            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);

            for (auto* t : edit->getAllTracks())
                if (auto* ct = dynamic_cast<ClipTrack*> (t))
                    if (ct->getClips().size() > 0)
                        clip = ct->getClips()[0];

            ASSERT_NE (clip, nullptr);
        }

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
        Clip* clip = nullptr;
    };
}

TEST_F (ClipSources, ANewFileBecomesAnItemOfTheEditsProject)
{
    ASSERT_EQ (clip->getSourceFile(), original);

    auto other = makeFile (project->getDirectory().getChildFile ("other take.wav"));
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
    clip->setSourceFile (unknown, false);
    EXPECT_EQ (clip->getSourceFile(), unknown);
    EXPECT_EQ (clip->getSourceID(), originalItem->getID());
    EXPECT_EQ (project->getProjectItemForFile (unknown), nullptr);

    auto known = makeFile (project->getDirectory().getChildFile ("known.wav"));
    auto knownItem = project->createNewItem (known, "wave", "known", {}, 5, false);
    clip->setSourceFile (known, false);
    EXPECT_EQ (clip->getSourceID(), knownItem->getID());
}

TEST_F (ClipSources, RenamingRenamesTheSourceOnlyWhenTheUserAsks)
{
    clip->setName ("Verse");
    EXPECT_EQ (originalItem->getName(), "take");

    GlobalFunctions::setUserSetting ("renameClipRenamesSource", true);
    clip->setName ("Chorus");
    EXPECT_EQ (originalItem->getName(), "Chorus");
    GlobalFunctions::setUserSetting ("renameClipRenamesSource", false);
}
