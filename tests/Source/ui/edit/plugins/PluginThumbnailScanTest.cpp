/*
 * Checks the plug-in thumbnail scan from three sides: whole runs through the runner, the master
 * fed with replies by hand, and the child's request handler called directly. Whole runs go through
 * the fixture's scan(), which starts the runner's thread, pumps messages until the end line is
 * logged and hands back the log. That log is the main evidence, so the tests count or order its
 * lines and compare them with the runner's results. Child behaviour is chosen through environment
 * variables, which must be set before the scan starts and stay set until it ends.
 */
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include "ui/edit/plugins/PluginThumbnailScanRunner.h"
#include "ui/edit/plugins/PluginThumbnailScanSlaveProcess.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/plugins/vst/fervaline_PluginScanMessages.h>

#include "../../support/EndToEndRunner.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"

using namespace fervaline_test;
using namespace fervaline_engine;

namespace
{
    const juce::File programFile = EndToEndRunner::getProgramFile();

    // Counts matching lines, not matches: a line that holds the text twice still adds one.
    int countLines (const juce::StringArray& lines, const juce::String& text)
    {
        int n = 0;

        for (auto& l : lines)
            n += l.contains (text) ? 1 : 0;

        return n;
    }

    // Passing the previous hit as the start lets a caller check order. After a miss the start is
    // -1, where a StringArray gives an empty string, so the search simply runs over the whole log
    // and the caller must test the earlier index itself.
    int indexOf (const juce::StringArray& lines, const juce::String& text, int from = 0)
    {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].contains (text))
                return i;

        return -1;
    }

    // Asks ImageMagick for format, width and height, for example "PNG 512 512". The result is
    // empty when the tool cannot be started, so a comparison for inequality proves nothing unless
    // the "PNG " prefix is checked too.
    juce::String identify (const juce::File& file)
    {
        juce::ChildProcess p;

        if (! p.start (juce::StringArray { "identify", "-format", "%m %w %h", file.getFullPathName() }))
            return {};

        // The output is read to its end before the wait; a child blocked on a full pipe would
        // otherwise not finish.
        auto out = p.readAllProcessOutput().trim();
        p.waitForProcessToFinish (10000);
        return out;
    }

    /** Sets an environment variable for the children started while it exists. */
    struct ScopedEnvironment
    {
        // Keeps the name's pointer, not a copy, so the name must outlive the object; the callers
        // pass literals. The end of the scope removes the variable rather than restoring an
        // earlier value.
        ScopedEnvironment (const char* n, const char* value)  : name (n)   { ::setenv (name, value, 1); }
        ~ScopedEnvironment()                                              { ::unsetenv (name); }
        const char* name;
    };

    class PluginThumbnailScanTest  : public ServicesTest
    {
    protected:
        /** Runs the scan as the settings page does, but without the modal loop, and waits for its end.
            A child starts well within the program's connection time-out on a quiet machine, but
            not always on a loaded one, and these tests are not about that limit: they give it more. */
        juce::StringArray scan (PluginThumbnailScanRunner& runner, int connectionTimeoutMs = 60000)
        {
            // Set before the thread is launched, so the run sees this value from its start.
            runner.connectionTimeoutMs = connectionTimeoutMs;
            runner.launchThread();
            // Pumping keeps the message loop running while the scan works on its own thread. The
            // wait looks for the end line anywhere in the log, so a test that scans more than once
            // must clear the log before each run.
            EXPECT_TRUE (pumpUntil ([&] { return log.contains ("----- Ended Plugin Thumbnail Scan"); }, 120000));
            return log.getLines();
        }

        LogCapture log;
    };
}

TEST_F (PluginThumbnailScanTest, TheChildPicturesThePluginReplacingAnOldPicture)
{
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());
    ASSERT_TRUE (gain.name.isNotEmpty());

    const auto file = PluginLibrary::getDefaultThumbnailFile (PluginLibrary::getPluginLibraryKey (gain));
    // The 64 by 64 image is stored as 512 by 512, so that size marks the old picture in the checks
    // after the scan.
    juce::Image old (juce::Image::RGB, 64, 64, true);
    ASSERT_TRUE (PluginLibrary::writeThumbnailFile (PluginLibrary::getPluginLibraryKey (gain), old).isNotEmpty());
    ASSERT_EQ (identify (file), "PNG 512 512");

    PluginThumbnailScanRunner runner ({ gain }, programFile);
    const auto lines = scan (runner);

    ASSERT_EQ (runner.getResults(), juce::StringArray (file.getFileName())) << lines.joinIntoString ("\n");
    EXPECT_NE (identify (file), "PNG 512 512") << "the old square picture was not replaced";
    EXPECT_TRUE (identify (file).startsWith ("PNG "));

    // Each search starts at the hit before it, so the three indexes rise only if launch, picture
    // and end were logged in that order.
    const int launched = indexOf (lines, "----- Launched Plugin Thumbnail Scan Process");
    const int added = indexOf (lines, "Added " + file.getFileName() + "  [", launched);
    const int ended = indexOf (lines, "----- Ended Plugin Thumbnail Scan", added);
    EXPECT_TRUE (launched >= 0 && added > launched && ended > added) << lines.joinIntoString ("\n");
    EXPECT_FALSE (log.hasError()) << lines.joinIntoString ("\n");
}

TEST_F (PluginThumbnailScanTest, CrashingAndHangingPluginsAreTriedTwiceAndTheRunGoesOn)
{
    // A hanging plug-in is given up only at the deadline, so its case gets a short one. The same
    // deadline holds for the gain in that run, which must still be pictured within 2 seconds.
    struct Case { const char* mode; int deadlineMs; };
    const Case cases[] = { { "crashOnCreate", 30000 }, { "hangOnCreate", 2000 } };
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());
    // The same plug-in twice: the toolkit finds a VST3 class by its name, so a renamed copy
    // would not even start.
    const auto misbehave = TestPluginBundles::describe (TestPluginBundles::misbehave());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // Without this the second case would find the first one's end line and stop waiting at
        // once.
        log.clear();
        ScopedEnvironment mode ("FERVALINE_TEST_PLUGIN_MODE", c.mode);

        PluginThumbnailScanRunner runner ({ misbehave, misbehave, gain }, programFile);
        runner.replyDeadlineMs = c.deadlineMs;
        const auto lines = scan (runner);

        // Two entries tried twice give 4 lines; a hang is logged as a crash as well. Each failed
        // try costs its child, so there are 4 launches for them and a fifth for the gain.
        EXPECT_EQ (countLines (lines, "*** ERROR: Plugin crashed:  " + misbehave.createIdentifierString()), 4);
        EXPECT_EQ (countLines (lines, "----- Launched Plugin Thumbnail Scan Process"), 5) << lines.joinIntoString ("\n");
        EXPECT_EQ (runner.getResults().size(), 1) << "the gain after them still gets its picture";
    }
}

TEST_F (PluginThumbnailScanTest, WithoutAChildThePicturesAreMadeHereAfterOneWarning)
{
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());
    PluginThumbnailScanRunner runner ({ gain, gain }, juce::File ("/nonexistent/fervaline"));
    const auto lines = scan (runner);

    // Both entries try to launch and both fall back, giving two lines of each kind, while the user
    // is warned only once. The same plug-in listed twice also gives two results.
    EXPECT_EQ (countLines (lines, "*** ERROR: Failed to launch thumbnail child process"), 2);
    EXPECT_EQ (countLines (lines, "*** ERROR: Falling back to scanning in main process.."), 2);
    EXPECT_EQ (runner.getResults().size(), 2) << lines.joinIntoString ("\n");

    int warnings = 0;

    for (auto& item : services.getShownItems())
        warnings += (item.kind == "warning" && item.title == "Plugin Scanning...") ? 1 : 0;

    EXPECT_EQ (warnings, 1);
}

TEST_F (PluginThumbnailScanTest, TheMasterTakesTheNewestReplyOfItsIdAndIgnoresTheRest)
{
    PluginThumbnailScanMasterProcess master (programFile);
    // The bytes go in without a terminating null, as the UTF-8 byte count leaves it out.
    auto send = [&] (const juce::String& text) { master.handleMessageFromWorker (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())); };

    send ("not xml at all <<<");
    send ("<SCAN id=\"7\"/>");                        // not a reply
    send ("<reply id=\"7\" path=\"old.png\"/>");      // tags ignore case
    send ("<REPLY id=\"8\" path=\"foreign.png\"/>");
    send ("<REPLY id=\"7\" path=\"new.png\"/>");

    // Taking a reply removes it, newest first: "new.png", then "old.png", then null. The reply for
    // 8 is passed over by these calls but kept until its own id is asked for.
    auto reply = master.takeReply (7);
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->getStringAttribute ("path"), "new.png");
    EXPECT_EQ (master.takeReply (7)->getStringAttribute ("path"), "old.png");
    EXPECT_EQ (master.takeReply (7), nullptr);
    EXPECT_NE (master.takeReply (8), nullptr);
}

TEST_F (PluginThumbnailScanTest, ReplyPathsAreLoggedByTheirNameOnly)
{
    PluginThumbnailScanMasterProcess master (programFile);
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());

    // Only the last part of a path may reach the log, so "../../etc/passwd" is logged as "passwd".
    // A path of ".." or none at all counts as no picture.
    struct Case { const char* path; const char* logged; };
    const Case cases[] = { { "../../etc/passwd", "Added passwd  [" }, { "/tmp/x/pic.png", "Added pic.png  [" },
                           { "..", "Unable to thumbnail " }, { "", "Unable to thumbnail " } };

    // The master is shared by the cases and matches replies by id, so each case takes a fresh one,
    // 101 to 104.
    int id = 100;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        log.clear();
        juce::XmlElement reply ("REPLY");
        reply.setAttribute ("id", ++id);

        if (juce::String (c.path).isNotEmpty())
            reply.setAttribute ("path", c.path);

        // The reply is delivered before the wait begins, so no child is needed and the wait finds
        // it already there.
        master.handleMessageFromWorker (PluginScanMessages::createScanMessage (reply));
        juce::StringArray results;
        // The outcome says that an answer came, not that it held a usable picture; the last two
        // cases also give "replied".
        EXPECT_EQ (master.waitForReply (results, id, gain, {}, 1000), PluginThumbnailScanMasterProcess::Outcome::replied);
        EXPECT_TRUE (log.contains (c.logged)) << log.getLines().joinIntoString ("\n");
        EXPECT_FALSE (log.contains ("/"));
    }
}

TEST_F (PluginThumbnailScanTest, AChildThatAnswersWronglyOrNotAtAllEndsAtEachDeadline)
{
    const auto helper = getHelperProgram ("thumbnail_scan_fake_child");
    ASSERT_TRUE (helper.existsAsFile());
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());

    for (auto* mode : { "garbage", "foreign", "nothing" })
    {
        SCOPED_TRACE (mode);
        log.clear();
        ScopedEnvironment behaviour ("FERVALINE_FAKE_THUMBNAIL_CHILD", mode);

        PluginThumbnailScanRunner runner ({ gain, gain }, helper);
        // Each try runs to this limit, as none of the modes gives a usable answer: two entries
        // tried twice make four waits and the 4 crash lines below.
        runner.replyDeadlineMs = 1000;
        const auto lines = scan (runner);

        EXPECT_EQ (countLines (lines, "*** ERROR: Plugin crashed:  "), 4) << lines.joinIntoString ("\n");
        EXPECT_EQ (countLines (lines, "Added "), 0);
        EXPECT_TRUE (runner.getResults().isEmpty());
    }
}

// The runner's connection time-out is what a starting child is given: one that connects after
// it is not waited for (the picture is made here), one that connects within it is used.
TEST_F (PluginThumbnailScanTest, AChildIsGivenTheConnectionTimeOutToStart)
{
    const auto helper = getHelperProgram ("thumbnail_scan_fake_child");
    ASSERT_TRUE (helper.existsAsFile());
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());
    ScopedEnvironment behaviour ("FERVALINE_FAKE_THUMBNAIL_CHILD", "slowStart");   // connects after 1.5 s

    // The child connects after 1500 ms: a limit of 300 ms runs out first, one of 60000 ms does
    // not.
    struct Case { int connectionTimeoutMs; bool launched; };
    const Case cases[] = { { 300, false }, { 60000, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.connectionTimeoutMs);
        log.clear();
        PluginThumbnailScanRunner runner ({ gain }, helper);
        runner.replyDeadlineMs = 500;
        const auto lines = scan (runner, c.connectionTimeoutMs);

        // Only the presence of a line is compared, not its count, since a plug-in may be tried
        // more than once.
        EXPECT_EQ (countLines (lines, "----- Launched Plugin Thumbnail Scan Process") > 0, c.launched) << lines.joinIntoString ("\n");
        EXPECT_EQ (countLines (lines, "*** ERROR: Failed to launch thumbnail child process") > 0, ! c.launched);
    }
}

TEST_F (PluginThumbnailScanTest, TheChildAnswersARequestItCannotReadWithoutAPicture)
{
    // The handler is called in the test's own process, with no connection to a master.
    PluginThumbnailScanSlaveProcess child;

    struct Case { const char* request; bool answered; };
    // An unreadable, absent or unusable description still gets a reply, so the master need not
    // wait for its deadline. The third one unescapes to well-formed XML that names no real
    // plug-in. Another tag gets null.
    const Case cases[] = { { "<SCAN id=\"-5\" description=\"not xml\"/>", true },
                           { "<scan id=\"6\"/>", true },                                   // tags ignore case
                           { "<SCAN id=\"7\" description=\"&lt;PLUGIN name=&quot;x&quot;/&gt;\"/>", true },
                           { "<FOUND id=\"8\"/>", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        auto request = juce::parseXML (c.request);
        ASSERT_NE (request, nullptr);
        auto reply = child.handleScan (*request);

        ASSERT_EQ (reply != nullptr, c.answered);

        if (reply != nullptr)
        {
            EXPECT_TRUE (reply->hasTagName ("REPLY"));
            // The id comes back unchanged, even a negative one such as -5, because the master
            // finds the reply by it.
            EXPECT_EQ (reply->getIntAttribute ("id"), request->getIntAttribute ("id"));
            EXPECT_FALSE (reply->hasAttribute ("path"));
        }
    }
}
