#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"
#include "FakeWebView.h"

#include "misc/ApplicationState.h"
#include "ui/online/Dozazo.h"
#include "ui/online/DozazoBrowser.h"
#include "ui/online/MarketplaceListings.h"
#include "ui/online/MarketplaceSettingKeys.h"
#include "ui/online/SecretStore.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    using fervaline_test::FakeWebView;

    class MarketplaceBrowserTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            ASSERT_TRUE (server.start()) << "no test web server";
            GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());
            GlobalFunctions::setUserSetting (MarketplaceSettingKeys::marketplaceFirstRun, "0");
            previousFactory = WebView::setFactory ([] (WebView::Callbacks cb) { return std::make_unique<FakeWebView> (std::move (cb)); });
            previousStarter = DozazoBrowser::setDownloadStarter ([this] (const juce::String& link) { downloads.add (link); });
            previousSecrets = SecretStore::setInstance (&secrets);
        }

        void TearDown() override
        {
            SecretStore::setInstance (previousSecrets);
            DozazoBrowser::setDownloadStarter (previousStarter);
            WebView::setFactory (previousFactory);
            ApplicationState::setMarketplaceEnabled (false);
            SettingsStoresTest::TearDown();
        }

        void setReply (const juce::String& request, const juce::String& body)
        {
            auto post = server.url ("/set-reply/" + request + "/0").withPOSTData (body);
            ASSERT_NE (post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)), nullptr);
        }

        void setStoreReplies()
        {
            setReply ("getMarketplaceUrl", "<R url=\"" + home + "\"/>");
            setReply ("marketplaceDownloadString", "<R downloadString=\"/download/\"/>");
            setReply ("getMarketplaceLoginInfo", "<R loginUrl=\"https://store.example.com/login\"/>");
        }

        static bool allAnswered (const Dozazo& d)
        {
            for (int i = 0; i < Dozazo::numRequests; ++i)
                if (d.getState (i) == Dozazo::pending)
                    return false;

            return true;
        }

        /** A shown browser, once it has connected or failed. */
        std::unique_ptr<DozazoBrowser> makeShownBrowser()
        {
            auto browser = std::make_unique<DozazoBrowser>();
            browser->setBounds (0, 0, 400, 300);
            browser->setVisible (true);
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! browser->isConnecting(); }, 30000));
            return browser;
        }

        const juce::String home { "https://store.example.com/home" };
        fervaline_test::HttpFixtureServer server;
        SecretStore::InMemory secrets;
        juce::StringArray downloads;

    private:
        WebView::Factory previousFactory;
        DozazoBrowser::DownloadStarter previousStarter;
        SecretStore* previousSecrets = nullptr;
    };
}

//==============================================================================
// Every page the view is about to load is decided on: download links become download jobs and
// stay out of the view, own links are taken, the rest load; only the store's own pages (by
// origin at the start, not anywhere in the text) become the page to return to.
TEST_F (MarketplaceBrowserTest, LinksAreClassedAndOnlyTheStoresPagesAreRecorded)
{
    DozazoBrowser::Pimpl pimpl (home, "/download/", true);

    struct Case { const char* url; bool loads; bool download; const char* recorded; };
    const Case cases[] =
    {
        { "https://store.example.com/download/item7",       false, true,  nullptr },
        { "https://cdn.example.com/packs/Loops.ZIP",        false, true,  nullptr },
        { "https://cdn.example.com/setup/x.msi",            false, true,  nullptr },
        { "https://cdn.example.com/setup/Tool.EXE",         false, true,  nullptr },
        { "fvlnmkpl://store.example.com/item/3",            false, false, nullptr },
        { "https://other.example.com/page",                 true,  false, nullptr },
        { "https://evil.example.com/?u=https://store.example.com/", true, false, nullptr },
        { "https://store.example.com.evil.com/x",           true,  false, nullptr },
        { "data:text/html,<script>1</script>",              false, false, nullptr },
        { "https://store.example.com/item/4",               true,  false, "https://store.example.com/item/4" },
        { "HTTPS://Store.Example.com/item/5",               true,  false, "HTTPS://Store.Example.com/item/5" },
        { "https://store.example.com/downloads-page.html",  true,  false, "https://store.example.com/downloads-page.html" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        const auto before = pimpl.getCurrentUrl();
        downloads.clear();

        EXPECT_EQ (c.loads, pimpl.handlePageAboutToLoad (c.url));
        EXPECT_EQ (c.download ? juce::StringArray (c.url) : juce::StringArray(), downloads);
        EXPECT_EQ (c.recorded != nullptr ? juce::String (c.recorded) : before, pimpl.getCurrentUrl());
    }

    // Without a marker only the file endings count.
    DozazoBrowser::Pimpl unmarked (home, {}, true);
    EXPECT_FALSE (unmarked.isDownloadUrl ("https://store.example.com/download/item7"));
    EXPECT_TRUE (unmarked.isDownloadUrl ("https://store.example.com/a.zip"));
}

// The saved page is a web page without its query (which may hold credentials); anything else
// restores to the home page.
TEST_F (MarketplaceBrowserTest, TheLastPageIsSavedWithoutItsQueryAndRestoredOnlyAsAWebPage)
{
    struct Case { const char* restored; const char* current; const char* saved; };
    const Case cases[] =
    {
        { "about:blank",                                         "https://store.example.com/home", "https://store.example.com/home" },
        { "file:///etc/passwd",                                  "https://store.example.com/home", "https://store.example.com/home" },
        { "javascript:alert(1)",                                 "https://store.example.com/home", "https://store.example.com/home" },
        { "",                                                    "https://store.example.com/home", "https://store.example.com/home" },
        { "https://store.example.com/a?useremail=u@x&password=p", "https://store.example.com/a",   "https://store.example.com/a" },
        { "https://store.example.com/b#top",                      "https://store.example.com/b",   "https://store.example.com/b" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.restored);
        DozazoBrowser::Pimpl pimpl (home, "/download/", true);
        juce::XmlElement in ("MARKETPLACE");
        in.setAttribute ("lastUrl", c.restored);
        pimpl.restoreState (in);
        EXPECT_EQ (juce::String (c.current), pimpl.getCurrentUrl());

        juce::XmlElement parent ("WINDOW");
        pimpl.saveState (parent);
        ASSERT_NE (parent.getChildByName ("MARKETPLACE"), nullptr);
        EXPECT_EQ (juce::String (c.saved), parent.getChildByName ("MARKETPLACE")->getStringAttribute ("lastUrl"));
    }

    // A page the store redirected to with credentials in its query is remembered, never saved so.
    DozazoBrowser::Pimpl pimpl (home, "/download/", true);
    pimpl.pageLoading ("https://store.example.com/welcome?useremail=u@x&password=secret");
    juce::XmlElement parent ("WINDOW");
    pimpl.saveState (parent);
    EXPECT_FALSE (parent.toString().contains ("secret"));
    EXPECT_EQ ("https://store.example.com/welcome", parent.getChildByName ("MARKETPLACE")->getStringAttribute ("lastUrl"));
}

//==============================================================================
// The tab waits for the home page, the download marker and the probe, then shows the store;
// a missing or failed answer, an empty home page or a dead server leaves the failure label.
TEST_F (MarketplaceBrowserTest, TheBrowserConnectsOnlyWhenTheServiceAnswered)
{
    struct Case { const char* name; const char* homeReply; const char* markerReply; bool deadServer; bool connects; };
    const Case cases[] =
    {
        { "answered",        "<R url=\"https://store.example.com/home\"/>", "<R downloadString=\"/download/\"/>", false, true },
        { "empty home",      "<R url=\"\"/>",                              "<R downloadString=\"/download/\"/>", false, false },
        { "home refused",    "<R url=\"http://evil.example.com/\"/>",       "<R downloadString=\"/download/\"/>", false, false },
        { "marker failed",   "<R url=\"https://store.example.com/home\"/>", "not xml",                            false, false },
        { "server down",     nullptr,                                       nullptr,                              true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, c.deadServer ? "127.0.0.1:1" : server.getBaseAddress());

        if (c.homeReply != nullptr)
        {
            setReply ("getMarketplaceUrl", c.homeReply);
            setReply ("marketplaceDownloadString", c.markerReply);
        }

        auto browser = makeShownBrowser();
        EXPECT_EQ (c.connects, browser->getPimpl() != nullptr);
        EXPECT_EQ (! c.connects, browser->hasFailed());

        if (c.connects)
        {
            ASSERT_NE (FakeWebView::latest(), nullptr);
            EXPECT_TRUE (browser->hasWebView());
            EXPECT_TRUE (FakeWebView::latest()->loaded.contains (home));
            EXPECT_EQ (home, browser->getCurrentURL());
        }
    }
}

// A web view whose process dies leaves the failure label (and the page for the layout).
TEST_F (MarketplaceBrowserTest, AViewThatDiesLeavesTheFailureLabelAndThePage)
{
    setStoreReplies();
    auto browser = makeShownBrowser();
    ASSERT_NE (browser->getPimpl(), nullptr);
    ASSERT_NE (FakeWebView::latest(), nullptr);
    EXPECT_TRUE (FakeWebView::latest()->click ("https://store.example.com/item/9"));

    FakeWebView::latest()->die();
    EXPECT_TRUE (browser->hasFailed());
    EXPECT_EQ (browser->getPimpl(), nullptr);
    EXPECT_EQ ("https://store.example.com/item/9", browser->getCurrentURL());

    juce::XmlElement parent ("WINDOW");
    browser->saveState (parent);
    EXPECT_EQ ("https://store.example.com/item/9", parent.getChildByName ("MARKETPLACE")->getStringAttribute ("lastUrl"));
}

// Signing in posts the stored credentials from a generated form to the store's own login page:
// no address the view is sent to holds them in a query, and values cannot break out of the form.
TEST_F (MarketplaceBrowserTest, SignInPostsTheCredentialsAndPutsNoneInAnAddress)
{
    struct Case { const char* name; const char* email; const char* password; const char* loginUrl; bool autologin; bool signsIn; };
    const Case cases[] =
    {
        { "stored",            "u@x.org", "p&w=\"1\"<", "https://store.example.com/login", true,  true },
        { "no password",       "u@x.org", "",           "https://store.example.com/login", true,  false },
        { "no e-mail",         "",        "pw",         "https://store.example.com/login", true,  false },
        { "autologin off",     "u@x.org", "pw",         "https://store.example.com/login", false, false },
        { "login elsewhere",   "u@x.org", "pw",         "https://other.example.com/login", true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setStoreReplies();
        setReply ("getMarketplaceLoginInfo", juce::String ("<R loginUrl=\"") + c.loginUrl + "\"/>");
        secrets.store (SecretStore::marketplaceEmail, c.email);
        secrets.store (SecretStore::marketplacePassword, c.password);
        GlobalFunctions::setUserSetting (MarketplaceSettingKeys::marketplaceAutologin, c.autologin ? "1" : "0");

        {
            juce::SharedResourcePointer<Dozazo> marketplace;
            ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return allAnswered (*marketplace); }, 30000));

            fervaline_test::LogCapture log;
            auto browser = makeShownBrowser();
            ASSERT_NE (FakeWebView::latest(), nullptr);
            auto& view = *FakeWebView::latest();
            fervaline_test::pumpFor (300);

            juce::String form;

            for (auto& url : view.sent)
            {
                EXPECT_FALSE (url.contains ("useremail=")) << url;
                EXPECT_FALSE (url.contains ("password=")) << url;

                if (url.startsWith ("data:"))
                    form = juce::URL::removeEscapeChars (url.fromFirstOccurrenceOf (",", false, false));
            }

            EXPECT_EQ (c.signsIn, form.isNotEmpty());
            EXPECT_TRUE (view.loaded.contains (home));

            if (c.signsIn)
            {
                EXPECT_TRUE (view.loaded.contains (view.sent.strings.getLast())) << "the form page loads";
                EXPECT_TRUE (form.contains ("method=\"post\" action=\"https://store.example.com/login\""));
                EXPECT_TRUE (form.contains ("value=\"p&amp;w=&quot;1&quot;&lt;\""));
                EXPECT_EQ (home, browser->getCurrentURL()) << "the form is not a page to return to";
            }

            EXPECT_FALSE (log.contains (c.password[0] != 0 ? c.password : "never"));
        }

        fervaline_test::pumpFor (50);
    }
}

// While it waits the spinner turns: two frames differ.
TEST_F (MarketplaceBrowserTest, TheSpinnerTurnsWhileWaiting)
{
    setReply ("getMarketplaceUrl", "<R url=\"https://store.example.com/home\"/>");
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, "");
    juce::SharedResourcePointer<Dozazo> marketplace;     // held: its failed states stay

    // A connecting browser: the shared service object answers later than this test looks.
    DozazoBrowser browser;
    browser.setBounds (0, 0, 200, 200);
    ASSERT_TRUE (browser.isConnecting());
    auto* spinner = browser.getChildComponent (0);
    ASSERT_NE (spinner, nullptr);

    auto frame = [&]
    {
        juce::Image image (juce::Image::ARGB, 50, 50, true);
        juce::Graphics g (image);
        spinner->paintEntireComponent (g, true);
        return image;
    };

    auto first = frame();
    juce::Thread::sleep (150);
    auto second = frame();

    int differing = 0;

    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 10);

    auto same = frame();
    auto again = same.createCopy();
    int control = 0;

    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            control += same.getPixelAt (x, y) != again.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (0, control);
}

//==============================================================================
// The complete-listing address carries each property the template names, escaped, and
// nothing the template does not name; without a page in the template there is none.
TEST_F (MarketplaceBrowserTest, TheListingAddressFollowsTheTemplate)
{
    setReply ("getMarketplaceNewListingInfo",
              "<R newListingUrl=\"\" completeListingUrl=\"https://store.example.com/complete\" assetName=\"n\""
              " assetFile=\"f\" assetBpm=\"bpm\" assetTimeSig=\"ts\" assetRootNote=\"key\" assetType=\"\"/>");
    Dozazo d;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return allAnswered (d); }, 30000));

    juce::ValueTree listing ("LISTING");
    listing.setProperty ("assetName", "Drum & Bass?", nullptr);
    listing.setProperty ("assetFile", "loop.wav", nullptr);
    listing.setProperty ("assetBpm", 120.0, nullptr);
    listing.setProperty ("assetType", "Loops", nullptr);
    listing.setProperty ("assetDescription", "not named", nullptr);

    EXPECT_EQ ("https://store.example.com/complete?n=Drum%20%26%20Bass%3F&f=loop.wav&bpm=120.0&ts&key",
               d.getCompleteListingUrl (listing).toString (true));

    setReply ("getMarketplaceNewListingInfo", "<R newListingUrl=\"https://store.example.com/new\" assetName=\"n\"/>");
    Dozazo withoutPage;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return allAnswered (withoutPage); }, 30000));
    EXPECT_TRUE (withoutPage.getCompleteListingUrl (listing).isEmpty());

    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, "");
    Dozazo failed;
    EXPECT_TRUE (failed.getCompleteListingUrl (listing).isEmpty());
}

// The audio facts of a file with loop information: tempo from beats and length, the time
// signature, the root note named by the user's middle-C octave; the file by its name only.
TEST_F (MarketplaceBrowserTest, AudioFactsComeFromTheFileAndItsLoopInformation)
{
    auto file = appDataFolder.getChildFile ("Four Beats.wav");

    {
        juce::StringPairArray metadata;
        metadata.set (juce::WavAudioFormat::acidBeats, "4");
        metadata.set (juce::WavAudioFormat::acidNumerator, "3");
        metadata.set (juce::WavAudioFormat::acidDenominator, "4");
        metadata.set (juce::WavAudioFormat::acidRootNote, "61");
        metadata.set (juce::WavAudioFormat::acidRootSet, "1");
        metadata.set (juce::WavAudioFormat::acidOneShot, "0");
        metadata.set (juce::WavAudioFormat::acidDiskBased, "1");
        metadata.set (juce::WavAudioFormat::acidTempo, "120");

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (2, 88200);
        silence.clear();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples()));
    }

    const auto previousMiddleC = GlobalFunctions::getMiddleCOctave();
    struct Case { int middleC; const char* rootNote; };
    const Case cases[] = { { 3, "C#3" }, { 4, "C#4" }, { 5, "C#5" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.middleC);
        GlobalFunctions::setMiddleCOctave (c.middleC);
        juce::ValueTree listing ("LISTING");
        MarketplaceListings::addAudioFileListingProperties (AudioFile (file), listing);

        EXPECT_DOUBLE_EQ (44100.0, (double) listing["assetSampleRate"]);
        EXPECT_EQ (16, (int) listing["assetBitDepth"]);
        EXPECT_DOUBLE_EQ (2.0, (double) listing["assetLength"]);
        EXPECT_EQ (2, (int) listing["assetNumChannels"]);
        EXPECT_NEAR (120.0, (double) listing["assetBpm"], 1.0e-9);
        EXPECT_EQ ("3/4", listing["assetTimeSig"].toString());
        EXPECT_EQ (c.rootNote, listing["assetRootNote"].toString());
        EXPECT_EQ ("Loops", listing["assetType"].toString());
    }

    GlobalFunctions::setMiddleCOctave (previousMiddleC);

    // A file that cannot be read adds nothing.
    juce::ValueTree none ("LISTING");
    MarketplaceListings::addAudioFileListingProperties (AudioFile (appDataFolder.getChildFile ("missing.wav")), none);
    EXPECT_EQ (0, none.getNumProperties());
}
