/*
 * Runs AsyncURLCaller jobs against a local HTTP server and checks what reaches their callbacks.
 * start() queues a caller on the job manager, its callback files the outcome under a name chosen
 * by the test, and waitFor() pumps messages until that name appears. Answers are delivered on the
 * message thread, so they arrive while a test is pumping and not in between. The last test calls
 * fetchXml() directly, without a job, to see the reason it gives for a failure.
 */
#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_LogCapture.h"

#include "misc/AsyncURLCaller.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <map>
#include <memory>

namespace
{
    using fervaline_test::pumpUntil;

    /** The local test web server (tests/helpers/http_fixture_server.py) for each test. */
    class AsyncURLCallerTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! server.start())
                FERVALINE_SKIP_UNLESS_PROMISED ("python3 is needed for the test web server");

            port = server.port;
            jobs = std::make_unique<fervaline_engine::BackgroundJobManager> (fervaline_engine::BackgroundJobManager::ShutdownLimits { 2000, 1000, 5000 });
        }

        void TearDown() override
        {
            // TearDown also runs after a SetUp that ended early, for example when the server
            // didn't start; jobs is still null then.
            if (jobs != nullptr)
            {
                // The callbacks capture this and write to its maps, so running jobs get up to 30
                // seconds to finish before the fixture goes. The server is stopped after that, as
                // they may still need its answer.
                pumpUntil ([this] { return jobs->getPool().getNumJobs() == 0; }, 30000);
                jobs = nullptr;
            }

            fervaline_test::killIfRunning (server.process);
        }

        juce::URL url (const juce::String& path) const
        {
            // The path is appended straight after the port, so it has to begin with a slash.
            return juce::URL ("http://127.0.0.1:" + juce::String (port) + path);
        }

        /** Starts a fetch whose answer lands in results[name]: the root's tag name, or "null". */
        void start (const juce::String& name, const juce::URL& u, AsyncURLCaller::Limits limits = {}, bool post = false)
        {
            auto* caller = new AsyncURLCaller (u, [this, name] (void* context, std::unique_ptr<juce::XmlElement> xml)
            {
                EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                EXPECT_EQ (context, this);
                // This entry is what waitFor() looks for. The time and reply text are stored in
                // the same callback on the same thread, so they are in place too once the wait
                // returns.
                results[name] = xml != nullptr ? xml->getTagName() : juce::String ("null");
                answerTimes[name] = juce::Time::getMillisecondCounterHiRes();

                if (xml != nullptr)
                    replies[name] = xml->toString();
            }, this, limits);

            // Set before the job is added, because from then on it may start on a pool thread at
            // any moment.
            caller->setUsePost (post);
            jobs->addJob (caller, true);
        }

        bool waitFor (const juce::String& name, int timeoutMs = 30000)
        {
            // Uses count(), which doesn't insert. Reading results[name] here would create an empty
            // entry and end the wait without an answer.
            return pumpUntil ([&] { return results.count (name) > 0; }, timeoutMs);
        }

        fervaline_test::HttpFixtureServer server;
        int port = 0;
        std::unique_ptr<fervaline_engine::BackgroundJobManager> jobs;
        std::map<juce::String, juce::String> results, replies;
        std::map<juce::String, double> answerTimes;
    };
}

//==============================================================================
TEST_F (AsyncURLCallerTest, AnXmlReplyReachesTheCallbackOnTheMessageThread)
{
    start ("xml", url ("/xml"));
    ASSERT_TRUE (waitFor ("xml"));
    EXPECT_EQ (results["xml"], juce::String ("REPLY"));
}

TEST_F (AsyncURLCallerTest, ParametersGoInTheQueryOrThePostBody)
{
    start ("get", url ("/api/apprequests.php").withParameter ("a", "1"));
    start ("post", url ("/api/apprequests.php").withParameter ("b", "2"), {}, true);

    ASSERT_TRUE (waitFor ("get"));
    ASSERT_TRUE (waitFor ("post"));

    // The server's reply repeats the request's method and parameters, which lets the test see what
    // was sent.
    EXPECT_TRUE (replies["get"].contains ("method=\"GET\"")) << replies["get"];
    EXPECT_TRUE (replies["get"].contains ("a=1")) << replies["get"];
    EXPECT_TRUE (replies["post"].contains ("method=\"POST\"")) << replies["post"];
    EXPECT_TRUE (replies["post"].contains ("b=2")) << replies["post"];
}

TEST_F (AsyncURLCallerTest, BadRepliesGiveNull)
{
    fervaline_test::LogCapture log;
    AsyncURLCaller::Limits small;
    // 1024 x 1024 = 1,048,576 bytes, a limit given to the "huge" fetch alone.
    small.maxReplyBytes = 1024 * 1024;

    start ("notxml", url ("/notxml"));
    start ("error", url ("/error"));
    start ("missing", url ("/no/such/page"));
    start ("huge", url ("/huge?mb=3"), small);

    for (auto name : { "notxml", "error", "missing", "huge" })
    {
        ASSERT_TRUE (waitFor (name)) << name;
        EXPECT_EQ (results[name], juce::String ("null")) << name;
    }

    // The callback gets the same null for all four failures, so the log is where a bad status and
    // an oversized reply can be told apart.
    EXPECT_TRUE (log.contains ("status 500"));
    EXPECT_TRUE (log.contains ("status 404"));
    EXPECT_TRUE (log.contains ("larger than"));
}

TEST_F (AsyncURLCallerTest, ANobodyListeningAddressGivesNull)
{
    // A port that nothing serves: the server's own port after it has gone.
    fervaline_test::killIfRunning (server.process);
    // The process may take a moment to end, and until then it could still answer the request.
    pumpUntil ([this] { return ! server.process.isRunning(); }, 5000);

    start ("gone", url ("/xml"));
    ASSERT_TRUE (waitFor ("gone"));
    EXPECT_EQ (results["gone"], juce::String ("null"));
}

TEST_F (AsyncURLCallerTest, SilentAndTricklingServersAreCutOffWhileOthersAnswer)
{
    // A server that sends nothing, and one that sends a byte a second for a minute.
    for (auto path : { "/slow?s=30", "/trickle?s=60" })
    {
        SCOPED_TRACE (path);
        // Both passes use the names "held" and "fast". With the first pass's entries still there,
        // waitFor() would return at once with old answers.
        results.clear();

        AsyncURLCaller::Limits quick;
        // Limits the whole fetch, not the gap between bytes: a byte each second leaves no silence
        // of 2000 ms, yet that fetch must end as well.
        quick.timeoutMs = 2000;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        start ("held", url (path), quick);
        start ("fast", url ("/xml"));

        // The fast fetch is not held up by the other.
        ASSERT_TRUE (waitFor ("fast", 10000));
        EXPECT_EQ (results["fast"], juce::String ("REPLY"));
        // 1500 ms is below the held fetch's limit of 2000 ms, so an answer that had to wait for
        // that fetch to end would fail here.
        EXPECT_LT (answerTimes["fast"] - started, 1500.0);

        ASSERT_TRUE (waitFor ("held", 20000));
        EXPECT_EQ (results["held"], juce::String ("null"));
        // The lower bound rejects a fetch that failed at once for some other reason. The upper
        // one, 6000 ms, leaves 4000 ms of slack over the limit.
        EXPECT_GE (answerTimes["held"] - started, 1500.0);
        EXPECT_LT (answerTimes["held"] - started, 6000.0);
    }
}

TEST_F (AsyncURLCallerTest, FetchXmlGivesTheReason)
{
    juce::String whyNot;
    auto xml = AsyncURLCaller::fetchXml (url ("/error"), false, {}, whyNot);
    EXPECT_EQ (xml, nullptr);
    EXPECT_TRUE (whyNot.contains ("500")) << whyNot;

    whyNot.clear();
    xml = AsyncURLCaller::fetchXml (url ("/xml"), false, {}, whyNot);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->getBoolAttribute ("ok"));

    // A stop request ends a long read early.
    AsyncURLCaller::Limits longLimit;
    // At 60 seconds the time limit can't be what ends the read within the 10 seconds allowed
    // below. The stop function does, by returning true once 1000 ms have passed.
    longLimit.timeoutMs = 60000;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    xml = AsyncURLCaller::fetchXml (url ("/trickle?s=60"), false, longLimit, whyNot,
                                    [started] { return juce::Time::getMillisecondCounterHiRes() - started > 1000.0; });
    EXPECT_EQ (xml, nullptr);
    // A stop has its own reason text, so a caller can tell it from a failed request.
    EXPECT_EQ (whyNot, juce::String ("stopped"));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0);
}
