/*
 * Tests how translations are found on a wiki, downloaded and saved, using a local web server in
 * place of the real ones. The requests host in the settings is asked for the wiki's address; the
 * wiki's list page then fills a language menu, and the chosen page becomes a file in the
 * translations folder and the current language. A found address is kept by the shared tools
 * object, so a test that changes the server's reply has to do it before the first question or
 * after a reset. Menus, warnings and log lines are captured, and waiting is done by pumping
 * messages, because downloads run as background jobs.
 */
#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"

#include "misc/AsyncURLCaller.h"
#include "misc/LanguageFileList.h"
#include "misc/Translations.h"
#include "ui/settings/OnlineTranslationTools.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <thread>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    class OnlineTranslationToolsTest  : public ServicesTest
    {
    protected:
        // The base class comes first because the settings written below belong to its set-up. The
        // tools object is dropped so that no address kept by an earlier test is used here.
        void SetUp() override
        {
            ServicesTest::SetUp();
            OnlineTranslationTools::resetForTests();

            if (! server.start())
                FERVALINE_SKIP_UNLESS_PROMISED ("python3 is needed for the test web server");

            // Written once the server runs, as the address is read from it. With an empty host the
            // tools would ask nothing and return an empty URL.
            GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());
        }

        void TearDown() override
        {
            // A job still running could use the objects deleted below, so the pool has to be empty
            // first. The wait gives up after 30 seconds and the tear-down goes on.
            if (auto* jobs = BackgroundJobManager::getInstance())
                pumpUntil ([jobs] { return jobs->getPool().getNumJobs() == 0; }, 30000);

            // Whatever the finished jobs posted to the message thread is delivered while the tools
            // and the language list still exist.
            deliverPendingMessages();
            OnlineTranslationTools::resetForTests();
            LanguageFileList::deleteInstance();
            // The mappings behind TRANS are global to the process: without this, a later test
            // would still read "Abbrechen" for "Cancel".
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            ServicesTest::TearDown();
        }

        // How often the server was asked for the wiki's address. Reading the count does not raise
        // it. Without a usable reply the result is -1, which no expected count equals.
        int countTranslationsRequests()
        {
            juce::String whyNot;
            auto reply = AsyncURLCaller::fetchXml (server.url ("/translations-requests"), false, {}, whyNot);
            return reply != nullptr ? reply->getIntAttribute ("n", -1) : -1;
        }

        // Sets the wiki address the server gives out from now on; an empty one brings back its
        // own. The call waits for the reply, so the change is in force on the next line.
        void setRepliedAddress (const juce::String& address)
        {
            juce::String whyNot;
            AsyncURLCaller::fetchXml (server.url ("/set-translations-url").withParameter ("url", address), false, {}, whyNot);
        }

        juce::String wiki() const   { return server.getBaseAddress() + "/wiki/index.php"; }

        // googletest builds a new fixture object for each test, so every test has its own server
        // and its request count starts at 0.
        HttpFixtureServer server;
    };
}

TEST_F (OnlineTranslationToolsTest, JobsRacingForTheWikiAddressSendOneRequestAndAFoundAddressIsKept)
{
    // The object is fetched before the threads start, so they race for the address only and not
    // for the creation of the object.
    auto& tools = *OnlineTranslationTools::getInstance();
    // Each thread writes one of these, and they are read only after both joins, so they need no
    // lock.
    juce::URL first, second;

    // The server answers after 0.3 s, so both ask while the first request is out.
    std::thread a ([&] { first = tools.getTranslationsListUrl(); });
    std::thread b ([&] { second = tools.getTranslationsListUrl(); });
    a.join();
    b.join();

    EXPECT_EQ (first.toString (true), wiki());
    EXPECT_EQ (second.toString (true), wiki());
    EXPECT_EQ (countTranslationsRequests(), 1);

    // The third call is answered from the kept address: the count stays at 1.
    EXPECT_EQ (tools.getTranslationsListUrl().toString (true), wiki());
    EXPECT_EQ (countTranslationsRequests(), 1);

    // Control: a new object asks again, so the count does count requests.
    OnlineTranslationTools::resetForTests();
    EXPECT_EQ (OnlineTranslationTools::getInstance()->getTranslationsListUrl().toString (true), wiki());
    EXPECT_EQ (countTranslationsRequests(), 2);

    // The page URL without a language is the wiki's plain address; with one, the name becomes the
    // "title" parameter, its spaces turned into underscores.
    EXPECT_EQ (OnlineTranslationTools::getInstance()->getTranslationsPageUrl().toString (true), wiki());
    EXPECT_EQ (OnlineTranslationTools::getInstance()->getTranslationPageUrl (OnlineTranslationTools::TranslationInfo::fromName ("Brazilian Portuguese")).toString (true),
               wiki() + "?title=Brazilian_Portuguese");
}

TEST_F (OnlineTranslationToolsTest, AnAddressOffTheRequestsHostIsRefusedAndAskedForAgainNextTime)
{
    auto& tools = *OnlineTranslationTools::getInstance();

    // Each address is wrong in its own way: another host, a host name that merely begins like the
    // local one, two schemes that are not web addresses, and a user name and password in front of
    // the host.
    const juce::String refused[] = {
        "http://translations.example.com/wiki/index.php",
        "https://127.0.0.1.example.com/wiki",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "http://user:pw@127.0.0.1/wiki",
    };

    int requests = 0;

    for (auto& address : refused)
    {
        SCOPED_TRACE (address);
        setRepliedAddress (address);
        // A new capture for each address, so that the "refused" of an earlier round cannot satisfy
        // this one.
        LogCapture log;

        EXPECT_TRUE (tools.getTranslationsListUrl().isEmpty());
        EXPECT_TRUE (log.contains ("refused"));
        // A refused address is not kept, so each round sends one more request: 1 to 5 in the loop,
        // and the accepted address below makes it 6.
        EXPECT_EQ (countTranslationsRequests(), ++requests);
    }

    // The server's own address is taken, on the next call.
    setRepliedAddress ({});
    EXPECT_EQ (tools.getTranslationsListUrl().toString (true), wiki());
    EXPECT_EQ (countTranslationsRequests(), ++requests);

    // No requests host set: nothing is asked, the reason is logged.
    OnlineTranslationTools::resetForTests();
    // The reset above has to come first: the address accepted a moment ago would otherwise still
    // be kept, and the empty host would not matter.
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, juce::String());
    LogCapture log;
    EXPECT_TRUE (OnlineTranslationTools::getInstance()->getTranslationsListUrl().isEmpty());
    EXPECT_TRUE (log.hasError());
    // The count is fetched through the server object and not through the setting, so it still
    // works with no host set.
    EXPECT_EQ (countTranslationsRequests(), requests);
}

TEST_F (OnlineTranslationToolsTest, TheLanguageListContentAndTimeAreReadFromTheWikiPages)
{
    auto& tools = *OnlineTranslationTools::getInstance();

    // An item without a link adds nothing; nested text is joined; case is ignored in sorting.
    auto names = tools.getAvailableTranslations (nullptr);
    ASSERT_EQ (names.size(), 5) << names.joinIntoString ("|");
    // The list gives the names as the wiki spells them, path-like ones included; they are made
    // into safe names later, for the menu and the file.
    EXPECT_EQ (names[0], "../../evil");
    EXPECT_EQ (names[1], "Brazilian Portuguese");
    EXPECT_EQ (names[2], "Deutsch");
    // The two spellings differ only in case, and sorting ignores case, so either may come first.
    EXPECT_TRUE (names[3].equalsIgnoreCase ("espanol") && names[4].equalsIgnoreCase ("espanol"));
    EXPECT_FALSE (names.contains ("Klingon (coming)"));

    struct Case { const char* name; const char* contentStart; juce::Time time; };

    // juce::Time counts months from 0: 2 is March and 11 is December. The times are local ones,
    // and Time (0) stands for "no time found".
    const Case cases[] = {
        { "Deutsch",              "language: Deutsch\ncountries: de", juce::Time (2026, 2, 4, 5, 6, 7, 0, true) },
        { "Brazilian Portuguese", "language: Brazilian Portuguese",   juce::Time (2025, 11, 31, 23, 59, 0, 0, true) },   // no seconds
        { "Espanol",              nullptr,                            juce::Time (0) },  // a "pre" without the id, a footer in other words
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto page = tools.readPage (tools.getTranslationPageUrl (OnlineTranslationTools::TranslationInfo::fromName (c.name)), nullptr);
        ASSERT_NE (page, nullptr);

        auto content = OnlineTranslationTools::getTranslationContent (page.get(), nullptr);

        if (c.contentStart == nullptr)
            EXPECT_EQ (content, "");
        else
            EXPECT_TRUE (content.startsWith (c.contentStart)) << content;

        EXPECT_EQ (OnlineTranslationTools::getTranslationTime (page.get(), nullptr).toMilliseconds(), c.time.toMilliseconds());
    }

    // A page that is not there, one that is not XML, one over the size limit (and a control
    // just under it): nothing, no crash.
    LogCapture log;
    EXPECT_EQ (tools.readPage (server.url ("/wiki/index.php?title=Nowhere"), nullptr), nullptr);
    EXPECT_EQ (tools.readPage (server.url ("/notxml"), nullptr), nullptr);
    EXPECT_EQ (tools.readPage (server.url ("/huge?mb=5"), nullptr), nullptr);
    EXPECT_TRUE (log.contains ("larger than"));
    // The limit lies between 3 and 5 MB. This page has to load, or the null above could just as
    // well come from a server that cannot deliver "/huge" at all.
    EXPECT_NE (tools.readPage (server.url ("/huge?mb=3"), nullptr), nullptr);
}

TEST_F (OnlineTranslationToolsTest, SearchesGoDepthFirstAndStopForAJobThatMustExit)
{
    auto xml = OutsideXml::parseXml ("<a><b><c id='X' tag='1'/></b><C id='x' tag='2'/><d><c tag='3'/></d></a>", "test");
    ASSERT_NE (xml, nullptr);

    auto* byTag = OnlineTranslationTools::findXmlElementWithTagName ("c", xml.get(), nullptr);
    ASSERT_NE (byTag, nullptr);
    EXPECT_EQ (byTag->getStringAttribute ("tag"), "1");

    // The "X" of the inner element matches "x", so case is ignored in values. The element with tag
    // 2 lies one level higher, and a search level by level would return it; going depth first
    // reaches tag 1 through "b" before it.
    auto* byValue = OnlineTranslationTools::findXmlElementWithAttributeWithValue (xml.get(), "id", "x", nullptr);
    ASSERT_NE (byValue, nullptr);
    EXPECT_EQ (byValue->getStringAttribute ("tag"), "1");
    EXPECT_EQ (OnlineTranslationTools::findParentElement (xml.get(), byValue, nullptr)->getTagName(), "b");
    // The root has no parent, so the answer is null even though the element is in the tree.
    EXPECT_EQ (OnlineTranslationTools::findParentElement (xml.get(), xml.get(), nullptr), nullptr);
    EXPECT_EQ (OnlineTranslationTools::findXmlElementWithTagName ("e", xml.get(), nullptr), nullptr);

    // A job that is told to exit as soon as it is built. It is not put into a pool; runJob is
    // there only because the base class demands it.
    struct StoppedJob  : public juce::ThreadPoolJob
    {
        StoppedJob() : juce::ThreadPoolJob ("stopped")      { signalJobShouldExit(); }
        JobStatus runJob() override                         { return jobHasFinished; }
    } stopped;

    // The same searches found an element above, so a null here can only come from the job's exit
    // signal.
    EXPECT_EQ (OnlineTranslationTools::findXmlElementWithTagName ("c", xml.get(), &stopped), nullptr);
    EXPECT_EQ (OnlineTranslationTools::findXmlElementWithAttributeWithValue (xml.get(), "id", "x", &stopped), nullptr);

    // The content's "pre" is found however deep it lies (as deep as the reader lets a page go).
    juce::String deep;

    // With "html" and the content's "div" around them, these 250 levels put the "pre" at level
    // 253.
    for (int i = 0; i < 250; ++i)
        deep << "<div>";

    deep << "<pre id='translation'>deep</pre>";

    for (int i = 0; i < 250; ++i)
        deep << "</div>";

    auto deepXml = OutsideXml::parseXml ("<html><div id='mw-content-text'>" + deep + "</div></html>", "deep");
    ASSERT_NE (deepXml, nullptr);
    EXPECT_EQ (OnlineTranslationTools::getTranslationContent (deepXml.get(), nullptr), "deep");
}

TEST_F (OnlineTranslationToolsTest, TranslationsAreSavedOnlyInsideTheirFolder)
{
    auto folder = getTranslationsFolder();
    auto info = OnlineTranslationTools::TranslationInfo::fromName ("Brazilian Portuguese");
    // The file name is the name in lower case with its spaces kept; the page title keeps the case
    // and has underscores for spaces.
    EXPECT_EQ (info.fileName, "brazilian portuguese.lang");
    EXPECT_EQ (info.pageTitle, "Brazilian_Portuguese");

    // Empty content is refused before a file is made, so a failed download leaves no empty
    // translation behind.
    EXPECT_FALSE (OnlineTranslationTools::saveTranslationToFile (info, {}));
    EXPECT_FALSE (folder.getChildFile (info.fileName).exists());

    ASSERT_TRUE (OnlineTranslationTools::saveTranslationToFile (info, "language: Brazilian Portuguese\n\"a\" = \"b\"\n"));
    // Saving also fills in localFile, so the info object has to be one the call can change.
    EXPECT_EQ (info.localFile, folder.getChildFile ("brazilian portuguese.lang").getFullPathName());
    EXPECT_EQ (juce::File (info.localFile).loadFileAsString(), "language: Brazilian Portuguese\n\"a\" = \"b\"\n");

    LogCapture log;

    // Saving refuses such names outright and does not clean them: "../../evil" is not stored as
    // "evil" here.
    for (auto name : { "../../evil", "..", "sub/dir", "back\\slash" })
    {
        SCOPED_TRACE (name);
        auto bad = OnlineTranslationTools::TranslationInfo::fromName (name);
        EXPECT_FALSE (OnlineTranslationTools::saveTranslationToFile (bad, "language: Evil\n"));
    }

    // From a folder directly inside the app data folder, "../../evil" would lead to that folder's
    // parent, so the search looks there as well as inside.
    EXPECT_FALSE (appDataFolder.getParentDirectory().getChildFile ("evil.lang").exists());
    EXPECT_EQ (appDataFolder.findChildFiles (juce::File::findFiles, true, "*evil*").size(), 0);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (OnlineTranslationToolsTest, TheStatusCheckDownloadsANewerPageOfTheUsersLanguageButNeverForEnglish)
{
    auto localFile = getTranslationsFolder().getChildFile ("deutsch.lang");
    LogCapture log;

    // English is built in: no job at all.
    GlobalFunctions::setUserSetting (SettingKeys::language, "English");
    // The result is the name of the language being checked, empty when no check is started.
    EXPECT_EQ (OnlineTranslationTools::checkTranslationStatus(), "");
    EXPECT_EQ (countTranslationsRequests(), 0);

    GlobalFunctions::setUserSetting (SettingKeys::language, "Deutsch");
    EXPECT_EQ (OnlineTranslationTools::checkTranslationStatus(), "Deutsch");
    // The check returns before anything is downloaded; the job does the rest, so the test waits
    // until the language is in the list.
    ASSERT_TRUE (pumpUntil ([&] { return getLanguageFileList().findByName ("Deutsch") != nullptr; }, 30000));

    EXPECT_TRUE (localFile.loadFileAsString().contains ("\"Cancel\" = \"Abbrechen\""));
    EXPECT_TRUE (log.contains ("Downloading language file: Deutsch"));
    EXPECT_EQ (TRANS ("Cancel"), "Abbrechen");

    // The local file is now newer than the page: a second check downloads nothing.
    log.clear();
    EXPECT_EQ (OnlineTranslationTools::checkTranslationStatus(), "Deutsch");
    // That something was not logged says nothing until the job has ended, so the pool has to run
    // empty first.
    ASSERT_TRUE (pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 30000));
    EXPECT_FALSE (log.contains ("Downloading language file"));
}

TEST_F (OnlineTranslationToolsTest, WikiNamesBecomeSafeFileNamesAndOnlyRealTranslationsAreKept)
{
    struct Name { const char* wiki; const char* safe; };

    // Separators are taken out and the text is not cut at them ("a/b" gives "ab"), leading dots
    // and outer spaces go, and a name of dots alone ends up empty.
    for (auto n : { Name { "Deutsch", "Deutsch" }, Name { "../x", "x" }, Name { "a/b", "ab" }, Name { "..\\..\\c", "c" },
                    Name { "....", "" }, Name { " Brazilian Portuguese ", "Brazilian Portuguese" } })
    {
        SCOPED_TRACE (n.wiki);
        EXPECT_EQ (OnlineTranslationTools::makeSafeLanguageName (n.wiki), n.safe);
    }

    struct Text { juce::String text; bool usable; };

    // The last text is refused for its size alone. Its repeated line has 10 characters, so one
    // more than a tenth of the limit always exceeds it: a limit of 95 would give 9 + 1 lines, 100
    // characters.
    const Text texts[] =
    {
        { "language: Deutsch\ncountries: de\n\"Cancel\" = \"Abbrechen\"\n", true },
        { "<html><body><p>just some words</p></body></html>", false },
        { "", false },
        { "language: Big\n" + juce::String::repeatedString ("\"a\" = \"b\"\n", (int) (OnlineTranslationTools::maxReplyBytes / 10) + 1), false },
    };

    for (auto& t : texts)
    {
        // Only the first 40 characters, or a failure would print the whole oversized text.
        SCOPED_TRACE (t.text.substring (0, 40));
        EXPECT_EQ (OnlineTranslationTools::isUsableTranslation (t.text), t.usable);
    }
}

TEST_F (OnlineTranslationToolsTest, TheLanguageMenuListsTheWikisLanguagesAndAChoiceIsSavedAndMadeCurrent)
{
    GlobalFunctions::setUserSetting (SettingKeys::language, "English");
    // The list is read in advance because the answer has to be given by position. Menu answers
    // count from 1, as 0 means dismissed: "Deutsch" at index 2 is answer 3.
    auto names = OnlineTranslationTools::getInstance()->getAvailableTranslations (nullptr);
    ASSERT_TRUE (names.contains ("Deutsch"));

    // (Without the wait menu: its pop-up would take the display's focus from other tests.)
    services.addAnswer (names.indexOf ("Deutsch") + 1);
    // The menu object deletes itself when it is done. The weak reference turning null is how the
    // tests see that, and nobody here may delete it.
    juce::WeakReference<OnlineTranslationTools::UpdatingTranslationMenu> menu (new OnlineTranslationTools::UpdatingTranslationMenu (false));

    // Both conditions are needed: the menu object can be gone while the download it started is
    // still running.
    ASSERT_TRUE (pumpUntil ([&] { return menu == nullptr && getLanguageFileList().findByName ("Deutsch") != nullptr; }, 30000));

    // The wiki's path-like name is listed as the safe name it is saved under.
    auto listed = services.getLastMenu().describe();
    EXPECT_TRUE (listed.contains ("Deutsch") && listed.contains ("Brazilian Portuguese") && listed.contains ("evil")) << listed;
    EXPECT_FALSE (listed.contains ("../")) << listed;

    EXPECT_TRUE (getTranslationsFolder().getChildFile ("deutsch.lang").existsAsFile());
    EXPECT_EQ (getUserLanguage(), "Deutsch");
    EXPECT_EQ (TRANS ("Cancel"), "Abbrechen");

    juce::StringArray warnings;

    for (auto& item : services.getShownItems())
        if (item.kind == "warning")
            warnings.add (item.title);

    // Exactly one warning, the notice that the download has begun; a failed download would add its
    // own title.
    EXPECT_EQ (warnings.joinIntoString ("|"), "Downloading Language");
}

TEST_F (OnlineTranslationToolsTest, TheLanguageMenuSaysWhyWhenTheWikiGivesNothing)
{
    struct Case { juce::String repliedAddress; const char* messageStart; };

    // The first two addresses are on the server's host and so are accepted, but their pages give
    // no list. The third is refused, so there is no wiki to ask and the message is another one.
    const Case cases[] =
    {
        { server.url ("/notxml").toString (true),               "Couldn't find any translation files online" },
        { server.url ("/error").toString (true),                "Couldn't find any translation files online" },
        { "http://translations.example.com/wiki/index.php",     "There appears to be a problem contacting" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.repliedAddress);
        // Without the reset the address accepted in the first round would be kept and the later
        // cases would not be tried.
        OnlineTranslationTools::resetForTests();
        setRepliedAddress (c.repliedAddress);
        services.clearShownItems();

        juce::WeakReference<OnlineTranslationTools::UpdatingTranslationMenu> menu (new OnlineTranslationTools::UpdatingTranslationMenu (false));
        ASSERT_TRUE (pumpUntil ([&] { return menu == nullptr; }, 30000));

        auto shown = services.getShownItems();
        ASSERT_FALSE (shown.empty());
        EXPECT_EQ (shown.back().title, "Unable to Find Language Files");
        EXPECT_TRUE (shown.back().text.startsWith (c.messageStart)) << shown.back().text;
        EXPECT_EQ (getTranslationsFolder().findChildFiles (juce::File::findFiles, false).size(), 0);
    }

    // Without a requests server the feature is off and says so; nothing is asked.
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, juce::String());
    services.clearShownItems();
    // With the feature off no menu object is made, so a caller has to expect null.
    EXPECT_EQ (OnlineTranslationTools::showTranslationsMenu(), nullptr);
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_EQ (services.getShownItems()[0].kind, "bubble");
    EXPECT_TRUE (services.getShownItems()[0].text.contains ("appRequestsHost"));
}

TEST_F (OnlineTranslationToolsTest, ADownloadThatIsNoTranslationSavesNothingAndSaysSo)
{
    struct Case { const char* page; bool saved; bool warned; };

    // Only "Broken" brings up a warning. "Espanol" yields empty content and "Nowhere" has no page,
    // and both end silently; the last case is the control that saving works.
    for (auto c : { Case { "Broken", false, true }, Case { "Espanol", false, false }, Case { "Nowhere", false, false },
                    Case { "Brazilian Portuguese", true, false } })
    {
        SCOPED_TRACE (c.page);
        services.clearShownItems();
        auto info = OnlineTranslationTools::TranslationInfo::fromName (c.page);
        BackgroundJobManager::getInstance()->addJob (new OnlineTranslationTools::DownloadTranslationJob (info, false), true);

        ASSERT_TRUE (pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 30000));
        // The pool can be empty while a warning posted by the job is still waiting on the message
        // thread.
        deliverPendingMessages();

        EXPECT_EQ (getTranslationsFolder().getChildFile (info.fileName).existsAsFile(), c.saved);
        auto shown = services.getShownItems();
        EXPECT_EQ (! shown.empty() && shown.back().title == "Unable to Download Language File", c.warned);
    }

    // Not made current when not asked.
    EXPECT_EQ (getUserLanguage(), "English");
}

// Runs with the input-focus tests (scripts/test): the wait menu is a real pop-up window.
TEST_F (OnlineTranslationToolsTest, TheWaitMenuDismissedEarlyStillLetsTheLanguageMenuComeWhenTheListArrives)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        FERVALINE_SKIP_UNLESS_PROMISED ("needs a display for the wait menu");

    // The list page takes 1.5 s, so the user closes the wait menu before it comes.
    setRepliedAddress (server.getBaseAddress() + "/slowwiki/index.php");
    services.addAnswer (0);
    juce::WeakReference<OnlineTranslationTools::UpdatingTranslationMenu> menu (OnlineTranslationTools::showTranslationsMenu());
    ASSERT_NE (menu.get(), nullptr);
    EXPECT_TRUE (menu->isWaitMenuShowing());

    // The user closes it (as a click outside it would).
    ASSERT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 5000));
    // Closing may take effect only after further messages. The loop also ends if the whole object
    // is gone, and the next line tells the two apart.
    ASSERT_TRUE (pumpUntil ([&] { return menu == nullptr || ! menu->isWaitMenuShowing(); }, 5000));
    ASSERT_NE (menu.get(), nullptr) << "the list came before the wait menu was closed";
    // No language menu has been shown yet, so the one found further down must have come after the
    // wait menu was closed.
    EXPECT_TRUE (services.getLastMenu().getItems().empty());

    ASSERT_TRUE (pumpUntil ([&] { return menu == nullptr; }, 30000));
    auto listed = services.getLastMenu().describe();
    EXPECT_TRUE (listed.contains ("Deutsch")) << listed;
    EXPECT_EQ (getTranslationsFolder().findChildFiles (juce::File::findFiles, false).size(), 0) << "dismissed: nothing chosen";
}

TEST_F (OnlineTranslationToolsTest, ThePageTimeIsReadAtItsFixedPlaces)
{
    struct Case { const char* footer; juce::Time time; };

    // Counted from behind "modified on ", the date's parts start at 0, 5 and 8 and the time's at
    // 15, 18 and 21. The characters between them do not matter, so "2019/12/31 xxx 23h59m58" reads
    // as well as the usual form. Missing time parts count as 0, while month 13 or another opening
    // text gives no time at all.
    const Case cases[] =
    {
        { "This page was last modified on 2026-03-04, at 05:06:07.",    juce::Time (2026, 2, 4, 5, 6, 7, 0, true) },
        { "  This page was last modified on 2019/12/31 xxx 23h59m58"  , juce::Time (2019, 11, 31, 23, 59, 58, 0, true) },
        { "This page was last modified on 2026-03-04",                  juce::Time (2026, 2, 4, 0, 0, 0, 0, true) },   // a short text
        { "This page was last modified on 2026-03-04, at 05:06",        juce::Time (2026, 2, 4, 5, 6, 0, 0, true) },
        { "This page was last modified on garbage of no date at all",   juce::Time (0) },
        { "This page was last modified on 2026-13-04, at 05:06:07.",    juce::Time (0) },
        { "This page was last modified on ",                            juce::Time (0) },
        { "Last changed on 2026-03-04, at 05:06:07",                    juce::Time (0) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.footer);
        auto page = OutsideXml::parseXml ("<html><div id='footer-info-lastmod'>" + juce::String (c.footer) + "</div></html>", "page");
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (OnlineTranslationTools::getTranslationTime (page.get(), nullptr).toMilliseconds(), c.time.toMilliseconds());
    }

    auto noFooter = OutsideXml::parseXml ("<html><p>nothing</p></html>", "page");
    EXPECT_EQ (OnlineTranslationTools::getTranslationTime (noFooter.get(), nullptr).toMilliseconds(), 0);
    // A null page is allowed, so the result of a failed read can be passed straight on.
    EXPECT_EQ (OnlineTranslationTools::getTranslationTime (nullptr, nullptr).toMilliseconds(), 0);
}

TEST_F (OnlineTranslationToolsTest, TheWikiOpensOnTheMakersSiteOrTheRequestsServerAndSaysWhenNeitherIsSet)
{
    // A stand-in browser that records what it was asked to open.
    auto bin = appDataFolder.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    // Linked under the name "xdg-open" in a folder put at the front of PATH, so it is found before
    // a real one.
    ASSERT_TRUE (getTestSourceFolder().getChildFile ("helpers/fake-xdg-open").createSymbolicLink (bin.getChildFile ("xdg-open"), true));
    auto opened = appDataFolder.getChildFile ("opened.log");
    struct Environment
    {
        Environment (const juce::File& bin, const juce::File& log)
        {
            ::setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);
            ::setenv ("FERVALINE_FAKE_XDG_OPEN_LOG", log.getFullPathName().toRawUTF8(), 1);
        }

        // The environment belongs to the whole process; restoring it in a destructor also covers
        // an ASSERT that leaves the test early.
        ~Environment()
        {
            ::setenv ("PATH", path.toRawUTF8(), 1);
            ::unsetenv ("FERVALINE_FAKE_XDG_OPEN_LOG");
        }

        // Members are initialised before the constructor's body runs, so this holds PATH as it was
        // before the change.
        const juce::String path { juce::SystemStats::getEnvironmentVariable ("PATH", {}) };
    } environment (bin, opened);

    // The browser is a process of its own and writes its line some time later, so the file is read
    // anew until it has enough lines. After 10 seconds the lines found so far are returned, even
    // if too few.
    auto openedLines = [&] (int count)
    {
        juce::StringArray lines;
        pumpUntil ([&] { lines.clear(); lines.addLines (opened.loadFileAsString()); lines.removeEmptyStrings(); return lines.size() >= count; }, 10000);
        return lines;
    };

    GlobalFunctions::setSettingValue (SettingKeys::websiteAddress, juce::String ("https://example.org/"));
    OnlineTranslationTools::showTranslationsWebsite();
    EXPECT_EQ (openedLines (1).joinIntoString ("|"), "[\"https://example.org/translations\"]");

    GlobalFunctions::setSettingValue (SettingKeys::websiteAddress, juce::String());
    OnlineTranslationTools::showTranslationsWebsite();
    // An index past the end of a juce::StringArray gives an empty string, so a line that never
    // came fails the check without a crash.
    EXPECT_EQ (openedLines (2)[1], "[\"" + server.getBaseAddress() + "/translations\"]");

    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, juce::String());
    services.clearShownItems();
    OnlineTranslationTools::showTranslationsWebsite();
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_TRUE (services.getShownItems()[0].text.contains ("appRequestsHost"));
    EXPECT_EQ (openedLines (2).size(), 2);
}

TEST_F (OnlineTranslationToolsTest, AHugeListAndAPageNestedTooDeepAreHandledWithoutHarm)
{
    // Ten thousand languages: all listed in one menu.
    setRepliedAddress (server.getBaseAddress() + "/bigwiki/index.php");
    // Answer 0 dismisses the menu, so nothing is downloaded and the folder stays empty.
    services.addAnswer (0);
    juce::WeakReference<OnlineTranslationTools::UpdatingTranslationMenu> menu (new OnlineTranslationTools::UpdatingTranslationMenu (false));
    ASSERT_TRUE (pumpUntil ([&] { return menu == nullptr; }, 60000));

    auto items = services.getLastMenu().getItems();
    ASSERT_EQ (items.size(), 10000u);
    // The numbers are padded with zeros, so their order as text is also their order as numbers,
    // and the ends of the list show that it is complete and sorted.
    EXPECT_EQ (items.front().text, "Language 00000");
    EXPECT_EQ (items.back().text, "Language 09999");
    EXPECT_EQ (getTranslationsFolder().findChildFiles (juce::File::findFiles, false).size(), 0) << "dismissed: nothing chosen";

    // Twenty thousand levels deep: refused by the reader, logged, no crash.
    LogCapture log;
    EXPECT_EQ (OnlineTranslationTools::getInstance()->readPage (server.url ("/deep?n=20000"), nullptr), nullptr);
    EXPECT_TRUE (log.hasError());
    // The control: a nested page of moderate depth is read from the same address, so the refusal
    // above is due to the depth.
    EXPECT_NE (OnlineTranslationTools::getInstance()->readPage (server.url ("/deep?n=50"), nullptr), nullptr);
}

} // namespace fervaline_test
