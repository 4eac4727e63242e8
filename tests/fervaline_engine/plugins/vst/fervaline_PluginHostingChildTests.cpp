/*
 * Runs plug-ins in a hosting process and checks that what comes back matches the same plug-in
 * loaded in this process, including after a crash of the child. The tests work at three depths:
 * wrappers that start the real helper, a PluginSlaveProcess used directly as an object, and a
 * master and a slave shared memory manager joined in one process by the segment name. Calls travel
 * as records with values at fixed byte offsets, while text and audio go in pool blocks named by
 * index. The child executable, the environment variable and the plug-in log outlive a single test,
 * so the fixture sets them up before a wrapper is made and resets them afterwards.
 */
#include "../fervaline_PluginTestSupport.h"
#include "fervaline_TestPluginBundles.h"
#include "fervaline_engine/plugins/vst/fervaline_AsyncPluginDeleter.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginInstanceWrapper.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginLogFile.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginMasterProcess.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginProcessManager.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginSlaveProcess.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "fervaline_engine/plugins/vst/fervaline_SlaveSharedMemoryManager.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_SilentCallHandler.h"

#include <cstdlib>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** Plug-ins made with loadInProcess false, run by the hosting helper (the program's hosting role)
    started as the child. */
class PluginHostingChildTest  : public PluginTest
{
protected:
    // A failed ASSERT here returns from SetUp and keeps the test body from running, but TearDown
    // still runs, so TearDown has to cope with members that were not filled in yet.
    void SetUp() override
    {
        PluginTest::SetUp();
        manager().initialise();
        gain = TestPluginBundles::describe (TestPluginBundles::gain());
        misbehave = TestPluginBundles::describe (TestPluginBundles::misbehave());
        ASSERT_EQ (gain.name, "FvTest Gain");
        ASSERT_EQ (misbehave.name, "FvTest Misbehave");
        // Of the two plug-ins only the gain goes into the known list; the misbehaving one is
        // handed to wrappers by its description alone.
        manager().getKnownPluginList().addType (gain);
        openWithMaster ({});
        owner = CountingFilter::create (*edit, "vst");

        // Set before a test makes its first wrapper, because a wrapper made with inProcess false
        // starts this program as its child.
        fe::PluginProcessManager::setChildExecutable (getHelperProgram ("plugin_hosting_child"));
        log = fe::PluginLogFile::getPluginLogFile (true);
        // The crash report takes its names from this log, so ids left by an earlier run must not
        // be in it.
        log.deleteFile();
    }

    // Undoes the settings that reach beyond one test, then takes the objects apart from the inside
    // out: instances waiting for deletion, the owner, and at last the Edit held by the base
    // fixture.
    void TearDown() override
    {
        fe::PluginProcessManager::setChildExecutable ({});
        ::unsetenv ("FERVALINE_TEST_PLUGIN_MODE");
        // Deletes waiting instances now, while the owner and the Edit still exist.
        fe::AsyncPluginDeleter::shutdown();
        owner = nullptr;
        log.deleteFile();
        PluginTest::TearDown();
    }

    // The rate and block size match what the tests pass to prepareToPlay. The error check is an
    // EXPECT because a function that returns a value cannot use ASSERT; the wrapper is returned
    // even after an error, so callers check isLoaded themselves where it matters.
    std::unique_ptr<fe::PluginInstanceWrapper> makeWrapper (fe::AudioFilter& o, bool inProcess, const juce::PluginDescription& d)
    {
        juce::String error;
        auto w = std::make_unique<fe::PluginInstanceWrapper> (o, inProcess, d, 48000.0, 256, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return w;
    }

    /** A stereo block of noise, the same for the same seed. */
    static juce::AudioBuffer<float> noise (int seed, int numSamples = 256)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        // The generator is seeded for each call, so a test can make the original block again later
        // and compare against it instead of keeping a copy.
        juce::Random random (seed);

        // Channel 0 is filled completely before channel 1, so the two carry different noise and
        // swapped channels would show. nextFloat gives 0 up to but not including 1, which maps to
        // -1 up to 1: 0.25 becomes -0.5.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        return b;
    }

    // Compares the bytes and not the values, so 0.0 and -0.0 count as different and there is no
    // tolerance for rounding.
    static bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // The sizes have to agree before memcmp runs, since its length and the channel count are
        // taken from a alone and would run past a smaller b.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    /** Blocks of noise through both; true when every output is bit for bit the same. */
    static bool processAlike (fe::PluginInstanceWrapper& child, fe::PluginInstanceWrapper& local, int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            // Both sides get the same input, seeded with block + 1. The seeds start at 1 again on
            // each call, so eight blocks use seeds 1 to 8 and a later call with two blocks repeats
            // 1 and 2.
            auto viaChild = noise (block + 1), inProcess = noise (block + 1);
            juce::MidiBuffer midiA, midiB;
            child.processBlock (viaChild, midiA);
            local.processBlock (inProcess, midiB);

            // The second condition demands that the output differs from the input. Without it, two
            // plug-ins that both left the block dry would count as alike and the comparison would
            // prove nothing.
            if (! sameBits (viaChild, inProcess) || sameBits (viaChild, noise (block + 1)))
                return false;
        }

        return true;
    }

    juce::PluginDescription gain, misbehave;
    // Wrappers are made with a reference to this filter, so it has to outlive them; TearDown lets
    // go of it only after the test's locals are gone.
    juce::ReferenceCountedObjectPtr<CountingFilter> owner;
    juce::File log;
};

// One plug-in is loaded twice, in the child and in this process, and the local instance serves as
// the reference for channels, parameters, audio and state. Both wrappers get the same calls in the
// same order, so any difference comes from the crossing between processes.
TEST_F (PluginHostingChildTest, GainThroughTheChildIsBitExactWithGainInProcess)
{
    auto child = makeWrapper (*owner, false, gain);
    // The local wrapper gets an owner of its own. makePluginID builds an id from an Edit and an
    // item number, so two filters of one Edit can be told apart.
    auto otherOwner = CountingFilter::create (*edit, "vst");
    auto local = makeWrapper (*otherOwner, true, gain);
    // Holding this reference keeps the shared manager alive to the end of the test; it goes when
    // its last holder lets go.
    auto processManager = fe::PluginProcessManager::getShared();

    ASSERT_TRUE (child->isLoaded());
    ASSERT_EQ (child->getLocalInstance(), nullptr) << "the instance lives in the child";
    EXPECT_TRUE (processManager->isPluginInChildProcess (child->getPluginID()));

    // What the child answers is what the instance in this process answers.
    EXPECT_EQ (child->getName(), "FvTest Gain");
    EXPECT_EQ (child->getPluginDescription().name, "FvTest Gain");
    EXPECT_EQ (child->getTotalNumOutputChannels(), local->getTotalNumOutputChannels());
    EXPECT_EQ (child->getOutputChannelName (1), "Right");
    EXPECT_EQ (child->getNumParameters(), local->getNumParameters());
    EXPECT_EQ (child->getParameterName (0), "Gain");
    EXPECT_EQ (child->getNumPrograms(), 4);
    EXPECT_EQ (child->getProgramName (1), "Minus 6");
    EXPECT_FALSE (child->acceptsMidi());

    // A value set through the wrapper has to be readable straight away, so the parameter call must
    // have taken effect by the time it returns.
    child->setParameter (0, 0.3f);
    local->setParameter (0, 0.3f);
    EXPECT_FLOAT_EQ (child->getParameter (0), local->getParameter (0));
    EXPECT_EQ (child->getParameterText (0), local->getParameterText (0));

    // Renders wait for the child; a live block would be left dry if it came late.
    child->setNonRealtime (true);
    child->prepareToPlay (48000.0, 256);
    local->prepareToPlay (48000.0, 256);
    // Both gains stand at 0.3 here, so the output differs from the input and processAlike can
    // pass.
    EXPECT_TRUE (processAlike (*child, *local, 8));

    // The state goes both ways: the local one's, given to the child, changes what it plays.
    local->setParameter (0, 0.8f);
    juce::MemoryBlock state;
    // The child is still at 0.3 while the state holds 0.8. Only a state that really arrived can
    // move the child's parameter and make the next blocks match.
    local->getStateInformation (state);
    child->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (child->getParameter (0), 0.8f, 1.0e-6f);
    EXPECT_TRUE (processAlike (*child, *local, 2));

    juce::MemoryBlock fromChild;
    child->getStateInformation (fromChild);
    // The comparison is byte for byte: a state saved through the child must be interchangeable
    // with one saved in this process.
    EXPECT_EQ (fromChild, state);

    child->setCurrentProgram (1);
    EXPECT_EQ (child->getCurrentProgram(), 1);
}

// Two plug-ins share the child: the gain, hosted by a VSTPlugin, and one that crashes in its first
// block. The crash must leave the caller running and name the crashing plug-in alone; the restart
// must bring the gain back from its saved state and leave the other out.
TEST_F (PluginHostingChildTest, ACrashInTheChildIsReportedAndTheOtherPluginsComeBackWithTheirState)
{
    ::setenv ("FERVALINE_TEST_PLUGIN_MODE", "crashInFirstBlock", 1);

    auto processManager = fe::PluginProcessManager::getShared();
    juce::StringArray reports;
    // Takes the place of the message shown to the user. Title and text are joined with a bar so
    // that one string holds both for the checks below.
    processManager->showCrashReport = [&reports] (const juce::String& title, const juce::String& message) { reports.add (title + "|" + message); };

    // A hosted plug-in of the Edit, whose saved state the restart reads.
    fe::VSTPlugin::Ptr gainPlugin = new fe::VSTPlugin ({ *edit, fe::VSTPlugin::createState (gain), true, false });
    gainPlugin->initialiseFully();
    auto* gainWrapper = gainPlugin->getInstanceWrapper();
    ASSERT_NE (gainWrapper, nullptr);
    // No local instance means the gain really runs in the child. Were it loaded here, the crash
    // would not touch it and its return would show nothing.
    ASSERT_EQ (gainWrapper->getLocalInstance(), nullptr);
    gainWrapper->setParameter (0, 0.25f);
    // The restart rebuilds the plug-in from the saved state and not from the lost instance, so
    // 0.25 has to be in the tree before the crash.
    gainPlugin->flushStateToValueTree();

    // The report lists plug-ins by the owner's name; the text expected below depends on this line.
    owner->name = "Misbehaving one";
    auto bad = makeWrapper (*owner, false, misbehave);
    ASSERT_TRUE (bad->isLoaded());
    // Kept apart so that the manager can still be asked about this id after the crash.
    const auto badID = bad->getPluginID();

    // An offline call waits for the child, so processBlock below does not return early and pass
    // for a block that was merely late.
    bad->setNonRealtime (true);
    bad->prepareToPlay (48000.0, 256);
    auto block = noise (7);
    juce::MidiBuffer midi;
    bad->processBlock (block, midi);    // kills the child; the call comes back

    EXPECT_TRUE (sameBits (block, noise (7))) << "the audio of a call the child never answered is left as it was";
    // The report arrives through the message loop, which has to be pumped here; 20 seconds is the
    // upper limit and not the expected time.
    ASSERT_TRUE (pumpUntil ([&] { return reports.size() > 0; }, 20000));
    EXPECT_TRUE (reports[0].startsWith ("Audio Engine Crashed|The audio engine has crashed"));
    // The blank line directly before the name shows that no other plug-in is listed ahead of it,
    // so the gain is not blamed for the crash.
    EXPECT_TRUE (reports[0].endsWith ("\r\n\r\nMisbehaving one\r\n")) << reports[0];
    EXPECT_FALSE (processManager->isPluginInChildProcess (badID));

    // 3 s later the child is back with the gain at its saved value; the crashed one stays out.
    ASSERT_TRUE (pumpUntil ([&] { return gainWrapper->isLoaded(); }, 40000));
    // Still one report: a second would mean that the restarted child had gone down too.
    EXPECT_EQ (reports.size(), 1);
    EXPECT_NEAR (gainWrapper->getParameter (0), 0.25f, 1.0e-6f);
    EXPECT_FALSE (bad->isLoaded());
    EXPECT_TRUE (processManager->getPluginsLeftOutAfterCrash().contains (badID));

    auto localOwner = CountingFilter::create (*edit, "vst");
    auto local = makeWrapper (*localOwner, true, gain);
    // The reference is set to 0.25 by hand, so matching audio shows that the restored value is
    // used in processing and not just reported back.
    local->setParameter (0, 0.25f);
    gainWrapper->setNonRealtime (true);
    gainWrapper->prepareToPlay (48000.0, 256);
    local->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (processAlike (*gainWrapper, *local, 2));

    bad.reset();
    gainPlugin = nullptr;
}

//==============================================================================
// The host's own rules, without a child process.
TEST_F (PluginHostingChildTest, TheHostKeepsOnePluginPerIdAndAnswersDefaultsWithoutOwner)
{
    // The host object is used directly in this process, with neither pipe nor shared memory, so
    // its list of plug-ins can be inspected after each step.
    fe::PluginSlaveProcess host;
    juce::String error;

    host.createPlugin (gain, 256, error, 5, 48000.0);
    ASSERT_TRUE (error.isEmpty()) << error;
    host.createPlugin (gain, 256, error, 5, 48000.0);
    EXPECT_EQ (host.getNumPlugins(), 1) << "a second creation for a working id keeps the first";

    auto plugin = host.findPlugin (5);
    ASSERT_NE (plugin, nullptr);
    // With no owner there is nobody to ask, so the plug-in answers for itself: no position, tempo
    // 0 and automation state 0.
    EXPECT_FALSE (plugin->getPosition().hasValue());
    EXPECT_EQ (plugin->getTempoAt (1000), 0);
    EXPECT_EQ (plugin->getAutomationState(), 0);

    // A failed creation stays in the list unseen; removal takes every plug-in of the id.
    auto broken = gain;
    broken.fileOrIdentifier = "/nowhere/Gone.vst3";
    host.createPlugin (broken, 256, error, 6, 48000.0);
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_FALSE (host.hasPlugin (6));
    host.createPlugin (broken, 256, error, 6, 48000.0);
    // One working plug-in under id 5 plus two failed ones under id 6 make 3. hasPlugin (6) stays
    // false after the first failure, so the second attempt is not taken for a duplicate and adds
    // its own entry. The removal then drops both, from 3 to 1.
    EXPECT_EQ (host.getNumPlugins(), 3);
    host.removePlugin (6);
    EXPECT_EQ (host.getNumPlugins(), 1);

    // A parameter change of another processor is not passed on.
    struct Owner  : fe::PluginSlaveProcess::Owner
    {
        // Notes the id and the index as text, so one comparison covers which plug-in was heard,
        // which parameter, and how often.
        void parameterChanged (juce::int64 id, int index, float) override  { heard.add (juce::String (id) + ":" + juce::String (index)); }
        bool getPlayHeadPosition (juce::int64, juce::AudioPlayHead::PositionInfo& info) override { info.setBpm (99.0); return true; }
        juce::int64 getTempoAt (juce::int64, juce::int64) override        { return 1200000; }
        int getAutomationState (juce::int64) override                     { return 3; }
        juce::StringArray heard;
    } o;

    host.setOwner (&o);
    // The first call names no processor and must be dropped; the second names the hosted instance
    // and is heard as "5:2".
    plugin->audioProcessorParameterChanged (nullptr, 1, 0.5f);
    plugin->audioProcessorParameterChanged (plugin->getInstance(), 2, 0.5f);
    EXPECT_EQ (o.heard, juce::StringArray ({ "5:2" }));
    EXPECT_EQ (*plugin->getPosition()->getBpm(), 99.0);
    EXPECT_EQ (plugin->getTempoAt (0), 1200000);
    EXPECT_EQ (plugin->getAutomationState(), 3);
    // o is declared after host and is therefore destroyed first, so the host must not be left
    // holding a pointer to it.
    host.setOwner (nullptr);

    // The test lets go of its own handle first, so nothing here refers to the plug-in once it is
    // removed.
    plugin = nullptr;
    host.removePlugin (5);
    EXPECT_EQ (host.getNumPlugins(), 0);
}

// The child's side of the calls, run here on the records a master would post: an id without an
// instance and block indices outside the pools leave the results as posted, so the master reads
// its defaults; a known id answers from the instance.
TEST_F (PluginHostingChildTest, TheChildAnswersKnownIdsAndLeavesUnknownIdsAndBadBlocksAsPosted)
{
    SilentCallHandler handler;
    // The order of construction matters: the master creates the segment, and the slave side opens
    // it by name and passes its calls to host, which must exist by then. Both ends live in this
    // process, and dispatchCall is called directly, without a call thread in between.
    fe::MasterSharedMemoryManager master (handler);
    fe::PluginSlaveProcess host;
    fe::SlaveSharedMemoryManager child (master.getSegmentName(), host);
    ASSERT_TRUE (child.hasSegment());
    using Op = fe::MasterCallOpcode;

    juce::String error;
    host.createPlugin (gain, 256, error, 11, 48000.0);
    ASSERT_TRUE (error.isEmpty()) << error;

    // Builds a record as the master would post it. The slots at bytes 8 and 12 start as -7, a
    // value that no answer expected here has, so a slot nobody wrote can be recognised. fill runs
    // last and may replace either of them.
    auto record = [] (Op opcode, juce::int64 id, std::function<void (fe::FervalineArgs&)> fill = {})
    {
        fe::FervalineArgs r;
        r.opcode = (juce::int32) opcode;
        r.setPluginID (id);
        r.set<juce::int32> (8, -7);
        r.set<juce::int32> (12, -7);

        if (fill)
            fill (r);

        return r;
    };

    auto unknown = record (Op::getNumParameters, 99);
    child.dispatchCall (unknown);
    EXPECT_EQ (unknown.get<juce::int32> (8), -7) << "an unknown id answers nothing";

    auto known = record (Op::getNumParameters, 11);
    child.dispatchCall (known);
    // The answer comes back in the slot at byte 8 of the same record, overwriting the -7.
    EXPECT_EQ (known.get<juce::int32> (8), host.findPlugin (11)->getInstance()->getParameters().size());
    EXPECT_GT (known.get<juce::int32> (8), 0);

    // A text block index past the pool, or none: nothing written, nothing read, no fault.
    for (juce::int32 index : { 32, 40, -1, 1 << 30 })
    {
        // Index 32 is the first past the pool's last block, 31, and -1 stands for no block. 1 <<
        // 30 is there for the arithmetic: multiplied by a block size of 2 or more it no longer
        // fits a signed 32-bit number, so the range must be checked on the index itself.
        auto name = record (Op::getParameterName, 11, [index] (auto& r) { r.template set<juce::int32> (8, 0); r.template set<juce::int32> (12, index); });
        child.dispatchCall (name);
        EXPECT_EQ (name.get<juce::int32> (12), index);

        // Both slots carry the bad index, so neither can lead the call to a real block.
        auto audio = record (Op::processBlock, 11, [index] (auto& r) { r.template set<juce::int32> (8, index); r.template set<juce::int32> (12, index); });
        child.dispatchCall (audio);
        EXPECT_EQ (audio.get<juce::int32> (8), index);
    }

    // Control: a real block gets the name.
    fe::PoolBlockHandle text (master.getMemoryPool());
    // Text already in the block makes the check below meaningful: "Gain" can only be there if the
    // child wrote it through the segment.
    text.writeString ("stale");
    auto name = record (Op::getParameterName, 11, [&text] (auto& r) { r.template set<juce::int32> (8, 0); r.template set<juce::int32> (12, text.getIndex()); });
    child.dispatchCall (name);
    EXPECT_EQ (text.readString(), "Gain");

    // A description that is no XML creates nothing and says so.
    fe::PoolBlockHandle description (master.getMemoryPool()), errorText (master.getMemoryPool());
    description.writeString ("not a description");
    // The record carries block indices and not the text: the description's at byte 8 and the error
    // text's at byte 28. The child finds both blocks in the segment it shares with the master.
    auto create = record (Op::createPlugin, 12, [&] (auto& r) { r.template set<juce::int32> (8, description.getIndex()); r.template set<juce::int32> (28, errorText.getIndex()); });
    child.dispatchCall (create);
    EXPECT_EQ (errorText.readString(), "Unable to create plugin");
    EXPECT_FALSE (host.hasPlugin (12));

    auto remove = record (Op::deletePlugin, 11);
    child.dispatchCall (remove);
    // Zero shows two things: id 11 is gone, and the rejected description for id 12 left no entry
    // behind, unlike a plug-in whose file fails to load.
    EXPECT_EQ (host.getNumPlugins(), 0);
}

// The plug-ins' own calls cross to the main process's call threads and come back with its
// answers: the play head's position through a block, the tempo, the automation state.
TEST_F (PluginHostingChildTest, APluginsPlayHeadAndTempoInTheChildAreTheMainProcesses)
{
    struct Host  : SilentCallHandler
    {
        // Answers by copying the PositionInfo into the pool block as raw bytes, so the reader must
        // use the same layout of that type. The size is set before the copy, and the result tells
        // whether the block was filled at all.
        bool getPlayHeadPosition (juce::int64 id, fe::SharedMemoryManager::PoolBlock& block) override
        {
            if (id != 11)
                return false;

            juce::AudioPlayHead::PositionInfo info;
            info.setBpm (123.0);
            info.setTimeInSamples (4800);
            block.setSize ((juce::uint32) sizeof (info));
            std::memcpy (block.getData(), &info, sizeof (info));
            return true;
        }

        // Adding the time to the tempo shows that the argument crossed over as well: asked at 5,
        // the answer must be 1200005 and not just 1200000.
        juce::int64 getTempoAt (juce::int64 id, juce::int64 time) override   { return id == 11 ? 1200000 + time : 0; }
        int getAutomationState (juce::int64 id) override                   { return id == 11 ? 2 : 0; }
        void parameterChanged (juce::int64 id, int index, float) override  { heard.add (juce::String (id) + ":" + juce::String (index)); }

        juce::StringArray heard;
    } mainProcess;

    fe::MasterSharedMemoryManager master (mainProcess);
    fe::PluginSlaveProcess host;
    fe::SlaveSharedMemoryManager child (master.getSegmentName(), host);
    // Links the chain: a question from the plug-in goes to host, from there to child as its owner,
    // through the segment to the master's call threads, and on to mainProcess. The answer returns
    // the same way before the call ends.
    host.setOwner (&child);

    juce::String error;
    host.createPlugin (gain, 256, error, 11, 48000.0);
    auto plugin = host.findPlugin (11);
    ASSERT_NE (plugin, nullptr) << error;

    auto position = plugin->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getBpm(), 123.0);
    EXPECT_EQ (*position->getTimeInSamples(), 4800);
    EXPECT_EQ (plugin->getTempoAt (5), 1200005);
    EXPECT_EQ (plugin->getAutomationState(), 2);

    plugin->getParameter (0)->setValueNotifyingHost (0.5f);
    // Read without any waiting, so the notification must have reached mainProcess before
    // setValueNotifyingHost returned.
    EXPECT_EQ (mainProcess.heard, juce::StringArray ({ "11:0" }));

    // Control: an id the main process does not know gets no position.
    host.createPlugin (gain, 256, error, 12, 48000.0);
    EXPECT_FALSE (host.findPlugin (12)->getPosition().hasValue());
    EXPECT_EQ (host.findPlugin (12)->getTempoAt (5), 0);

    // child is destroyed before host, so the host has to forget it as its owner first.
    host.setOwner (nullptr);
}

TEST_F (PluginHostingChildTest, ThePipeIgnoresShortMessagesAndRepliesNobodyWaitsFor)
{
    // Messages are handed to the pipe's handler by hand, so the matching of replies to requests is
    // tested without a child sending anything.
    auto processManager = fe::PluginProcessManager::getShared();
    auto* pipe = processManager->getMasterProcess();
    ASSERT_NE (pipe, nullptr);

    struct Request  : fe::PluginProcessManager::PluginMasterProcess::PendingRequest
    {
        using PendingRequest::PendingRequest;
        // The payload arrives without a terminating zero, so the string has to be built from the
        // given length.
        void takeReply (const void* data, size_t n) override  { payload = juce::String::fromUTF8 (static_cast<const char*> (data), (int) n); }
        juce::String payload;
    } request (7);

    pipe->addPendingRequest (request);

    auto reply = [] (juce::int32 id, const char* payload)
    {
        // A reply is the 8-byte tag, the request's id as a 4-byte integer, then the payload: "yes"
        // makes 8 + 4 + 3 = 15 bytes. The id is what decides which waiting request gets the rest.
        juce::MemoryOutputStream m;
        m.write ("__ipc_ec", 8);
        m.writeInt (id);
        m.write (payload, std::strlen (payload));
        return m.getMemoryBlock();
    };

    // Six bytes are fewer than the tag alone, so the handler must check the length before it looks
    // at the tag or the id.
    pipe->handleMessageFromWorker (juce::MemoryBlock ("__ipc_", 6));
    pipe->handleMessageFromWorker (reply (8, "not for us"));
    EXPECT_FALSE (request.done);
    pipe->handleMessageFromWorker (reply (7, "yes"));
    EXPECT_TRUE (request.done);
    EXPECT_EQ (request.payload, "yes");
    EXPECT_FALSE (pipe->hasStarted()) << "no message said the child started";

    // The request lives on this function's stack, so the pipe must let go of it before the
    // function returns.
    pipe->removePendingRequest (request);
}

TEST_F (PluginHostingChildTest, AChildThatNeverConnectsLeavesThePluginInThisProcess)
{
    // A program that is no hosting child: it starts, never connects, and the wait ends.
    fe::PluginProcessManager::setChildExecutable (juce::File ("/bin/true"));

    // Declared ahead of the wrapper so that it catches what is logged during the failed start.
    LogCapture errors;
    juce::String error;
    const auto started = juce::Time::getMillisecondCounter();
    fe::PluginInstanceWrapper wrapper (*owner, false, gain, 48000.0, 256, error);
    // The pipe's own wait for the connection, then the wait for the start message: both bounded.
    constexpr auto longestWait = 2 * fe::PluginProcessManager::PluginMasterProcess::pingTimeoutMs + fe::PluginProcessManager::childStartTimeoutMs;
    // Unsigned subtraction gives the right interval even if the millisecond counter wraps in
    // between. The extra 5000 ms leave room for starting the program and for loading the plug-in
    // here afterwards.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) longestWait + 5000);

    EXPECT_TRUE (wrapper.isLoaded());
    EXPECT_NE (wrapper.getLocalInstance(), nullptr);
    EXPECT_TRUE (errors.hasError());
    // The plug-in now runs here, so the manager must not keep an entry that a later restart would
    // try to bring back in a child.
    EXPECT_FALSE (fe::PluginProcessManager::getShared()->hasEntry (wrapper.getPluginID()));
}

} // namespace fervaline_test
