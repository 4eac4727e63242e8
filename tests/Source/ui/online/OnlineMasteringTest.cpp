/*
 * Checks the functions behind the mastering window one by one: building the request addresses,
 * fetching JSON replies, uploading, downloading, and recognising and naming the mastered file.
 * Most tests share a fixture that points both hosts at a local HTTP server and puts known secrets
 * in an in-memory store, so whole addresses can be compared as text. A ticket is a plain object
 * with a ticketId, either made by hand or fetched. The server's mode is switched through an
 * address of its own, and its log shows which requests came and in what order.
 */
#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"

#include "ui/online/MasteringComponent.h"
#include "ui/online/OnlineMasteringService.h"
#include "ui/online/SecretStore.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;
namespace om = OnlineMastering;

namespace
{
    class OnlineMasteringTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            ASSERT_TRUE (server.start ("mastering_fake_server.py")) << "no fake mastering service";
            GlobalFunctions::setSettingValue (om::apiHost, server.getBaseAddress());
            GlobalFunctions::setSettingValue (om::widgetHost, server.getBaseAddress());
            previousSecrets = SecretStore::setInstance (&secrets);
            secrets.store (om::apiKeySecretName, "KEY-1");
            secrets.store (om::secretSecretName, "SECRET-2");
        }

        void TearDown() override
        {
            SecretStore::setInstance (previousSecrets);
            SettingsStoresTest::TearDown();
        }

        // Blocks until the reply is read, so a mode set through it is in force for the next
        // request. A failed request gives an empty string, not an error.
        juce::String get (const juce::String& path)
        {
            return server.url (path).readEntireTextStream();
        }

        // Properties are set in list order, which the address tests rely on. DynamicObject names
        // are case-sensitive, so "A" and "a" stay two properties here.
        static juce::DynamicObject::Ptr objectWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
        {
            juce::DynamicObject::Ptr o (new juce::DynamicObject());

            for (auto& p : properties)
                o->setProperty (p.first, p.second);

            return o;
        }

        fervaline_test::HttpFixtureServer server;
        SecretStore::InMemory secrets;

    private:
        SecretStore* previousSecrets = nullptr;
    };
}

// Each request lists its parameters in the reverse of the order they were set; requests that
// cannot be built are empty.
TEST_F (OnlineMasteringTest, RequestsListTheirParametersLastSetFirst)
{
    const auto base = server.getBaseAddress();
    auto file = appDataFolder.getChildFile ("My Song.wav");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    const auto ticket = objectWith ({ { "ticketId", "T9" } });

    struct Case { const char* name; juce::URL url; juce::String expected; };
    // The file holds ten characters, hence fileSize=10; the space in its name becomes %20 and the
    // slash of the type %2F. An empty expected string stands for an empty URL: a missing ticket,
    // id or file gives no request at all, not one with a gap in it.
    const Case cases[] =
    {
        { "ticket",           om::getTicketURL ({}),          base + "/api/ticket?secret=SECRET-2&apikey=KEY-1" },
        { "ticket with song", om::getTicketURL ("s1"),        base + "/api/ticket?songId=s1&secret=SECRET-2&apikey=KEY-1" },
        { "upload",           om::getUploadURL (ticket, file), base + "/api/upload?fileSize=10&mimeType=audio%2Fwav&fileType=wav&fileName=My%20Song.wav&ticketId=T9" },
        { "master",           om::getMasterURL (ticket),      base + "/api/master?ticketId=T9&secret=SECRET-2&apikey=KEY-1" },
        { "widget",           om::getWidgetURL (ticket),      base + "/widgets/daw/T9" },
        { "upload, no ticket", om::getUploadURL (nullptr, file), {} },
        { "upload, no id",    om::getUploadURL (objectWith ({ { "other", 1 } }), file), {} },
        { "upload, no file",  om::getUploadURL (ticket, appDataFolder.getChildFile ("gone.wav")), {} },
        { "master, no id",    om::getMasterURL (objectWith ({})), {} },
        { "widget, no id",    om::getWidgetURL (nullptr),     {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.expected, c.url.toString (true)) << c.name;

    // The affiliate parameter only when one is set; an id cannot add path components.
    GlobalFunctions::setSettingValue (om::affiliateId, "77");
    // The slashes of "a/../b" are escaped, so the id remains one path component and cannot climb
    // out of /widgets/daw/.
    EXPECT_EQ (base + "/widgets/daw/a%2F..%2Fb?aff=77", om::getWidgetURL (objectWith ({ { "ticketId", "a/../b" } })).toString (true));

    // Names ignore case: a name met again replaces the value.
    auto params = om::createParameters (objectWith ({ { "A", 1 }, { "b", 2 }, { "a", 3 } }));
    // The properties are taken last to first: a=3 is added, then b=2, then A=1 meets the existing
    // "a" and replaces its value. The first spelling and place are kept, so the keys are "a,b" and
    // the value is 1.
    EXPECT_EQ ("a,b", params.getAllKeys().joinIntoString (","));
    EXPECT_EQ ("1", params["a"]);
    EXPECT_EQ (0, om::createParameters (nullptr).size());

    // No host set: nothing is built, and mastering is not offered.
    GlobalFunctions::setSettingValue (om::apiHost, "");
    EXPECT_TRUE (om::getTicketURL ({}).isEmpty());
    EXPECT_FALSE (om::isOnlineMasteringEnabled());
    GlobalFunctions::setSettingValue (om::apiHost, "http://evil.example.com");
    EXPECT_TRUE (om::getTicketURL ({}).isEmpty());
}

// Only a 2xx JSON object counts as an answer; no address with the secret reaches the log.
TEST_F (OnlineMasteringTest, OnlyJsonObjectsWithASuccessStatusAreAnswers)
{
    fervaline_test::LogCapture log;
    const auto base = server.getBaseAddress();

    struct Case { const char* path; bool answered; };
    const Case cases[] = { { "/api/ticket", true }, { "/array", false }, { "/notjson", false }, { "/error500", false }, { "/nothing", false } };

    for (auto& c : cases)
        EXPECT_EQ (c.answered, om::fetchJSONObject (juce::URL (base + c.path)) != nullptr) << c.path;

    // Nothing is expected to listen on port 1, so the connection itself fails. The empty URL below
    // is what the address functions give when they cannot build a request, and it may be passed
    // straight on.
    EXPECT_EQ (nullptr, om::fetchJSONObject (juce::URL ("http://127.0.0.1:1/api/ticket")));
    EXPECT_EQ (nullptr, om::fetchJSONObject ({}));

    EXPECT_EQ (nullptr, om::fetchJSONObject (juce::URL (base + "/error500?secret=SECRET-2")));
    EXPECT_FALSE (log.contains ("SECRET-2"));
    // Shows that the failure was logged at all; without this, an empty log would satisfy the check
    // above. The path is kept and the query with the secret is not.
    EXPECT_TRUE (log.contains ("/error500"));
}

// The whole exchange against the fake: ticket, upload request, a PUT with exactly the two
// headers and the file's whole length (a 10 MB file made by sox), then master.
TEST_F (OnlineMasteringTest, TheFileIsPutWithItsHeadersAndAFailedPutIsAFailure)
{
    auto file = appDataFolder.getChildFile ("take.wav");
    juce::ChildProcess sox;
    // 60 s x 44100 frames x 2 channels x 2 bytes is 10,584,000 bytes, just over the size asked for
    // below.
    ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", file.getFullPathName(), "synth", "60", "sine", "440" }));
    ASSERT_TRUE (sox.waitForProcessToFinish (60000));
    ASSERT_GT (file.getSize(), 10 * 1000 * 1000);

    auto ticket = om::fetchJSONObject (om::getTicketURL ({}));
    ASSERT_NE (ticket, nullptr);
    auto uploadReply = om::fetchJSONObject (om::getUploadURL (ticket, file));
    ASSERT_NE (uploadReply, nullptr);
    EXPECT_TRUE (om::uploadFile (uploadReply, file).wasOk());
    ASSERT_NE (om::fetchJSONObject (om::getMasterURL (ticket)), nullptr);

    auto put = juce::JSON::parse (get ("/put-info"));
    EXPECT_EQ (file.getSize(), (juce::int64) put["length"]);
    EXPECT_EQ ("audio/wav", put["contentType"].toString());
    EXPECT_EQ (juce::String (file.getSize()), put["contentLength"].toString());
    // Some HTTP clients add "Expect: 100-continue" to large uploads by themselves; none may arrive
    // here.
    EXPECT_TRUE (put["expect"].isVoid() || put["expect"].toString().isEmpty());
    EXPECT_TRUE (put["raw"].toString().contains ("Content-Type: audio/wav\n")) << put["raw"].toString();

    const auto log = juce::StringArray::fromLines (get ("/log"));
    // Four lines for four steps: the /put-info request made above is not listed, so the fixture's
    // own questions do not disturb the count.
    ASSERT_EQ (4, log.size()) << log.joinIntoString ("\n");
    EXPECT_TRUE (log[0].startsWith ("GET /api/ticket?secret=SECRET-2&apikey=KEY-1"));
    EXPECT_TRUE (log[1].startsWith ("GET /api/upload?fileSize="));
    EXPECT_EQ ("PUT /put/T123", log[2]);
    EXPECT_TRUE (log[3].startsWith ("GET /api/master?ticketId=T123&secret=SECRET-2&apikey=KEY-1"));

    get ("/set-mode/put500");
    // The reply that has just worked is used again, so the server's status is the one thing that
    // differs.
    EXPECT_TRUE (om::uploadFile (uploadReply, file).failed());
    EXPECT_TRUE (om::uploadFile (nullptr, file).failed());
    EXPECT_TRUE (om::uploadFile (objectWith ({ { "signedUrl", "file:///etc/passwd" } }), file).failed());
}

// A download is kept only when the whole body came with a success status; otherwise no file.
TEST_F (OnlineMasteringTest, OnlyACompleteSuccessfulDownloadLeavesAFile)
{
    struct Case { const char* mode; bool kept; };
    const Case cases[] = { { "normal", true }, { "nolength", true }, { "short", false }, { "error500", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        get (juce::String ("/set-mode/") + c.mode);
        // Each mode has a folder of its own, such as Masters/short, which the test does not
        // create: the download has to make it. It also means the file count below sees this case's
        // files and no others.
        auto target = appDataFolder.getChildFile (juce::String ("Masters/") + c.mode + "/out.wav");
        const auto result = om::downloadMaster (server.url ("/T123/mastered/out.wav"), target);

        EXPECT_EQ (c.kept, result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (c.kept, target.existsAsFile());

        if (c.kept)
        {
            juce::ChildProcess soxi;
            ASSERT_TRUE (soxi.start (juce::StringArray { "soxi", "-s", target.getFullPathName() }));
            EXPECT_EQ ("4410", soxi.readAllProcessOutput().trim());
        }

        // Counts whatever is in the folder, so a leftover temporary file under another name fails
        // too. A folder that was never made counts as 0.
        EXPECT_EQ (c.kept ? 1 : 0, target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles)) << "nothing half-written stays";
    }

    auto target = appDataFolder.getChildFile ("refused.wav");
    EXPECT_TRUE (om::downloadMaster (juce::URL ("http://127.0.0.1:1/x/mastered/out.wav"), target).failed());
    EXPECT_FALSE (target.exists());
}

TEST (OnlineMasteringLinks, MasteredFileLinksFollowTheTicketId)
{
    juce::DynamicObject::Ptr ticket (new juce::DynamicObject());
    ticket->setProperty ("ticketId", "T123");

    struct Case { const char* url; bool mastered; const char* name; };
    // The ticket id must stand directly before /mastered/, in the same case. The name does not
    // depend on the ticket: it is what follows the last /mastered/, so "a/mastered/b" gives "b",
    // and an address without that part comes back whole.
    const Case cases[] =
    {
        { "https://w.example.com/T123/mastered/out.wav",        true,  "out.wav" },
        { "https://w.example.com/T123/other/mastered/out.wav",  false, "out.wav" },
        { "https://w.example.com/X/mastered/out.wav",           false, "out.wav" },
        { "https://w.example.com/t123/mastered/a.wav",          false, "a.wav" },
        { "https://w.example.com/T123/mastered/a/mastered/b",   true,  "b" },
        { "https://w.example.com/T123",                         false, "https://w.example.com/T123" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (c.mastered, OnlineMastering::isMasteredFileURL (c.url, ticket)) << c.url;
        EXPECT_EQ (juce::String (c.name), OnlineMastering::getMasteredFileName (c.url)) << c.url;
    }

    EXPECT_FALSE (OnlineMastering::isMasteredFileURL ("https://w.example.com/T123/mastered/out.wav", nullptr));
}

//==============================================================================
// The suggestion: "<source> (mastered)" and the link's extension, each one legal name
// component, numbered in brackets when taken.
TEST_F (OnlineMasteringTest, TheSuggestedNameIsOneLegalComponentInTheFolder)
{
    const auto folder = appDataFolder.getChildFile ("Exports");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto source = folder.getChildFile ("Song.wav");

    struct Case { const char* link; const char* name; };
    // The extension comes from the last path part of the link: the text after its last dot, or the
    // whole part if it has none. So "a/b" gives ".b", ".." gives nothing, and "x.w/a:v" leaves
    // "a:v", which loses its colon and gives ".av". The rest of the name comes from the source
    // file.
    const Case cases[] =
    {
        { "https://w/T/mastered/x.wav",         "Song (mastered).wav" },
        { "https://w/T/mastered/a/b",           "Song (mastered).b" },
        { "https://w/T/mastered/..",            "Song (mastered)" },
        { "https://w/T/mastered/../../etc/x.sh", "Song (mastered).sh" },
        { "https://w/T/mastered/noext",         "Song (mastered).noext" },
        { "https://w/T/mastered/x.w/a:v",       "Song (mastered).av" },
    };

    for (auto& c : cases)
    {
        const auto suggestion = OnlineMastering::suggestMasteredFile (source, c.link, folder);
        EXPECT_EQ (folder, suggestion.getParentDirectory()) << c.link;
        EXPECT_EQ (juce::String (c.name), suggestion.getFileName()) << c.link;
    }

    // Created after the loop, which expects names without a number. The number goes before the
    // extension and starts at 2.
    ASSERT_TRUE (folder.getChildFile ("Song (mastered).wav").replaceWithText ("taken"));
    EXPECT_EQ ("Song (mastered)(2).wav", OnlineMastering::suggestMasteredFile (source, "https://w/T/mastered/x.wav", folder).getFileName());
}
