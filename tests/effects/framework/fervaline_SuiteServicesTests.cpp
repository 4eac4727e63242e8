#include "support/fervaline_TestSupport.h"

#include "../support/fervaline_FakeSuiteServices.h"

#include <fervaline_engine/project/fervaline_DesktopTrash.h>

namespace fervaline_test
{

using namespace fervaline;

struct DesktopSuiteServicesTest  : public ScratchAppDataTest {};

TEST_F (DesktopSuiteServicesTest, RevealsThroughXdgOpenWithOneArgumentAndTrashesToTheDesktopTrash)
{
    // The fake xdg-open first on PATH records its arguments, one JSON list a call.
    auto fake = getTestSourceFolder().getChildFile ("helpers/fake-xdg-open");
    // The link must bear the name xdg-open, since PATH is searched by name.
    auto bin = appDataFolder.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    ASSERT_TRUE (fake.createSymbolicLink (bin.getChildFile ("xdg-open"), true));
    auto log = appDataFolder.getChildFile ("xdg-open.log");
    // Kept so that PATH can be put back before the trash is tested.
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    ::setenv ("FERVALINE_FAKE_XDG_OPEN_LOG", log.getFullPathName().toRawUTF8(), 1);

    // Spaces, a semicolon and a dollar sign would be split or expanded by a shell. Arriving
    // unchanged as one argument shows that none came between.
    auto folder = appDataFolder.getChildFile ("Presets; rm -rf $HOME");
    ASSERT_TRUE (folder.createDirectory());
    auto preset = folder.getChildFile ("a preset.preset");
    ASSERT_TRUE (preset.replaceWithText ("<PROGRAM/>"));

    DesktopSuiteServices desktop;
    EXPECT_TRUE (desktop.revealInFileBrowser (preset));   // a file shows its folder
    EXPECT_FALSE (desktop.revealInFileBrowser (folder.getChildFile ("missing/none")));

    // The program runs on its own, so its log is awaited for up to ten seconds.
    EXPECT_TRUE (pumpUntil ([&] { return log.loadFileAsString().isNotEmpty(); }, 10000));
    auto calls = juce::StringArray::fromLines (log.loadFileAsString().trim());
    // One line means that the missing path above launched nothing that had been logged by now.
    ASSERT_EQ (calls.size(), 1);
    auto arguments = juce::JSON::parse (calls[0]);
    ASSERT_EQ (arguments.size(), 1);
    EXPECT_EQ (arguments[0].toString(), folder.getFullPathName());

    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    ::unsetenv ("FERVALINE_FAKE_XDG_OPEN_LOG");

    EXPECT_TRUE (desktop.moveToTrash (preset));
    EXPECT_FALSE (preset.exists());
    EXPECT_TRUE (fervaline_engine::DesktopTrash::getHomeTrashFolder().getChildFile ("files/a preset.preset").existsAsFile());
}

// A scoped fake answers while it lives, and the very same desktop object answers again afterwards.
TEST (SuiteServices, InstalledServicesAnswerUntilTheyGo)
{
    auto* desktop = &SuiteServices::get();
    EXPECT_NE (dynamic_cast<DesktopSuiteServices*> (desktop), nullptr);

    {
        ScopedFakeSuiteServices fake;
        fake.now = 42;
        EXPECT_EQ (&SuiteServices::get(), &fake);
        EXPECT_EQ (SuiteServices::get().getMillisecondCounter(), 42u);
    }

    EXPECT_EQ (&SuiteServices::get(), desktop);
}

} // namespace fervaline_test
