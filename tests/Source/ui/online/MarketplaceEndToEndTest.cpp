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
    juce::Rectangle<int> openTheMarketplaceTabFromTheNewTabMenu (fervaline_test::EndToEndRunner& run)
    {
        auto window = fervaline_test::sizeMainWindowUntilLaidOut (run, 1200, 800, [&] (juce::Rectangle<int> w)
        {
            return run.readPixel (w.getPosition() + juce::Point<int> (400, 30 + 4 + 10)) == projectsRow;
        });
        EXPECT_FALSE (window.isEmpty()) << "the Projects tab did not show";

        if (window.isEmpty())
            return {};

        const auto newTabButton = window.getPosition() + juce::Point<int> (204, 15);
        EXPECT_TRUE (run.clickUntilMenuOpens ([&] { run.clickAt (newTabButton); })) << "the new-tab menu did not open";
        run.takeScreenshot ("marketplace-new-tab-menu");
        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
        fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 0; }, 10000);
        fervaline_test::pumpFor (1000);
        run.takeScreenshot ("marketplace-tab");
        return window;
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

//==============================================================================
// The store in the tab's real web view, against a local store: the home page loads; of its four
// links, the ".zip" one becomes a download job and stays out of the view, the store's own page
// loads and becomes the page the layout keeps, the own-prefix one sends the tab to the same
// address over https (not kept: another origin), and the download-marker one is never loaded.
// No request line carries a credential.
TEST (MarketplaceEndToEnd, TheStoreShowsInTheTabAndItsLinksGoWhereTheyShould)
{
    fervaline_test::HttpFixtureServer server;
    ASSERT_TRUE (server.start()) << "no test web server";

    auto setReply = [&] (const juce::String& request, const juce::String& body)
    {
        auto post = server.url ("/set-reply/" + request + "/0").withPOSTData (body);
        return post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)) != nullptr;
    };

    ASSERT_TRUE (setReply ("getMarketplaceUrl", "<R url=\"" + server.getBaseAddress() + "/store/home.html\"/>"));
    ASSERT_TRUE (setReply ("marketplaceDownloadString", "<R downloadString=\"/dl/\"/>"));

    auto storeLog = [&] { return juce::StringArray::fromLines (server.url ("/store-log").readEntireTextStream()); };
    auto logged = [&] (const juce::String& line) { return fervaline_test::pumpUntil ([&] { return storeLog().contains (line); }, 20000); };

    // Downloads land beside the documents folder: the program gets a home of its own.
    const auto home = juce::File::createTempFile ("storehome");
    ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.withWindowManager = true;
    options.environment.set ("HOME", home.getFullPathName());
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "appRequestsHost", server.getBaseAddress()));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "marketplaceURL", server.getBaseAddress() + "/store/"));
    ASSERT_TRUE (run.start().wasOk());
    ASSERT_TRUE (run.waitForWindow ("Fervaline").isNotEmpty()) << run.getProgramOutput();

    const auto window = openTheMarketplaceTabFromTheNewTabMenu (run);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_TRUE (logged ("GET /store/home.html")) << storeLog().joinIntoString ("\n") << run.readLog();
    fervaline_test::pumpFor (1500);
    run.takeScreenshot ("marketplace-store-home");

    // The page starts 4 pixels inside the tab's content, under the 30-pixel tab bar, right of the
    // first-run panel.
    auto link = [&] (int index) { return window.getPosition() + juce::Point<int> (800, 30 + 4 + 40 + 80 * index); };

    run.clickAt (link (1));
    EXPECT_TRUE (logged ("GET /store/pack.zip")) << "the zip went to a download job";

    // The zip holds nothing to install: the job asks whether to show it; not now.
    const auto question = run.waitForWindow ("Marketplace Item Downloaded", 20000);
    EXPECT_TRUE (question.isNotEmpty()) << run.readLog();

    if (question.isNotEmpty())
    {
        run.takeScreenshot ("marketplace-store-downloaded");
        run.xdotool ({ "windowactivate", "--sync", question });
        run.xdotool ({ "key", "Escape" });
        fervaline_test::pumpUntil ([&] { return run.waitForWindow ("Marketplace Item Downloaded", 200).isEmpty(); }, 10000);
    }

    // Clicked again until the page answers: a click may land while the view is still busy.
    auto clickUntilLogged = [&] (int index, const juce::String& line)
    {
        return fervaline_test::pumpUntil ([&]
        {
            run.clickAt (link (index));
            return fervaline_test::pumpUntil ([&] { return storeLog().contains (line); }, 3000);
        }, 30000);
    };

    // The store's own page (it has the same links), then the own-prefix link from there.
    EXPECT_TRUE (clickUntilLogged (3, "GET /store/page2.html")) << storeLog().joinIntoString ("\n");
    fervaline_test::pumpFor (1000);
    run.takeScreenshot ("marketplace-store-page2");

    EXPECT_TRUE (clickUntilLogged (2, "TLS")) << "the own link went to the same place over https";
    fervaline_test::pumpFor (1000);
    run.takeScreenshot ("marketplace-store-own-link");

    for (auto& line : storeLog())
    {
        EXPECT_FALSE (line.startsWith ("GET /store/dl/")) << "a download-marker link is never loaded";
        EXPECT_FALSE (line.containsIgnoreCase ("password") || line.containsIgnoreCase ("useremail")) << line;
    }

    const auto id = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (run.xdotool ({ "windowactivate", "--sync", id }));
    ASSERT_TRUE (run.xdotool ({ "key", "alt+F4" }));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! run.isRunning(); }, 30000)) << run.readLog();

    // The layout keeps the store's page the tab was on.
    bool kept = false;
    const std::string page ("/store/page2.html");

    for (auto& f : run.getAppDataFolder().findChildFiles (juce::File::findFiles, true))
    {
        juce::MemoryBlock bytes;

        if (f.getSize() < 1024 * 1024 && f.loadFileAsData (bytes))
        {
            auto* begin = static_cast<const char*> (bytes.getData());
            kept = kept || std::search (begin, begin + bytes.getSize(), page.begin(), page.end()) != begin + bytes.getSize();
        }
    }

    EXPECT_TRUE (kept);
    EXPECT_FALSE (run.readLog().contains ("Web page not shown")) << run.readLog();
    EXPECT_TRUE (home.getChildFile ("Downloads/pack.zip").existsAsFile());
    home.deleteRecursively();
}
