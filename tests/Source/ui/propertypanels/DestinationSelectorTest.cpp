/*
 * Checks how DestinationSelector routes the channels of a step clip to plug-ins on the same track,
 * and what it leaves alone. The fixture loads a small edit from XML, and route() then finds the
 * candidates and applies one of them without opening a menu. The tests read the result back from
 * the live model: the track's plug-in chain, the rack's connections and positions, the patch bay's
 * mappings and the clip's MIDI channels. Each test has to call open() first, because the other
 * helpers look things up in the loaded edit.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/propertypanels/DestinationSelector.h"

#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_MidiPatchBayFilter.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterConnection.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** A track holding a step clip of four channels (all on MIDI channel 10) and the plug-ins given. */
class DestinationSelectorTest  : public WindowTest
{
protected:
    AudioTrack& open (const juce::String& filters)
    {
        openEditFromXml ("<EDIT><TRACK name=\"Drums\" mediaId=\"1234/100\">"
                         "<CLIP type=\"sequencer\" name=\"S\" start=\"0\" length=\"2\" mediaId=\"1234/b01\">"
                         "<CHANNELS><CHANNEL/><CHANNEL/><CHANNEL/><CHANNEL/></CHANNELS></CLIP>"
                         + filters + "</TRACK></EDIT>");
        return drums();
    }

    // Searches the edit afresh on each call, so no track pointer is held across a routing or an
    // undo. It throws when nothing matches, since a reference return has no empty value.
    AudioTrack& drums() const
    {
        for (auto* t : edit->getClipTracks())
            if (auto* a = dynamic_cast<AudioTrack*> (t); a != nullptr && a->getName() == "Drums")
                return *a;

        throw std::runtime_error ("no track");
    }

    StepClip& clip() const
    {
        return dynamic_cast<StepClip&> (*drums().getClips().getFirst());
    }

    StepClip::Channel& channel (int index) const    { return *clip().getChannels()[index]; }

    juce::Array<AudioFilter*> chain (AudioTrack& track) const   { return track.getPluginList().getFilters(); }

    // True only when one connection matches both ends and both pins. The tests pass a default
    // ProjectItemID for the rack itself, so it stands for the rack's input as a source and its
    // output as a destination.
    static bool connected (RackFilterType& rack, ProjectItemID from, int fromPin, ProjectItemID to, int toPin)
    {
        for (auto* c : rack.getConnections())
            if (c->src.get() == from && c->srcPin.get() == fromPin && c->dst.get() == to && c->dstPin.get() == toPin)
                return true;

        return false;
    }

    static juce::Array<MidiPatchBayFilter*> patchBaysIn (RackFilterType& rack)
    {
        juce::Array<MidiPatchBayFilter*> bays;

        for (auto* f : rack.getFilters())
            if (auto* b = dynamic_cast<MidiPatchBayFilter*> (f))
                bays.add (b);

        return bays;
    }

    // Takes zero-based channel indices and needs at least one, because the candidates are looked
    // up from the first channel.
    void route (std::initializer_list<int> channels, AudioFilter* target)
    {
        juce::Array<StepClip::Channel*> selected;

        for (auto c : channels)
            selected.add (&channel (c));

        const auto candidates = DestinationSelector::findCandidates (*selected.getFirst());
        auto index = candidates.direct.indexOf (target);

        // A candidate's index counts through the direct plug-ins first and then those in racks.
        // With one direct plug-in, the first plug-in in a rack has index 1.
        if (index < 0 && candidates.inRacks.contains (target))
            index = candidates.direct.size() + candidates.inRacks.indexOf (target);

        // This assertion only leaves route(); the calling test carries on, so its own checks must
        // still show that the routing happened.
        ASSERT_GE (index, 0) << "not a candidate";
        DestinationSelector::routeToCandidate (selected, candidates, index);
    }
};

//==============================================================================
TEST_F (DestinationSelectorTest, AnInstrumentIsWrappedInARackBehindOnePatchBayThatTheChannelsShare)
{
    auto& track = open ("<FILTER type=\"compressor\"/><FILTER type=\"sampler\"/><FILTER type=\"sampler\"/>");
    ASSERT_EQ (chain (track).size(), 3);
    auto* sampler = chain (track)[1];
    auto* second = chain (track)[2];

    // The menu offers the two samplers, not the compressor.
    const auto before = DestinationSelector::findCandidates (channel (0));
    EXPECT_EQ (before.direct, (juce::Array<AudioFilter*> { sampler, second }));
    EXPECT_TRUE (before.inRacks.isEmpty());

    route ({ 0 }, sampler);

    // A rack stands where the sampler stood, holding it behind a patch bay at x 0.1.
    ASSERT_EQ (chain (track).size(), 3);
    auto* rackFilter = dynamic_cast<RackFilter*> (chain (track)[1]);
    ASSERT_NE (rackFilter, nullptr);
    auto& rack = *rackFilter->getRackType();
    EXPECT_TRUE (rack.getFilters().contains (sampler));

    auto bays = patchBaysIn (rack);
    ASSERT_EQ (bays.size(), 1);
    auto* bay = bays[0];
    EXPECT_FLOAT_EQ (rack.getFilterPosition (bay).x, 0.1f);
    EXPECT_TRUE (connected (rack, {}, 0, bay->getID(), 0));
    EXPECT_TRUE (connected (rack, bay->getID(), 0, sampler->getID(), 0));
    // The straight MIDI link must be gone, otherwise the sampler would also get the notes that
    // bypass the patch bay.
    EXPECT_FALSE (connected (rack, {}, 0, sampler->getID(), 0));

    // All four channels start on 10, so 1 is the lowest free number. The patch bay turns 1 back
    // into 10, and the sampler still receives the channel used before the routing.
    EXPECT_EQ (channel (0).channel.get(), 1);
    auto map = bay->getChannelMappings();
    EXPECT_EQ (map[1], 10);
    EXPECT_EQ (map[10], 0);

    // The sampler is now offered inside the rack; a second channel shares the patch bay.
    route ({ 1 }, sampler);
    EXPECT_EQ (patchBaysIn (rack).size(), 1);
    EXPECT_EQ (channel (1).channel.get(), 1);

    // The second sampler, still on the track, moves into that rack below the first one.
    route ({ 2 }, second);
    // The chain shrinks from three to two: the compressor and the rack that now holds both
    // samplers.
    ASSERT_EQ (chain (track).size(), 2);
    ASSERT_TRUE (rack.getFilters().contains (second));
    const auto first = rack.getFilterPosition (sampler);
    EXPECT_FLOAT_EQ (first.x, 0.5f);
    EXPECT_FLOAT_EQ (rack.getFilterPosition (second).x, 0.5f);
    EXPECT_NEAR (rack.getFilterPosition (second).y, first.y + 0.1f, 1.0e-5f);

    // Pins 1 and 2 run from the rack's input through the second sampler to its output, while pin 0
    // is the one that passes through a patch bay.
    for (int pin : { 1, 2 })
    {
        SCOPED_TRACE (pin);
        EXPECT_TRUE (connected (rack, {}, pin, second->getID(), pin));
        EXPECT_TRUE (connected (rack, second->getID(), pin, {}, pin));
    }

    // Each target has its own patch bay. The third channel gets 2, because the first two channels
    // share 1 and the others were still on 10.
    EXPECT_EQ (patchBaysIn (rack).size(), 2);
    EXPECT_EQ (channel (2).channel.get(), 2);
    EXPECT_EQ (channel (3).channel.get(), 10) << "control: a channel not routed keeps its own";
}

TEST_F (DestinationSelectorTest, ARoutingIsOneUndoStep)
{
    auto& track = open ("<FILTER type=\"sampler\"/>");
    auto* sampler = chain (track)[0];
    channel (3).channel = 5;
    // Starting a new transaction here keeps the change to 5 apart from the routing, so a single
    // undo() must reverse the rack, the move and the channel number together, and nothing earlier.
    edit->getUndoManager().beginNewTransaction();

    route ({ 0 }, sampler);
    ASSERT_NE (dynamic_cast<RackFilter*> (chain (track)[0]), nullptr);
    ASSERT_EQ (channel (0).channel.get(), 1);

    edit->getUndoManager().undo();
    ASSERT_EQ (chain (track).size(), 1);
    // Compares pointers: undo has to bring back the same plug-in object, not an equal copy.
    EXPECT_EQ (chain (track)[0], sampler);
    EXPECT_EQ (channel (0).channel.get(), 10);
    EXPECT_EQ (channel (3).channel.get(), 5) << "the change made before stays";
}

TEST_F (DestinationSelectorTest, FreeMidiChannelsAndAnEmptyMenu)
{
    open ({});

    struct Case { std::vector<int> channels; int expected; };
    // The channel's own number counts as taken: with 1, 2, 3 and 10 in use the answer is 4,
    // although the channel asked about is itself on 1. The -1 in the third case takes up no
    // number, so 1 is still free there.
    const Case cases[] = {
        { { 10, 10, 10, 10 }, 1 },
        { { 1, 2, 3, 10 }, 4 },
        { { 2, 10, -1, 10 }, 1 },
        { { 1, 2, 3, 4 }, 5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected);

        for (int i = 0; i < 4; ++i)
            channel (i).channel = c.channels[(size_t) i];

        EXPECT_EQ (DestinationSelector::findFreeMidiChannel (channel (0)), c.expected);
    }

    // Sixteen channels on 1 .. 16: the channel keeps its own.
    while (clip().getChannels().size() < 16)
        clip().insertNewChannel (-1);

    for (int i = 0; i < 16; ++i)
        channel (i).channel = i + 1;

    // Index 6 was set to 7 by the loop above, and with no number free that is what comes back.
    EXPECT_EQ (DestinationSelector::findFreeMidiChannel (channel (6)), 7);

    // No plug-ins: only the disabled item, which cannot be chosen.
    services.addAnswer (1);
    DestinationSelector::showDestinationMenu ({ &channel (0) });
    const auto menu = services.getLastMenu().describe();
    EXPECT_TRUE (menu.contains ("No plugins on track")) << menu;
    // The 1 comes from the loop that numbered the channels, so this shows that the queued answer
    // changed nothing.
    EXPECT_EQ (channel (0).channel.get(), 1);
    EXPECT_TRUE (edit->getRackList().getTypes().isEmpty());
}

} // namespace fervaline_test
