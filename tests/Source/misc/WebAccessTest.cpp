#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_LogCapture.h"

#include "misc/FervalineLogger.h"
#include "misc/OpenWithSystemHandler.h"
#include "misc/WebAccess.h"
#include "ui/mainwindow/TabWithMenu.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <sys/wait.h>

#include <thread>

namespace
{
    namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
    namespace SettingKeys = fervaline_engine::SettingKeys;
    using fervaline_test::pumpUntil;

    /** Each test with its own engine settings file (and headless services for the notices). */
    class WebAccessTest  : public fervaline_test::SettingsStoresTest {};
}

//==============================================================================
TEST_F (WebAccessTest, ServerSettingsAreReadOrRefusedWithAReason)
{
    // For refused rows base stays empty and is not compared.
    struct Case { const char* setting; bool accepted; const char* base; };

    const Case cases[] =
    {
        { "example.org",                    true,  "https://example.org" },
        { "Example.ORG/",                   true,  "https://example.org" },
        { "  example.org:8443  ",           true,  "https://example.org:8443" },
        { "https://example.org",            true,  "https://example.org" },
        { "HTTPS://example.org:443/",       true,  "https://example.org:443" },
        { "http://127.0.0.1:8080",          true,  "http://127.0.0.1:8080" },
        { "http://example.org",             false, "" },     // plain http off the local machine
        { "http://localhost:8080",          false, "" },
        { "ftp://example.org",              false, "" },
        { "file:///etc",                    false, "" },
        { "example.org/api",                false, "" },     // a path
        { "example.org?x=1",                false, "" },
        { "example.org#top",                false, "" },
        { "user:pass@example.org",          false, "" },     // credentials
        { "example.org:0",                  false, "" },
        { "example.org:65536",              false, "" },
        { "example.org:80a",                false, "" },
        { "example.org:",                   false, "" },
        { "exa mple.org",                   false, "" },
        { "example.org\"",                  false, "" },
        { "example.org'",                   false, "" },
        { "example.org\\x",                 false, "" },
        { "<example.org>",                  false, "" },
        { "example.org\t",                  true,  "https://example.org" },   // trimmed, like the blanks
        { "exam\x01ple.org",                false, "" },
        { "",                               false, "" },
        { "https://",                       false, "" },
        { ".example.org",                   false, "" },
        { "-example.org",                   false, "" },
        { "exam_ple.org",                   false, "" },
    };

    for (auto& c : cases)
    {
        // A fresh object for each row, so no result can carry over from the row before.
        WebAccess::Server server;
        auto result = WebAccess::parseServer (juce::String::fromUTF8 (c.setting), server);

        EXPECT_EQ (result.wasOk(), c.accepted) << c.setting << ": " << result.getErrorMessage();

        // The second condition skips the address comparison when a row was wrongly refused; the
        // expectation above has already reported that row.
        if (c.accepted && result.wasOk())
        {
            EXPECT_EQ (server.getBaseAddress(), juce::String (c.base)) << c.setting;
        }

        // A refusal has to carry text, because callers pass the message on to explain what is
        // wrong with the setting.
        if (! c.accepted)
        {
            EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.setting;
        }
    }
}

TEST_F (WebAccessTest, AddressesAreVettedBeforeTheyAreUsed)
{
    struct Case { const char* address; bool accepted; };

    // Unlike a server setting, a full address may have a path, query and fragment, but it must
    // bring its own scheme: "example.org" passes as a server and fails here. Quotes, backticks,
    // angle brackets, blanks and line breaks are refused even in the path, and 99999 is above the
    // highest port, 65535.
    const Case cases[] =
    {
        { "https://example.org",                        true },
        { "https://example.org/help/page.html?a=1#b",   true },
        { "https://example.org:8443/x",                 true },
        { "http://127.0.0.1:9000/api/apprequests.php",  true },
        { "http://example.org/",                        false },
        { "javascript:alert(1)",                        false },
        { "file:///etc/passwd",                         false },
        { "example.org",                                false },   // no scheme: not a web address
        { "https://user@example.org/",                  false },
        { "https://user:pw@example.org/",               false },
        { "https://example.org/a b",                    false },
        { "https://example.org/\"onload",               false },
        { "https://example.org/'x'",                    false },
        { "https://example.org/`id`",                   false },
        { "https://example.org/<script>",               false },
        { "https://example.org/\n",                     false },
        { "https://exa$mple.org/",                      false },
        { "https:///path",                              false },
        { "https://example.org:99999/",                 false },
    };

    for (auto& c : cases)
    {
        auto result = WebAccess::vetURL (c.address);
        EXPECT_EQ (result.wasOk(), c.accepted) << c.address << ": " << result.getErrorMessage();
    }

    // The second argument names the host the address must have. Letter case is ignored, so
    // "Example.org" matches.
    EXPECT_TRUE (WebAccess::vetURL ("https://Example.org/x", "example.org").wasOk());
    // The whole host is compared, not its beginning: this one starts with "example.org" but
    // belongs to a different domain.
    EXPECT_FALSE (WebAccess::vetURL ("https://example.org.evil.net/x", "example.org").wasOk());
    EXPECT_FALSE (WebAccess::vetURL ("https://other.org/x", "example.org").wasOk());
}

TEST_F (WebAccessTest, TheApplicationRequestAddressComesFromItsSetting)
{
    // One object serves all the calls below, so the last part can check that a refused call leaves
    // the earlier value in place.
    juce::URL url;

    // Unset: the feature is off, and the message names the setting.
    auto unset = WebAccess::getAppRequestsURL (url);
    EXPECT_TRUE (unset.failed());
    EXPECT_TRUE (unset.getErrorMessage().contains (SettingKeys::appRequestsHost.name)) << unset.getErrorMessage();
    EXPECT_EQ (unset.getErrorMessage(), WebAccess::getNotSetMessage (SettingKeys::appRequestsHost));

    // A bare host is enough: https and the fixed path /api/apprequests.php are added to it.
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, "updates.example.org");
    ASSERT_TRUE (WebAccess::getAppRequestsURL (url).wasOk());
    EXPECT_EQ (url.toString (false), juce::String ("https://updates.example.org/api/apprequests.php"));

    // The local machine may use plain http, and its port is carried into the finished address.
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, "http://127.0.0.1:4321");
    ASSERT_TRUE (WebAccess::getAppRequestsURL (url).wasOk());
    EXPECT_EQ (url.toString (false), juce::String ("http://127.0.0.1:4321/api/apprequests.php"));

    // A path in the setting would let a setting point the requests anywhere on a server: refused.
    const juce::URL before (url);
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, "example.org/other.php");
    auto refused = WebAccess::getAppRequestsURL (url);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("path")) << refused.getErrorMessage();
    EXPECT_EQ (url, before);
}

TEST_F (WebAccessTest, PageAddressesAreEmptyUntilSetAndWhenRefused)
{
    fervaline_test::LogCapture log;

    EXPECT_TRUE (WebAccess::getHelpPageAddress().isEmpty());
    EXPECT_TRUE (WebAccess::getWebsiteAddress().isEmpty());
    EXPECT_TRUE (WebAccess::getForumAddress().isEmpty());
    EXPECT_TRUE (WebAccess::getMarketplaceAddress().isEmpty());
    EXPECT_TRUE (WebAccess::getWebsiteDisplayName().isEmpty());
    // An unset address is a normal state and must not be logged as an error.
    EXPECT_FALSE (log.hasError());

    GlobalFunctions::setSettingValue (SettingKeys::helpPageURL, "https://example.org/help");
    // The blanks around the value go, but the closing slash stays, whereas parseServer drops it
    // from a server address.
    GlobalFunctions::setSettingValue (SettingKeys::websiteAddress, " https://example.org/ ");
    GlobalFunctions::setSettingValue (SettingKeys::forumURL, "https://forum.example.org");
    GlobalFunctions::setSettingValue (SettingKeys::marketplaceURL, "http://shop.example.org");
    GlobalFunctions::setSettingValue (SettingKeys::websiteDisplayName, "  Example Site ");

    EXPECT_EQ (WebAccess::getHelpPageAddress(), juce::String ("https://example.org/help"));
    EXPECT_EQ (WebAccess::getWebsiteAddress(), juce::String ("https://example.org/"));
    EXPECT_EQ (WebAccess::getForumAddress(), juce::String ("https://forum.example.org"));
    EXPECT_EQ (WebAccess::getWebsiteDisplayName(), juce::String ("Example Site"));

    // Plain http to another machine: refused and logged, naming the setting.
    EXPECT_TRUE (WebAccess::getMarketplaceAddress().isEmpty());
    EXPECT_TRUE (log.contains (SettingKeys::marketplaceURL.name));

    // The engine's own reader of the help page sees the same setting.
    EXPECT_EQ (GlobalFunctions::getHelpPageURL(), juce::String ("https://example.org/help"));
}

//==============================================================================
namespace
{
    /** Puts the fake xdg-open first on PATH for the test; it records its arguments in a file. */
    class SystemHandlerTest  : public WebAccessTest
    {
    protected:
        // The base class goes first, as the paths below are built inside its appDataFolder.
        void SetUp() override
        {
            WebAccessTest::SetUp();

            auto fake = fervaline_test::getTestSourceFolder().getChildFile ("helpers/fake-xdg-open");
            ASSERT_TRUE (fake.existsAsFile());

            binFolder = appDataFolder.getChildFile ("bin");
            ASSERT_TRUE (binFolder.createDirectory());
            // The link carries the name xdg-open because a PATH search goes by file name.
            ASSERT_TRUE (fake.createSymbolicLink (binFolder.getChildFile ("xdg-open"), true));

            logFile = appDataFolder.getChildFile ("xdg-open.log");
            // Saved before PATH is changed, both for TearDown and to be appended after binFolder.
            // Folders are searched from left to right, so the fake wins while other programs can
            // still be found.
            previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
            ::setenv ("PATH", (binFolder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
            ::setenv ("FERVALINE_FAKE_XDG_OPEN_LOG", logFile.getFullPathName().toRawUTF8(), 1);
        }

        // Environment variables outlive the test object, so without this step later tests in the
        // same process would still look for xdg-open in this test's folder.
        void TearDown() override
        {
            ::setenv ("PATH", previousPath.toRawUTF8(), 1);
            ::unsetenv ("FERVALINE_FAKE_XDG_OPEN_LOG");
            WebAccessTest::TearDown();
        }

        /** The argument lists of the calls so far, waiting up to a few seconds for the count. */
        juce::Array<juce::var> waitForCalls (int count)
        {
            juce::Array<juce::var> calls;

            // Handlers run as separate processes and write their lines some time after the launch
            // returns, so the file is polled rather than read once.
            pumpUntil ([&]
            {
                // Every poll reads the whole file again; without clearing, a line seen in two
                // polls would count as two calls.
                calls.clear();
                juce::StringArray lines;
                lines.addLines (logFile.loadFileAsString());
                lines.removeEmptyStrings();

                // One line is one call, parsed as a JSON array of its arguments, so calls[0][0] is
                // the first argument of the first call.
                for (auto& line : lines)
                    calls.add (juce::JSON::parse (line));

                return calls.size() >= count;
            }, 10000);

            // After a timeout this holds fewer calls than asked for, so callers check the size
            // before they index into it.
            return calls;
        }

        juce::File binFolder, logFile;
        juce::String previousPath;
    };

    /** How many children of this process have ended but not been reaped. */
    int countZombieChildren()
    {
        // Reads /proc, so this works on Linux. Only direct children of this process are counted,
        // by comparing the parent id in each entry.
        int zombies = 0;
        auto self = juce::String ((int) ::getpid());

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            // The program name stands in parentheses and may itself contain blanks or a ")", so
            // splitting starts after the last one. "4242 (xdg-open) Z 4100 1" leaves "Z 4100 1":
            // state Z, parent 4100.
            auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
            auto fields = juce::StringArray::fromTokens (afterName, " ", {});

            // The size check passes over folders that are not processes and processes that
            // vanished during the scan, since their stat text is empty.
            if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
                ++zombies;
        }

        return zombies;
    }
}

TEST_F (SystemHandlerTest, AFolderNameIsOneArgumentAndNeverACommand)
{
    // Shell syntax in the name: with a shell in between this would create "pwned".
    auto parent = appDataFolder.getChildFile ("names");
    // Command substitution, a separator, backticks, both kinds of quotes and blanks share one
    // name, so splitting or expanding it at any point would change what the handler receives.
    auto folder = parent.getChildFile ("$(touch pwned); touch pwned2 `touch pwned3` \"q\" 'a b'");
    ASSERT_TRUE (folder.createDirectory());

    ASSERT_TRUE (openWithSystemHandler (folder));

    auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1);
    ASSERT_TRUE (calls[0].isArray());
    // A single argument shows that the blanks in the name did not split it.
    ASSERT_EQ (calls[0].size(), 1);
    EXPECT_EQ (calls[0][0].toString(), folder.getFullPathName());

    // A relative "touch" writes to the working folder of whatever runs it, so several likely
    // folders are searched.
    for (auto* dir : { &parent, &appDataFolder, &binFolder })
        for (auto name : { "pwned", "pwned2", "pwned3" })
            EXPECT_FALSE (dir->getChildFile (name).exists()) << name;

    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST_F (SystemHandlerTest, MissingFilesAndProgramsAreNotOpened)
{
    fervaline_test::LogCapture log;

    EXPECT_FALSE (openWithSystemHandler (appDataFolder.getChildFile ("missing.pdf")));

    // The name ends in .pdf, so a decision based on the extension alone would let this program
    // through.
    auto program = appDataFolder.getChildFile ("tool.pdf");
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\ntouch ran\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    EXPECT_FALSE (openWithSystemHandler (program));
    EXPECT_TRUE (log.contains ("program"));

    // A plain document does open; it is the only call the handler saw.
    auto document = appDataFolder.getChildFile ("manual.pdf");
    ASSERT_TRUE (document.replaceWithText ("%PDF-1.4\n"));
    ASSERT_TRUE (openWithSystemHandler (document));

    auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1);
    // Comparing the path shows that the recorded call came from the document and not from one of
    // the two refused files.
    EXPECT_EQ (calls[0][0].toString(), document.getFullPathName());
}

TEST_F (SystemHandlerTest, OnlyVettedWebAddressesReachTheBrowser)
{
    EXPECT_FALSE (openWithSystemHandler (juce::URL ("file:///etc/passwd")));
    EXPECT_FALSE (openWithSystemHandler (juce::URL ("http://example.org/")));
    EXPECT_FALSE (WebAccess::openWebsite ("javascript:alert(1)"));
    EXPECT_FALSE (WebAccess::openWebsite ("   "));

    // Both refusals told the user in a bubble.
    int bubbles = 0;

    for (auto& item : services.getShownItems())
        if (item.kind == "bubble")
            ++bubbles;

    // Two notices are expected in total from the four refused calls above.
    EXPECT_EQ (bubbles, 2);

    ASSERT_TRUE (WebAccess::openWebsite ("https://example.org/help?topic=1"));

    auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1);
    ASSERT_EQ (calls[0].size(), 1);
    // The query string reaches the handler unchanged and as part of the same argument.
    EXPECT_EQ (calls[0][0].toString(), juce::String ("https://example.org/help?topic=1"));
}

TEST_F (SystemHandlerTest, HandlersThatEndLeaveNoZombies)
{
    auto document = appDataFolder.getChildFile ("a.txt");
    ASSERT_TRUE (document.replaceWithText ("text"));

    // A baseline, so that ended children left by earlier tests in this process do not count
    // against this one.
    const int before = countZombieChildren();

    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (openWithSystemHandler (document));

    // All five handlers must have run first; otherwise the zombie count could look right simply
    // because no child had ended yet.
    ASSERT_EQ (waitForCalls (5).size(), 5);

    // The fake has written its line; give the reapers a moment after it exits.
    EXPECT_TRUE (pumpUntil ([&] { return countZombieChildren() <= before; }, 10000));
}

TEST_F (SystemHandlerTest, AMissingHandlerIsReportedNotThrown)
{
    fervaline_test::LogCapture log;
    ::setenv ("PATH", appDataFolder.getChildFile ("empty").getFullPathName().toRawUTF8(), 1);

    // The file really exists, so the failure below comes from the handler and not from a missing
    // document.
    auto document = appDataFolder.getChildFile ("a.txt");
    ASSERT_TRUE (document.replaceWithText ("text"));

    // PATH now names just the folder "empty", which this test never creates, so a search finds
    // neither the fake nor a real xdg-open. TearDown puts the old value back.
    EXPECT_FALSE (openWithSystemHandler (document));
    EXPECT_TRUE (log.contains ("xdg-open"));
}

// The help menu's log-file item shows the log's folder in the file browser; without a log file
// of the program's own (the control) nothing is opened.
TEST_F (SystemHandlerTest, TheHelpMenusLogFileItemShowsTheLogsFolder)
{
    // Has to match the result number that TabWithMenu handles for this menu item.
    constexpr int logFileItem = 6;
    // Kept so that the logger in use before the test can be put back after the second call.
    auto* previousLogger = juce::Logger::getCurrentLogger();

    TabWithMenu::handleHelpMenuResult (logFileItem);
    fervaline_test::pumpFor (300);      // nothing to wait for: no call may come
    // A log file that was never created also reads as empty text.
    EXPECT_EQ (logFile.loadFileAsString(), "");

    auto folder = appDataFolder.getChildFile ("Temporary");
    ASSERT_TRUE (folder.createDirectory());
    {
        FervalineApp::FervalineLogger logger (FervalineApp::FervalineLogger::getLogFile (folder));
        // JUCE keeps just the pointer and does not take ownership, so this local logger must stay
        // alive for as long as it is the current one.
        juce::Logger::setCurrentLogger (&logger);
        TabWithMenu::handleHelpMenuResult (logFileItem);
        // Must come before the block ends, or the current logger would point to a destroyed
        // object.
        juce::Logger::setCurrentLogger (previousLogger);
    }

    auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1);
    // The handler is given the folder, not the log file inside it.
    EXPECT_EQ (calls[0][0].toString(), folder.getFullPathName());
    EXPECT_TRUE (FervalineApp::FervalineLogger::getLogFile (folder).loadFileAsString().contains ("Showing log file"));
}
