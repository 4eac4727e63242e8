#include "fervaline_RackTestSupport.h"
#include "fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "../fervaline_AllocationProbeCheck.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace fervaline_test
{

using namespace fervaline_engine;

/** Rack plug-ins on two tracks, played block by block as a playback context would: the rack
    is marked at each block's start, then each plug-in runs. */
class RackRenderingTest  : public RackTest
{
protected:
    static constexpr int blockSize = 64;
    static constexpr double rate = 48000.0;

    void SetUp() override
    {
        RackTest::SetUp();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/><TRACK mediaId=\"1234/2\"/></EDIT>");
        rack = racks().addNewRack();
    }

    void TearDown() override
    {
        for (auto& p : players)
            p->baseClassDeinitialise();

        players.clear();
        rack = nullptr;
        RackTest::TearDown();
    }

    AudioTrack& track (int i) const     { return *collectAudioTracks (*edit)[i]; }

    /** A rack plug-in on track i, prepared to play (dry and wet as given). */
    RackFilter* addPlayer (int trackIndex, float dry = 0.0f, float wet = 1.0f)
    {
        auto f = track (trackIndex).getPluginList().insertFilter (RackFilter::createStateFor (rack.get()), -1);
        auto* r = dynamic_cast<RackFilter*> (f.get());
        r->dryGain->applyNewValue (dry, false);
        r->wetGain->applyNewValue (wet, false);
        players.add (r);
        return r;
    }

    void prepareAll()
    {
        for (auto& p : players)
            p->baseClassInitialise (prepareInfo (rate, blockSize, &playHead));
    }

    struct Block
    {
        juce::AudioBuffer<float> audio;
        juce::Array<juce::MidiMessage> midi;
    };

    /** One block through every player in order, each fed a constant level per channel. */
    std::vector<Block> playBlock (const std::vector<std::vector<float>>& levels, bool offline = false,
                                  const juce::Array<juce::MidiMessage>& midiIn = {})
    {
        std::vector<Block> out (players.size());

        if (! offline)
            rack->renderPending = true;     // what the playback context does at each block's start

        for (int i = 0; i < players.size(); ++i)
        {
            auto& b = out[(size_t) i];
            auto& l = levels[(size_t) juce::jmin (i, (int) levels.size() - 1)];
            b.audio.setSize ((int) l.size(), blockSize);

            for (int c = 0; c < (int) l.size(); ++c)
                juce::FloatVectorOperations::fill (b.audio.getWritePointer (c), l[(size_t) c], blockSize);

            b.midi = midiIn;
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.streamTime = { blockIndex * blockSize / rate, (blockIndex + 1) * blockSize / rate };
            rc.destBuffer = &b.audio;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &b.midi;
            rc.isRendering = offline;
            players[i]->prepareForNextBlock (rc);
            players[i]->runBlockWithAutomation (rc);
        }

        ++blockIndex;
        return out;
    }

    static float last (const Block& b, int channel)     { return b.audio.getSample (channel, blockSize - 1); }

    RackFilterType::Ptr rack;
    juce::ReferenceCountedArray<RackFilter> players;
    int blockIndex = 0;
};

//==============================================================================
TEST_F (RackRenderingTest, TheRackPlaysItsGraphForEachWayOfWiringIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> build;   // adds plug-ins, wires and players
        int blocks;
        bool offline;
        std::vector<std::vector<float>> input;
        std::vector<std::vector<float>> expectedLastBlock;  // per player, per channel
    };

    auto autoWired = [this] (float gain)
    {
        auto a = newChainTest (gain);
        rack->addFilter (a, true, 0.5f, 0.5f);
        return a;
    };

    const Case cases[] =
    {
        { "a stereo plug-in comes back in the same block",
          [&] { autoWired (0.5f); addPlayer (0); },
          1, false, { { 1.0f, 0.5f } }, { { 0.5f, 0.25f } } },
        { "offline, marked by the plug-in itself",
          [&] { autoWired (0.5f); addPlayer (0); },
          2, true, { { 1.0f, 0.5f } }, { { 0.5f, 0.25f } } },
        { "two players hear the sum of both, one block late",
          [&] { autoWired (0.5f); addPlayer (0); addPlayer (1); },
          2, false, { { 1.0f, 0.5f }, { 0.2f, 0.1f } }, { { 0.6f, 0.3f }, { 0.6f, 0.3f } } },
        { "two players, first block still silent",
          [&] { autoWired (0.5f); addPlayer (0); addPlayer (1); },
          1, false, { { 1.0f, 0.5f }, { 0.2f, 0.1f } }, { { 0.0f, 0.0f }, { 0.0f, 0.0f } } },
        { "no connections: only the dry signal",
          [&] { addPlayer (0, 0.3f); },
          1, false, { { 1.0f, 0.5f } }, { { 0.3f, 0.15f } } },
        { "a direct wire passes its input once beside the plug-in",
          [&] { autoWired (0.5f); rack->addConnection ({}, 1, {}, 1); addPlayer (0); },
          1, false, { { 1.0f, 0.5f } }, { { 1.5f, 0.25f } } },
        { "a mono track feeds both chosen pins when the rack plays alone",
          [&]
          {
              auto a = newChainTest();
              rack->addFilter (a, false, 0.5f, 0.5f);
              rack->addConnection ({}, 2, a->getID(), 1);
              rack->addConnection (a->getID(), 1, {}, 1);
              addPlayer (0);
          },
          1, false, { { 1.0f } }, { { 1.0f } } },
        { "a mono track feeds only the left pin when the rack is shared",
          [&]
          {
              auto a = newChainTest();
              rack->addFilter (a, false, 0.5f, 0.5f);
              rack->addConnection ({}, 2, a->getID(), 1);
              rack->addConnection (a->getID(), 1, {}, 1);
              addPlayer (0);
              addPlayer (1);
          },
          2, false, { { 1.0f } }, { { 0.0f }, { 0.0f } } },
        { "pin choices outside the rack carry nothing",
          [&] { autoWired (0.5f); auto* p = addPlayer (0, 0.5f); p->leftTo = 9; p->rightFrom = 7; },
          1, false, { { 1.0f, 0.5f } }, { { 0.5f, 0.25f } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.build();
        prepareAll();

        std::vector<Block> result;
        for (int b = 0; b < c.blocks; ++b)
            result = playBlock (c.input, c.offline);

        ASSERT_EQ (result.size(), c.expectedLastBlock.size());

        for (size_t p = 0; p < result.size(); ++p)
            for (int ch = 0; ch < (int) c.expectedLastBlock[p].size(); ++ch)
                EXPECT_NEAR (last (result[p], ch), c.expectedLastBlock[p][(size_t) ch], 1.0e-6f) << "player " << p << " channel " << ch;

        for (auto& p : players)
        {
            p->baseClassDeinitialise();
            p->removeFromParent();
        }

        players.clear();
        racks().removeRackType (rack.get());
        rack = racks().addNewRack();
        blockIndex = 0;
    }
}

TEST_F (RackRenderingTest, MidiGoesThroughPinZeroAndUnreachedPluginsAreNotRun)
{
    auto a = newChainTest();
    rack->addFilter (a, true, 0.3f, 0.5f);
    auto idle = newChainTest();
    rack->addFilter (idle, false, 0.7f, 0.5f);
    addPlayer (0);
    prepareAll();

    juce::Array<juce::MidiMessage> note { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) };
    auto out = playBlock ({ { 0.0f, 0.0f } }, false, note);
    ASSERT_EQ (out[0].midi.size(), 1);
    EXPECT_TRUE (out[0].midi.getReference (0).isNoteOn());
    EXPECT_EQ (a->blocks.size(), 1u);
    EXPECT_EQ (a->blocks[0].numMidi, 1);
    EXPECT_TRUE (idle->blocks.empty());

    // Control: without the wire to the MIDI output, the rack's MIDI replaces the note by nothing.
    rack->removeConnection (a->getID(), 0, {}, 0);
    out = playBlock ({ { 0.0f, 0.0f } }, false, note);
    EXPECT_TRUE (out[0].midi.isEmpty());
}

TEST_F (RackRenderingTest, LatencyAddsUpAlongAPathAndDelaysTheDrySignal)
{
    // Mended: A (10 ms) then B (5 ms) in series lag the outputs by 15 ms, not 10.
    auto a = newChainTest(), b = newChainTest(), side = newChainTest();
    a->latencySamples = 480;
    b->latencySamples = 240;
    side->latencySamples = 96;

    for (auto& f : { a, b, side })
        rack->addFilter (f, false, 0.5f, 0.5f);

    rack->addConnection ({}, 1, a->getID(), 1);
    rack->addConnection (a->getID(), 1, b->getID(), 1);
    rack->addConnection (b->getID(), 1, {}, 1);
    rack->addConnection ({}, 1, side->getID(), 1);
    rack->addConnection (side->getID(), 1, {}, 2);

    auto* player = addPlayer (0, 1.0f, 0.0f);
    prepareAll();
    EXPECT_NEAR (player->getLatencySeconds(), 0.015, 1.0e-9);

    // The dry impulse comes out 720 samples late.
    int found = -1;

    for (int block = 0; block < 14 && found < 0; ++block)
    {
        rack->renderPending = true;
        juce::AudioBuffer<float> buf (2, blockSize);
        buf.clear();

        if (block == 0)
            buf.setSample (0, 0, 1.0f);

        juce::Array<juce::MidiMessage> midi;
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &buf;
        rc.bufferNumSamples = blockSize;
        rc.midiBuffer = &midi;
        player->applyToBuffer (rc);

        for (int i = 0; i < blockSize; ++i)
            if (buf.getSample (0, i) > 0.5f)
                found = block * blockSize + i;
    }

    EXPECT_EQ (found, 720);

    // A second player of the rack adds one shared block.
    auto* second = addPlayer (1);
    second->baseClassInitialise (prepareInfo (rate, blockSize, &playHead));
    EXPECT_NEAR (second->getLatencySeconds(), 0.015 + blockSize / rate, 1.0e-9);
}

//==============================================================================
TEST_F (RackRenderingTest, LevelsPinChoicesAndAMissingRackType)
{
    auto* player = addPlayer (0);
    EXPECT_NEAR (player->wetGain->stringToValue ("-6 dB"), 0.501f, 0.001f);
    EXPECT_EQ (player->wetGain->stringToValue ("-INF dB"), 0.0f);
    EXPECT_EQ (player->wetGain->valueToString (1.0f), "+0.0 dB");
    EXPECT_EQ (player->dryGain->valueToString (0.0f), "-INF dB");

    // A linked right trim is not offered for automation and is not heard.
    EXPECT_FALSE (player->rightInputGain->isParameterOfferedInMenus());
    EXPECT_TRUE (player->leftInputGain->isParameterOfferedInMenus());
    player->linkInputs = false;
    EXPECT_TRUE (player->rightInputGain->isParameterOfferedInMenus());

    EXPECT_EQ (player->getInputPinChoices (true).joinIntoString ("|"), "<none>|1. input 1 (left)|2. input 2 (right)");
    player->setInputPinChoice (0, "<none>");
    EXPECT_EQ (player->leftTo.get(), -1);
    player->setInputPinChoice (0, "no such pin");
    EXPECT_EQ (player->leftTo.get(), -1);
    player->setOutputPinChoice (1, "output 1 (left)");
    EXPECT_EQ (player->rightFrom.get(), 1);
    EXPECT_EQ (player->getOutputPinName (true), "1. output 1 (left)");
    EXPECT_EQ (player->getInputPinName (false), "<none>");

    // A rack plug-in naming no rack type passes its block and has no latency.
    juce::ValueTree orphan (IDs::FILTER, { { IDs::type, "rack" }, { IDs::rackType, "abcdef" } });
    auto missing = track (1).getPluginList().insertFilter (orphan, -1);
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->getName(), "Rack type missing!");
    missing->baseClassInitialise (prepareInfo (rate, blockSize, &playHead));
    juce::AudioBuffer<float> buf (2, blockSize);
    juce::FloatVectorOperations::fill (buf.getWritePointer (0), 0.7f, blockSize);
    juce::FloatVectorOperations::fill (buf.getWritePointer (1), 0.7f, blockSize);
    NodeRenderContext rc;
    rc.destBuffer = &buf;
    rc.bufferNumSamples = blockSize;
    missing->applyToBuffer (rc);
    EXPECT_EQ (buf.getSample (1, 10), 0.7f);
    EXPECT_EQ (missing->getLatencySeconds(), 0.0);
    EXPECT_TRUE (dynamic_cast<RackFilter*> (missing.get())->getInputPinChoices (false).isEmpty());
    missing->baseClassDeinitialise();
}

TEST_F (RackRenderingTest, ReplacingARackPutsItsPluginsInPlaceInLeftToRightOrder)
{
    const float xs[] = { 0.6f, 0.2f, 0.4f };

    for (auto x : xs)
    {
        auto f = newChainTest();
        f->state.setProperty ("testName", juce::String (x), nullptr);
        rack->addFilter (f, false, x, 0.5f);
    }

    auto& chain = track (0).getPluginList();
    chain.insertFilter (chainTestState ("before"), -1);
    auto* player = addPlayer (0);
    chain.insertFilter (chainTestState ("after"), -1);

    SelectionManager selection;
    edit->getUndoManager().beginNewTransaction();
    player->replaceWithPlugins (&selection);

    juce::StringArray names;
    for (auto* f : chain.getFilters())
        names.add (f->state["testName"].toString());

    EXPECT_EQ (names.joinIntoString (" "), "before 0.2 0.4 0.6 after");
    ASSERT_EQ (selection.getNumObjectsSelected(), 1);
    EXPECT_EQ (dynamic_cast<AudioFilter*> (selection.getSelectedObject (0))->state["testName"].toString(), "0.2");

    // Renders reach the plug-ins inside a rack plug-in.
    EXPECT_EQ (player->getFiltersInRack(), rack->getFilters());

    // Copies with new ids: the rack keeps its own plug-ins.
    EXPECT_EQ (rack->getFilters().size(), 3);
    for (auto* f : chain.getFilters())
        EXPECT_EQ (rack->findFilterForID (f->getID()), nullptr);

    players.clear();
}

TEST_F (RackRenderingTest, ASidechainInputIsMadeOnce)
{
    auto comp = newChainTest (1.0f, 4);
    rack->addFilter (comp, true, 0.5f, 0.5f);
    const int wiresBefore = rack->getConnections().size();

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        rack->createSidechainInput (track (1), 3, comp->getID(), 3);

        EXPECT_EQ (rack->getInputNames().joinIntoString ("|"),
                   "midi input|input 1 (left)|input 2 (right)|sidechain input (left)|sidechain input (right)");
        ASSERT_EQ (track (1).getPluginList().size(), 1);
        auto* feeder = dynamic_cast<RackFilter*> (track (1).getPluginList().getFilters()[0]);
        ASSERT_NE (feeder, nullptr);
        EXPECT_EQ (feeder->leftTo.get(), 3);
        EXPECT_EQ (feeder->rightTo.get(), 4);
        EXPECT_EQ (feeder->leftFrom.get(), -1);
        EXPECT_EQ (feeder->wetValue.get(), 0.0f);
        EXPECT_EQ (feeder->dryValue.get(), 1.0f);
        EXPECT_EQ (rack->getConnections().size(), wiresBefore + 2);
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

// The helper renders warmed rack plug-ins (a wrapper around an equaliser and a compressor,
// alone live and offline, and a rack two tracks share) and prints "mode count" lines; its
// control widens the source through AudioBuffer::setSize.
TEST (RackRendering, WarmedRacksAllocateNothingPerBlock)
{
    expectTheProbeSeesNoAllocationsButItsControls ("rack_allocations", 60000,
        { "alone-mono", "alone-stereo", "offline-stereo", "shared-stereo", "rewired-stereo" });
}

} // namespace fervaline_test

namespace fervaline_test
{

// A render's preparation registers its rack plug-in on a thread of its own (builders take the
// graph lock, then the rack lock) while the message thread edits the rack; an edit that renumbers
// pins holds the rack lock while its tree callbacks offer a graph. Taking the two in opposite
// orders deadlocks in the first rounds: the toolkit's locks use priority inheritance, whose
// futex finds the cycle and makes glibc abort; the watchdog ends a hang that is not found so,
// since neither thread can be freed.
TEST_F (RackRenderingTest, EditsRacingAGraphBuildOnAnotherThreadNeverDeadlock)
{
    auto a = newChainTest (0.5f);
    rack->addFilter (a, true, 0.5f, 0.5f);
    auto* player = addPlayer (0);
    prepareAll();

    std::mutex m;
    std::condition_variable cv;
    bool editsDone = false;
    std::atomic<int> builds { 0 };

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> l (m);

        if (! cv.wait_for (l, std::chrono::seconds (120), [&] { return editsDone; }))
        {
            std::fprintf (stderr, "*** the rack edits and the graph builds deadlocked after %d builds\n", builds.load());
            std::fflush (stderr);
            std::abort();
        }
    });

    std::atomic<bool> stop { false };
    const auto info = prepareInfo (rate, blockSize, &playHead);

    std::thread builder ([&]
    {
        while (! stop)
        {
            rack->registerInstance (player, info);
            ++builds;
        }
    });

    const auto id = a->getID();
    auto wires = [&] { return describeWires (*rack, { "a" }, { a.get() }); };
    const auto wiresBefore = wires();

    // On a busy machine the builder may not run at all during a fixed number of rounds: the
    // edits start once it has built and go on until it has built again a few times meanwhile.
    while (builds.load() == 0)
        std::this_thread::yield();

    const auto buildsBeforeEdits = builds.load();

    for (int round = 0; round < 400 || builds.load() < buildsBeforeEdits + 20; ++round)
    {
        // Inserting before pin 1 moves the wires to later pins; removing it moves them back.
        ASSERT_EQ (rack->addOutput (1, "extra"), 1);
        rack->addConnection (id, 1, {}, 1);
        rack->removeConnection (id, 1, {}, 1);
        ASSERT_EQ (rack->removeOutputPin (1), 1);
        ASSERT_EQ (rack->addInput (-1, "extra in"), 3);
        ASSERT_GE (rack->removeInputPin (3), 0);
    }

    stop = true;
    builder.join();

    {
        const std::lock_guard<std::mutex> l (m);
        editsDone = true;
    }

    cv.notify_all();
    watchdog.join();

    EXPECT_GT (builds.load(), 0);
    EXPECT_EQ (wires(), wiresBefore);
    EXPECT_EQ (rack->getOutputNames().size(), 3);

    // The last graph offered plays the plug-in between the pins as before.
    auto out = playBlock ({ { 1.0f, 1.0f } });
    EXPECT_FLOAT_EQ (last (out[0], 0), 0.5f);
    EXPECT_FLOAT_EQ (last (out[0], 1), 0.5f);
    edit->getUndoManager().clearUndoHistory();
}

} // namespace fervaline_test
