/*
 * Checks that a PluginInstanceWrapper passes calls on to its instance, gives harmless defaults
 * when it has none, and keeps its promises about preparation, ids and deletion. Instances made in
 * this process are handed to the AsyncPluginDeleter when their wrapper goes, while wrappers made
 * with inProcess false are represented by an entry in the shared PluginProcessManager. The later
 * tests drive that manager directly, by a second handle on its shared memory or by reporting a
 * crash, so they need no working child. The counting instances write to the fixture's list when
 * they are deleted, which is why the deleter must be shut down before the fixture goes.
 */
#include "../fervaline_PluginTestSupport.h"
#include "fervaline_FakePluginInstance.h"
#include "fervaline_TestPluginBundles.h"
#include "fervaline_engine/plugins/vst/fervaline_AsyncPluginDeleter.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginInstanceWrapper.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginLogFile.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginProcessManager.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

// Gives each test an Edit and a filter to own its wrappers. The fixtures derived from it further
// down exist to group tests by subject and inherit the same teardown order.
class PluginInstanceWrapperTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        manager().initialise();
        openWithMaster ({});
        owner = CountingFilter::create (*edit, "vst");
    }

    void TearDown() override
    {
        // Instances still waiting for deletion log into this fixture's list: they go first.
        fe::AsyncPluginDeleter::shutdown();
        owner = nullptr;
        PluginTest::TearDown();
    }

    // Loads in this process. The error is passed back and not checked here, so each test can show
    // it next to its own isLoaded check.
    std::unique_ptr<fe::PluginInstanceWrapper> loadFromBundle (const juce::File& bundle, juce::String& error)
    {
        return std::make_unique<fe::PluginInstanceWrapper> (*owner, true, TestPluginBundles::describe (bundle), 44100.0, 512, error);
    }

    // Wrappers keep a reference to this filter, so it may only be released when none of them is
    // left.
    juce::ReferenceCountedObjectPtr<CountingFilter> owner;
    juce::StringArray deleted;      // names of the counting instances, as they are deleted
};

// The instance notes each change of mode it receives, so the final comparison proves that each
// switch arrived exactly once and in order.
TEST_F (PluginInstanceWrapperTest, TheOfflineSwitchAndChannelsReachALocalInstance)
{
    juce::Array<bool> modes;

    fe::PluginInstanceWrapper wrapper (*owner, std::make_unique<FakePluginInstance> (modes));
    ASSERT_TRUE (wrapper.isLoaded());
    EXPECT_EQ (&wrapper.getOwner(), owner.get());
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 2);
    EXPECT_EQ (wrapper.getTotalNumOutputChannels(), 2);

    wrapper.setNonRealtime (true);
    EXPECT_TRUE (wrapper.getLocalInstance()->isNonRealtime());
    wrapper.setNonRealtime (false);
    EXPECT_FALSE (wrapper.getLocalInstance()->isNonRealtime());
    EXPECT_EQ (modes, juce::Array<bool> ({ true, false }));
}

//==============================================================================
// A side-chain bus that a module offers switched off: the wrapper sees it and switches it; a
// prepared instance is released for the change and prepared again as it was, an idle one only
// changes layout, and a refusal leaves the layout (and the preparation) as it was.
TEST_F (PluginInstanceWrapperTest, AnInactiveSidechainBusIsSwitchedWhileTheInstanceIsIdle)
{
    auto made = std::make_unique<SidechainBusPluginInstance>();
    // The wrapper takes ownership in the next step, so the pointer has to be taken before the
    // move; it stays good as long as the wrapper does.
    auto* instance = made.get();
    fe::PluginInstanceWrapper wrapper (*owner, std::move (made));
    EXPECT_TRUE (wrapper.hasInactiveAuxiliaryInput());
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 2);

    ASSERT_TRUE (wrapper.setAuxiliaryInputsEnabled (true));
    EXPECT_FALSE (wrapper.hasInactiveAuxiliaryInput());
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 4);
    // The event list is the real check: two more input channels, 2 to 4, cost one layout change
    // and nothing else while nothing is prepared.
    EXPECT_EQ (instance->events, (juce::StringArray { "layout 4" })) << "idle: no release or prepare";

    wrapper.prepareToPlay (48000.0, 256);
    // Drops the entry made by prepareToPlay itself, so the list below holds the switch alone.
    instance->events.clear();
    ASSERT_TRUE (wrapper.setAuxiliaryInputsEnabled (false));
    // A layout may only change while the instance is released, and the new preparation must come
    // after it to see 2 inputs instead of 4. Rate and block size are the ones from the caller's
    // prepareToPlay, so the wrapper has to remember them.
    EXPECT_EQ (instance->events, (juce::StringArray { "release", "layout 2", "prepare 2 ins at 48000/256" }));
    // The release and prepare around the switch are not counted. The caller prepared once, and one
    // releaseResources must still be enough to match it.
    EXPECT_EQ (wrapper.getPrepareCount(), 1);

    instance->events.clear();
    EXPECT_TRUE (wrapper.setAuxiliaryInputsEnabled (false));
    EXPECT_TRUE (instance->events.isEmpty()) << "nothing to change, nothing touched";

    instance->refuseSidechain = true;
    EXPECT_FALSE (wrapper.setAuxiliaryInputsEnabled (true));
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 2);
    EXPECT_TRUE (wrapper.hasInactiveAuxiliaryInput());
    // The refusal is only found out after the release, so the instance has to be prepared again
    // even though no layout change took place; otherwise playback would go on with a released
    // instance.
    EXPECT_EQ (instance->events, (juce::StringArray { "release", "prepare 2 ins at 48000/256" }));

    // Controls: a module without a second input bus, and no instance, offer nothing.
    juce::Array<bool> modes;
    fe::PluginInstanceWrapper plain (*owner, std::make_unique<FakePluginInstance> (modes));
    EXPECT_FALSE (plain.hasInactiveAuxiliaryInput());
    fe::PluginInstanceWrapper none (*owner, nullptr);
    EXPECT_FALSE (none.hasInactiveAuxiliaryInput());
    EXPECT_FALSE (none.setAuxiliaryInputsEnabled (true));
}

//==============================================================================
// Each row reads one answer as text; a wrapper without an instance must give the last column.
struct ForwardingRow
{
    // Names the row in failure messages and lets the control pick out the rows that need a VST2
    // plug-in.
    const char* operation;
    // Turning each answer into text lets numbers, flags, names and pointers share one table and
    // one comparison.
    std::function<juce::String (fe::PluginInstanceWrapper&)> read;
    // Must differ from what the loaded gain plug-in answers, or the control in the test below
    // fails. A new row has to meet both conditions.
    juce::String withoutInstance;
};

static const std::vector<ForwardingRow>& forwardingTable()
{
    using W = fe::PluginInstanceWrapper;
    // Built once, on the first call, and shared from then on; the rows hold no state, so the order
    // in which they are read does not matter.
    static const std::vector<ForwardingRow> rows {
        { "getName",                   [] (W& w) { return w.getName(); },                                   "" },
        { "getTotalNumInputChannels",  [] (W& w) { return juce::String (w.getTotalNumInputChannels()); },   "0" },
        { "getTotalNumOutputChannels", [] (W& w) { return juce::String (w.getTotalNumOutputChannels()); },  "0" },
        { "getInputChannelName",       [] (W& w) { return w.getInputChannelName (0); },                     "" },
        { "getOutputChannelName",      [] (W& w) { return w.getOutputChannelName (1); },                    "" },
        { "getNumParameters",          [] (W& w) { return juce::String (w.getNumParameters()); },           "0" },
        { "getParameterName",          [] (W& w) { return w.getParameterName (0); },                        "" },
        { "getParameter",              [] (W& w) { return juce::String (w.getParameter (0), 3); },          "0.000" },
        { "getParameterText",          [] (W& w) { return w.getParameterText (0); },                        "" },
        { "isParameterAutomatable",    [] (W& w) { return juce::String ((int) w.isParameterAutomatable (0)); }, "0" },
        { "getNumPrograms",            [] (W& w) { return juce::String (w.getNumPrograms()); },             "0" },
        { "getProgramName",            [] (W& w) { return w.getProgramName (1); },                          "" },
        { "getPluginDescription",      [] (W& w) { return w.getPluginDescription().name; },                 "" },
        { "isLoaded",                  [] (W& w) { return juce::String ((int) w.isLoaded()); },             "0" },
        { "getStateInformation",       [] (W& w) { juce::MemoryBlock b ("x", 1); w.getStateInformation (b);
                                                   // The block goes in with one byte and must come out
                                                   // with one: without an instance the call leaves the
                                                   // caller's data alone and does not clear it.
                                                   return juce::String ((int) b.getSize()); },                "1" },
        { "getVSTXml",                 [] (W& w) { return juce::String ((int) (w.getVSTXml() != nullptr)); }, "0" },
        { "saveToFxbData",             [] (W& w) { juce::MemoryBlock b; return juce::String ((int) w.saveToFxbData (b, true)); }, "0" },
    };
    return rows;
}

// Runs the whole table twice: on a wrapper whose creation failed, where each row must give its
// default, and on a loaded plug-in, where it must not. The second pass catches a method that
// returns its default without ever asking the instance.
TEST_F (PluginInstanceWrapperTest, AFailedCreationAnswersEveryRowWithItsDefaultAndSaysWhy)
{
    juce::PluginDescription unloadable;
    unloadable.name = "Nowhere";
    unloadable.pluginFormatName = "VST";        // no VST2 format here
    unloadable.fileOrIdentifier = "/nonexistent/Nowhere.so";

    juce::String error;
    fe::PluginInstanceWrapper failed (*owner, true, unloadable, 44100.0, 512, error);
    EXPECT_TRUE (error.contains ("Nowhere")) << error;

    // These come before the table on purpose: calls that change something must be harmless without
    // an instance and must leave no trace, so getParameter still reads "0.000" and not "0.500".
    failed.setParameter (0, 0.5f);
    failed.setCurrentProgram (2);
    failed.prepareToPlay (44100.0, 512);

    for (auto& row : forwardingTable())
        EXPECT_EQ (row.read (failed), row.withoutInstance) << row.operation;

    // Control: the loaded test plug-in answers differently in every row but the VST2-only ones.
    juce::String loadError;
    auto gain = loadFromBundle (TestPluginBundles::gain(), loadError);
    ASSERT_TRUE (gain->isLoaded()) << loadError;
    const juce::StringArray vst2Only { "getVSTXml", "saveToFxbData" };

    // For example, getNumPrograms reads "4" here against "0", and isLoaded "1" against "0".
    for (auto& row : forwardingTable())
        if (! vst2Only.contains (row.operation))
            EXPECT_NE (row.read (*gain), row.withoutInstance) << row.operation;
}

TEST_F (PluginInstanceWrapperTest, AnExistingBundleOfAFormatWeDoNotHostGivesAnErrorNotAnInstance)
{
    // The file exists and loads under its true format, so the changed format name is the only
    // thing that can make the creation fail.
    auto description = TestPluginBundles::describe (TestPluginBundles::gain());
    description.pluginFormatName = "AudioUnit";

    juce::String error;
    fe::PluginInstanceWrapper wrapper (*owner, true, description, 44100.0, 512, error);
    EXPECT_FALSE (wrapper.isLoaded());
    EXPECT_TRUE (error.contains ("AudioUnit")) << error;
}

TEST_F (PluginInstanceWrapperTest, TheGainTestPluginFromItsBundleHasStereoChannelsParametersAndPrograms)
{
    juce::String error;
    auto wrapper = loadFromBundle (TestPluginBundles::gain(), error);
    ASSERT_TRUE (wrapper->isLoaded()) << error;

    EXPECT_EQ (wrapper->getName(), "FvTest Gain");
    EXPECT_EQ (wrapper->getTotalNumInputChannels(), 2);
    EXPECT_EQ (wrapper->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (wrapper->getInputChannelName (0), "Left");
    EXPECT_EQ (wrapper->getOutputChannelName (1), "Right");

    juce::StringArray names;
    for (int i = 0; i < wrapper->getNumParameters(); ++i)
        names.add (wrapper->getParameterName (i));

    // The toolkit's VST3 host adds the bypass after the plug-in's own parameters.
    ASSERT_GE (names.size(), 4) << names.joinIntoString (", ").toStdString();
    // Position is what identifies a parameter: indices 0 and 2 share the name "Gain" and index 1
    // differs from them only in case, so a lookup by name could not tell them apart reliably. The
    // list may be longer than four, hence the check for at least that many.
    EXPECT_EQ (names[0] + "|" + names[1] + "|" + names[2] + "|" + names[3], "Gain|gain|Gain|Latency");

    EXPECT_EQ (wrapper->getNumPrograms(), 4);
    EXPECT_EQ (wrapper->getProgramName (1), "Minus 6");
    EXPECT_EQ (wrapper->getPluginDescription().pluginFormatName, "VST3");
}

// The wrapper counts preparations and passes a release on only while the count is above zero.
// Traced: release at 0 is dropped, prepare makes 1, release passes and makes 0, and the last
// release is dropped again. The instance sees one of each, and the count never goes negative.
TEST_F (PluginInstanceWrapperTest, ReleasesReachTheInstanceOnlyWhileAPrepareIsUnmatched)
{
    auto instance = std::make_unique<CountingPluginInstance> ("Counted", deleted);
    auto* counted = instance.get();
    fe::PluginInstanceWrapper wrapper (*owner, std::move (instance));

    wrapper.releaseResources();                 // nothing prepared yet
    wrapper.prepareToPlay (48000.0, 256);
    wrapper.releaseResources();
    wrapper.releaseResources();

    EXPECT_EQ (counted->numPrepares, 1);
    EXPECT_EQ (counted->numReleases, 1);
    EXPECT_EQ (wrapper.getPrepareCount(), 0);
}

TEST_F (PluginInstanceWrapperTest, TheSameItemNumberInTwoEditsGivesTwoIdsWithoutSignExtension)
{
    auto other = openEdit ("<EDIT/>");
    // As an int this is -2147483647, with the top bit set. Such a number shows whether the id is
    // put together from unsigned halves.
    const int item = (int) 0x80000001u;

    const auto a = fe::PluginInstanceWrapper::makePluginID (*edit, item);
    const auto b = fe::PluginInstanceWrapper::makePluginID (*other, item);

    EXPECT_NE (a, b);
    // The upper 32 bits hold the Edit's serial and the lower 32 the item number. A serial of 5
    // with this item gives 0x0000000580000001.
    EXPECT_EQ ((juce::uint64) a >> 32, (juce::uint64) (juce::uint32) edit->getInstanceSerial());
    EXPECT_EQ ((juce::uint64) b >> 32, (juce::uint64) (juce::uint32) other->getInstanceSerial());
    EXPECT_EQ ((juce::uint32) a, 0x80000001u);

    // Control: widening the item number with its sign (the id as first written) loses the Edit.
    const auto signExtended = [] (const fe::Edit& e, int i) { return ((juce::int64) e.getInstanceSerial() << 32) | (juce::int64) i; };
    // Widened with its sign, the item becomes 0xFFFFFFFF80000001. Its upper half is all ones, so
    // OR-ing it in wipes out any serial and both Edits end up with the same id.
    EXPECT_EQ (signExtended (*edit, item), signExtended (*other, item));
}

//==============================================================================
class AsyncPluginDeleterTest  : public PluginInstanceWrapperTest {};

// Locals are destroyed in reverse order, so the closing brace hands the instances over as
// melodyne, third, second, first. The odd capitals in the last name check that it is recognised
// whatever its case, and with other words in front of it.
TEST_F (AsyncPluginDeleterTest, ReleasedInstancesGoOnePerTickNewestFirstAndMelodyneAtOnce)
{

    {
        fe::PluginInstanceWrapper first (*owner, std::make_unique<CountingPluginInstance> ("first", deleted));
        fe::PluginInstanceWrapper second (*owner, std::make_unique<CountingPluginInstance> ("second", deleted));
        fe::PluginInstanceWrapper third (*owner, std::make_unique<CountingPluginInstance> ("third", deleted));
        fe::PluginInstanceWrapper melodyne (*owner, std::make_unique<CountingPluginInstance> ("celemony mELODYNE", deleted));
    }

    // The wrappers went in reverse order: third, second, first were handed over; melodyne went at once.
    EXPECT_EQ (deleted, juce::StringArray ({ "celemony mELODYNE" }));
    // Asked for without creating, so a null pointer would show that the wrappers never handed
    // anything over.
    auto* deleter = fe::AsyncPluginDeleter::getInstanceWithoutCreating();
    ASSERT_NE (deleter, nullptr);
    EXPECT_EQ (deleter->getNumPending(), 3);

    juce::Array<int> pendingAfterEachDeletion;
    // Deletion happens on the deleter's ticks, which need the message loop to run; the 5000 ms
    // only bound the wait.
    ASSERT_TRUE (pumpUntil ([&]
    {
        // The + 1 allows for the Melodyne instance, which was in the list before the pumping
        // began: with one name in the list nothing is noted, with two the first tick's count is.
        if (deleted.size() > pendingAfterEachDeletion.size() + 1)
            pendingAfterEachDeletion.add (deleter->getNumPending());
        return deleter->getNumPending() == 0;
    }, 5000));

    // third was handed over first, first last: the newest (first) goes first.
    EXPECT_EQ (deleted, juce::StringArray ({ "celemony mELODYNE", "first", "second", "third" }));
}

// Pending instances must not be lost when the deleter goes. They are deleted at once, without
// ticks, and still newest first.
TEST_F (AsyncPluginDeleterTest, ShutdownDeletesWhatIsStillPending)
{
    fe::AsyncPluginDeleter::getInstance()->deleteLater (std::make_unique<CountingPluginInstance> ("a", deleted));
    fe::AsyncPluginDeleter::getInstance()->deleteLater (std::make_unique<CountingPluginInstance> ("b", deleted));
    // A null pointer must be ignored: with one in the queue, the deleter would have to cope with
    // an entry that has no instance.
    fe::AsyncPluginDeleter::getInstance()->deleteLater (nullptr);

    fe::AsyncPluginDeleter::shutdown();

    EXPECT_EQ (deleted, juce::StringArray ({ "b", "a" }));
    EXPECT_EQ (fe::AsyncPluginDeleter::getInstanceWithoutCreating(), nullptr);
}

//==============================================================================
class ProcessorChangedManagerTest  : public PluginInstanceWrapperTest {};

TEST_F (ProcessorChangedManagerTest, ALatencyChangeWhileStoppedReleasesTheGraphOnceAndMarksThePluginChanged)
{
    // An Edit that plays, so that its transport has a graph to let go.
    owner = nullptr;
    // The old owner belongs to the Edit being replaced, so it is released beforehand and a new one
    // is made in the new Edit.
    edit = openEdit ("<EDIT/>", projectNumber, 0);
    owner = CountingFilter::create (*edit, "vst");

    auto instance = std::make_unique<CountingPluginInstance> ("Latent", deleted);
    auto* counted = instance.get();
    fe::PluginInstanceWrapper wrapper (*owner, std::move (instance));

    auto& transport = edit->getTransport();
    // The context is made on demand; without this call there might be none to count the clears on.
    transport.makeContextIfNeeded();
    auto* context = transport.getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);

    // The counts are noted first and compared as differences, since opening the Edit and making
    // the wrapper may already have added to them.
    const auto changesBefore = owner->numChangesMarked;
    const auto clearsBefore = context->getNumNodeClears();

    // The instance now reports 64 samples where the owner still has 0. That difference is what
    // makes the graph be let go, because its delays were worked out for the old figure.
    counted->reportLatency (64);        // the owner still reports 0
    EXPECT_EQ (context->getNumNodeClears(), clearsBefore + 1);
    EXPECT_EQ (owner->numChangesMarked, changesBefore + 1);

    // Control: a change that keeps the latency the owner knows only marks the plug-in changed.
    owner->latencySamples = 64;
    // Owner and instance agree on 64 here, so the change leaves the graph alone; the mark is still
    // set, which brings that count to 2 above the start.
    counted->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
    EXPECT_EQ (context->getNumNodeClears(), clearsBefore + 1);
    EXPECT_EQ (owner->numChangesMarked, changesBefore + 2);
}

//==============================================================================
class PluginProcessManagerTest  : public PluginInstanceWrapperTest
{
protected:
    // Notes only the index, which is enough to show which change arrived and how often.
    struct Listener  : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override   { heard.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<int> heard;
    };

    // Counts its own destruction in the caller's variable, so a test can tell whether it was
    // deleted, and how many times, after the object is gone.
    struct Callbacks  : fe::ExtraVSTCallbacks
    {
        explicit Callbacks (int& d)  : deletions (d) {}
        ~Callbacks() override                           { ++deletions; }
        juce::int64 getTempoAt (juce::int64) override   { return 1200000; }
        int getAutomationState() override               { return 2; }
        int& deletions;
    };
};

// The entry is tied to the wrapper's lifetime and not to a running plug-in. The inner block ends
// that lifetime, so the checks after it see what the wrapper's destruction cleaned up.
TEST_F (PluginProcessManagerTest, AChildProcessEntryKeepsListenersPlayHeadAndCallbacksUntilItsWrapperGoes)
{
    auto manager = fe::PluginProcessManager::getShared();
    Listener listener;
    int callbackDeletions = 0;
    juce::int64 id = 0;

    {
        juce::String error;
        fe::PluginInstanceWrapper wrapper (*owner, false, TestPluginBundles::describe (TestPluginBundles::gain()), 44100.0, 512, error);
        id = wrapper.getPluginID();
        EXPECT_FALSE (wrapper.isLoaded());
        EXPECT_TRUE (error.isNotEmpty());
        // The wrapper is not loaded and has reported an error, yet its entry exists; listeners and
        // callbacks can be registered before a child ever answers.
        ASSERT_TRUE (manager->hasEntry (id));

        wrapper.addListener (&listener);
        wrapper.addListener (&listener);
        wrapper.addListener (nullptr);
        EXPECT_EQ (manager->getNumListeners (id), 2);     // ours and the wrapper's change listener

        // Stands in for a change reported by the child: the manager looks the id up and tells the
        // listeners of its entry.
        manager->parameterChanged (id, 3, 0.5f);
        EXPECT_EQ (listener.heard, juce::Array<int> ({ 3 }));

        auto* callbacks = new Callbacks (callbackDeletions);
        wrapper.setExtraFunctions (std::unique_ptr<fe::ExtraVSTCallbacks> (callbacks));
        // This second unique_ptr claims an object that the entry already owns. The setter must
        // notice that the pointer is the same and give up the new claim; replacing as usual would
        // delete the object while it is still in use.
        wrapper.setExtraFunctions (std::unique_ptr<fe::ExtraVSTCallbacks> (callbacks));     // the same again: kept
        EXPECT_EQ (wrapper.getExtraFunctions(), callbacks);
        EXPECT_EQ (callbackDeletions, 0);

        // Added twice but kept once, so a single removal is enough: the change of index 4 must not
        // be heard.
        wrapper.removeListener (&listener);
        manager->parameterChanged (id, 4, 0.5f);
        EXPECT_EQ (listener.heard, juce::Array<int> ({ 3 }));
    }

    EXPECT_FALSE (manager->hasEntry (id));
    // Exactly one: zero would be a leak, and two would mean that the pointer passed in twice had
    // been deleted twice.
    EXPECT_EQ (callbackDeletions, 1);
}

TEST_F (PluginProcessManagerTest, AnUnknownIdAnswersDefaultsAndDeletesCallbacksGivenToIt)
{
    auto manager = fe::PluginProcessManager::getShared();
    EXPECT_TRUE (fe::PluginProcessManager::exists());
    EXPECT_EQ (fe::PluginProcessManager::getShared(), manager);

    Listener listener;
    int callbackDeletions = 0;
    const juce::int64 unknown = 42;

    manager->addListener (unknown, &listener);
    // The manager takes ownership with the call, so with no entry to hold the callbacks it has to
    // delete them; the count shows that this has happened by the time it is read.
    manager->setExtraFunctions (unknown, std::make_unique<Callbacks> (callbackDeletions));
    manager->parameterChanged (unknown, 3, 0.5f);

    EXPECT_EQ (callbackDeletions, 1);
    EXPECT_EQ (manager->getNumListeners (unknown), 0);
    EXPECT_EQ (manager->getExtraFunctions (unknown), nullptr);
    EXPECT_EQ (manager->getPlayHead (unknown), nullptr);
    EXPECT_FALSE (manager->isPluginInChildProcess (unknown));
    EXPECT_TRUE (listener.heard.isEmpty());

    // The manager lives as long as somebody holds it. No wrapper exists in this test, so this is
    // the last reference and the manager goes with it.
    manager.reset();
    EXPECT_FALSE (fe::PluginProcessManager::exists());
}

/** The hosting child's side of the child-to-host calls, in this process: posts on the call
    thread's flag, so the master's call threads answer without the message loop. */
struct ChildCaller
{
    // Opens an existing segment by name in the slave role, so the manager's shared memory must be
    // there before this object is made.
    explicit ChildCaller (const juce::String& segmentName)  : child (fe::SharedMemoryManager::Role::slave, segmentName) {}

    // Posts one call and hands back the same record with the answer in it. Arguments and results
    // share the record's byte offsets, and which offset holds what depends on the opcode. fill
    // runs after the common fields and can therefore override them.
    fe::FervalineArgs call (fe::SlaveCallOpcode opcode, juce::int64 id, std::function<void (fe::FervalineArgs&)> fill = {})
    {
        fe::FervalineArgs r;
        r.opcode = (juce::int32) opcode;
        r.flag = fe::FervalineArgs::runOnCallThread;
        r.setPluginID (id);

        if (fill)
            fill (r);

        // Waits up to 10 seconds for the answer. The outcome is kept in ok, since the record alone
        // cannot tell a default answer from none.
        ok = child.postToCallQueue (r, 10000.0);
        return r;
    }

    fe::FervalineArgsSharedMemoryManager child;
    bool ok = false;
};

TEST_F (PluginProcessManagerTest, TheChildsCallsAnswerForKnownIdsAndGiveDefaultsOtherwise)
{
    // Held for the whole test: its call threads answer the posts made below, and its segment is
    // the one that caller opens.
    auto manager = fe::PluginProcessManager::getShared();
    ASSERT_NE (manager->getSharedMemory(), nullptr);
    ChildCaller caller (manager->getSharedMemory()->getSegmentName());
    using Op = fe::SlaveCallOpcode;

    juce::String error;
    fe::PluginInstanceWrapper first (*owner, false, TestPluginBundles::describe (TestPluginBundles::gain()), 44100.0, 512, error);
    auto otherOwner = CountingFilter::create (*edit, "vst");
    fe::PluginInstanceWrapper second (*otherOwner, false, TestPluginBundles::describe (TestPluginBundles::gain()), 44100.0, 512, error);
    const auto id = first.getPluginID();
    int deletions = 0;
    // Only the first plug-in gets callbacks, so the answers 1200000 and 2 below must have been
    // looked up by id.
    manager->setExtraFunctions (id, std::make_unique<Callbacks> (deletions));

    EXPECT_EQ (caller.call (Op::getTempoAt, id).get<juce::int64> (16), 1200000);
    EXPECT_TRUE (caller.ok);
    EXPECT_EQ (caller.call (Op::getAutomationState, id).get<juce::int32> (8), 2);
    // Zero is the default for an id without an entry; the known id above shows that the same slot
    // does carry an answer when there is one.
    EXPECT_EQ (caller.call (Op::getTempoAt, id + 1000).get<juce::int64> (16), 0) << "unknown id";

    // Escape closes the window and is taken; no other key of the child's runs a command.
    auto escape = caller.call (Op::keyPressed, id, [] (auto& r) { r.template set<juce::int32> (8, juce::KeyPress::escapeKey); });
    // The key code goes in at byte 8, and whether it was taken comes back as one byte at 20.
    EXPECT_EQ (escape.get<juce::uint8> (20), 1);
    auto space = caller.call (Op::keyPressed, id, [] (auto& r) { r.template set<juce::int32> (8, ' '); });
    EXPECT_EQ (space.get<juce::uint8> (20), 0);

    // The defaults are not all zero: for an unknown id the Edit counts as showing, while its
    // window counts as not locked.
    EXPECT_EQ (caller.call (Op::isEditShowing, id + 1000).get<juce::uint8> (8), 1);
    EXPECT_EQ (caller.call (Op::isWindowLocked, id + 1000).get<juce::uint8> (8), 0);

    // The play head's block: none past index 31; a found one without a play head answers false.
    for (int index : { 32, 1000, -1 })
        EXPECT_EQ (caller.call (Op::getPlayHeadPosition, id, [index] (auto& r) { r.template set<juce::int32> (8, index); r.template set<juce::int32> (12, 0); })
                       .get<juce::int32> (12), 0) << index;

    // Off-screen bounds from the child land on a display.
    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr) << "the tests' display";
    auto displayArea = display->userArea;
    // The rectangle lies far outside any display. It has to be moved and not cut down, so the
    // width is still 400 afterwards.
    auto kept = fe::PluginProcessManager::keepOnDisplays ({ -50000, 90000, 400, 300 });
    EXPECT_TRUE (displayArea.contains (kept)) << kept.toString();
    EXPECT_EQ (kept.getWidth(), 400);
    // A rectangle already inside the display must come back unchanged, or a window would shift a
    // little each time its bounds were reported.
    EXPECT_EQ (fe::PluginProcessManager::keepOnDisplays (displayArea.withSizeKeepingCentre (100, 80)), displayArea.withSizeKeepingCentre (100, 80));

    ASSERT_EQ (manager->getNumEntries(), 2);
    // Removing one id directly must leave the other entry alone, although both wrappers still
    // exist.
    manager->removePlugin (second.getPluginID());
    EXPECT_EQ (manager->getNumEntries(), 1);
    EXPECT_TRUE (manager->hasEntry (id));
}

// Reports the loss of the child by calling the handler directly, then follows one whole cycle: the
// shared memory is dropped, the names are reported, the restart waits, and a new segment appears
// while the entries stay.
TEST_F (PluginProcessManagerTest, ALostChildIsReportedWithItsLoggedPluginsAndRestartedOnce)
{
    auto manager = fe::PluginProcessManager::getShared();
    juce::StringArray reports;
    manager->showCrashReport = [&reports] (const juce::String& title, const juce::String& message) { reports.add (title + "|" + message); };

    juce::String error;
    fe::PluginInstanceWrapper wrapper (*owner, false, TestPluginBundles::describe (TestPluginBundles::gain()), 44100.0, 512, error);
    auto log = fe::PluginLogFile::getPluginLogFile (true);
    // The folder may not exist yet, and the text written below needs it.
    log.getParentDirectory().createDirectory();
    log.deleteFile();

    EXPECT_EQ (manager->getCrashReportNames(), "\r\n\r\n") << "an empty log names nobody";

    // The log holds one decimal id per line. The first has no entry and is skipped, so the report
    // shows just the name that goes with the second.
    ASSERT_TRUE (log.replaceWithText ("999999\n" + juce::String (wrapper.getPluginID()) + "\n"));
    EXPECT_EQ (manager->getCrashReportNames(), "\r\n\r\n" + owner->getName() + "\r\n") << "a logged id without an entry is skipped";

    auto* before = manager->getSharedMemory();
    ASSERT_NE (before, nullptr);
    // One loss can be noticed more than once, so the handler must be safe to call again: the
    // repeat may neither add a report nor start a second restart.
    manager->handleChildCrash();
    manager->handleChildCrash();    // the second within 3 s changes nothing

    // The old segment is given up at once and not at the restart; until then callers find no
    // shared memory and must cope with a null pointer.
    EXPECT_EQ (manager->getSharedMemory(), nullptr);
    EXPECT_TRUE (manager->isRestartPending());
    ASSERT_EQ (reports.size(), 1);
    EXPECT_TRUE (reports[0].startsWith ("Audio Engine Crashed|The audio engine has crashed while playing the plugins listed below"));
    EXPECT_TRUE (reports[0].endsWith ("\r\n\r\n" + owner->getName() + "\r\n"));

    // The restart runs off the message loop after its delay, so the loop has to be pumped; a
    // segment that exists again marks the new start.
    EXPECT_TRUE (pumpUntil ([&] { return manager->getSharedMemory() != nullptr; }, 20000));
    EXPECT_FALSE (manager->isRestartPending());
    EXPECT_TRUE (manager->hasEntry (wrapper.getPluginID())) << "entries outlive the crash";
    EXPECT_EQ (reports.size(), 1);

    // The log is shared between tests, and ids left in it could turn up in another test's crash
    // report.
    log.deleteFile();
}

} // namespace fervaline_test
