/*
 * Checks how a plug-in's sidechain is described, edited and played. The first tests work on the
 * state alone: wires, default wiring, choice of the source track and undo. The next ones look at
 * the nodes made from that state, and the last render two tracks, measuring what a probe or a
 * compressor receives from the key track. Wire sources 0 and 1 are the chain's own pair and 2 and
 * 3 the key's, while destinations are inputs of the plug-in. Source and wires must be set before
 * the graph is built, because the nodes are created from them.
 */
#include "fervaline_SidechainTestSupport.h"

#include "fervaline_engine/plugins/fervaline_AudioFilterWires.h"
#include "fervaline_engine/plugins/fervaline_CompressorFilter.h"
#include "fervaline_engine/plugins/fervaline_FilterAudioNode.h"
#include "fervaline_engine/plugins/fervaline_SidechainReceiveAudioNode.h"
#include "fervaline_engine/plugins/fervaline_SidechainReceiveWrapperAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_SidechainSendAudioNode.h"
#include "fervaline_engine/selection/fervaline_SelectableListener.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    using WirePairs = std::vector<std::pair<int, int>>;

    WirePairs wiresOf (const fe::AudioFilter& f)
    {
        WirePairs pairs;

        // Keeps one pair per wire, in order. A wire whose channels cannot be read shows as (-99,
        // -99), so it cannot be mistaken for a real one or vanish from the count.
        for (int i = 0; i < f.countWires(); ++i)
            pairs.push_back (f.getWireAt (i)->getChannels().value_or (std::make_pair (-99, -99)));

        return pairs;
    }

    // Counts notices only. It sits on the stack of a test, so it has to be removed from the
    // plug-in before it goes out of scope.
    struct SidechainChangeCounter  : public fe::SelectableListener
    {
        void selectableObjectChanged (fe::Selectable*) override             { ++changes; }
        void selectableObjectAboutToBeDeleted (fe::Selectable*) override    {}
        int changes = 0;
    };
}

//==============================================================================
TEST_F (SidechainTest, WiresFollowTheirNodesThroughUndoAndMarkThePluginChanged)
{
    openTracks (trackText (1, "Main", nullptr, "<FILTER type=\"sidechainProbe\" numIns=\"3\"/>"));
    auto* probe = track (0)->getPluginList().getFilters()[0];
    ASSERT_NE (probe, nullptr);
    auto& um = edit->getUndoManager();
    // Looked up afresh on each call, because the node is created with the first wire, removed with
    // the last and brought back by undo.
    auto connections = [probe] { return probe->state.getChildWithName (fe::IDs::SIDECHAINCONNECTIONS); };

    // Each transaction started here is one step for the undo calls below: the first wire, then the
    // second, then both removals together. The repeated addWire leaves a single wire.
    um.beginNewTransaction();
    probe->addWire (2, 1, &um);
    probe->addWire (2, 1, &um);
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 2, 1 } }));
    EXPECT_EQ (connections().getNumChildren(), 1);

    um.beginNewTransaction();
    probe->addWire (0, 0, &um);

    um.beginNewTransaction();
    // No undo manager is passed here, yet the first undo below brings both wires back: the removal
    // is recorded in the edit's own.
    probe->removeWire (2, 1);
    probe->removeWire (5, 5);                       // no such wire: nothing happens
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 0, 0 } }));
    probe->removeWire (0, 0);
    EXPECT_EQ (probe->countWires(), 0);
    EXPECT_FALSE (connections().isValid()) << "the last wire takes SIDECHAINCONNECTIONS with it";

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 2, 1 }, { 0, 0 } })) << "undo rebuilds the list in order";
    // Takes back the second transaction, leaving the first wire; the third undo removes that one
    // and its parent node too.
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 2, 1 } }));
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (probe->countWires(), 0);
    // An index beyond the last wire gives null.
    EXPECT_EQ (probe->getWireAt (0), nullptr);
    EXPECT_FALSE (connections().isValid());
    ASSERT_TRUE (um.redo());
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 2, 1 } }));

    // A change of a wire is a change of the plug-in.
    SidechainChangeCounter counter;
    probe->addSelectableListener (&counter);
    // Notices arrive through the message queue. Those of the edits above must be delivered and the
    // count reset, or they would pass for the change made below.
    ASSERT_TRUE (deliverPendingMessages());     // the notices of the changes so far
    counter.changes = 0;
    pumpFor (100);      // fixed: nothing may be told
    EXPECT_EQ (counter.changes, 0);                 // control: nothing changed, nothing told

    // Writing the wire's channel goes to its node in the plug-in's state, and the plug-in then
    // tells its listeners some time later, hence the polling.
    probe->getWireAt (0)->sourceChannel = 3;
    EXPECT_TRUE (pumpUntil ([&] { return counter.changes > 0; }));
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 3, 1 } }));
    probe->removeSelectableListener (&counter);
}

TEST_F (SidechainTest, DefaultWiresFollowTheNumberOfInputs)
{
    struct Case
    {
        int numIns;
        WirePairs expected;
    };

    // One input takes only the chain's pair, and two inputs take chain and key mixed, left to left
    // and right to right. Three inputs are the usual key layout: the chain's pair in 0 and 1, both
    // key channels in 2. Any other count gets four straight wires, even with no inputs, or with
    // six, where the last two stay unwired.
    const Case cases[] =
    {
        { 1, { { 0, 0 }, { 1, 0 } } },
        { 2, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 } } },
        { 3, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 } } },
        { 0, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
        { 4, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
        { 6, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.numIns);
        // Each case opens a new edit, since wires live in the plug-in's state and an existing set
        // would not be replaced by the defaults.
        openTracks (trackText (1, "Main", nullptr, "<FILTER type=\"sidechainProbe\" numIns=\"" + juce::String (c.numIns) + "\"/>"));
        auto* probe = track (0)->getPluginList().getFilters()[0];
        ASSERT_NE (probe, nullptr);
        probe->setupDefaultWires();
        EXPECT_EQ (wiresOf (*probe), c.expected);

        probe->setupDefaultWires();                 // a second time adds nothing
        EXPECT_EQ (wiresOf (*probe), c.expected);
    }
}

TEST_F (SidechainTest, TheSourceMenuNumbersEveryAudioTrackAndChoosesByItsText)
{
    // The clip's id, 1/9, is used at the end as an id that exists but belongs to no track.
    openTracks (trackText (1, "Drums", nullptr, "<CLIP type=\"midi\" start=\"0\" length=\"4\" mediaId=\"1/9\"/>")
                + trackText (2, "Bass", nullptr, "<FILTER type=\"sidechainProbe\" numIns=\"3\"/>")
                + trackText (3, "Keys", nullptr));
    auto* probe = track (1)->getPluginList().getFilters()[0];
    ASSERT_NE (probe, nullptr);
    auto& um = edit->getUndoManager();

    // The plug-in's own track is left out but keeps its number, so Keys is 3 and not 2. The flag
    // adds the entry that clears the source.
    EXPECT_EQ (probe->getSidechainSourceNames (true), (juce::StringArray { "<none>", "1. Drums", "3. Keys" }));
    EXPECT_EQ (probe->getSidechainSourceNames (false), (juce::StringArray { "1. Drums", "3. Keys" }));
    EXPECT_EQ (probe->getSidechainSourceName(), juce::String());

    um.beginNewTransaction();
    probe->setSidechainSourceByName ("3. Keys");
    EXPECT_EQ (probe->getSidechainSource(), track (2)->itemID);
    EXPECT_EQ (probe->getSidechainSourceName(), "Keys");
    // Choosing a source for a plug-in without wires also gives it the default ones, here those for
    // three inputs.
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 } }));

    // The same text again changes nothing.
    auto before = probe->state.createCopy();
    // A fresh transaction makes the action count below belong to this one call.
    um.beginNewTransaction();
    probe->setSidechainSourceByName ("3. Keys");
    EXPECT_EQ (um.getNumActionsInCurrentTransaction(), 0);
    EXPECT_TRUE (probe->state.isEquivalentTo (before));

    // Another track keeps the wires a plug-in already has.
    probe->getWireAt (3)->destChannel = 1;
    probe->setSidechainSourceByName ("1. Drums");
    EXPECT_EQ (probe->getSidechainSource(), track (0)->itemID);
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 1 } }));

    // The clearing entry, a number no track has, and a text that is only the beginning of a real
    // entry: the whole text has to match.
    for (auto text : { "<none>", "7. Nothing", "1. Drum" })
    {
        SCOPED_TRACE (text);
        // Sets a source first, so that each text has something to clear.
        probe->setSidechainSourceByName ("3. Keys");
        probe->setSidechainSourceByName (text);
        EXPECT_FALSE (probe->getSidechainSource().isValid()) << "a text naming no track clears the source";
        EXPECT_EQ (probe->countWires(), 4) << "and keeps the wires";
        EXPECT_EQ (probe->getSidechainSourceName(), juce::String());
    }

    // Everything since the second choice of "3. Keys" was one transaction.
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (probe->getSidechainSource(), track (2)->itemID);
    EXPECT_EQ (wiresOf (*probe), (WirePairs { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 } }));

    // Ids of something that is no track, or of nothing, name nothing.
    for (auto id : { "1/9", "1/77" })
    {
        SCOPED_TRACE (id);
        // Written straight into the state, without undo, to get ids the menu would not offer.
        probe->state.setProperty (fe::IDs::sidechainSourceID, id, nullptr);
        EXPECT_TRUE (probe->getSidechainSource().isValid());
        EXPECT_EQ (probe->getSidechainSourceName(), juce::String());
    }
}

TEST_F (SidechainTest, SettingTheSourceIdWritesOnlyAChangeAndTheEmptyIdLeavesNoTrace)
{
    openTracks (trackText (1, "Drums", nullptr)
                + trackText (2, "Bass", nullptr, "<FILTER type=\"sidechainProbe\" numIns=\"3\"/>"));
    auto* probe = track (1)->getPluginList().getFilters()[0];
    ASSERT_NE (probe, nullptr);
    auto& um = edit->getUndoManager();
    const auto drums = track (0)->itemID;

    struct Step { const char* name; fe::ProjectItemID id; bool writes; bool hasSourceAfter; };
    // The order matters, as each step starts from the state the one before it left. Setting the
    // value that is already there must not write, and clearing must remove the property instead of
    // storing an empty id.
    const Step steps[] =
    {
        { "empty id, never had a source", {},    false, false },
        { "a track",                      drums, true,  true  },
        { "the same track again",         drums, false, true  },
        { "empty id clears",              {},    true,  false },
        { "empty id again",               {},    false, false },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto before = probe->state.createCopy();
        um.beginNewTransaction();
        probe->setSidechainSourceID (step.id);

        // Checked in two ways: the undo manager has recorded an action, and the state differs from
        // the copy taken before the call.
        EXPECT_EQ (um.getNumActionsInCurrentTransaction() > 0, step.writes);
        EXPECT_EQ (! probe->state.isEquivalentTo (before), step.writes);
        EXPECT_EQ (probe->state.hasProperty (fe::IDs::sidechainSourceID), step.hasSourceAfter);
    }

    // The panel's trigger switch clears through it, and the clearing undoes.
    probe->setSidechainSourceID (drums);
    // Separates the clearing from the setting just above, so that undo restores the source instead
    // of removing both.
    um.beginNewTransaction();
    probe->setSidechainSourceID ({});
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (probe->getSidechainSource(), drums);
}

TEST_F (SidechainTest, OnlyAnAvailablePluginWithASourceGetsReceiveAndWrapperNodes)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        bool expectReceive;
    };

    // The id 1/2 is the Key track of the text below. The last case has a source as well, so only
    // being unavailable can keep the extra nodes away.
    const Case cases[] =
    {
        { "source",               "sidechainSourceID=\"1/2\"",                   true },
        { "no source",            "",                                            false },
        { "unavailable",          "sidechainSourceID=\"1/2\" unavailable=\"1\"", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openTracks (trackText (1, "Main", nullptr, "<FILTER type=\"sidechainProbe\" numIns=\"3\" " + juce::String (c.attributes) + "/>")
                    + trackText (2, "Key", nullptr));
        auto* probe = track (0)->getPluginList().getFilters()[0];
        ASSERT_NE (probe, nullptr);

        // No input node is passed; the interest here is in the nodes the plug-in puts around
        // itself.
        std::unique_ptr<fe::AudioNode> node (probe->createAudioNode (nullptr, false));
        auto* wrapper = dynamic_cast<fe::SidechainReceiveWrapperAudioNode*> (node.get());
        EXPECT_EQ (wrapper != nullptr, c.expectReceive);

        // With a source the order from the outside in is wrapper, filter node, receive node.
        // Without one the filter node itself is returned, so it is looked for in a different
        // place.
        auto* filterNode = dynamic_cast<fe::FilterAudioNode*> (wrapper != nullptr ? wrapper->getInput() : node.get());
        ASSERT_NE (filterNode, nullptr);
        EXPECT_EQ (dynamic_cast<fe::SidechainReceiveAudioNode*> (filterNode->getInput()) != nullptr, c.expectReceive);

        if (c.expectReceive)
        {
            fe::NodeProperties props;
            // The 3 comes from the plug-in's numIns. The chain itself has two channels, so the
            // receive node is where the buffer is widened.
            filterNode->getInput()->getNodeProperties (props);
            EXPECT_EQ (props.numberOfChannels, 3) << "the receive node reports the plug-in's inputs";
        }
    }
}

TEST_F (SidechainTest, TheReceiveNodeFindsExactlyOneSendOfItsSource)
{
    const fe::ProjectItemID key (1, 2), other (1, 3);
    // Plain pointers are kept for the comparisons, while the unique_ptrs below own the nodes.
    auto* first = new fe::SidechainSendAudioNode (nullptr, key);
    auto* second = new fe::SidechainSendAudioNode (nullptr, key);
    std::unique_ptr<fe::AudioNode> a (first), b (second), c (new fe::SidechainSendAudioNode (nullptr, other));

    EXPECT_EQ (fe::SidechainReceiveAudioNode::findSendNode ({ a.get(), c.get() }, key), first);
    // With two sends of the same track the choice would be ambiguous, so the search gives none
    // instead of the first. A send of another track does not count.
    EXPECT_EQ (fe::SidechainReceiveAudioNode::findSendNode ({ a.get(), b.get(), c.get() }, key), nullptr) << "two sends: none";
    EXPECT_EQ (fe::SidechainReceiveAudioNode::findSendNode ({ c.get() }, key), nullptr);
    EXPECT_EQ (fe::SidechainReceiveAudioNode::findSendNode ({}, key), nullptr);
}

//==============================================================================
TEST_F (SidechainTest, APluginHearsTheKeyTrackOnlyThroughItsWires)
{
    // 440 Hz on the plug-in's own track and 1 kHz on the key track, both at -6 dBFS.
    auto mainTone = makeTone ("main", { "sine", "440", "gain", "-6" });
    auto keyTone = makeTone ("key", { "sine", "1000", "gain", "-6" });
    const auto sourceDb = -6.0;
    // Skipping the first 1024 samples keeps the late start of the key out of the level readings.
    const size_t settled = 2 * blockSize;   // the send gives its first block late
    const double silent = -80.0;

    struct Case
    {
        const char* name;
        int numIns, numOuts;
        const char* fileWires;     // written into the file; empty: chosen from the menu
        // Two equal channels added together double the amplitude, which is 6.02 dB more; a single
        // channel stays at the source's level.
        double keyDb;              // in input 2: both key channels summed
        int ownChannelsAfter;      // of the chain's pair after the plug-in, still sounding
    };

    // The last case has nine wires, of which three are usable. Key channel 3 has no valid wire, so
    // input 2 gets one key channel and reads -6 dB. Were "two" or an absent srcChan taken as 0, or
    // 1.5 as 1, an own channel would be added twice and read about 6 dB too high.
    const Case cases[] =
    {
        { "three inputs, stereo out",      3, 2, "", sourceDb + 6.02, 2 },
        { "three inputs, mono out",        3, 1, "", sourceDb + 6.02, 1 },
        { "hand-edited wires outside every buffer are skipped", 3, 2,
          "<SIDECHAINCONNECTION srcChan=\"0\" dstChan=\"0\"/><SIDECHAINCONNECTION srcChan=\"1\" dstChan=\"1\"/>"
          "<SIDECHAINCONNECTION srcChan=\"2\" dstChan=\"2\"/>"
          "<SIDECHAINCONNECTION srcChan=\"40\" dstChan=\"2\"/><SIDECHAINCONNECTION srcChan=\"2\" dstChan=\"-1\"/>"
          "<SIDECHAINCONNECTION srcChan=\"two\" dstChan=\"0\"/><SIDECHAINCONNECTION srcChan=\"3\" dstChan=\"9\"/>"
          "<SIDECHAINCONNECTION dstChan=\"1\"/><SIDECHAINCONNECTION srcChan=\"1.5\" dstChan=\"0\"/>",
          sourceDb, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The hand-written wires come with a source id in the file. In the other cases the plug-in
        // opens without either and gets both from the menu choice below.
        const bool fromFile = juce::String (c.fileWires).isNotEmpty();
        const juce::String probeText ("<FILTER type=\"sidechainProbe\" numIns=\"" + juce::String (c.numIns)
                                      + "\" numOuts=\"" + juce::String (c.numOuts) + "\""
                                      + (fromFile ? juce::String (" sidechainSourceID=\"1/2\"><SIDECHAINCONNECTIONS>")
                                                      + c.fileWires + "</SIDECHAINCONNECTIONS></FILTER>"
                                                  : juce::String ("/>")));
        // A second probe with two inputs and two outputs follows, to record what the chain looks
        // like once the first has played.
        openTracks (trackText (1, "Main", mainTone, probeText + "<FILTER type=\"sidechainProbe\"/>")
                    + trackText (2, "Key", keyTone));

        auto* probe = dynamic_cast<SidechainProbeFilter*> (track (0)->getPluginList().getFilters()[0]);
        auto* after = dynamic_cast<SidechainProbeFilter*> (track (0)->getPluginList().getFilters()[1]);
        ASSERT_TRUE (probe != nullptr && after != nullptr);

        if (! fromFile)
            probe->setSidechainSourceByName ("2. Key");

        // The key track has to count as a source by now, as the chains are created once in
        // buildGraph and do not follow later changes.
        ASSERT_TRUE (track (1)->isSidechainSource());
        EXPECT_FALSE (track (0)->isSidechainSource());

        buildGraph();
        render (40);

        ASSERT_FALSE (probe->channelCounts.empty());
        // Comparing the number of matching entries with the size of the list covers every block,
        // the first included.
        EXPECT_EQ (std::count (probe->channelCounts.begin(), probe->channelCounts.end(), 3), (long) probe->channelCounts.size())
            << "every block reaches the plug-in widened to its three inputs";
        EXPECT_EQ (std::count (after->channelCounts.begin(), after->channelCounts.end(), 2), (long) after->channelCounts.size())
            << "the plug-in after it gets the chain's two channels back";
        ASSERT_EQ (probe->heard.size(), 3u);

        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE ("own channel " + juce::String (ch));
            EXPECT_NEAR (levelDb (probe->heard[(size_t) ch], settled, 440.0), sourceDb, 0.2);
            EXPECT_LT (levelDb (probe->heard[(size_t) ch], settled, 1000.0), silent);
        }

        EXPECT_NEAR (levelDb (probe->heard[2], settled, 1000.0), c.keyDb, 0.2) << "input 2 carries the key";
        EXPECT_LT (levelDb (probe->heard[2], settled, 440.0), silent) << "and nothing of the chain";

        ASSERT_EQ (after->heard.size(), 2u);

        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE ("after the plug-in, channel " + juce::String (ch));
            // With a mono output the plug-in gives back only channel 0, so channel 1 is expected
            // to be silent after it.
            const double expected440 = ch < c.ownChannelsAfter ? sourceDb : -240.0;
            // Both sides are limited to -100 dB from below. Silence would otherwise have to match
            // -240 within 0.2 dB, although any reading under -100 is quiet enough.
            EXPECT_NEAR (juce::jmax (-100.0, levelDb (after->heard[(size_t) ch], settled, 440.0)), juce::jmax (-100.0, expected440), 0.2);
            EXPECT_LT (levelDb (after->heard[(size_t) ch], settled, 1000.0), silent) << "the key never leaves the plug-in";
        }

        if (fromFile)
        {
            // The wires the playback skipped stay in the file as they were.
            ASSERT_TRUE (quietSave (*edit, true));
            auto saved = juce::parseXML (edit->getFile());
            ASSERT_NE (saved, nullptr);
            auto text = saved->toString();
            EXPECT_TRUE (text.contains ("srcChan=\"two\"")) << text;
            EXPECT_TRUE (text.contains ("srcChan=\"40\""));
            EXPECT_TRUE (text.contains ("dstChan=\"-1\""));
            // All nine wires are still listed: unusable ones are passed over during playback but
            // not removed from the plug-in.
            EXPECT_EQ (probe->countWires(), 9);
        }

        // Without the key's track the chain's own wires still play.
        edit->deleteTrack (track (1));
        ASSERT_EQ (collectAudioTracks (*edit).size(), 1);
        // Starts the recordings afresh, so that the key heard in the first render is not measured
        // again.
        probe->channelCounts.clear();
        probe->heard.clear();
        buildGraph();
        render (20);

        ASSERT_EQ (probe->heard.size(), 3u);
        EXPECT_NEAR (levelDb (probe->heard[0], settled, 440.0), sourceDb, 0.2);
        EXPECT_NEAR (levelDb (probe->heard[1], settled, 440.0), sourceDb, 0.2);
        // Measured from the very first sample, unlike the others: with no key there is no late
        // start to skip, and input 2 has to be silent throughout.
        EXPECT_LT (levelDb (probe->heard[2], 0, 1000.0), -200.0);
        EXPECT_EQ (*std::max_element (probe->heard[2].begin(), probe->heard[2].end()), 0.0f);
    }
}

TEST_F (SidechainTest, APluginWithoutInputsTakesNoWireIntoABufferItHasNot)
{
    auto mainTone = makeTone ("main", { "sine", "440", "gain", "-6" });
    auto keyTone = makeTone ("key", { "sine", "1000", "gain", "-6" });
    // The first probe has no inputs but the usual two outputs, so its buffer arrives with no
    // channels and is widened again for the probe after it.
    openTracks (trackText (1, "Main", mainTone, "<FILTER type=\"sidechainProbe\" numIns=\"0\"/><FILTER type=\"sidechainProbe\"/>")
                + trackText (2, "Key", keyTone));

    auto* probe = dynamic_cast<SidechainProbeFilter*> (track (0)->getPluginList().getFilters()[0]);
    auto* after = dynamic_cast<SidechainProbeFilter*> (track (0)->getPluginList().getFilters()[1]);
    ASSERT_TRUE (probe != nullptr && after != nullptr);
    probe->setSidechainSourceByName ("2. Key");
    // Makes sure there are wires to skip. All four destinations lie outside a buffer of zero
    // channels, so using any of them would go past its end.
    ASSERT_EQ (probe->countWires(), 4);           // 0->0 .. 3->3, into no channel at all

    buildGraph();
    render (10);

    ASSERT_FALSE (probe->channelCounts.empty());
    // A largest count of 0 means that every block came without channels; the check before it rules
    // out an empty list.
    EXPECT_EQ (*std::max_element (probe->channelCounts.begin(), probe->channelCounts.end()), 0);
    EXPECT_EQ (std::count (after->channelCounts.begin(), after->channelCounts.end(), 2), (long) after->channelCounts.size());
}

//==============================================================================
TEST_F (SidechainTest, TheKeyTracksLevelDrivesTheCompressorsGainReduction)
{
    // A steady tone to compress and a key whose |x| is constant (a square), so that the settled
    // gain is the compressor's static curve at the key's level: input 2 gets both key channels,
    // a level of 2k, and above the threshold T the gain is ((2k - T) * 0.5 + T) / 2k.
    auto mainTone = makeTone ("main", { "sine", "440", "gain", "-12" });
    // The RMS of a sine is its amplitude divided by the square root of 2: 0.2512 / 1.4142 =
    // 0.1776. The measured output is divided by this to get the gain.
    const double mainRms = std::pow (10.0, -12.0 / 20.0) / std::sqrt (2.0);
    // Has to agree with the threshold a compressor starts with, since the FILTER text below sets
    // none.
    const double T = 0.5011872;

    struct Case
    {
        const char* name;
        bool trigger;
        double keyDb;            // of each key channel
        double expectedGain;
    };

    // At -6 dB the level is 2 * 0.5012 = 1.0024 and the gain (0.2506 + 0.5012) / 1.0024 = 0.75. At
    // -1 dB the level is 1.7825 and the gain 0.641. At -26 dB the level of 0.1 is under T, so the
    // gain stays 1.
    auto curve = [T] (double keyDb)
    {
        const auto level = 2.0 * std::pow (10.0, keyDb / 20.0);
        return level > T ? ((level - T) * 0.5 + T) / level : 1.0;
    };

    const Case cases[] =
    {
        { "trigger on, key at -6 dB",           true,  -6.0,  curve (-6.0) },
        { "trigger on, key at -1 dB",           true,  -1.0,  curve (-1.0) },
        { "trigger on, key below the threshold", true, -26.0, 1.0 },
        { "trigger off, loud key",              false, -1.0,  1.0 },
    };

    // 0.641 against 0.75 - 0.05: the two gains lie much further apart than the tolerance of 0.004,
    // so a compressor that ignores the key's level cannot pass both cases.
    ASSERT_LT (curve (-1.0), curve (-6.0) - 0.05);   // the cases tell the levels apart

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The position of the case in the array goes into the name, giving key0 to key3, so that
        // no case plays the file of an earlier one.
        auto keyTone = makeTone ("key" + juce::String ((int) (&c - cases)), { "square", "100", "gain", juce::String (c.keyDb) });
        openTracks (trackText (1, "Main", mainTone, "<FILTER type=\"compressor\" sidechainTrigger=\""
                                                      + juce::String (c.trigger ? 1 : 0) + "\"/>")
                    + trackText (2, "Key", keyTone));

        auto* comp = dynamic_cast<fe::CompressorFilter*> (track (0)->getPluginList().getFilters()[0]);
        ASSERT_NE (comp, nullptr);
        // Done with the trigger off too, so that the last case differs from the second only in the
        // switch and shows that a wired key alone has no effect.
        comp->setSidechainSourceByName ("2. Key");
        ASSERT_EQ (comp->countWires(), 4);

        buildGraph();
        // 240 blocks are 122880 samples, which stays inside the 3 s of both tones; a longer render
        // would take in silence after their end and lower the RMS.
        render (240);   // 2.8 s: settled after the first 1.5 s

        // Sample 66150. The part before it, where the gain is still moving towards its final
        // value, is left out of the mean.
        const int from = (int) (1.5 * rate);
        const double gain = rms (outputs[0], 0, from) / mainRms;
        EXPECT_NEAR (gain, c.expectedGain, 0.004);
        // The same gain has to apply to both channels, otherwise the stereo image would shift with
        // the key.
        EXPECT_NEAR (rms (outputs[0], 1, from) / mainRms, c.expectedGain, 0.004);
    }
}

} // namespace fervaline_test
