/*
 * Checks the link between an Edit and its project: which items its clips reference, how the length
 * stored in its item follows the clips, and how an old video path in the view state becomes a
 * project item. The first fixture writes the Edit's XML into the source file of a new item and
 * only then opens the Edit by that item's ID, so the text must be in place first. Its tests change
 * the Edit's state tree directly and then ask the Edit or the item for the result. The video test
 * makes a fresh Edit item for each case, because the conversion is checked right after loading.
 */
#include "../../project/fervaline_ProjectTestFixture.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/clips/fervaline_Clip.h"
#include "fervaline_engine/selection/fervaline_SelectableUpdateTimer.h"

using namespace fervaline_engine;

namespace fervaline_test
{

/** An Edit that is an item of a listed project, with two clips: 1..30 s on the item
    "source", and a clip with no source. */
class EditProjectItem  : public ProjectTest
{
protected:
    Project::Ptr project;
    ProjectItem::Ptr editItem;
    ProjectItemID source, other;
    std::unique_ptr<Edit> edit;

    void SetUp() override
    {
        ProjectTest::SetUp();
        SelectableUpdateTimer::getInstance();

        project = makeListedProject();
        ASSERT_NE (project, nullptr);
        editItem = project->createNewEdit();
        ASSERT_NE (editItem, nullptr);

        source = ProjectItemID (5, project->getProjectId());
        other = ProjectItemID (6, project->getProjectId());

        // The second clip ends at 2 s, long before the first, so the Edit's length depends only on
        // the clip that the tests move.
        editItem->getSourceFile().replaceWithText (
            "<EDIT><TRACK mediaId=\"" + ProjectItemID (1, project->getProjectId()).toString() + "\">"
            "<CLIP type=\"midi\" start=\"1\" length=\"29\" source=\"" + source.toString() + "\"/>"
            "<CLIP type=\"midi\" start=\"0\" length=\"2\"/>"
            "</TRACK></EDIT>");

        edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, editItem->getID());
    }

    // Searches by the source property on each call, so the result is an invalid tree once that
    // clip is gone; check isValid() before using it.
    juce::ValueTree sourceClipNode() const
    {
        return edit->state.getChildWithName ("TRACK").getChildWithProperty ("source", source.toString());
    }

    void TearDown() override
    {
        // The Edit goes first, while its item and project are still held, and the base fixture is
        // torn down last.
        edit.reset();
        editItem = nullptr;
        project = nullptr;
        ProjectTest::TearDown();
    }
};

TEST_F (EditProjectItem, OnlyTheClipSourcesAreReferenced)
{
    struct Case { const char* what; ProjectItemID id; bool referenced; };
    // The third case shares item number 5 with the source but has a project number one higher, so
    // comparing item numbers alone would fail here.
    const Case cases[] = {
        { "a clip's source",     source,                                  true },
        { "another item",        other,                                   false },
        { "the same number elsewhere", ProjectItemID (5, project->getProjectId() + 1), false },
        { "no item",             ProjectItemID(),                         false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (edit->referencesProjectItem (c.id), c.referenced);
    }
}

TEST_F (EditProjectItem, ARemovedClipNoLongerReferencesItsSource)
{
    auto trackNode = edit->state.getChildWithName ("TRACK");
    ASSERT_TRUE (sourceClipNode().isValid());
    trackNode.removeChild (sourceClipNode(), nullptr);

    EXPECT_FALSE (edit->referencesProjectItem (source));
}

TEST_F (EditProjectItem, TheItemLengthFollowsTheLatestClipEnd)
{
    EXPECT_EQ (edit->getLength(), 30.0);

    edit->updateProjectItemLength();
    EXPECT_EQ (editItem->getLength(), 30.0);

    // Within a millisecond the stored length stays; beyond it, the item follows a moved clip.
    struct Case { double start; double expected; };
    // With a length of 29 s the ends are 30.0005, 30.5 and 29.5. The first is 0.5 ms from the
    // stored 30 and is ignored; the last shows that the length can shrink too. The cases run on
    // one Edit, so each starts from the length the case before it stored.
    const Case cases[] = { { 1.0005, 30.0 }, { 1.5, 30.5 }, { 0.5, 29.5 } };

    auto clipNode = sourceClipNode();
    ASSERT_TRUE (clipNode.isValid());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        clipNode.setProperty ("start", c.start, nullptr);
        edit->updateProjectItemLength();
        EXPECT_EQ (editItem->getLength(), c.expected);
    }
}

TEST_F (EditProjectItem, AnEditWithoutAnItemStoresNoLength)
{
    auto loose = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (9, project->getProjectId()),
                                         editItem->getSourceFile());
    loose->updateProjectItemLength();

    // Both Edits read the same file, yet the item keeps its initial 0: the update was called only
    // on the loose Edit, whose ID is not this item's.
    EXPECT_EQ (editItem->getLength(), 0.0);
    EXPECT_TRUE (loose->referencesProjectItem (source));
}

//==============================================================================
class EditOldVideo  : public ProjectTest {};

TEST_F (EditOldVideo, AnOldVideoFileBecomesAProjectItem)
{
    auto project = makeListedProject();
    ASSERT_NE (project, nullptr);
    auto video = project->getDirectory().getChildFile ("Clip One.mp4");
    // Plain text is enough, as the item's type doesn't come from decoding the contents.
    video.replaceWithText ("not really a video");

    struct Case { const char* name; juce::String viewState; bool expectItem; };

    // Only the full path of an existing file makes an item. The relative path fails although the
    // file is in the project's folder, and in the last case the mere presence of videoFileId stops
    // a path that works in the first.
    const Case cases[] =
    {
        { "a whole path",       "videoFile=\"" + video.getFullPathName() + "\"", true },
        { "a relative path",    "videoFile=\"Clip One.mp4\"", false },
        { "an empty path",      "videoFile=\"\"", false },
        { "a folder",           "videoFile=\"" + video.getParentDirectory().getFullPathName() + "\"", false },
        { "already converted",  "videoFileId=\"0/0\" videoFile=\"" + video.getFullPathName() + "\"", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto item = project->createNewEdit();
        ASSERT_NE (item, nullptr);
        item->getSourceFile().replaceWithText ("<EDIT><VIEWSTATE " + c.viewState + "/><TRACK/></EDIT>");

        // Counted after createNewEdit(), so an unchanged number means that loading the Edit added
        // nothing.
        auto before = project->getNumItems();
        auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID());
        auto id = edit->videoFileId.get();

        EXPECT_EQ (id.isValid(), c.expectItem);

        if (c.expectItem)
        {
            auto videoItem = project->getProjectItemForID (id);
            ASSERT_NE (videoItem, nullptr);
            EXPECT_EQ (videoItem->getType(), "video");
            EXPECT_EQ (videoItem->getName(), "Clip One");
            EXPECT_EQ (videoItem->getSourceFile(), video);
        }
        else
        {
            EXPECT_EQ (project->getNumItems(), before);
        }
    }
}

} // namespace fervaline_test
