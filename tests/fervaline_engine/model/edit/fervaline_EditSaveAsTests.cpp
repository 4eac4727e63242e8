/*
 * Saves Edits under other names and checks the effect on files, project items, media from other
 * projects and the XML summary. The fixture puts the sample text into a new item's source file
 * before opening the Edit by that item's ID, so the Edit starts out on its own item and file.
 * Answers to questions and file choosers are queued in services before the call that asks, and the
 * messages shown are read back afterwards. The last tests drop or replace the fixture's Edit,
 * because the order in which Edit and summary are made, or the text on disk, matters there.
 */
#include "fervaline_EditFileTestFixture.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_XmlEdit.h>

#include <sys/stat.h>
#include <thread>

using namespace fervaline_engine;

namespace
{
    /** An Edit that is an item of a listed project, opened through its item. */
    class EditSaveAs  : public fervaline_test::EditFileTest
    {
    protected:
        void SetUp() override
        {
            EditFileTest::SetUp();
            project = makeListedProject ("Songs");
            item = project->createNewEdit();
            ASSERT_NE (item, nullptr);
            item->getSourceFile().replaceWithText (sampleEditText());
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID());
            ASSERT_EQ (edit->getFile(), item->getSourceFile());
        }

        void TearDown() override
        {
            // The Edit is released before the item and the project it was opened through.
            edit = nullptr;
            item = nullptr;
            project = nullptr;
            EditFileTest::TearDown();
        }

        juce::File inProject (const juce::String& name) const   { return project->getDirectory().getChildFile (name); }

        Project::Ptr project;
        ProjectItem::Ptr item;
        std::unique_ptr<Edit> edit;
    };
}

TEST_F (EditSaveAs, ANewNameBecomesANewItemOfTheProject)
{
    // Taken before the save, since getFile() gives the new file afterwards.
    auto oldFile = edit->getFile();
    auto target = inProject ("Copy.fervalineedit");
    auto numItems = project->getNumItems();

    ASSERT_TRUE (edit->saveAsFile (target));

    EXPECT_EQ (xmllint (target), juce::String());
    EXPECT_EQ (edit->getFile(), target);
    // The old item stays in the project and the Edit moves to the new one, so the count grows by
    // one.
    EXPECT_NE (edit->getProjectItemID(), item->getID());
    EXPECT_EQ (project->getNumItems(), numItems + 1);

    auto newItem = project->getProjectItemForID (edit->getProjectItemID());
    ASSERT_NE (newItem, nullptr);
    EXPECT_EQ (newItem->getName(), "Copy");
    // The written XML has to carry the new item's ID, not the one the Edit was opened with, or the
    // file and its item would disagree.
    EXPECT_EQ (juce::parseXML (target)->getStringAttribute ("mediaId"), newItem->getID().toString());
    EXPECT_EQ (oldFile.loadFileAsString(), sampleEditText());
    EXPECT_FALSE (edit->getTempVersionFile().exists());

    // Later saves go to the new file.
    collectAudioTracks (*edit)[0]->state.setProperty (IDs::name, "Later", nullptr);
    ASSERT_TRUE (quietSave (*edit));
    EXPECT_TRUE (target.loadFileAsString().contains ("Later"));
    EXPECT_EQ (oldFile.loadFileAsString(), sampleEditText());
}

TEST_F (EditSaveAs, ANameThatDiffersOnlyInCaseIsAnotherFile)
{
    auto own = edit->getFile();
    auto other = own.getSiblingFile (own.getFileName().toLowerCase());
    // A name already in lower case would turn this into a save to the Edit's own file and prove
    // nothing. Both files share a folder, so the test needs a file system that tells case apart.
    ASSERT_NE (other.getFullPathName(), own.getFullPathName());

    ASSERT_TRUE (edit->saveAsFile (other));
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_EQ (own.loadFileAsString(), sampleEditText());
}

TEST_F (EditSaveAs, TheEditsOwnFileIsAPlainSave)
{
    auto numItems = project->getNumItems();
    auto id = edit->getProjectItemID();
    collectAudioTracks (*edit)[0]->state.setProperty (IDs::name, "Renamed", nullptr);

    // The target exists, but it is the Edit's own file: the save goes through with no answer
    // queued and makes no second item.
    ASSERT_TRUE (edit->saveAsFile (edit->getFile()));
    EXPECT_EQ (edit->getProjectItemID(), id);
    EXPECT_EQ (project->getNumItems(), numItems);
    EXPECT_TRUE (edit->getFile().loadFileAsString().contains ("Renamed"));
}

TEST_F (EditSaveAs, AnExistingFileIsOverwrittenOnlyWhenTheUserAgrees)
{
    auto target = makeFile (inProject ("Taken.fervalineedit"), "mine");

    // Answer 0 declines the overwrite and 1 agrees. The refusal must leave the target's text as it
    // was, so the same file can be tried again below.
    services.addAnswer (0);
    EXPECT_FALSE (edit->saveAsFile (target));
    EXPECT_EQ (target.loadFileAsString(), "mine");

    auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Save Edit...");
    EXPECT_EQ (shown[0].text, "The file \n\n" + target.getFullPathName() + "\n\n already exists. Do you want to overwrite it?");

    services.addAnswer (1);
    EXPECT_TRUE (edit->saveAsFile (target));
    EXPECT_EQ (xmllint (target), juce::String());
}

TEST_F (EditSaveAs, ATargetThatCantBeWrittenChangesNothing)
{
    // Mode 0444 takes write access from the owner as well, so this case needs a user to whom file
    // permissions apply.
    auto readOnly = makeFile (inProject ("Locked.fervalineedit"), "mine");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);
    auto folderInTheWay = inProject ("Folder.fervalineedit");
    folderInTheWay.createDirectory();

    // Three kinds of failure: a file without write permission, a folder that has the target's
    // name, and a parent folder that doesn't exist.
    for (auto target : { readOnly, folderInTheWay, inProject ("missing").getChildFile ("New.fervalineedit") })
    {
        SCOPED_TRACE (target.getFullPathName());
        auto file = edit->getFile();
        auto id = edit->getProjectItemID();
        auto numItems = project->getNumItems();
        // Cleared for each target, so that the single message expected below belongs to this
        // attempt.
        services.clearShownItems();
        services.addAnswer (0);

        EXPECT_FALSE (edit->saveAsFile (target));
        EXPECT_EQ (edit->getFile(), file);
        EXPECT_EQ (edit->getProjectItemID(), id);
        EXPECT_EQ (project->getNumItems(), numItems);
        EXPECT_TRUE (log.contains ("*** ERROR: Can't write to edit file: " + target.getFullPathName()));

        auto shown = services.getShownItems();
        ASSERT_EQ (shown.size(), 1u);
        // This is the error's title, not the "Save Edit..." of the overwrite question. As only one
        // message is shown, even the existing read-only file fails without the user being asked to
        // overwrite it.
        EXPECT_EQ (shown[0].title, "Save edit");
    }

    EXPECT_EQ (readOnly.loadFileAsString(), "mine");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0644);
}

TEST_F (EditSaveAs, TheChooserGivesTheFileItsExtension)
{
    // The chosen extension is replaced, not added to: Chosen.txt becomes Chosen.fervalineedit.
    services.addFileAnswer (inProject ("Chosen.txt"));
    ASSERT_TRUE (edit->saveAs());
    EXPECT_TRUE (inProject ("Chosen.fervalineedit").existsAsFile());
    EXPECT_FALSE (inProject ("Chosen.txt").exists());

    // An empty File is what a chooser closed without a choice gives, and saveAs() then returns
    // false.
    services.addFileAnswer ({});
    EXPECT_FALSE (edit->saveAs());
}

TEST_F (EditSaveAs, WithoutAProjectNothingChanges)
{
    auto file = writeFile (sampleEditText(), "Loose.fervalineedit");
    auto loose = open (file, 0x4321);
    auto target = folder.getChildFile ("Elsewhere.fervalineedit");

    // The new file would need an item in a project, so the save is refused, no target is created
    // and the Edit stays on its old file.
    EXPECT_FALSE (loose->saveAsFile (target));
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (loose->getFile(), file);
}

//==============================================================================
TEST_F (EditSaveAs, MediaOfOtherProjectsIsCopiedIntoTheEditsProject)
{
    auto other = makeListedProject ("Library");
    auto take = makeFile (other->getDirectory().getChildFile ("take.wav"));
    auto otherItem = other->createNewItem (take, "wave", "take", "a good one", 5, false);
    ASSERT_NE (otherItem, nullptr);
    auto secondTake = other->createNewItem (makeFile (other->getDirectory().getChildFile ("take2.wav")), "wave", "take 2", {}, 5, false);
    ASSERT_NE (secondTake, nullptr);
    auto missing = ProjectItemID (5, 0x7777);

    auto file = item->getSourceFile();
    // Clips a and b share one item, c points to an item that can't be found, and d has two takes,
    // of which the second is its current source.
    file.replaceWithText ("<EDIT><TRACK>"
                          "<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"1\" source=\"" + otherItem->getID().toString() + "\"/>"
                          "<CLIP type=\"wave\" name=\"b\" start=\"2\" length=\"1\" source=\"" + otherItem->getID().toString() + "\"/>"
                          "<CLIP type=\"wave\" name=\"c\" start=\"4\" length=\"1\" source=\"" + missing.toString() + "\"/>"
                          "<CLIP type=\"wave\" name=\"d\" start=\"6\" length=\"1\" source=\"" + secondTake->getID().toString() + "\">"
                            "<TAKES><TAKE mediaId=\"" + otherItem->getID().toString() + "\"/><TAKE mediaId=\"" + secondTake->getID().toString() + "\"/></TAKES>"
                          "</CLIP></TRACK></EDIT>");
    // The fixture's Edit was loaded from the sample text, so a new one has to read the file just
    // written.
    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID());

    // The 3 fits the clips that get a new source, a, b and d. Only two items are copied, because
    // a, b and the first take of d share one.
    EXPECT_EQ (edit->importExternalMedia (true), 3);

    auto clips = collectAudioTracks (*edit)[0]->getClips();
    ASSERT_EQ (clips.size(), 4);
    auto copied = project->getProjectItemForID (clips[0]->getSourceID());
    ASSERT_NE (copied, nullptr);
    // Only the project item is copied: the new one still refers to take.wav in the other project's
    // folder.
    EXPECT_EQ (copied->getSourceFile(), take);
    EXPECT_EQ (copied->getName(), "take");
    EXPECT_EQ (copied->getItemDescription(), "a good one");
    // The second use of an item reuses the first copy and adds no duplicate.
    EXPECT_EQ (clips[1]->getSourceID(), clips[0]->getSourceID());
    // A source that can't be found keeps its ID, so the reference isn't lost.
    EXPECT_EQ (clips[2]->getSourceID(), missing);

    // Every take is re-pointed, the current one with the clip's source.
    auto* withTakes = dynamic_cast<AudioClipBase*> (clips[3]);
    ASSERT_NE (withTakes, nullptr);
    auto takes = withTakes->getTakes();
    ASSERT_EQ (takes.size(), 2);
    EXPECT_EQ (takes[0], clips[0]->getSourceID());
    auto copiedSecond = project->getProjectItemForID (takes[1]);
    ASSERT_NE (copiedSecond, nullptr);
    EXPECT_EQ (copiedSecond->getSourceFile(), secondTake->getSourceFile());
    EXPECT_EQ (clips[3]->getSourceID(), takes[1]);

    auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].text, "This edit referenced some external clips that didn't exist, so couldn't be imported");
}

TEST_F (EditSaveAs, AnExistingSummaryTakesTheEditsParseAndFollowsItsSaves)
{
    // The Edit is dropped so that the summary exists first and has to parse the file itself.
    edit = nullptr;
    auto summary = XmlEdit::getFor (item->getID());
    ASSERT_NE (summary, nullptr);
    ASSERT_TRUE (summary->getTrackNames().contains ("Drums"));
    // Kept only to compare addresses. The summary may free this element when it takes other XML,
    // so never read through it later.
    auto* parsedBySummary = summary->getXml();

    auto parses = EditFileReader::getNumParses();
    edit = std::make_unique<Edit> (0, nullptr, 1, item->getID());
    // One parse serves both: the Edit reads the file and the summary takes over that result, which
    // the changed pointer below confirms.
    EXPECT_EQ (EditFileReader::getNumParses() - parses, 1);
    EXPECT_NE (summary->getXml(), parsedBySummary);

    collectAudioTracks (*edit)[0]->state.setProperty (IDs::name, "Kit", nullptr);
    ASSERT_TRUE (quietSave (*edit));
    EXPECT_TRUE (summary->getTrackNames().contains ("Kit"));

    // A save that was cancelled leaves the summary with the file.
    collectAudioTracks (*edit)[0]->state.setProperty (IDs::name, "Discarded", nullptr);
    // Answer 0 cancels the save, so "Discarded" is only in the Edit's tree and must not reach the
    // summary.
    services.addAnswer (0);
    EXPECT_FALSE (edit->save (true, true, false, true));
    EXPECT_TRUE (summary->getTrackNames().contains ("Kit"));
    EXPECT_FALSE (summary->getTrackNames().contains ("Discarded"));
}

TEST_F (EditSaveAs, AnEditLoadingOnAnotherThreadLeavesTheSummaryToTheMessageThread)
{
    edit = nullptr;
    auto summary = XmlEdit::getFor (item->getID());
    ASSERT_NE (summary, nullptr);
    auto* parsedBySummary = summary->getXml();

    // The message thread may be reading the summary all along: the loading thread leaves it be.
    const juce::XmlElement* seenAfterLoading = nullptr;
    std::thread loading ([&]
    {
        edit = std::make_unique<Edit> (0, nullptr, 1, item->getID());
        seenAfterLoading = summary->getXml();
    });
    // Joining makes the thread's writes to edit and seenAfterLoading visible here, so neither
    // needs a lock.
    loading.join();

    EXPECT_EQ (seenAfterLoading, parsedBySummary);
    // The summary still has its own XML at this point. Running the message loop lets the rest of
    // the load finish there, and the summary has the Edit's parse after that.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return edit->hasMessageThreadLoadFinished(); }));
    EXPECT_NE (summary->getXml(), parsedBySummary);
    EXPECT_TRUE (summary->getTrackNames().contains ("Drums"));
}
