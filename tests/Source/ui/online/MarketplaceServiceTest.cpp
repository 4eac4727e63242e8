/*
 * Checks how file names and texts are sorted into asset types, and how Dozazo fetches its
 * addresses and login data from a service. A local web server plays the service: a test sets its
 * replies first, then creates a Dozazo, whose requests start by themselves, and pumps messages
 * until none is pending. States, texts and the warnings shown to the user are compared after that.
 * The order matters, because host, replies and first-run flag must be in place before the object
 * exists.
 */
#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"
#include "FakeWebView.h"

#include "misc/ApplicationState.h"
#include "ui/online/Dozazo.h"
#include "ui/online/DozazoBrowser.h"
#include "ui/online/MarketplaceAssetTypes.h"
#include "ui/online/MarketplaceSettingKeys.h"
#include "ui/settings/MarketplaceSettingsPanel.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;
using namespace MarketplaceAssetTypes;

// Whole extensions, case folded; "zip" only as the extension; names and paths by their last one.
TEST (MarketplaceAssetTypesTest, ExtensionsAndNamesAreClassedByTheirWholeExtension)
{
    // "ms" and "dl" are parts of "msi" and "dll", so a plain substring search in a list of
    // extensions would wrongly accept them. "unzipped.wav" contains "zip" but is audio, and
    // "/x.d/noextension" has its only dot in a folder name.
    struct Case { const char* text; int type; };
    const Case cases[] = {
        { ".wav", audioFile }, { "wav", audioFile }, { ".WAV", audioFile }, { "w64", audioFile },
        { "f", unknown }, { "l", unknown }, { "ms", unknown }, { "dl", unknown }, { "", unknown },
        { "unzipped.wav", audioFile }, { "loops.zip", zip }, { ".zip", zip }, { "zipx", unknown },
        { ".dll", plugin }, { ".vst3", plugin }, { ".msi", pluginInstaller }, { "setup.EXE", pluginInstaller },
        { "/x/y.wav", audioFile }, { "/x.d/noextension", unknown }, { "notes.txt", unknown },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.type, getAssetTypeForExtension (c.text)) << c.text;

    // Notification texts: absolute paths (POSIX too) by extension, plug-in identifiers, nothing else.
    EXPECT_EQ (audioFile, getAssetTypeForItemText ("/home/u/Loops/kick.wav"));
    // A Windows path counts as absolute here on every platform the test runs on.
    EXPECT_EQ (plugin, getAssetTypeForItemText ("C:\\Plugins\\x.dll"));
    // This one has neither a path nor an extension, so the type has to come from the form of the
    // identifier itself.
    EXPECT_EQ (plugin, getAssetTypeForItemText ("VST3-Chorus-1a2b"));
    // Ends in .wav, but a web address is no absolute path, so the extension does not count.
    EXPECT_EQ (unknown, getAssetTypeForItemText ("https://127.0.0.1/x.wav"));

    // Names do not always map back: the type archive has the name "archive", yet looking that name
    // up gives unknown, whereas "presetPack" is found.
    EXPECT_EQ (unknown, getAssetTypeForName ("archive"));
    EXPECT_EQ ("archive", getAssetTypeName (archive));
    EXPECT_EQ ("", getAssetTypeName (unknown));
    // A number outside the known types gives an empty name, just as unknown does.
    EXPECT_EQ ("", getAssetTypeName (99));
    EXPECT_EQ (presetPack, getAssetTypeForName ("presetPack"));

    // Unlike the type lookup above, this one minds case: ".dll" gives format 1 and ".DLL" gives 0.
    EXPECT_EQ (1, getPluginFormatForFile (juce::File ("/p/x.dll")));
    EXPECT_EQ (0, getPluginFormatForFile (juce::File ("/p/x.DLL")));
    // Patterns are separated by semicolons and one match is enough. Case counts here too, so
    // "setup.MSI" does not match "*.msi".
    EXPECT_TRUE (matchesAnyWildcard ("https://h/setup.msi", "*.exe;*.msi"));
    EXPECT_FALSE (matchesAnyWildcard ("https://h/setup.MSI", "*.exe;*.msi"));
}

namespace
{
    // Points the application at a local web server and gives the tests short ways to set replies
    // and read the warnings shown.
    class MarketplaceServiceTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            ASSERT_TRUE (server.start()) << "no test web server";
            // The address is known only once the server has started. The first-run flag is turned
            // off next, so that creating a Dozazo does not also change the scan paths.
            GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());
            GlobalFunctions::setUserSetting (MarketplaceSettingKeys::marketplaceFirstRun, "0");
        }

        // Tells the server, with a POST, what to answer to the named request and after how many
        // seconds. The ASSERT only leaves this helper: the calling test is marked as failed but
        // carries on.
        void setReply (const juce::String& request, const juce::String& body, double delaySeconds = 0)
        {
            auto post = server.url ("/set-reply/" + request + "/" + juce::String (delaySeconds)).withPOSTData (body);
            ASSERT_NE (post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)), nullptr);
        }

        // True once no request is pending. A failed request counts as answered, so callers still
        // have to check the states.
        static bool allAnswered (const Dozazo& d)
        {
            for (int i = 0; i < Dozazo::numRequests; ++i)
                if (d.getState (i) == Dozazo::pending)
                    return false;

            return true;
        }

        // Returns the titles of the warnings shown since the last call, joined with commas. It
        // then clears all shown items, of other kinds too, so each call reports only what is new.
        juce::String warningsShown()
        {
            juce::StringArray titles;

            for (auto& item : services.getShownItems())
                if (item.kind == "warning")
                    titles.add (item.title);

            services.clearShownItems();
            return titles.joinIntoString (",");
        }

        fervaline_test::HttpFixtureServer server;
    };
}

// Each request by its reply: addresses kept only when WebAccess takes them, a missing attribute
// an empty success, non-XML a failure; the login reply's password is never kept.
TEST_F (MarketplaceServiceTest, EachRequestEndsInItsStateWithVettedAnswers)
{
    setReply ("getMarketplaceUrl", "<R url=\"https://store.example.com/home\"/>");
    setReply ("marketplaceDownloadString", "<R downloadString=\"/download/\"/>");
    setReply ("getSettingsUrl", "<R settingsUrl=\"javascript:alert(1)\"/>");
    setReply ("getEncryptPasswordUrl", "not xml at all");
    setReply ("getMarketplaceLoginInfo", "<LOGIN loginUrl=\"http://evil.example.com/login\" email=\"a@b.c\" password=\"hunter2\"/>");
    // The delay of 3 seconds keeps this request pending long enough to be seen while the login
    // reply is already in.
    setReply ("getMarketplaceNewListingInfo", "<LISTING assetType=\"t\"/>", 3);     // slow

    // Created before the Dozazo, so that whatever it logs from its construction onwards is
    // captured.
    fervaline_test::LogCapture log;
    Dozazo d;
    // No messages have been pumped yet, so the request is still pending; asking for it returns
    // false and shows the user a warning.
    EXPECT_FALSE (d.isAvailable (Dozazo::marketplaceUrl));
    EXPECT_EQ ("Marketplace Is Still Setting Up", warningsShown());

    // The slow one is still pending while the others have answered; none waits for another.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return d.getState (Dozazo::loginInfo) != Dozazo::pending; }, 30000));
    EXPECT_EQ (Dozazo::pending, d.getState (Dozazo::newListingInfo));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return allAnswered (d); }, 30000));

    // Both tables are indexed by request number, in the order of the replies set above. A refused
    // address, such as the javascript one, is a success with an empty text, while the reply that
    // is not XML is a failure. The null text marks the login request, whose XML is checked
    // separately below.
    const int states[] = { Dozazo::succeeded, Dozazo::succeeded, Dozazo::succeeded, Dozazo::failed, Dozazo::succeeded, Dozazo::succeeded };
    const char* texts[] = { "https://store.example.com/home", "/download/", "", "", nullptr, "" };

    for (int i = 0; i < Dozazo::numRequests; ++i)
    {
        SCOPED_TRACE (Dozazo::getRequestName (i));
        EXPECT_EQ (states[i], d.getState (i));

        if (texts[i] != nullptr)
        {
            EXPECT_EQ (juce::String (texts[i]), d.getUrl (i));
        }
    }

    // For the login request getUrl gives the whole reply as XML text, so the password must be
    // missing there as well as in the parsed login info and the log.
    EXPECT_TRUE (d.getUrl (Dozazo::loginInfo).startsWith ("<?xml"));
    EXPECT_FALSE (d.getUrl (Dozazo::loginInfo).contains ("hunter2"));
    EXPECT_EQ ("a@b.c", d.getLoginInfo().email);
    EXPECT_EQ ("", d.getLoginInfo().password);
    EXPECT_EQ ("", d.getLoginInfo().loginUrl);     // plain http to another host
    EXPECT_FALSE (log.contains ("hunter2"));
    ASSERT_NE (d.getListingTemplate(), nullptr);
    EXPECT_EQ ("t", d.getListingTemplate()->getStringAttribute ("assetType"));

    // This call shows no warning, so the single title checked below comes from the failed request.
    // Failed and pending requests have different titles.
    EXPECT_TRUE (d.isAvailable (Dozazo::marketplaceUrl));
    EXPECT_FALSE (d.isAvailable (Dozazo::encryptPasswordUrl));
    EXPECT_EQ ("Unable To Connect To Marketplace", warningsShown());
    // The tables above end at 5, so 6 is out of range. It gives an empty text and the same warning
    // as a pending request, not an access past the end.
    EXPECT_EQ ("", d.getUrl (6));
    EXPECT_FALSE (d.isAvailable (6));
    EXPECT_EQ ("Marketplace Is Still Setting Up", warningsShown());
}

// A service that is not there, or not set, fails every request; nothing hangs.
TEST_F (MarketplaceServiceTest, ADeadOrMissingServiceFailsEveryRequest)
{
    // The first address refuses connections as long as nothing listens on port 1; the second entry
    // leaves the host unset.
    for (auto host : { juce::String ("127.0.0.1:1"), juce::String() })
    {
        SCOPED_TRACE (host);
        GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, host);
        Dozazo d;
        // Waiting for all to be answered is part of the test: a request stuck in pending would run
        // into the 30 second limit.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return allAnswered (d); }, 30000));

        for (int i = 0; i < Dozazo::numRequests; ++i)
            EXPECT_EQ (Dozazo::failed, d.getState (i)) << i;
    }
}

// The first run adds the plug-in folder to the scan paths once per user.
TEST_F (MarketplaceServiceTest, TheFirstRunStepHappensOncePerUser)
{
    const auto folder = getPluginsDownloadFolder();
    ASSERT_TRUE (folder.isDirectory());
    const auto key = MarketplaceSettingsPanel::getScanPathSetting ("VST3");

    for (auto firstRun : { false, true })
    {
        SCOPED_TRACE (firstRun ? "first run" : "later run");
        // Emptied for each pass, so that the folder can only be found in the setting if this pass
        // added it.
        GlobalFunctions::setSettingValue (key, "");
        GlobalFunctions::setUserSetting (MarketplaceSettingKeys::marketplaceFirstRun, firstRun ? "1" : "0");

        {
            // The step runs when the object is created; pumping for a moment also covers work that
            // is done later from the message loop. The object is gone before the settings are
            // read.
            Dozazo d;
            fervaline_test::pumpFor (100);
        }

        EXPECT_EQ (firstRun, GlobalFunctions::getSettingValue (key).toString().contains (folder.getFullPathName()));
        // Holds for both passes, so the first-run pass must have cleared the flag itself. This is
        // what keeps a later start from adding the folder again.
        EXPECT_FALSE ((bool) GlobalFunctions::getUserSetting (MarketplaceSettingKeys::marketplaceFirstRun));
    }
}

// The probe asks only the listed addresses (or the service), in a background job.
TEST_F (MarketplaceServiceTest, TheProbeAnswersFromTheListedAddressesOrTheService)
{
    // Addresses are separated by spaces, and one that answers is enough: in the third case the
    // first is dead and the second makes the result true. An empty list falls back to the service,
    // which is running here.
    struct Case { juce::String probes; bool connected; };
    const Case cases[] = {
        { "",                                                           true },
        { "http://127.0.0.1:1/",                                        false },
        { "http://127.0.0.1:1/ " + server.getBaseAddress() + "/xml",     true },
        { "http://example.com/",                                        true },   // refused: the service is asked instead
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.probes);
        GlobalFunctions::setSettingValue (MarketplaceSettingKeys::connectivityProbeURLs, c.probes);
        // Starts without a value, so that "no answer yet" can be told from an answer of false.
        std::optional<bool> answer;
        Dozazo::probeConnectivityAsync ([&] (bool connected) { answer = connected; });
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return answer.has_value(); }, 20000));
        EXPECT_EQ (c.connected, *answer);
    }

    // With neither a host nor a list there is nothing left to ask, and the direct call returns
    // false.
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, "");
    GlobalFunctions::setSettingValue (MarketplaceSettingKeys::connectivityProbeURLs, "");
    EXPECT_FALSE (Dozazo::canConnectToInternet());
}

// The settings page's account button sends the tab's browser to the page the service named,
// and only while the marketplace is on.
TEST_F (MarketplaceServiceTest, TheAccountButtonShowsTheAccountPageTheServiceNamed)
{
    // Declared before any browser, so the browsers below get fake views and are gone before the
    // fakes are.
    fervaline_test::ScopedFakeWebViews fakeViews;
    setReply ("getMarketplaceUrl", "<R url=\"https://store.example.com/home\"/>");
    setReply ("marketplaceDownloadString", "<R downloadString=\"/download/\"/>");
    setReply ("getSettingsUrl", "<R settingsUrl=\"https://store.example.com/account\"/>");

    for (auto enabled : { false, true })
    {
        SCOPED_TRACE (enabled ? "on" : "off");
        ApplicationState::setMarketplaceEnabled (enabled);
        // Both this pointer and the browser belong to one pass. The addresses must have arrived
        // before the browser opens, since it starts on the home page the service named.
        juce::SharedResourcePointer<Dozazo> marketplace;
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return allAnswered (*marketplace); }, 30000));

        DozazoBrowser browser;
        browser.setVisible (true);
        // The inner view appears only some time after the browser becomes visible, so the test
        // waits for it before sending it to a page.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return browser.getPimpl() != nullptr; }, 30000));
        MarketplaceSettingsPanel::showAccountPage (browser);
        // With the marketplace off the call changes nothing, and the browser stays on the home
        // page it opened with.
        EXPECT_EQ (enabled ? "https://store.example.com/account" : "https://store.example.com/home", browser.getCurrentURL());
    }

    // The loop ends with the marketplace on, so it is switched off again.
    ApplicationState::setMarketplaceEnabled (false);
}
