#include <support/fervaline_ServicesTest.h>
#include <support/fervaline_LogCapture.h>
#include "fervaline_TestPluginBundles.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
#include "fervaline_engine/plugins/vst/fervaline_CustomScanner.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginScanMasterProcess.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginScanMessages.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginScanSlaveProcess.h"

#include <cstdlib>
#include <thread>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** The misbehaving module's mode for the children this process starts (they inherit it). */
    struct ScopedMisbehaviour
    {
        explicit ScopedMisbehaviour (const char* mode)  { setenv ("FERVALINE_TEST_PLUGIN_MODE", mode, 1); }
        ~ScopedMisbehaviour()                          { unsetenv ("FERVALINE_TEST_PLUGIN_MODE"); }
    };

    int countLines (const LogCapture& log, const juce::String& text)
    {
        int n = 0;

        for (auto& line : log.getLines())
            n += line.contains (text) ? 1 : 0;

        return n;
    }

    juce::StringArray namesIn (const juce::KnownPluginList& list)
    {
        juce::StringArray names;

        for (auto& t : list.getTypes())
            names.add (t.name);

        names.sort (false);
        return names;
    }
}

//==============================================================================
class PluginScanTest  : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        ServicesTest::TearDown();
    }

    /** A copy of the bundle in its own folder under the test's, as a user's plug-in folder has it. */
    juce::File copyBundle (const juce::File& bundle)
    {
        auto copy = folder.getChildFile (bundle.getFileNameWithoutExtension()).getChildFile (bundle.getFileName());
        copy.getParentDirectory().createDirectory();
        EXPECT_TRUE (bundle.copyDirectoryTo (copy));
        return copy;
    }

    static fe::CustomScanner::Options childOptions (int timeoutMs = 60000)
    {
        return { getHelperProgram ("plugin_scan_child"), timeoutMs };
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("scan-" + juce::Uuid().toString(), {});   // test processes run side by side
    juce::VST3PluginFormat format;
};

// The folder holds two good modules and one that crashes whoever loads it: the good ones are
// listed, the bad one is tried twice, each time in a child of its own, and recorded as failed.
TEST_F (PluginScanTest, AFolderScanListsTheGoodModulesAndRecordsTheCrashingOneAsFailed)
{
    ScopedMisbehaviour crash ("crashOnCreate");
    copyBundle (TestPluginBundles::gain());
    copyBundle (TestPluginBundles::midi());
    const auto bad = copyBundle (TestPluginBundles::misbehave());

    juce::KnownPluginList list;
    list.setCustomScanner (std::make_unique<fe::CustomScanner> (childOptions()));
    LogCapture log;
    juce::StringArray order;

    {
        juce::PluginDirectoryScanner scanner (list, format, juce::FileSearchPath (folder.getFullPathName()), true, {}, false);
        juce::String name;

        do
            order.add (scanner.getNextPluginFileThatWillBeScanned());
        while (scanner.scanNextFile (true, name));

        EXPECT_TRUE (scanner.getFailedFiles().isEmpty());     // the list records it instead
    }

    EXPECT_EQ (namesIn (list).joinIntoString ("|"), "FvTest Gain|FvTest Midi");
    EXPECT_TRUE (list.getBlacklistedFiles().contains (bad.getFullPathName()));

    // Two tries of the bad file, and a fresh child for any file after it.
    EXPECT_EQ (countLines (log, "Plugin crashed:  " + bad.getFullPathName()), 2);
    EXPECT_EQ (countLines (log, "Plugin crashed:"), 2);
    ASSERT_EQ (order.size(), 3);
    const bool badWasLast = order.indexOf (bad.getFullPathName()) == 2;
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), badWasLast ? 2 : 3) << order.joinIntoString ("|");
    EXPECT_EQ (countLines (log, "----- Ended Plugin Scan"), 1);
    EXPECT_TRUE (log.contains ("Added VST3: FvTest Gain  ["));
}

// A module that hangs its scanner would stop the scan for ever; after one reply time-out the
// child is killed and the file counts as failed, without a second wait in a fresh child.
TEST_F (PluginScanTest, AModuleThatHangsItsScannerFailsAfterTheTimeOut)
{
    ScopedMisbehaviour hang ("hangOnCreate");
    const auto bad = copyBundle (TestPluginBundles::misbehave());
    const auto good = copyBundle (TestPluginBundles::gain());

    juce::KnownPluginList list;
    auto scanner = std::make_unique<fe::CustomScanner> (childOptions (1500));
    auto* customScanner = scanner.get();
    list.setCustomScanner (std::move (scanner));
    LogCapture log;
    juce::OwnedArray<juce::PluginDescription> found;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (list.scanAndAddFile (bad.getFullPathName(), false, found, format));
    EXPECT_TRUE (list.getBlacklistedFiles().contains (bad.getFullPathName()));
    EXPECT_EQ (countLines (log, "timed out"), 1);
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), 1);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 1500.0);

    // Control: the same scanner goes on with a good file in a fresh child, given the time a
    // loaded machine may need for it (the short time-out was for the module that hangs).
    customScanner->setReplyTimeout (60000);
    EXPECT_TRUE (list.scanAndAddFile (good.getFullPathName(), false, found, format));
    EXPECT_EQ (namesIn (list).joinIntoString ("|"), "FvTest Gain");
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), 2);
}

// Each scanning thread has a child of its own: while one waits on a module that hangs, another
// scans its files to the end; the waiting one stops when its job is asked to.
TEST_F (PluginScanTest, AModuleThatHangsHoldsOnlyTheThreadThatMetIt)
{
    ScopedMisbehaviour hang ("hangOnCreate");
    const auto bad = copyBundle (TestPluginBundles::misbehave());
    const auto gain = copyBundle (TestPluginBundles::gain());
    const auto midi = copyBundle (TestPluginBundles::midi());

    fe::CustomScanner scanner (childOptions (600000));
    LogCapture log;

    struct ScanJob  : public juce::ThreadPoolJob
    {
        ScanJob (fe::CustomScanner& s, juce::AudioPluginFormat& f, juce::StringArray filesToScan)
            : ThreadPoolJob ("scan"), scanner (s), format (f), files (std::move (filesToScan)) {}

        JobStatus runJob() override
        {
            for (auto& file : files)
            {
                juce::OwnedArray<juce::PluginDescription> found;
                results.add (scanner.findPluginTypesFor (format, found, file) ? juce::String (found.size()) : "failed");
            }

            done = true;
            return jobHasFinished;
        }

        fe::CustomScanner& scanner;
        juce::AudioPluginFormat& format;
        juce::StringArray files, results;
        std::atomic<bool> done { false };
    };

    // The jobs outlive the pool, which stops them.
    auto hanging = std::make_unique<ScanJob> (scanner, format, juce::StringArray { bad.getFullPathName() });
    auto scanning = std::make_unique<ScanJob> (scanner, format, juce::StringArray { gain.getFullPathName(), midi.getFullPathName() });
    juce::ThreadPool pool (2);
    pool.addJob (hanging.get(), false);
    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("----- Launched Plugin Scan Process"); }, 30000));
    pool.addJob (scanning.get(), false);

    ASSERT_TRUE (pumpUntil ([&] { return scanning->done.load(); }, 60000));
    EXPECT_EQ (scanning->results.joinIntoString ("|"), "1|1");
    EXPECT_FALSE (hanging->done.load());
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), 2);

    // Asked to stop, the waiting thread gives up its file as cancelled.
    EXPECT_TRUE (pool.removeAllJobs (true, 30000));
    EXPECT_TRUE (log.contains ("Plugin scan cancelled"));
}

// LV2 plug-ins are scanned by URI in the child, as VST3 modules are by file: Debian's plug-ins
// are found with their kind, and a URI that names nothing installed is scanned and empty.
TEST_F (PluginScanTest, LV2PluginsAreScannedByTheirUriInTheChild)
{
    auto& lv2 = LV2Peers::format();

    if (LV2Peers::describe (LV2Peers::piano).name.isEmpty() || LV2Peers::describe (LV2Peers::balance).name.isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

    fe::CustomScanner scanner (childOptions());
    LogCapture log;

    struct Case { juce::String uri; const char* name; bool instrument; };
    const Case cases[] =
    {
        { LV2Peers::piano,                                   "MDA Piano",      true },
        { LV2Peers::balance,                                 "Balance",        false },
        { juce::String (juce::CharPointer_UTF8 ("urn:fervaline:tests:no such plug-in \xc3\xa9")), nullptr, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.uri);
        juce::OwnedArray<juce::PluginDescription> found;
        EXPECT_TRUE (scanner.findPluginTypesFor (lv2, found, c.uri));

        if (c.name == nullptr)
        {
            EXPECT_EQ (found.size(), 0);
            EXPECT_TRUE (log.contains ("No plugins found in: " + c.uri));
            continue;
        }

        ASSERT_EQ (found.size(), 1);
        EXPECT_TRUE (found[0]->name.containsIgnoreCase (c.name)) << found[0]->name;
        EXPECT_EQ (found[0]->pluginFormatName, "LV2");
        EXPECT_EQ (found[0]->fileOrIdentifier, c.uri);
        EXPECT_EQ (found[0]->isInstrument, c.instrument);
        EXPECT_TRUE (log.contains ("Added LV2: " + found[0]->name));
    }

    // The library's reloading notes stay out of the log.
    EXPECT_FALSE (log.contains ("Reloading plugin"));
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), 1);
}

// LV2 plug-ins in a folder of the user's own: the Plugins page's scan lists their URIs in this
// process, and the child finds them only when told of the folder. A bundle with a broken
// manifest beside them is logged and skipped.
TEST_F (PluginScanTest, AnLV2BundleInTheUsersOwnFolderIsFoundByTheChildTheFolderIsGiven)
{
    const juce::File original ("/usr/lib/lv2/balance.lv2");

    if (! original.isDirectory())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

    // A copy under a URI of its own, so that it is found nowhere else.
    const auto userFolder = folder.getChildFile ("my plug-ins");
    const auto copy = userFolder.getChildFile ("My Balance.lv2");
    ASSERT_TRUE (original.copyDirectoryTo (copy));
    const juce::String uri ("urn:fervaline:tests:my-balance");

    for (auto& ttl : copy.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        ASSERT_TRUE (ttl.replaceWithText (ttl.loadFileAsString().replace (LV2Peers::balance, uri)));

    const auto broken = userFolder.getChildFile ("Broken.lv2");
    ASSERT_TRUE (broken.createDirectory());
    ASSERT_TRUE (broken.getChildFile ("manifest.ttl").replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                                                        "<urn:fervaline:tests:broken> a lv2:Plugin ; lv2:binary <"));
    LogCapture log;
    const auto uris = LV2Peers::format().searchPathsForPlugins (juce::FileSearchPath (userFolder.getFullPathName()), true, false);
    EXPECT_TRUE (uris.contains (uri)) << uris.joinIntoString ("\n");
    EXPECT_TRUE (log.contains ("*** ERROR: LV2: ")) << log.getLines().joinIntoString ("\n");

    struct Case { const char* what; bool toldOfTheFolder; int found; };

    for (auto c : { Case { "told of the folder", true, 1 }, Case { "control: not told", false, 0 } })
    {
        SCOPED_TRACE (c.what);
        auto options = childOptions();

        if (c.toldOfTheFolder)
            options.searchPathFor = [&] (juce::AudioPluginFormat&) { return userFolder.getFullPathName(); };

        fe::CustomScanner scanner (options);
        juce::OwnedArray<juce::PluginDescription> found;
        EXPECT_TRUE (scanner.findPluginTypesFor (LV2Peers::format(), found, uri));
        ASSERT_EQ (found.size(), c.found);

        if (c.found > 0)
            EXPECT_EQ (found[0]->fileOrIdentifier, uri);
    }
}

TEST_F (PluginScanTest, AScannerThatCannotBeStartedScansInThisProcessAndWarnsOnce)
{
    const auto good = copyBundle (TestPluginBundles::gain());
    const auto midi = copyBundle (TestPluginBundles::midi());
    fe::CustomScanner scanner ({ folder.getChildFile ("no such program"), 60000 });
    LogCapture log;

    for (auto& file : { good, midi })
    {
        juce::OwnedArray<juce::PluginDescription> found;
        EXPECT_TRUE (scanner.findPluginTypesFor (format, found, file.getFullPathName()));
        EXPECT_EQ (found.size(), 1) << file.getFullPathName();
    }

    EXPECT_EQ (countLines (log, "*** ERROR: Failed to launch child process"), 2);
    EXPECT_EQ (countLines (log, "*** ERROR: Falling back to scanning in main process.."), 2);

    int warnings = 0;

    for (auto& item : services.getShownItems())
        if (item.kind == "warning" && item.title == "Plugin Scanning...")
            ++warnings;

    EXPECT_EQ (warnings, 1);
}

// The child's side of the conversation, through a real child: a file with nothing in it and a
// format the child lacks both answer with an empty FOUND, which counts as scanned.
TEST_F (PluginScanTest, AChildAnswersNothingFoundAndUnknownFormatsWithAnEmptyReply)
{
    const auto good = copyBundle (TestPluginBundles::gain());
    const auto empty = folder.getChildFile ("Empty.vst3");
    ASSERT_TRUE (empty.createDirectory());

    fe::PluginScanMasterProcess master (getHelperProgram ("plugin_scan_child"));
    ASSERT_TRUE (master.launchScanner());
    LogCapture log;

    struct Case { const char* what; const char* type; juce::String file; int found; };
    const Case cases[] =
    {
        { "nothing in the file", "VST3",   empty.getFullPathName(), 0 },
        { "unknown format",      "Nope",   good.getFullPathName(),  0 },
        { "control: a module",   "VST3",   good.getFullPathName(),  1 },
    };

    int id = 100;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.clear();
        juce::OwnedArray<juce::PluginDescription> found;
        ASSERT_TRUE (master.sendScanRequest (c.type, c.file, ++id));
        EXPECT_TRUE (master.waitForScanResult (id, c.file, c.type, found, 30000, {}));
        EXPECT_EQ (found.size(), c.found);
        EXPECT_EQ (log.contains ("No plugins found in: " + c.file), c.found == 0);
    }
}

// Replies wait for the thread that asked: another id stays queued; what does not parse, or
// names a file other than the one scanned, is dropped.
TEST_F (PluginScanTest, RepliesGoToTheirOwnRequestAndBadOnesAreDropped)
{
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());
    ASSERT_EQ (gain.name, "FvTest Gain");
    auto elsewhere = gain;
    elsewhere.fileOrIdentifier = "/somewhere/else.vst3";

    auto found = [] (const juce::String& idText, std::initializer_list<juce::XmlElement*> children)
    {
        juce::XmlElement reply ("found");     // tags in any case
        if (idText.isNotEmpty())
            reply.setAttribute ("id", idText);

        for (auto* c : children)
            reply.addChildElement (c);

        return fe::PluginScanMessages::createScanMessage (reply);
    };

    fe::PluginScanMasterProcess master (getHelperProgram ("plugin_scan_child"));
    master.handleMessageFromWorker (found ("2", { gain.createXml().release() }));
    master.handleMessageFromWorker (juce::MemoryBlock ("not xml at all", 14));
    master.handleMessageFromWorker (found ("", { gain.createXml().release() }));      // reads as id 0
    master.handleMessageFromWorker (found ("1", { gain.createXml().release(), elsewhere.createXml().release(),
                                                  new juce::XmlElement ("NOTADESCRIPTION") }));
    EXPECT_EQ (master.getNumQueuedReplies(), 3);

    LogCapture log;
    juce::OwnedArray<juce::PluginDescription> results;
    EXPECT_TRUE (master.waitForScanResult (1, gain.fileOrIdentifier, "VST3", results, 1000, {}));
    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]->fileOrIdentifier, gain.fileOrIdentifier);
    EXPECT_TRUE (log.contains ("/somewhere/else.vst3"));
    EXPECT_EQ (master.getNumQueuedReplies(), 2);       // id 2 and id 0 stay for their threads

    // No reply and no child: the wait ends at once as cancelled.
    results.clear();
    EXPECT_FALSE (master.waitForScanResult (3, gain.fileOrIdentifier, "VST3", results, 1000, {}));
    EXPECT_TRUE (log.contains ("Plugin scan cancelled"));

    // A message far too big for a reply marks the child broken.
    EXPECT_FALSE (master.hasCrashed());
    juce::MemoryBlock huge (fe::PluginScanMessages::maxMessageSize + 1, true);
    master.handleMessageFromWorker (huge);
    EXPECT_TRUE (master.hasCrashed());
    EXPECT_EQ (master.getNumQueuedReplies(), 2);
}

TEST_F (PluginScanTest, TwoThreadsScanningAtOnceEachGetTheirOwnModule)
{
    const auto gain = copyBundle (TestPluginBundles::gain());
    const auto midi = copyBundle (TestPluginBundles::midi());
    fe::CustomScanner scanner (childOptions());
    LogCapture log;

    juce::OwnedArray<juce::PluginDescription> foundGain, foundMidi;
    bool okGain = false, okMidi = false;

    std::thread a ([&] { okGain = scanner.findPluginTypesFor (format, foundGain, gain.getFullPathName()); });
    std::thread b ([&] { okMidi = scanner.findPluginTypesFor (format, foundMidi, midi.getFullPathName()); });
    a.join();
    b.join();

    EXPECT_TRUE (okGain);
    EXPECT_TRUE (okMidi);
    ASSERT_EQ (foundGain.size(), 1);
    ASSERT_EQ (foundMidi.size(), 1);
    EXPECT_EQ (foundGain[0]->name, "FvTest Gain");
    EXPECT_EQ (foundMidi[0]->name, "FvTest Midi");
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), 2);     // a child each
}

TEST_F (PluginScanTest, TheNumberOfScanThreadsStaysBetweenOneAndTheCores)
{
    const auto cores = juce::SystemStats::getNumCpus();

    struct Case { int set, read; };
    const Case cases[] = { { 0, 1 }, { -3, 1 }, { cores + 5, cores }, { 1, 1 }, { cores, cores } };

    for (auto& c : cases)
    {
        fe::FilterManager::setNumScanThreads (c.set);
        EXPECT_EQ (fe::FilterManager::getNumScanThreads(), c.read) << c.set;
        EXPECT_EQ ((int) services.getUserSetting ("numThreadsForPluginScanning", {}), c.read) << c.set;
    }

    // A value written by hand is clamped on reading too.
    services.setUserSetting ("numThreadsForPluginScanning", 1000);
    EXPECT_EQ (fe::FilterManager::getNumScanThreads(), cores);
    services.setUserSetting ("numThreadsForPluginScanning", -1);
    EXPECT_EQ (fe::FilterManager::getNumScanThreads(), 1);
}

TEST_F (PluginScanTest, AProcessStartedWithoutTheScanningIdIsNoScanner)
{
    EXPECT_FALSE (fe::startPluginScanSlaveIfRequested ("--something-else"));
    EXPECT_FALSE (fe::startPluginScanSlaveIfRequested ({}));

    // Control: the helper started by hand without a master says so by its exit code.
    int exitCode = -1;
    runProgram ({ getHelperProgram ("plugin_scan_child").getFullPathName() }, exitCode, 30000);
    EXPECT_EQ (exitCode, 3);
}

} // namespace fervaline_test
