/*
 * Checks which folders the user-folder lookups give, with and without a test run's app-data
 * folder, and how the environment steers the desktop's data and config folders. Both tests use one
 * fixture's appDataFolder and change the process environment through a scope guard. Each guard
 * ends with its loop iteration, so the next case starts from the environment as it was before.
 */
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

#include "support/fervaline_TestSupport.h"

#include <optional>
#include <string>
#include <tuple>

using namespace fervaline_engine;

namespace
{
    /** Sets an environment variable for the scope, restoring (or removing) it afterwards. */
    struct ScopedVariable
    {
        ScopedVariable (const char* n, const juce::String& value)  : name (n)
        {
            // The old value is copied into a std::string because the pointer from getenv may stop
            // being valid once setenv or unsetenv changes the variable.
            if (auto* old = ::getenv (name))
                previous = old;

            // An empty value removes the variable instead of setting it to an empty string, so
            // passing {} tests the unset case.
            if (value.isEmpty())
                ::unsetenv (name);
            else
                ::setenv (name, value.toRawUTF8(), 1);
        }

        ~ScopedVariable()
        {
            if (previous.has_value())
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

        // Held as a pointer, not copied, so the string must outlive the guard; the callers pass
        // literals.
        const char* name;
        std::optional<std::string> previous;
    };

    class UserFoldersTest  : public fervaline_test::ScratchAppDataTest {};
}

// A test run's folders lie under its app-data folder, made when missing; without one they are
// the toolkit's, in the user's home.
TEST_F (UserFoldersTest, TestRunsGetStandInsAndTheUserGetsTheirOwn)
{
    struct Case { UserFolders::Kind kind; const char* standIn; juce::File::SpecialLocationType own; };

    const Case cases[] =
    {
        { UserFolders::Kind::home,      "home",           juce::File::userHomeDirectory },
        { UserFolders::Kind::documents, "home/Documents", juce::File::userDocumentsDirectory },
        { UserFolders::Kind::music,     "home/Music",     juce::File::userMusicDirectory },
        { UserFolders::Kind::desktop,   "home/Desktop",   juce::File::userDesktopDirectory },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.standIn);
        const auto folder = UserFolders::get (c.kind);
        EXPECT_EQ (folder, appDataFolder.getChildFile (c.standIn));
        EXPECT_TRUE (folder.isDirectory());
        EXPECT_TRUE (UserFolders::areStandIns());

        ScopedVariable noAppData ("FERVALINE_APPDATA", {});
        EXPECT_EQ (UserFolders::get (c.kind), juce::File::getSpecialLocation (c.own));
        EXPECT_FALSE (UserFolders::areStandIns());
    }
}

// The desktop's folders follow XDG_DATA_HOME and XDG_CONFIG_HOME only when they are absolute
// paths; otherwise they lie in the home folder (the stand-in one here).
TEST_F (UserFoldersTest, DesktopFoldersTakeOnlyAbsolutePathsFromTheEnvironment)
{
    struct Case { juce::String value; juce::String expectedBelowAppData; };

    const Case cases[] =
    {
        { {},                                           "home/<default>" },
        { "relative/share",                             "home/<default>" },
        { "~/elsewhere",                                "home/<default>" },
        { appDataFolder.getChildFile ("xdg").getFullPathName(), "xdg" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        for (auto [variable, getFolder, defaultBelowHome] : { std::tuple { "XDG_DATA_HOME", &UserFolders::getDataHome, ".local/share" },
                                                              std::tuple { "XDG_CONFIG_HOME", &UserFolders::getConfigHome, ".config" } })
        {
            SCOPED_TRACE (variable);
            ScopedVariable set (variable, c.value);
            // The placeholder lets one row serve both variables: "home/<default>" becomes
            // "home/.local/share" or "home/.config", while "xdg" has no placeholder and stays the
            // same for both.
            const auto expected = c.expectedBelowAppData.replace ("<default>", defaultBelowHome);
            EXPECT_EQ (getFolder(), appDataFolder.getChildFile (expected));
        }
    }
}
