/*
 * Checks the project host against the engine's own settings, folders, user questions and Edit
 * files, all inside a scratch app data folder. The fixture installs the host and headless services
 * as the global instances, so a test can write through ProjectHost::get() and read through
 * GlobalFunctions, or the other way round. Questions take their answers from a queue filled
 * beforehand, and everything shown is kept in a list to compare. The settings and temp folder
 * holders are shared by the whole process, so they are reset on both sides of a test.
 */
#include "support/fervaline_TestSupport.h"

#include "misc/FervalineProjectHost.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

using namespace fervaline_engine;

namespace
{

//==============================================================================
class FervalineProjectHostTest  : public fervaline_test::ScratchAppDataTest
{
protected:
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        // The base class runs first because the scratch folder has to be in place. Dropping the
        // holders afterwards makes the next use build them for that folder instead of keeping an
        // earlier test's state.
        GlobalFunctions::PropsFileHolder::deleteInstance();
        TempFolderHolder::resetForTests();
        previousServices = ApplicationServices::setInstance (&services);
        ProjectHost::setInstance (&host);
    }

    void TearDown() override
    {
        // Both globals must let go of the host and the services here: the two objects are members
        // of the fixture and die right after TearDown.
        ProjectHost::setInstance (nullptr);
        ApplicationServices::setInstance (previousServices);
        TempFolderHolder::resetForTests();
        GlobalFunctions::PropsFileHolder::deleteInstance();
        ScratchAppDataTest::TearDown();
    }

    HeadlessApplicationServices services;
    FervalineProjectHost host;
    ApplicationServices* previousServices = nullptr;
};

//==============================================================================
TEST_F (FervalineProjectHostTest, EngineSettingsGoToTheSettingsFileAndSurviveAReload)
{
    // One key is written through the host and the other through the engine; each is then read back
    // by the opposite route, which shows that both use one store.
    ProjectHost::get().setSettingValue (fervaline_engine::SettingKeys::recentProjects, "/a/one.fervaline;/b/two.fervaline");
    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::projectList, "<ROOT/>");

    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::recentProjects).toString(), "/a/one.fervaline;/b/two.fervaline");
    EXPECT_EQ (ProjectHost::get().getSettingValue (fervaline_engine::SettingKeys::projectList).toString(), "<ROOT/>");

    // A new holder reads the file again: the host kept nothing of its own.
    GlobalFunctions::PropsFileHolder::deleteInstance();

    EXPECT_EQ (ProjectHost::get().getSettingValue (fervaline_engine::SettingKeys::recentProjects).toString(), "/a/one.fervaline;/b/two.fervaline");
    EXPECT_EQ (ProjectHost::get().getSettingValue (fervaline_engine::SettingKeys::projectList).toString(), "<ROOT/>");
    EXPECT_FALSE (GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile().containsKey ("findExamples"));
}

TEST_F (FervalineProjectHostTest, UserSettingsAndFoldersComeFromTheEngine)
{
    // Nothing has been stored yet, so 1 is the default of this setting.
    EXPECT_EQ ((int) host.getUserSettingValue (fervaline_engine::SettingKeys::renameMode), 1);

    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::renameMode, 2);
    EXPECT_EQ ((int) host.getUserSettingValue (fervaline_engine::SettingKeys::renameMode), 2);

    // Engine settings and user settings are separate stores.
    EXPECT_FALSE (GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile().containsKey ("renameMode"));

    EXPECT_EQ (host.getAppDataFolder(), GlobalFunctions::getAppDataFolder());
    // Being inside the scratch folder matters as much as being equal: it keeps the tests out of
    // the user's real data.
    EXPECT_TRUE (host.getAppDataFolder().isAChildOf (appDataFolder));
    EXPECT_EQ (host.getTemporaryFolder(), getTempFolderHolder()->getTempFolder());
    EXPECT_TRUE (host.getTemporaryFolder().isAChildOf (appDataFolder));
}

TEST_F (FervalineProjectHostTest, QuestionsAreAnsweredByTheApplicationServices)
{
    // Answers are used up in the order they were added: the 2 goes to the first yes/no/cancel
    // question, the 1 to the OK/cancel question after it, which makes it true.
    services.addAnswer (2);
    services.addAnswer (1);

    EXPECT_EQ (ProjectHost::get().askYesNoCancel ("Remove project", "Remove it?", "Remove", "Keep", "Cancel"), 2);
    EXPECT_TRUE (ProjectHost::get().askOkCancel ("Rename", "Rename the file?", "OK", "Cancel"));

    // An empty queue answers with the cancel button.
    EXPECT_FALSE (ProjectHost::get().askOkCancel ("Rename", "Again?", "OK", "Cancel"));
    EXPECT_EQ (ProjectHost::get().askYesNoCancel ("Remove project", "Again?", "Remove", "Keep", "Cancel"), 0);
    // This question draws on the same queue, now empty, so the file is not approved for deletion.
    EXPECT_FALSE (ProjectHost::get().confirmDeletingOutsideFile (juce::File ("/elsewhere/take.wav")));

    ProjectHost::get().showWarning ("Create project", "The folder is read-only");
    ProjectHost::get().showBubbleMessage ("Project saved");

    struct Expected { const char* kind; const char* title; const char* textPart; };
    // Items are listed in the order of the calls above. Only a part of the text is compared, since
    // the delete question wraps the path in a longer sentence.
    const Expected expected[] = {
        { "yesNoCancel", "Remove project", "Remove it?" },
        { "okCancel",    "Rename",         "Rename the file?" },
        { "okCancel",    "Rename",         "Again?" },
        { "yesNoCancel", "Remove project", "Again?" },
        { "okCancel",    "Delete File",    "/elsewhere/take.wav" },
        { "warning",     "Create project", "The folder is read-only" },
        { "bubble",      "",               "Project saved" },
    };

    auto shown = services.getShownItems();
    // Has to be fatal: the loop below runs to the size of the shown list and would read past the
    // end of expected if that list were longer.
    ASSERT_EQ (shown.size(), std::size (expected));

    for (size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (shown[i].kind, expected[i].kind);
        EXPECT_EQ (shown[i].title, expected[i].title);
        EXPECT_TRUE (shown[i].text.contains (expected[i].textPart)) << shown[i].text;
    }
}

// An Edit's uses of items are read and re-pointed through an Edit opened for examination.
TEST_F (FervalineProjectHostTest, EditReferencesAreReadAndRepointed)
{
    using fervaline_engine::ProjectItemID;
    auto editFile = appDataFolder.getChildFile ("uses.fervalineedit");
    editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1234/1\">"
                              "<CLIP type=\"wave\" mediaId=\"1234/2\" source=\"1234/5\" start=\"0\" length=\"1\"/>"
                              "</TRACK></EDIT>");

    const ProjectItemID original (5, 0x1234), moved (6, 0x1234), otherProject (6, 0x99);
    // In the file an ID is the project in hex, then the item, so "1234/5" is ProjectItemID (5,
    // 0x1234). Only the clip's source counts as a use; the mediaId values 1234/1 and 1234/2 are
    // not reported.
    EXPECT_EQ (host.getItemIDsUsedByEdit (editFile), juce::Array<ProjectItemID> { original });

    // Nothing to change: the file is not written again.
    const juce::Time written (2020, 0, 1, 12, 0);
    // A time far in the past makes any later write visible, whatever the resolution of the file
    // system's clock.
    ASSERT_TRUE (editFile.setLastModificationTime (written));
    // Item 7 is not used by this Edit. The result is still true, so true does not mean that
    // something was changed.
    EXPECT_TRUE (host.repointEditReferences (editFile, ProjectItemID (7, 0x1234), moved));
    EXPECT_EQ (editFile.getLastModificationTime(), written);

    EXPECT_TRUE (host.repointEditReferences (editFile, original, moved));
    EXPECT_NE (editFile.getLastModificationTime(), written);
    EXPECT_EQ (host.getItemIDsUsedByEdit (editFile), juce::Array<ProjectItemID> { moved });

    // Redirecting swaps the project and keeps the item: 1234/6 becomes 99/6.
    EXPECT_TRUE (host.redirectEditReferences (editFile, 0x1234, 0x99));
    EXPECT_EQ (host.getItemIDsUsedByEdit (editFile), juce::Array<ProjectItemID> { otherProject });

    // A file that does not exist is reported as a failure, unlike an Edit without a matching
    // reference.
    EXPECT_FALSE (host.redirectEditReferences (appDataFolder.getChildFile ("none.fervalineedit"), 0x1234, 0x99));
}

TEST_F (FervalineProjectHostTest, HooksForMissingViewsDoNothing)
{
    // A missing file gives an empty list and no error message, so the list alone cannot tell it
    // from an Edit that uses no items.
    EXPECT_TRUE (host.getItemIDsUsedByEdit (appDataFolder.getChildFile ("x.fervalineedit")).isEmpty());
    host.refreshProjectViews();
    host.sourceFilesChanged();
    host.stopAllTransports();
    EXPECT_TRUE (services.getShownItems().empty());
}

} // namespace
