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

namespace
{
    const juce::String projectsRow ("(38,44,61)");   // the scheme's container background

    /** The "+" button after the two tabs of a new window: its menu's first item is "Marketplace". */
    void openTheMarketplaceTabFromTheNewTabMenu (fervaline_test::EndToEndRunner& run)
    {
        auto window = fervaline_test::sizeMainWindowUntilLaidOut (run, 1200, 800, [&] (juce::Rectangle<int> w)
        {
            return run.readPixel (w.getPosition() + juce::Point<int> (400, 30 + 4 + 10)) == projectsRow;
        });
        ASSERT_FALSE (window.isEmpty()) << "the Projects tab did not show";

        const auto newTabButton = window.getPosition() + juce::Point<int> (204, 15);
        ASSERT_TRUE (run.clickUntilMenuOpens ([&] { run.clickAt (newTabButton); })) << "the new-tab menu did not open";
        run.takeScreenshot ("marketplace-new-tab-menu");
        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
        fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 0; }, 10000);
        fervaline_test::pumpFor (1000);
        run.takeScreenshot ("marketplace-tab");
    }
}

// The marketplace comes with its configuration: the program started with a store address asks
// the service its six questions once, and its Marketplace tab opens from the "+" menu and is
// kept in the window layout; without one it asks nothing.
TEST (MarketplaceEndToEnd, AConfiguredMarketplaceAsksItsServiceAtStartUpAndAnUnconfiguredOneDoesNot)
{
    fervaline_test::HttpFixtureServer server;
    ASSERT_TRUE (server.start()) << "no test web server";

    for (auto configured : { false, true })
    {
        SCOPED_TRACE (configured ? "configured" : "not configured");
        fervaline_test::EndToEndRunner::Options options;
        options.ownDisplay = true;
        options.withWindowManager = true;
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

        if (configured)
        {
            openTheMarketplaceTabFromTheNewTabMenu (run);

            // Closed as a user closes it, so that the window layout is written.
            const auto id = run.waitForWindow ("Fervaline");
            ASSERT_TRUE (run.xdotool ({ "windowactivate", "--sync", id }));
            ASSERT_TRUE (run.xdotool ({ "key", "alt+F4" }));
            ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! run.isRunning(); }, 30000)) << run.readLog();
        }
        else
        {
            EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
        }

        // The window layout written at the close keeps the Marketplace tab that was opened.
        bool savedATab = false;

        juce::StringArray names;

        for (auto& f : run.getAppDataFolder().findChildFiles (juce::File::findFiles, true))
        {
            names.add (f.getRelativePathFrom (run.getAppDataFolder()));
            // The settings file is binary: its bytes are searched, not its text.
            juce::MemoryBlock bytes;
            const std::string tag ("MARKETPLACE");

            if (f.getSize() < 1024 * 1024 && f.loadFileAsData (bytes))
            {
                auto* begin = static_cast<const char*> (bytes.getData());
                savedATab = savedATab || std::search (begin, begin + bytes.getSize(), tag.begin(), tag.end()) != begin + bytes.getSize();
            }
        }

        if (configured)
        {
            EXPECT_TRUE (savedATab) << names.joinIntoString (", ");
        }
    }
}
