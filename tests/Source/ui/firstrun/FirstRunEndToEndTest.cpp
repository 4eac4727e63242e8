#include "../support/EndToEndRunner.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

namespace
{
    /** A fresh profile: the program's app-data folder of the runner's own and the desktop's
        user folders (where the file types are registered) in a scratch folder. */
    struct FreshProfile
    {
        FreshProfile()
        {
            folder = juce::File::createTempFile ("fervaline-first-run");   // not the first free name: two tests at once take the same one
            folder.createDirectory();
            options.firstRunSetupDone = false;
            // Its own display: the window searches by title would find other tests' main windows.
            options.ownDisplay = true;
            options.environment.set ("XDG_DATA_HOME", getDataHome().getFullPathName());
            options.environment.set ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName());
        }

        ~FreshProfile()     { folder.deleteRecursively(); }

        juce::File getDataHome() const      { return folder.getChildFile ("data"); }

        juce::File folder;
        fervaline_test::EndToEndRunner::Options options;
    };

    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    /** The middle of a wizard button in screen coordinates: "Agree" is the rightmost, 150 wide
        with 20 to the edge, "Cancel" 30 further left, both in the bottom strip of 36. */
    juce::Point<int> buttonPoint (juce::Rectangle<int> window, bool agree)
    {
        const int right = window.getRight() - 4 - 20 - 75 - (agree ? 0 : 180);
        return { right, window.getBottom() - 4 - 18 };
    }

    bool windowGone (fervaline_test::EndToEndRunner& run, const juce::String& title)
    {
        return fervaline_test::pumpUntil ([&] { return ! run.xdotool ({ "search", "--onlyvisible", "--name", "^" + title + "$" }); }, 30000);
    }
}

// A fresh profile: the wizard comes before the main window; "Agree" installs (the desktop entry
// lands in the scratch data home), the main window follows and the version is stored.
TEST (FirstRunEndToEnd, AFreshProfileShowsTheWizardAndAgreeLeadsToTheMainWindow)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    FreshProfile profile;
    fervaline_test::EndToEndRunner run (profile.options);
    ASSERT_TRUE (run.start().wasOk());

    auto wizard = run.waitForWindow ("Fervaline Setup");
    ASSERT_TRUE (wizard.isNotEmpty()) << run.getProgramOutput();
    auto geometry = run.waitForWindowGeometry (wizard);
    ASSERT_FALSE (geometry.isEmpty());
    run.takeScreenshot ("first-run-wizard");
    EXPECT_FALSE (run.xdotool ({ "search", "--onlyvisible", "--name", "^Fervaline$" })) << "the main window came before the wizard";

    ASSERT_TRUE (run.clickAt (buttonPoint (geometry, true)));
    ASSERT_TRUE (windowGone (run, "Fervaline Setup")) << "Agree did not end the wizard";
    ASSERT_TRUE (run.waitForWindow ("Fervaline").isNotEmpty()) << run.getProgramOutput();
    run.takeScreenshot ("first-run-main-window");

    EXPECT_TRUE (profile.getDataHome().getChildFile ("applications/fervaline.desktop").existsAsFile());
    EXPECT_TRUE (profile.getDataHome().getChildFile ("mime/packages/fervaline.xml").existsAsFile());
    auto log = run.readLog();
    EXPECT_TRUE (log.contains ("Doing first-run setup...")) << log;
    EXPECT_TRUE (log.contains ("First-run setup complete..."));
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    juce::MemoryBlock settings;
    bool stored = false;

    for (auto& f : run.getAppDataFolder().findChildFiles (juce::File::findFiles, true, "Fervaline.settings"))
        if (f.loadFileAsData (settings))
            stored = std::string ((const char*) settings.getData(), settings.getSize()).find ("installedVersion") != std::string::npos;

    EXPECT_TRUE (stored) << "the completed set-up was not stored";
}

// "Cancel" quits the program before any main window, and registers nothing.
TEST (FirstRunEndToEnd, CancelQuitsWithoutRegisteringAnything)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    FreshProfile profile;
    fervaline_test::EndToEndRunner run (profile.options);
    ASSERT_TRUE (run.start().wasOk());

    auto wizard = run.waitForWindow ("Fervaline Setup");
    ASSERT_TRUE (wizard.isNotEmpty()) << run.getProgramOutput();
    auto geometry = run.waitForWindowGeometry (wizard);
    ASSERT_TRUE (run.clickAt (buttonPoint (geometry, false)));

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! run.isRunning(); }, 30000)) << "Cancel did not quit";
    EXPECT_FALSE (profile.getDataHome().exists());
    EXPECT_TRUE (run.readLog().contains ("First-run setup cancelled"));
}
