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

// A module that hangs its scanner would stop the scan for ever; after the reply time-out the
// child is killed and the file counts as crashed.
TEST_F (PluginScanTest, AModuleThatHangsItsScannerFailsAfterTheTimeOut)
{
    ScopedMisbehaviour hang ("hangOnCreate");
    const auto bad = copyBundle (TestPluginBundles::misbehave());
    const auto good = copyBundle (TestPluginBundles::gain());

    juce::KnownPluginList list;
    list.setCustomScanner (std::make_unique<fe::CustomScanner> (childOptions (1500)));
    LogCapture log;
    juce::OwnedArray<juce::PluginDescription> found;

    EXPECT_FALSE (list.scanAndAddFile (bad.getFullPathName(), false, found, format));
    EXPECT_TRUE (list.getBlacklistedFiles().contains (bad.getFullPathName()));
    EXPECT_EQ (countLines (log, "timed out"), 2);

    // Control: the same scanner goes on with a good file in a fresh child.
    EXPECT_TRUE (list.scanAndAddFile (good.getFullPathName(), false, found, format));
    EXPECT_EQ (namesIn (list).joinIntoString ("|"), "FvTest Gain");
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), 3);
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
    EXPECT_EQ (countLines (log, "----- Launched Plugin Scan Process"), 1);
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
