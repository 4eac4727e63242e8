/*
 * Checks what an update check tells the user for a given server reply, and how version texts turn
 * into numbers. The fixture points the appRequestsHost setting at a local web server; a test sets
 * the reply, queues the user's answer and runs a check job on the pool. The services object takes
 * the queued answers and records what was shown, so an answer must be queued before its check
 * starts.
 */
#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"

#include "ui/mainwindow/TabWithMenu.h"
#include "ui/online/UpdateChecker.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <thread>

using namespace fervaline_engine;

namespace
{
    class UpdateCheckerTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing runs
            // against a server that did not start.
            ASSERT_TRUE (server.start()) << "no test web server";
            GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());
        }

        void setReply (const juce::String& xml)
        {
            auto post = server.url ("/set-version-reply").withPOSTData (xml);
            ASSERT_NE (post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)), nullptr);
        }

        /** Runs one check as the program does, on the job pool; what it showed, as "kind:title". */
        juce::String check (bool userRequested)
        {
            services.clearShownItems();
            auto* jobs = BackgroundJobManager::getInstance();
            auto job = std::make_unique<UpdateChecker::CheckForUpdatesJob> (userRequested);
            jobs->addJob (job.get(), false);
            // The job runs on a pool thread but needs the message thread to show its boxes, so
            // this thread has to pump messages while it waits.
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! jobs->getPool().contains (job.get()); }, 30000));

            juce::StringArray shown;

            for (auto& item : services.getShownItems())
                if (item.kind != "log")
                    shown.add (item.kind + ":" + item.title);

            // Two items come out as "kind:title,kind:title"; nothing but log entries gives an
            // empty text, which the tables use for silence.
            return shown.joinIntoString (",");
        }

        // The setting holds one byte per version part: 7.2.2 is 0x070202, or 459266.
        int getNag()    { return (int) GlobalFunctions::getSettingValue (SettingKeys::lastVersionNag); }

        fervaline_test::HttpFixtureServer server;
    };
}

// What the user is told, by the server's version, the version last dismissed and who asked: at
// start-up only news, on request every outcome; "Later" with the tick stores the version.
TEST_F (UpdateCheckerTest, TheUserHearsOfNewerVersionsOnlyUntilTheyAskNotTo)
{
    struct Case { const char* reply; bool requested; int answer; const char* shown; int nagAfter; };
    // Each row starts with the number the one before left, so their order matters. Answer 2 in the
    // fourth row stores 0x070202; 7.2.2 is then no news even on request, while 7.3 (0x070300) is
    // larger and shows the box again. An answer of -1 queues nothing.
    const Case cases[] = {
        { "<FERVALINE_VERSION version=\"7.2.1\"/>",  false, -1, "",                                       0 },
        { "<FERVALINE_VERSION version=\"7.2.1\"/>",  true,  -1, "warning:No Updates Available",           0 },
        { "<FERVALINE_VERSION/>",                    true,  -1, "warning:No Updates Available",           0 },
        { "<FERVALINE_VERSION version=\"7.2.2\"/>",  false,  2, "tickBox:New Version Available!",         0x070202 },
        { "<FERVALINE_VERSION version=\"7.2.2\"/>",  false, -1, "",                                       0x070202 },
        { "<FERVALINE_VERSION version=\"7.2.2\"/>",  true,  -1, "warning:No Updates Available",           0x070202 },
        { "<FERVALINE_VERSION version=\"7.3\"/>",    false,  1, "tickBox:New Version Available!",         0x070202 },
        { "<FERVALINE_VERSION version=\"7.3\"/>",    true,   1, "tickBox:New Version Available!",         0x070202 },
        { "<OTHER version=\"9.0\"/>",                false, -1, "",                                       0x070202 },
        { "<OTHER version=\"9.0\"/>",                true,  -1, "warning:Couldn't Reach ",                   0x070202 },
        { "not xml",                                 true,  -1, "warning:Couldn't Reach ",                   0x070202 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.reply) + (c.requested ? " asked for" : " at start-up"));
        setReply (c.reply);

        if (c.answer >= 0)
            services.addAnswer (c.answer);

        EXPECT_EQ (c.shown, check (c.requested));
        EXPECT_EQ (c.nagAfter, getNag());
    }
}

// A download page that is not a plain address of the server asked is never opened.
TEST_F (UpdateCheckerTest, ADownloadPageThatIsNotTheServersIsNotOpened)
{
    // The first address holds a shell command that would create update-checker-x here, so the
    // missing file shows that no shell ran it.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (auto* url : { "https://127.0.0.1/\"$(touch update-checker-x)\"", "https://elsewhere.example/download",
                       "file:///etc/passwd" })
    {
        SCOPED_TRACE (url);
        // Building the reply as an XmlElement escapes the quotes in the first address, which would
        // otherwise end the attribute early.
        juce::XmlElement reply ("FERVALINE_VERSION");
        reply.setAttribute ("version", "8.0");
        reply.setAttribute ("url", url);
        setReply (reply.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()));

        fervaline_test::LogCapture log;
        services.addAnswer (0);     // "Download"
        EXPECT_EQ ("tickBox:New Version Available!", check (true));
        EXPECT_TRUE (log.contains ("download page was refused"));
        EXPECT_FALSE (cwd.getChildFile ("update-checker-x").exists());
    }
}

// Without a server the check at start-up says nothing and the help menu's says the service is off.
TEST_F (UpdateCheckerTest, WithoutAServerOnlyTheHelpMenusCheckSaysSo)
{
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, juce::String());
    services.clearShownItems();

    UpdateChecker::startUpdateCheck (false);
    EXPECT_TRUE (services.getShownItems().empty());
    EXPECT_EQ (0, BackgroundJobManager::getInstance()->getPool().getNumJobs());

    TabWithMenu::handleHelpMenuResult (7);
    // Fatal on a wrong count, because the lines below index the first item.
    ASSERT_EQ (1u, services.getShownItems().size());
    EXPECT_EQ ("info", services.getShownItems()[0].kind);
    EXPECT_TRUE (services.getShownItems()[0].text.contains ("appRequestsHost"));
}

// Told to stop while it waits for the message thread, the check ends within its wait's slice.
TEST_F (UpdateCheckerTest, AStopEndsTheWaitForTheMessageThreadAtOnce)
{
    UpdateChecker::CheckForUpdatesJob job (true);
    const auto start = juce::Time::getMillisecondCounter();
    std::thread worker ([&] { job.checkForUpdates(); });    // the message loop is not run meanwhile

    // Gives the worker time to reach its wait before the stop is signalled.
    juce::Thread::sleep (100);
    job.signalJobShouldExit();
    // The job lives on this stack, so the worker must end before it goes out of scope.
    worker.join();

    // Unsigned subtraction stays right when the millisecond counter wraps. The limit includes the
    // 100 ms sleep.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    EXPECT_TRUE (services.getShownItems().empty() || services.getShownItems().back().kind == "log");
}

TEST (UpdateCheckerVersions, VersionTextsAreReadInSixtyFourBits)
{
    struct Case { const char* text; juce::int64 code; };
    // Each part after the first takes 8 bits, and missing parts up to the third count as 0. A
    // fourth part moves the rest up a byte: 0x07020105. Empty parts are dropped, but "x" reads as
    // 0 and keeps its place. The sixth row is 6553599934720, beyond 32 bits.
    const Case cases[] = {
        { "7.2.1",          0x070201 },
        { "7.2.1.5",        (juce::int64) 0x070201 * 256 + 5 },
        { "7,3",            0x070300 },
        { " 7 . 2 ",        0x070200 },
        { "..7..2..1",      0x070201 },
        { "99999999.1",     ((juce::int64) 99999999 << 16) + (1 << 8) },
        { "seven",          0 },
        { "",               0 },
        { "7.x.1",          0x070001 },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.code, UpdateChecker::parseVersionNumber (c.text)) << c.text;

    EXPECT_EQ ("versionF7", UpdateChecker::getVersionRequest());
}
