#include "ui/firstrun/FileTypeRegistrar.h"
#include "ui/firstrun/FirstRunInstaller.h"
#include "ui/firstrun/FirstRunSettingKeys.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_UnwritableFolder.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** The desktop's user folders (data, config) in the scratch folder while the test runs. */
    class FileTypeRegistrarTest  : public fervaline_test::ScratchAppDataTest
    {
    protected:
        void SetUp() override
        {
            ScratchAppDataTest::SetUp();
            dataHome = appDataFolder.getChildFile ("xdg data");
            configHome = appDataFolder.getChildFile ("xdg config");
            configHome.createDirectory();

            for (auto name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP" })
                saved.push_back ({ name, getenv (name) != nullptr ? juce::String (getenv (name)) : juce::String() });

            ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            for (auto& [name, value] : saved)
                if (value.isEmpty())
                    ::unsetenv (name);
                else
                    ::setenv (name, value.toRawUTF8(), 1);

            ScratchAppDataTest::TearDown();
        }

        /** A desktop tool's trimmed output with the test's folders; exit code in the reference. */
        juce::String tool (const juce::StringArray& arguments, int& exitCode)
        {
            auto all = arguments;
            all.insert (0, "XDG_CURRENT_DESKTOP=GNOME");        // xdg-mime asks gio, which reads the user's MIME database
            all.insert (0, "/usr/bin/env");
            return fervaline_test::runProgram (all, exitCode, 30000).trim();
        }

        bool haveTools()
        {
            for (auto name : { "desktop-file-validate", "xdg-mime", "update-mime-database", "gio" })
            {
                int exitCode = -1;
                fervaline_test::runProgram ({ "/bin/sh", "-c", juce::String ("command -v ") + name }, exitCode);

                if (exitCode != 0)
                    return false;
            }

            return true;
        }

        juce::File dataHome, configHome;
        std::vector<std::pair<const char*, juce::String>> saved;
    };
}

// The Exec key: '%' doubled; a path with a reserved character quoted, with '"', '`', '$' and
// '\' escaped; then every backslash doubled for the string-value layer.
TEST_F (FileTypeRegistrarTest, TheProgramsPathIsQuotedAsTheDesktopEntryRulesSay)
{
    struct Case { const char* path; const char* exec; };
    const Case cases[] = {
        { "/opt/fervaline/Fervaline",          R"(/opt/fervaline/Fervaline)" },
        { "/home/a b/Fervaline",               R"("/home/a b/Fervaline")" },
        { "/x/say \"hi\"/F",                   R"("/x/say \\"hi\\"/F")" },
        { "/x/100%/F",                         R"(/x/100%%/F)" },
        { "/x/100% a/F",                       R"("/x/100%% a/F")" },
        { "/x/$(rm -rf ~)/`id`/F",             R"("/x/\\$(rm -rf ~)/\\`id\\`/F")" },
        { "/x/back\\slash/F",                  R"("/x/back\\\\slash/F")" },
    };

    for (auto& c : cases)
        EXPECT_EQ (FileTypeRegistrar::quoteExecArgument (c.path), c.exec) << c.path;
}

// Registered into a scratch data home, the entry passes desktop-file-validate and the desktop
// names our types for our files and our entry as their default application: checked with
// xdg-mime for a plain path, and for a path full of blanks, quotes and '$' with gio (the
// desktop's own reader; xdg-mime's shell reads no quoted Exec). A path with '%' is judged by
// the validator alone (gio looks for the program before it undoes "%%"). The controls: the
// entry with the odd path unquoted is refused, and a file of another type is not ours.
TEST_F (FileTypeRegistrarTest, TheDesktopToolsAcceptTheRegistration)
{
    if (! haveTools())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs desktop-file-utils, xdg-utils, shared-mime-info and gio");

    fervaline_engine::HeadlessApplicationServices services;
    auto previous = ApplicationServices::setInstance (&services);

    // The desktop ignores an entry whose program is not there.
    auto makeProgram = [] (const juce::File& f)
    {
        return f.getParentDirectory().createDirectory() && f.replaceWithText ("#!/bin/sh\n") && f.setExecutePermission (true);
    };

    enum class Judge { xdgMime, gio, validatorOnly };
    struct Case { juce::String folder; Judge judge; };

    for (auto& c : { Case { "plain", Judge::xdgMime }, Case { "my \"studio\" $HOME (x) `id`", Judge::gio },
                     Case { "100% a\\b", Judge::validatorOnly } })
    {
        SCOPED_TRACE (c.folder);
        auto exe = appDataFolder.getChildFile (c.folder).getChildFile ("Fervaline");
        ASSERT_TRUE (makeProgram (exe));
        ASSERT_TRUE (FileTypeRegistrar::registerFileTypes (exe, dataHome).wasOk());

        for (auto& item : services.getShownItems())
            ADD_FAILURE() << "the registration reported: " << item.kind << " " << item.text;

        auto entry = dataHome.getChildFile ("applications/fervaline.desktop");
        ASSERT_TRUE (entry.existsAsFile());
        EXPECT_TRUE (dataHome.getChildFile ("mime/packages/fervaline.xml").existsAsFile());
        EXPECT_TRUE (dataHome.getChildFile ("icons/hicolor/scalable/apps/fervaline.svg").existsAsFile());

        int exitCode = -1;
        auto verdict = tool ({ "desktop-file-validate", entry.getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << verdict << "\n" << entry.loadFileAsString();

        if (c.judge != Judge::xdgMime)
        {
            auto bad = appDataFolder.getChildFile ("bad.desktop");
            bad.replaceWithText (entry.loadFileAsString().replace (FileTypeRegistrar::quoteExecArgument (exe.getFullPathName()), exe.getFullPathName()));
            tool ({ "desktop-file-validate", bad.getFullPathName() }, exitCode);
            EXPECT_NE (exitCode, 0) << "the validator took an unquoted path";
        }

        struct File { const char* name; const char* type; };

        for (auto f : { File { "song.fervaline", "application/x-fervaline-project" },
                        File { "take.fervalineedit", "application/x-fervaline-edit" },
                        File { "old.fvlnedit", "application/x-fervaline-legacy-edit" } })
        {
            auto file = appDataFolder.getChildFile (f.name);
            file.replaceWithText ("content");
            EXPECT_EQ (tool ({ "xdg-mime", "query", "filetype", file.getFullPathName() }, exitCode), f.type) << f.name;

            if (c.judge == Judge::xdgMime)
                EXPECT_EQ (tool ({ "xdg-mime", "query", "default", f.type }, exitCode), "fervaline.desktop") << f.type;
            else if (c.judge == Judge::gio)
                EXPECT_TRUE (tool ({ "gio", "mime", f.type }, exitCode).upToFirstOccurrenceOf ("\n", false, false).endsWith (": fervaline.desktop"))
                    << f.type << "\n" << entry.loadFileAsString();
        }
    }

    auto other = appDataFolder.getChildFile ("song.txt");
    other.replaceWithText ("content");
    int exitCode = -1;
    EXPECT_NE (tool ({ "xdg-mime", "query", "filetype", other.getFullPathName() }, exitCode), "application/x-fervaline-project");
    ApplicationServices::setInstance (previous);
}

// A data home that cannot be written, or a path no entry can hold, fails with a logged reason
// and leaves nothing half-written.
TEST_F (FileTypeRegistrarTest, AnUnwritableDataHomeOrAControlCharacterFailsCleanly)
{
    fervaline_engine::HeadlessApplicationServices services;
    auto previous = ApplicationServices::setInstance (&services);

    ASSERT_TRUE (dataHome.createDirectory());
    {
        fervaline_test::ScopedUnwritableFolder locked (dataHome);

        if (locked.isUnwritable())
        {
            auto result = FileTypeRegistrar::registerFileTypes (juce::File ("/opt/f/Fervaline"), dataHome);
            EXPECT_TRUE (result.failed());
            EXPECT_FALSE (dataHome.getChildFile ("applications").exists());
        }
    }

    auto result = FileTypeRegistrar::registerFileTypes (juce::File ("/opt/new\nline/Fervaline"), dataHome);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("control character"));
    EXPECT_FALSE (dataHome.getChildFile ("applications/fervaline.desktop").exists());

    ApplicationServices::setInstance (previous);
}

// The older version's plug-in folders join the VST3 scan path once per settings file: only
// folders that exist, never twice, and not at all on a second run.
TEST_F (FileTypeRegistrarTest, LegacyPluginFoldersJoinTheScanPathOnce)
{
    fervaline_engine::HeadlessApplicationServices services;
    auto previous = ApplicationServices::setInstance (&services);
    const auto key = FirstRunSettingKeys::lastPluginScanPath (FirstRunInstaller::scanPathFormatName);

    auto kept = appDataFolder.getChildFile ("old plugins");
    auto already = appDataFolder.getChildFile ("already");
    auto late = appDataFolder.getChildFile ("late");
    kept.createDirectory();
    already.createDirectory();
    late.createDirectory();
    GlobalFunctions::setSettingValue (key, already.getFullPathName());

    FirstRunInstaller::addLegacyPluginFoldersOnce ({ kept, already, appDataFolder.getChildFile ("missing") });
    juce::FileSearchPath path (GlobalFunctions::getSettingValue (key).toString());
    EXPECT_EQ (path.getNumPaths(), 2) << path.toString();
    EXPECT_EQ (path[0], already);
    EXPECT_EQ (path[1], kept);
    EXPECT_TRUE ((bool) GlobalFunctions::getSettingValue (FirstRunSettingKeys::hasCheckedOldPlugFolders));

    FirstRunInstaller::addLegacyPluginFoldersOnce ({ late });
    EXPECT_EQ (juce::FileSearchPath (GlobalFunctions::getSettingValue (key).toString()).getNumPaths(), 2) << "the step ran twice";

    ApplicationServices::setInstance (previous);
}
