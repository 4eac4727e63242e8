/*
 * Checks a plug-in that mixes input channels into two outputs along wires, which are CONNECTION
 * children of its state with a source, a destination and a gain. makeBay makes a bay from given
 * wires or as a new one; run sends one block of constant levels through it and returns a sample of
 * both outputs, so the expected values are plain sums. The tests cover a table of wirings, then
 * wires added, removed and undone on a live bay, and last the channel names a bay takes from its
 * neighbours on a track.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_PatchBayFilter.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/utilities/fervaline_ChannelRoom.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"

using fervaline_engine::PatchBayFilter;
namespace fxids = fervaline_engine::IDs;
namespace fe = fervaline_engine;

class PatchBayFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    static constexpr int blockSize = 32;

    /** A bay made as the menu makes one (with its two default wires), or over the given wires. */
    juce::ReferenceCountedObjectPtr<PatchBayFilter> makeBay (const juce::StringArray& connections = {}, bool isNew = false)
    {
        juce::ValueTree v (fxids::FILTER);
        v.setProperty (fxids::type, "patchbay", nullptr);

        // The wires go into the node before the bay is created from it, so these cases test
        // loading from a tree and not addWire.
        for (auto& c : connections)
            v.appendChild (juce::ValueTree::fromXml (c), nullptr);

        // A new bay ignores the node built above and gets its two default wires. The node route
        // adds none of its own, which is what the silent case without wires relies on.
        auto f = isNew ? manager().createNewFilter (*edit, "patchbay", {}) : manager().createFilter (*edit, v);
        return dynamic_cast<PatchBayFilter*> (f.get());
    }

    // Channels count from 0 and are written unchecked, so the table can ask for -1 or 9.
    static juce::String wire (int src, int dst, double gainDb)
    {
        return "<CONNECTION srcChan=\"" + juce::String (src) + "\" dstChan=\"" + juce::String (dst)
                + "\" gainDb=\"" + juce::String (gainDb) + "\"/>";
    }

    /** One block of inputs 0.5, 0.25 (and 0.125 on a third) through the bay, with room to
        change the channel count as a chain gives it; the two outputs at sample 5. */
    static std::pair<float, float> run (PatchBayFilter& bay, int inputs)
    {
        // Three channels cover the widest input. The bay has to turn one or three channels into
        // two, so it needs this spare room, and the results are read from the view and not from
        // outside, which keeps its input count.
        fe::ChannelRoom room;
        room.prepare (3, blockSize);
        juce::AudioBuffer<float> outside (inputs, blockSize);
        const float levels[] = { 0.5f, 0.25f, 0.125f };

        // The levels are different powers of two, so a sum shows which inputs are in it, 0.75
        // being the first two, and stays exact in float for the equality checks at 0 dB.
        for (int c = 0; c < inputs; ++c)
            juce::FloatVectorOperations::fill (outside.getWritePointer (c), levels[c], blockSize);

        auto& view = room.referTo (outside, 0, blockSize);
        fe::NodeRenderContext rc;
        rc.destBuffer = &view;
        rc.bufferNumSamples = blockSize;
        rc.channelRoom = &room;
        bay.applyToBuffer (rc);

        EXPECT_EQ (view.getNumChannels(), 2);
        // The check above does not stop the test, so this guard avoids reading a second channel
        // that is not there; -1 cannot come from these positive levels.
        return { view.getSample (0, 5), view.getNumChannels() > 1 ? view.getSample (1, 5) : -1.0f };
    }
};

TEST_F (PatchBayFilterTest, WiresAddScaledInputsIntoExactlyTwoOutputs)
{
    // About 0.501, so input 0 at 0.5 arrives as roughly 0.2506.
    const float half = fe::decibelsToGain (-6.0f);

    struct Case { const char* name; juce::StringArray wires; int inputs; float left, right; };
    // With mono input the wire from 1 has no source and left stays silent, while the wire from 0
    // gives 0.5 on the right. In the three-input case the channel is dropped but not its sound:
    // the wire from 2 still brings 0.125 to the right.
    const Case cases[] = {
        { "0 to 1 at -6 dB",          { wire (0, 1, -6.0) },                      2, 0.0f,          0.5f * half },
        { "two into one sum",         { wire (0, 0, 0.0), wire (1, 0, 0.0) },     2, 0.75f,         0.0f },
        { "destination 2 ignored",    { wire (0, 2, 0.0), wire (1, 1, 0.0) },     2, 0.0f,          0.25f },
        { "mono input, wire from 1",  { wire (1, 0, 0.0), wire (0, 1, 0.0) },     1, 0.0f,          0.5f },
        { "third input dropped",      { wire (0, 0, 0.0), wire (2, 1, 0.0) },     3, 0.5f,          0.125f },
        { "channels out of range",    { wire (-1, 0, 0.0), wire (9, 1, 0.0) },    2, 0.0f,          0.0f },
        { "no wires: silence",        {},                                         2, 0.0f,          0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bay = makeBay (c.wires);
        ASSERT_NE (bay, nullptr) << "\"patchbay\" must be registered";
        auto [left, right] = run (*bay, c.inputs);
        EXPECT_NEAR (left, c.left, 1.0e-6f);
        EXPECT_NEAR (right, c.right, 1.0e-6f);
    }
}

TEST_F (PatchBayFilterTest, ANewBayPassesStereoAndWiresFollowTheTreeWithUndo)
{
    auto bay = makeBay ({}, true);
    ASSERT_EQ (bay->getNumWires(), 2);
    auto [left, right] = run (*bay, 2);
    EXPECT_EQ (left, 0.5f);
    EXPECT_EQ (right, 0.25f);

    // An existing pair comes back as it is, its gain untouched.
    auto* existing = bay->getWire (1);
    EXPECT_EQ (bay->addWire (1, 1, -12.0f, &edit->getUndoManager()), existing);
    EXPECT_EQ (existing->gainDb.get(), 0.0f);
    EXPECT_EQ (bay->getNumWires(), 2);

    // The added wire and the removed one get separate transactions, so each of the two undo()
    // calls below takes back one of them.
    edit->getUndoManager().beginNewTransaction();
    auto* added = bay->addWire (0, 1, 0.0f, &edit->getUndoManager());
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (bay->getNumWires(), 3);
    // The right output now sums input 1 at 0.25 and input 0 at 0.5.
    EXPECT_EQ (run (*bay, 2).second, 0.75f);

    edit->getUndoManager().beginNewTransaction();
    // The arguments are source and destination, not an index. What is left is 1 to 1 and 0 to 1,
    // so nothing feeds the left output.
    bay->removeWire (0, 0);
    EXPECT_EQ (run (*bay, 2).first, 0.0f);

    // The first undo brings back the wire from 0 to 0, the second removes the one from 0 to 1.
    edit->getUndoManager().undo();
    edit->getUndoManager().undo();
    EXPECT_EQ (bay->getNumWires(), 2);
    EXPECT_EQ (run (*bay, 2), std::make_pair (0.5f, 0.25f));

    // A gain changed in the tree is heard in the next block.
    bay->getWire (0)->state.setProperty (fxids::gainDb, -6.0, nullptr);
    // The left output drops only if wire 0 is the one from 0 to 0 again, so undo also has to
    // restore it at its old place in the order.
    EXPECT_NEAR (run (*bay, 2).first, 0.5f * fe::decibelsToGain (-6.0f), 1.0e-6f);
    EXPECT_EQ (bay->getWire (5), nullptr);
}

TEST_F (PatchBayFilterTest, ChannelNamesComeFromTheNeighboursWithoutAskingInCircles)
{
    auto loaded = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"patchbay\"/><FILTER type=\"patchbay\"/>"
                            "<FILTER type=\"compressor\"/></TRACK></EDIT>");
    // The order follows the FILTER nodes: the two bays at 0 and 1, the compressor at 2. The raw
    // pointers below need loaded to stay alive.
    auto filters = collectAudioTracks (*loaded)[0]->getPluginList().getFilters();
    ASSERT_EQ (filters.size(), 3);
    auto* first = dynamic_cast<PatchBayFilter*> (filters[0]);
    auto* second = dynamic_cast<PatchBayFilter*> (filters[1]);
    ASSERT_TRUE (first != nullptr && second != nullptr);

    juce::StringArray ins, outs, compressorIns;
    // The compressor's own answer serves as the expected value, so the test does not depend on how
    // it names its inputs. A null argument marks the list that is not wanted.
    filters[2]->getChannelNames (&compressorIns, nullptr);

    // Nothing before the first bay: "Left", "Right". After the second comes the compressor,
    // whose inputs name the second bay's outputs.
    first->getChannelNames (&ins, nullptr);
    EXPECT_EQ (ins, juce::StringArray ({ "Left", "Right" }));
    second->getChannelNames (nullptr, &outs);
    EXPECT_EQ (outs, compressorIns);

    // The bays ask each other: the one asked back answers "Left", "Right" instead of asking again.
    juce::StringArray between;
    first->getChannelNames (nullptr, &between);
    EXPECT_EQ (between, juce::StringArray ({ "Left", "Right" }));
}
