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
        GlobalFunctions::PropsFileHolder::deleteInstance();
        TempFolderHolder::resetForTests();
        previousServices = ApplicationServices::setInstance (&services);
        ProjectHost::setInstance (&host);
    }

    void TearDown() override
    {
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
    ProjectHost::get().setSettingValue ("recentProjects", "/a/one.fervaline;/b/two.fervaline");
    GlobalFunctions::setSettingValue ("projectList", "<ROOT/>");

    EXPECT_EQ (GlobalFunctions::getSettingValue ("recentProjects").toString(), "/a/one.fervaline;/b/two.fervaline");
    EXPECT_EQ (ProjectHost::get().getSettingValue ("projectList", {}).toString(), "<ROOT/>");

    // A new holder reads the file again: the host kept nothing of its own.
    GlobalFunctions::PropsFileHolder::deleteInstance();

    EXPECT_EQ (ProjectHost::get().getSettingValue ("recentProjects", {}).toString(), "/a/one.fervaline;/b/two.fervaline");
    EXPECT_EQ (ProjectHost::get().getSettingValue ("projectList", {}).toString(), "<ROOT/>");
    EXPECT_EQ (ProjectHost::get().getSettingValue ("findExamples", "absent").toString(), "absent");
}

TEST_F (FervalineProjectHostTest, UserSettingsAndFoldersComeFromTheEngine)
{
    EXPECT_EQ ((int) host.getUserSettingValue ("renameMode", 1), 1);

    GlobalFunctions::setUserSetting ("renameMode", 2);
    EXPECT_EQ ((int) host.getUserSettingValue ("renameMode", 1), 2);

    // Engine settings and user settings are separate stores.
    EXPECT_EQ (host.getSettingValue ("renameMode", "none").toString(), "none");

    EXPECT_EQ (host.getAppDataFolder(), GlobalFunctions::getAppDataFolder());
    EXPECT_TRUE (host.getAppDataFolder().isAChildOf (appDataFolder));
    EXPECT_EQ (host.getTemporaryFolder(), getTempFolderHolder()->getTempFolder());
    EXPECT_TRUE (host.getTemporaryFolder().isAChildOf (appDataFolder));
}

TEST_F (FervalineProjectHostTest, QuestionsAreAnsweredByTheApplicationServices)
{
    services.addAnswer (2);
    services.addAnswer (1);

    EXPECT_EQ (ProjectHost::get().askYesNoCancel ("Remove project", "Remove it?", "Remove", "Keep", "Cancel"), 2);
    EXPECT_TRUE (ProjectHost::get().askOkCancel ("Rename", "Rename the file?", "OK", "Cancel"));

    // An empty queue answers with the cancel button.
    EXPECT_FALSE (ProjectHost::get().askOkCancel ("Rename", "Again?", "OK", "Cancel"));
    EXPECT_EQ (ProjectHost::get().askYesNoCancel ("Remove project", "Again?", "Remove", "Keep", "Cancel"), 0);
    EXPECT_FALSE (ProjectHost::get().confirmDeletingOutsideFile (juce::File ("/elsewhere/take.wav")));

    ProjectHost::get().showWarning ("Create project", "The folder is read-only");
    ProjectHost::get().showBubbleMessage ("Project saved");

    struct Expected { const char* kind; const char* title; const char* textPart; };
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
    ASSERT_EQ (shown.size(), std::size (expected));

    for (size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (shown[i].kind, expected[i].kind);
        EXPECT_EQ (shown[i].title, expected[i].title);
        EXPECT_TRUE (shown[i].text.contains (expected[i].textPart)) << shown[i].text;
    }
}

TEST_F (FervalineProjectHostTest, HooksForMissingViewsDoNothing)
{
    EXPECT_TRUE (host.getItemIDsUsedByEdit (appDataFolder.getChildFile ("x.fervalineedit")).isEmpty());
    host.refreshProjectViews();
    host.sourceFilesChanged();
    host.stopAllTransports();
    EXPECT_TRUE (services.getShownItems().empty());
}

} // namespace
