/*
 * Runs marketplace downloads from link to finished file against a local web server and checks what
 * landed on disk and what the user was told. A test sets the information service's reply with
 * setInfoReply(), then follow() runs the fetch job and the download it hands over on the test's
 * own thread, so the results can be read as soon as it returns. Results come from the loops folder
 * and from the fixture's records (shown, kept, scanned and the boxes in services). Those records
 * outlive a single case, so tests that loop over cases empty them first. The last test calls the
 * size and name helpers directly, without a server.
 */
#include "MarketplaceTestFixture.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_UnwritableFolder.h"

#include "ui/online/MarketplaceDownloads.h"
#include "ui/online/MarketplaceSettingKeys.h"

#include <thread>

using namespace fervaline_engine;
using namespace MarketplaceAssetTypes;

namespace
{
    // The leak checks search for these as plain text, so they must stay distinctive enough not to
    // turn up in a log line or file by chance.
    const juce::String apiKey ("TEEUEUF-1m1a5o01b6s0c8n3"), email ("buyer@example.com");

    class MarketplaceDownloadsTest  : public fervaline_test::MarketplaceTest
    {
    protected:
        // A failed ASSERT here makes GoogleTest skip the test body, so the tests can count on a
        // running server and on kick.wav being there.
        void SetUp() override
        {
            MarketplaceTest::SetUp();
            ASSERT_TRUE (server.start()) << "no test web server";
            // Requests to the information service go to this host, which is how the fixture server
            // comes to answer and record them.
            GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());
            secrets.store (SecretStore::marketplaceApiKey, apiKey);
            secrets.store (SecretStore::marketplaceEmail, email);

            fixtures = home.getChildFile ("fixtures");
            ASSERT_TRUE (fixtures.createDirectory().wasOk());
            ASSERT_TRUE (makeWav (fixtures.getChildFile ("kick.wav")));
        }

        // The path is escaped as a parameter value, so its slashes become %2F while dots stay. The
        // address therefore still ends in the file's extension, which the archive test relies on.
        juce::String fileAddress (const juce::File& f) const
        {
            return server.getBaseAddress() + "/file?path=" + juce::URL::addEscapeChars (f.getFullPathName(), true);
        }

        // The text is sent as it stands, so an ampersand inside an attribute must already be
        // written as &amp;. Opening the stream is what sends the request; the stream itself is not
        // needed. A failed ASSERT leaves this helper only, not the calling test.
        void setInfoReply (const juce::String& xml)
        {
            auto post = server.url ("/set-reply/download-info").withPOSTData (xml);
            ASSERT_NE (post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)), nullptr);
        }

        /** Follows the link as the store page does, running both jobs here to their end. */
        void follow (const juce::String& link, std::function<void (GenericDownloadTask&)> whileRunning = {})
        {
            FetchDownloadInfoTask info (link);
            std::unique_ptr<GenericDownloadTask> download;
            // Set before runJob(), because the job hands over its download while running.
            // Ownership moves to the local pointer, which keeps the task alive until follow()
            // returns.
            info.onDownloadStarted = [&] (std::unique_ptr<GenericDownloadTask> t) { download = std::move (t); };
            info.runJob();

            // No download was handed over, as when the service is not asked at all, so there is no
            // second job to run. Messages shown so far stay in the fixture's records for the test
            // to read.
            if (download == nullptr)
                return;

            std::thread stopper;

            // The callback gets its own thread because runJob() below occupies this one. Without a
            // callback the thread object stays empty and is not joinable.
            if (whileRunning != nullptr)
                stopper = std::thread ([&] { whileRunning (*download); });

            // Stands in for the thread pool, which calls a job again for as long as it returns
            // this value.
            while (download->runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
            {}

            // Must come before the end of the scope: the thread uses the download by reference,
            // and destroying a std::thread that is still joinable terminates the program.
            if (stopper.joinable())
                stopper.join();
        }

        juce::String boxesShown()
        {
            juce::StringArray boxes;

            for (auto& item : services.getShownItems())
                if (item.kind == "warning")
                    boxes.add (item.title + ": " + item.text);

            return boxes.joinIntoString ("|");
        }

        // Sorted, because the order in which a folder lists its files is not fixed. Subfolders are
        // not searched, and a missing folder gives the same empty text as an empty one.
        juce::String loopFiles() const
        {
            juce::StringArray names;

            for (auto& f : loops.findChildFiles (juce::File::findFiles, false))
                names.add (f.getFileName());

            names.sort (false);
            return names.joinIntoString (",");
        }

        // GoogleTest builds a new fixture object for every test, so no test sees requests recorded
        // for another.
        fervaline_test::HttpFixtureServer server;
        juce::File fixtures;
    };
}

// Each reply of the information service by where the item ends up and what the user is told;
// names from outside stay inside the loops folder, and only the marketplace's hosts are asked.
TEST_F (MarketplaceDownloadsTest, RepliesLeadToSafeTargetsOrClearFailures)
{
    fervaline_test::LogCapture log;
    const auto wav = fileAddress (fixtures.getChildFile ("kick.wav")).replace ("&", "&amp;");
    const auto base = server.getBaseAddress();
    // Escaped twice because it is an address inside an address: the inner pass protects the path
    // within /file, the outer one protects the whole as the redirect's "to" value. A slash in the
    // path becomes %2F, then %252F, and one decoding gives back a usable /file address.
    const auto escapedFile = juce::URL::addEscapeChars ("/file?path=" + juce::URL::addEscapeChars (fixtures.getChildFile ("kick.wav").getFullPathName(), true), true);

    // The loops field is the expected loopFiles() result in full, while told is just a piece of
    // text to be found somewhere in the messages.
    struct Case { const char* name; juce::String reply; const char* loops; const char* told; };
    // Some replies differ in one detail. The extension may come with or without its dot: "../../x"
    // with ".wav" gives x.wav, as "/etc/x" with "wav" does. Without a filename the name attribute
    // is used, so snare.wav wins over the extension "bin". An absurd size does not stop the
    // download. Three redirects are within the limit of five, six are beyond it.
    const Case cases[] = {
        { "normal",            "<R downloadUrl=\"" + wav + "\" displayName=\"Kick\" filename=\"kick\" extension=\"wav\" size=\"8864\"/>",
                               "kick.wav", "Kick: Download Complete\nYou can now find \"Kick\" in your loop library" },
        { "error text",        "<R downloadUrl=\"ERROR: item withdrawn\"/>",
                               "", "Marketplace Download Failed: The download has failed with the following error message:\n\n\"ERROR: item withdrawn\"" },
        { "climbing name",     "<R downloadUrl=\"" + wav + "\" filename=\"../../x\" extension=\".wav\"/>",  "x.wav", "" },
        { "absolute name",     "<R downloadUrl=\"" + wav + "\" filename=\"/etc/x\" extension=\"wav\"/>",    "x.wav", "" },
        { "odd sizes",         "<R downloadUrl=\"" + wav + "\" filename=\"big\" extension=\"wav\" size=\"99999999999999999999999\"/>", "big.wav", "" },
        { "name fall-back",    "<R downloadUrl=\"" + wav + "\" extension=\"bin\" name=\"snare.wav\"/>",     "snare.wav", "" },
        { "upper case",        "<R downloadUrl=\"" + wav + "\" filename=\"loud\" extension=\"WAV\"/>",      "loud.WAV", "" },
        { "not audio",         "<R downloadUrl=\"" + base + "/xml\" filename=\"fake\" extension=\"wav\"/>", "", "fake: Failed to import file to loops database" },
        { "no known type",     "<R downloadUrl=\"" + base + "/xml\" extension=\"txt\" name=\"x.txt\"/>",    "", "Marketplace Download Failed: Unable to download the marketplace item" },
        { "other host",        "<R downloadUrl=\"https://elsewhere.example.com/a.wav\" filename=\"a\" extension=\"wav\"/>",
                               "", "Marketplace Download Failed: Unable to download the marketplace item" },
        { "cut off",           "<R downloadUrl=\"" + base + "/blob?size=200000&amp;cut=1\" filename=\"cut\" extension=\"wav\"/>",
                               "", "cut: The download did not complete" },
        { "three redirects",   "<R downloadUrl=\"" + base + "/redirect?n=3&amp;to=" + escapedFile + "\" filename=\"r3\" extension=\"wav\"/>", "r3.wav", "" },
        { "six redirects",     "<R downloadUrl=\"" + base + "/redirect?n=6&amp;to=" + escapedFile + "\" filename=\"r6\" extension=\"wav\"/>", "", "r6: The download could not be fetched (more than 5 redirects)" },
        { "not XML",           "this is no reply", "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Leftovers from the case before would otherwise show up in loopFiles() and in the count
        // of kept items.
        loops.deleteRecursively();
        services.clearShownItems();
        shown.clear();
        kept.clear();
        setInfoReply (c.reply);
        follow ("https://store.example.com/item/17");

        EXPECT_EQ (juce::String (c.loops), loopFiles());
        // A failure may be reported by a job's description or by a warning box, so both are
        // searched together.
        const auto told = getShownDescriptions().joinIntoString ("|") + "|" + boxesShown();

        EXPECT_TRUE (told.contains (c.told)) << told;

        if (juce::String (c.loops).isNotEmpty())
        {
            // An ASSERT, because the first element is read right after it.
            ASSERT_EQ (1, kept.size());
            EXPECT_EQ ("audioFile", kept[0]["type"].toString());
            EXPECT_EQ (loops.getChildFile (c.loops).getFullPathName(), kept[0]["file"].toString());
            EXPECT_TRUE (told.contains ("Marketplace Download Started")) << told;
        }
    }

    // The loop empties the loops folder alone, so a file that had climbed out in an earlier case
    // would still be found here.
    EXPECT_FALSE (home.getChildFile ("x.wav").exists());
    EXPECT_FALSE (loops.getParentDirectory().getChildFile ("x.wav").exists());

    // The request names the link, the user and the key, in that order; no log line names the
    // key or the e-mail, and no settings file holds them.
    auto query = juce::URL (server.getBaseAddress() + "/last-info-query").readEntireXmlStream();
    ASSERT_NE (query, nullptr);
    const auto q = query->getStringAttribute ("q");
    EXPECT_TRUE (q.startsWith ("request=download&url=https%3A%2F%2Fstore.example.com")) << q;
    // The key can be looked for unescaped, as it consists of letters, digits and a hyphen, which
    // escaping leaves alone.
    EXPECT_TRUE (q.contains ("&key=" + apiKey)) << q;

    for (auto& line : log.getLines())
    {
        EXPECT_FALSE (line.contains (apiKey)) << line;
        // Both spellings are checked, because escaping turns the @ into %40.
        EXPECT_FALSE (line.contains (juce::URL::addEscapeChars (email, true)) || line.contains (email)) << line;
    }

    // Written out first, so that the search below sees the current settings on disk.
    GlobalFunctions::saveSettingsFile();

    // Subfolders are included. The size is tested before the content is loaded, so files of 10 MB
    // or more are passed over unread.
    for (auto folder : { appDataFolder, home })
        for (auto& f : folder.findChildFiles (juce::File::findFiles, true))
            EXPECT_FALSE (f.getSize() < 10 * 1024 * 1024 && f.loadFileAsString().contains (apiKey)) << f.getFullPathName();
}

// Without a key nothing is asked of the service, and the user is told why.
TEST_F (MarketplaceDownloadsTest, WithoutAnAccessKeyTheServiceIsNotAsked)
{
    secrets.store (SecretStore::marketplaceApiKey, {});
    // A usable reply is waiting, so an empty loops folder cannot be put down to the service having
    // nothing to offer.
    setInfoReply ("<R downloadUrl=\"" + server.getBaseAddress() + "/xml\" name=\"a.wav\"/>");
    follow ("https://store.example.com/item/17");

    EXPECT_TRUE (boxesShown().contains ("access key")) << boxesShown();
    auto query = juce::URL (server.getBaseAddress() + "/last-info-query").readEntireXmlStream();
    ASSERT_NE (query, nullptr);
    EXPECT_EQ ("", query->getStringAttribute ("q"));
    EXPECT_EQ ("", loopFiles());
}

// Links to archives are fetched directly: audio in them is installed, an archive of nothing
// installable is kept in Downloads and offered; the temporary copy goes either way.
TEST_F (MarketplaceDownloadsTest, ArchiveLinksAreUnpackedOrKeptInDownloads)
{
    const auto pack = fixtures.getChildFile ("pack.zip");

    // Entries are written as name=kind. The kept flag is the expected answer to two questions:
    // whether the archive is in Downloads and whether the user was asked about it.
    struct Case { juce::StringArray entries; const char* loops; bool kept; };
    const Case cases[] = {
        { { "kick.wav=wav", "readme.txt=text" }, "kick.wav", false },
        { { "readme.txt=text" },                 "",         true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entries.joinIntoString (" "));
        loops.deleteRecursively();
        getDownloads().deleteRecursively();
        shown.clear();
        services.clearShownItems();
        ASSERT_TRUE (makeZip (pack, c.entries));
        // Queued before the run, since follow() does not return until the job is done and nobody
        // is there to press a button.
        services.addAnswer (0);

        const auto link = fileAddress (pack);
        ASSERT_TRUE (link.endsWith (".zip"));
        follow (link);

        EXPECT_EQ (juce::String (c.loops), loopFiles());
        EXPECT_EQ (c.kept, getDownloads().getChildFile ("pack.zip").existsAsFile());
        // This is the system's temporary folder, shared with other programs; the wildcard also
        // catches a copy whose name had something added after "pack".
        EXPECT_EQ (0, juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .findChildFiles (juce::File::findFiles, false, "pack*.zip").size());

        bool asked = false;

        for (auto& item : services.getShownItems())
            asked = asked || item.title == "Marketplace Item Downloaded";

        EXPECT_EQ (c.kept, asked);

        if (! c.kept)
        {
            EXPECT_TRUE (getShownDescriptions().joinIntoString ("|").contains ("All assets imported"));
        }
    }
}

// A stop in the middle of the body leaves no file and reports nothing.
TEST_F (MarketplaceDownloadsTest, AStopMidBodyLeavesNoFile)
{
    setInfoReply ("<R downloadUrl=\"" + server.getBaseAddress() + "/blob?size=300000&amp;stall=1\" filename=\"stalled\" extension=\"wav\"/>");
    // The counter is an unsigned 32-bit number, so the difference below holds even if it wraps:
    // from 4294967290 to 10 is 16 ms.
    const auto started = juce::Time::getMillisecondCounter();

    follow ("https://store.example.com/item/17", [] (GenericDownloadTask& task)
    {
        // Gives the job time to get into the stalled body before the stop. The signal just sets a
        // flag, so the job has to notice it while waiting for data; the time limit below fails if
        // it waits too long.
        juce::Thread::sleep (500);
        task.signalJobShouldExit();
    });

    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);
    EXPECT_EQ ("", loopFiles());
    EXPECT_FALSE (getShownDescriptions().joinIntoString ("|").contains ("did not complete"));
    EXPECT_EQ (0, loops.findChildFiles (juce::File::findFiles, false, "*temp*").size());
}

// A plug-in waits in the temporary folder for its signature ("<address>.sig" on the server)
// and reaches the plug-in folder, and the scan, only when a trusted key made it.
TEST_F (MarketplaceDownloadsTest, ADownloadedPluginIsScannedOnlyWithATrustedSignature)
{
    const fervaline_test::TestSigningKey key (fixtures);
    ASSERT_TRUE (key.ok) << "openssl did not make the test key";
    // Makes the test key a trusted one for both rounds, so the signature alone decides the
    // outcome.
    GlobalFunctions::setSettingValue (MarketplaceSettingKeys::trustedDownloadKeys, key.publicKey);
    const auto plugin = fixtures.getChildFile ("Chorus.vst3");

    for (auto signedByKey : { false, true })
    {
        SCOPED_TRACE (signedByKey ? "signed" : "unsigned");
        scanned.clear();
        shown.clear();
        getPluginsDownloadFolder().deleteRecursively();
        ASSERT_TRUE (plugin.replaceWithText ("pretend module code"));
        // Ensures that the unsigned round really has no signature to find.
        DownloadSignature::getSignatureFile (plugin).deleteFile();

        // Signs in the signed round only, and after the file is written, because a signature holds
        // for the exact bytes it was made from.
        ASSERT_TRUE (! signedByKey || key.sign (plugin));

        setInfoReply ("<R downloadUrl=\"" + fileAddress (plugin) + "\" displayName=\"Chorus\" filename=\"Chorus\" extension=\"vst3\"/>");
        follow ("https://store.example.com/item/18");

        EXPECT_EQ (signedByKey ? 1 : 0, scanned.size());
        EXPECT_EQ (signedByKey, getPluginsDownloadFolder().getChildFile ("Chorus.vst3").existsAsFile());
        // The pattern covers the waiting plug-in and its signature file, whether the plug-in was
        // installed or refused.
        EXPECT_EQ (0, juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, "Chorus*").size());

        const auto told = getShownDescriptions().joinIntoString ("|");
        EXPECT_TRUE (told.contains (signedByKey ? "in your plugin list" : "Chorus: The plugin was not installed")) << told;
    }
}

// A loops folder that takes no files: the download says so, and nothing is left anywhere.
TEST_F (MarketplaceDownloadsTest, AnUnwritableDestinationIsReportedNotHidden)
{
    // The folder has to exist before its permissions can be changed.
    ASSERT_TRUE (loops.createDirectory().wasOk());
    fervaline_test::ScopedUnwritableFolder unwritable (loops);

    // Some accounts, such as root on Unix, can write regardless of permissions, and then there is
    // no failure to observe.
    if (! unwritable.isUnwritable())
        GTEST_SKIP() << "the folder could not be made unwritable here";

    setInfoReply ("<R downloadUrl=\"" + fileAddress (fixtures.getChildFile ("kick.wav")).replace ("&", "&amp;")
                    + "\" displayName=\"Kick\" filename=\"kick\" extension=\"wav\"/>");
    follow ("https://store.example.com/item/17");

    EXPECT_EQ ("", loopFiles());
    const auto told = getShownDescriptions().joinIntoString ("|");
    EXPECT_TRUE (told.contains ("Kick: The download could not be fetched")) << told;
    EXPECT_TRUE (kept.isEmpty());
}

// What the service says of sizes and names is taken only as far as it is sound.
TEST (MarketplaceDownloadNamesTest, SizesAndNamesFromOutsideAreMadeSafe)
{
    struct SizeCase { const char* text; juce::int64 size; };
    // Text that is not wholly a non-negative number counts as 0: "12abc" does not become 12, and a
    // number too large for 64 bits is not wrapped or clipped. Surrounding spaces are allowed.
    const SizeCase sizes[] = { { "8864", 8864 }, { "", 0 }, { "-5", 0 }, { "lots", 0 }, { "12abc", 0 },
                               { "99999999999999999999999", 0 }, { " 42 ", 42 } };

    for (auto& c : sizes)
        EXPECT_EQ (c.size, MarketplaceDownloads::parseSize (c.text)) << c.text;

    struct NameCase { const char* text; const char* name; };
    // What follows the last slash or backslash remains, on every platform, and characters such as
    // : * ? are dropped, so "a:b*c?" becomes "abc". The result can be empty, as for "..", so a
    // caller needs another name ready.
    const NameCase names[] = { { "kick", "kick" }, { "../../x", "x" }, { "/etc/passwd", "passwd" }, { "..\\..\\win", "win" },
                               { ".hidden", "hidden" }, { "..", "" }, { "a:b*c?", "abc" } };

    for (auto& c : names)
        EXPECT_EQ (juce::String (c.name), MarketplaceDownloads::makeSafeFileName (c.text)) << c.text;
}
