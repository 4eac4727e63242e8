#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "support/fervaline_HttpFixtureServer.h"

#include "ui/online/Dozazo.h"

namespace
{
    int countRequests (const fervaline_test::HttpFixtureServer& server, const juce::String& name)
    {
        auto reply = server.url ("/request-count/" + name).readEntireXmlStream();
        return reply != nullptr ? reply->getIntAttribute ("n", -1) : -1;
    }
}

// The marketplace comes with its configuration: the program started with a store address asks
// the service its six questions once; without one it asks nothing.
TEST (MarketplaceEndToEnd, AConfiguredMarketplaceAsksItsServiceAtStartUpAndAnUnconfiguredOneDoesNot)
{
    fervaline_test::HttpFixtureServer server;
    ASSERT_TRUE (server.start()) << "no test web server";

    for (auto configured : { false, true })
    {
        SCOPED_TRACE (configured ? "configured" : "not configured");
        fervaline_test::EndToEndRunner::Options options;
        options.ownDisplay = true;
        fervaline_test::EndToEndRunner run (options);
        ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "appRequestsHost", server.getBaseAddress()));

        if (configured)
        {
            ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "marketplaceURL", "https://store.example.com/"));
        }

        ASSERT_TRUE (run.start().wasOk());
        ASSERT_TRUE (run.waitForWindow ("Fervaline").isNotEmpty()) << run.getProgramOutput();

        if (configured)
        {
            EXPECT_TRUE (fervaline_test::pumpUntil ([&]
            {
                for (int i = 0; i < Dozazo::numRequests; ++i)
                    if (countRequests (server, Dozazo::getRequestName (i)) < 1)
                        return false;

                return true;
            }, 30000)) << run.getProgramOutput();
        }
        else
        {
            fervaline_test::pumpFor (3000);
        }

        run.takeScreenshot (configured ? "marketplace-configured" : "marketplace-off");
        EXPECT_EQ (configured ? 1 : 0, countRequests (server, "getMarketplaceUrl"));
        EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    }
}
