/*
 * Puts presets into an Edit by three routes and checks the plug-in chains, rack types and ids that
 * result. Drops go through an OutputConnectorComponent made for one place in a track's chain,
 * whole-track presets through TrackPresets, and chooser picks through the FilterManager with a
 * maker function the test installs. Edits and dropped presets are built from XML, and results are
 * read back with filterTypesOf and rackOf. The FilterManager is one shared instance, so the tests
 * that change it clear their changes before they end.
 */
#include "EditWindowTestFixture.h"
#include "projects/TrackPresets.h"
#include "ui/edit/OutputConnectorComponent.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

using namespace fervaline_engine;

namespace
{
    juce::DragAndDropTarget::SourceDetails presetDrag (const juce::ValueTree& preset)
    {
        // The var holds a reference to the wrapped tree and frees it with the last copy of the
        // details. There is no source component, so a target has only this description to go by.
        return { juce::var (new ReferenceCountedValueTree (preset)), nullptr, {} };
    }

    // Keeps the order of the chain, so comparing the result checks where each plug-in sits as well
    // as that it is there.
    juce::StringArray filterTypesOf (const AudioTrack& t)
    {
        juce::StringArray s;

        for (auto* f : t.getPluginList().getFilters())
            s.add (f->getPluginType());

        return s;
    }

    // The xml may be several elements side by side, as chain returns them; the PRESET element
    // gives them the single root that parsing needs.
    juce::ValueTree presetOf (const juce::String& xml)
    {
        return juce::ValueTree::fromXml ("<PRESET name=\"p\">" + xml + "</PRESET>");
    }

    /** A rack of an equaliser and a compressor wired in series, as a rack preset holds it. */
    const char* const wiredRack =
        "<RACKFILTER id=\"1a2b\" name=\"Wired\">"
          "<INPUT name=\"midi input\"/><INPUT name=\"left\"/><INPUT name=\"right\"/>"
          "<OUTPUT name=\"midi output\"/><OUTPUT name=\"left\"/><OUTPUT name=\"right\"/>"
          "<FILTERINSTANCE x=\"0.3\" y=\"0.5\"><FILTER type=\"4bandEq\" id=\"0/10\"/></FILTERINSTANCE>"
          "<FILTERINSTANCE x=\"0.6\" y=\"0.5\"><FILTER type=\"compressor\" id=\"0/20\"/></FILTERINSTANCE>"
          "<FILTERCONNECTION src=\"\" srcPin=\"1\" dst=\"0/10\" dstPin=\"1\"/>"
          "<FILTERCONNECTION src=\"0/10\" srcPin=\"1\" dst=\"0/20\" dstPin=\"1\"/>"
          "<FILTERCONNECTION src=\"0/20\" srcPin=\"1\" dst=\"\" dstPin=\"1\"/>"
        "</RACKFILTER>";

    /** The rack type a rack plug-in plays, or null. */
    RackFilterType* rackOf (AudioFilter* f)
    {
        // A null filter and one that is not a rack both end as null, so callers can pass a lookup
        // straight in and assert once on the result.
        auto* r = dynamic_cast<RackFilter*> (f);
        return r != nullptr ? r->getRackType() : nullptr;
    }
}

class PresetDropTest  : public fervaline_test::EditWindowTest
{
protected:
    AudioTrack& trackNamed (const juce::String& name) const
    {
        for (auto* t : collectAudioTracks (*edit))
            if (t->getName() == name)
                return *t;

        // A reference has to be returned, so after recording the failure the first track stands in
        // and the test runs on. This needs an Edit with at least one audio track.
        ADD_FAILURE() << "no track " << name;
        return *collectAudioTracks (*edit)[0];
    }

    // Numbers the filters upwards from firstID: delay and chorus with 60 become ids 0/60 and 0/61.
    // Chains within one Edit need starting numbers far enough apart not to overlap.
    static juce::String chain (const juce::StringArray& types, int firstID)
    {
        juce::String s;

        for (int i = 0; i < types.size(); ++i)
            s << "<FILTER type=\"" << types[i] << "\" id=\"0/" << juce::String (firstID + i) << "\"/>";

        return s;
    }
};

//==============================================================================
// What a preset dropped on a track's first connector puts in front of the chain: a plug-in
// preset's plug-ins and a track preset's, in the preset's order and with ids of their own; one
// rack plug-in for a rack preset, its rack a new rack type of the Edit. Other kinds are refused.
TEST_F (PresetDropTest, APresetDroppedOnAChainPutsItsPluginsFirstInItsOrder)
{
    struct Case
    {
        const char* name;
        juce::String content;
        // The whole chain after the drop, including the compressor and level the track starts
        // with.
        juce::StringArray expected;
        int newRacks;
    };

    const Case cases[] = {
        { "three plug-ins", chain ({ "4bandEq", "delay", "reverb" }, 50), { "4bandEq", "delay", "reverb", "compressor", "level" }, 0 },
        { "a track's", "<TRACK name=\"t\">" + chain ({ "delay", "chorus" }, 60) + "<CLIP type=\"wave\"/></TRACK>",
          { "delay", "chorus", "compressor", "level" }, 0 },
        { "a rack", wiredRack, { "rack", "compressor", "level" }, 1 },
        { "a clip", "<CLIP type=\"wave\" name=\"c\"/>", { "compressor", "level" }, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Opened anew for each case, so plug-ins and racks from the case before cannot count
        // towards this one; the track is looked up after that for the same reason.
        open ("<EDIT>" + track ("a", chain ({ "compressor", "level" }, 1), "height=\"60\"") + "</EDIT>");
        auto& a = trackNamed ("a");
        const auto preset = presetOf (c.content);
        // The last argument is the place in the chain: 0 lies in front of the compressor.
        OutputConnectorComponent first (*edit, a, 0);

        // The chain starts with two plug-ins, so a longer expected list marks a preset that must
        // be accepted. For the clip the list stays at two: the connector must refuse it, and no
        // drop is sent.
        const bool isPluginsKind = c.expected.size() > 2;
        ASSERT_EQ (first.isInterestedInDragSource (presetDrag (preset)), isPluginsKind);

        if (isPluginsKind)
        {
            first.itemDragEnter (presetDrag (preset));
            first.itemDropped (presetDrag (preset));
        }

        EXPECT_EQ (filterTypesOf (a), c.expected);
        EXPECT_EQ (edit->getRackList().size(), c.newRacks);

        juce::StringArray ids;

        for (auto* f : a.getPluginList().getFilters())
            ids.add (f->getID().toString());

        // Spans the ids given in the cases above, 0/50 to 0/52 and 0/60 to 0/61. The track's own
        // plug-ins are 0/1 and 0/2, so a match could only come from the preset.
        for (int i = 50; i < 62; ++i)
            EXPECT_FALSE (ids.contains ("0/" + juce::String (i))) << "the preset's own ids stay in the preset";

        if (c.newRacks > 0)
        {
            auto* rack = rackOf (a.getPluginList().getFilters()[0]);
            ASSERT_NE (rack, nullptr);
            // Compares pointers: the plug-in must play the very rack type the Edit lists, not a
            // copy of it.
            EXPECT_EQ (rack, edit->getRackList().getRackType (0).get());
            EXPECT_EQ (rack->name.get(), "Wired");
            EXPECT_EQ (rack->getFilters().size(), 2);
            // The preset's wires name its plug-ins as 0/10 and 0/20, and all three must still be
            // there in the new rack.
            EXPECT_EQ (rack->getConnections().size(), 3) << "every wire follows its plug-ins";
        }
    }
}

// The same rack preset dropped twice gives two rack types with ids of their own, neither the
// preset's; the empty end connector of a chain takes a drop as well.
TEST_F (PresetDropTest, ARackPresetDroppedTwiceMakesTwoRackTypes)
{
    open ("<EDIT>" + track ("a", {}, "height=\"60\"") + "</EDIT>");
    auto& a = trackNamed ("a");
    const auto preset = presetOf (wiredRack);

    for (int i = 0; i < 2; ++i)
    {
        // The place is read again each round: 0 while the chain is empty, then 1 once the first
        // rack is in, so the second rack goes in behind it.
        OutputConnectorComponent end (*edit, a, a.getPluginList().size());
        end.itemDragEnter (presetDrag (preset));
        end.itemDropped (presetDrag (preset));
    }

    ASSERT_EQ (edit->getRackList().size(), 2);
    auto* first = rackOf (a.getPluginList().getFilters()[0]);
    auto* second = rackOf (a.getPluginList().getFilters()[1]);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_NE (first->rackID, second->rackID);
    // The preset writes its rack id as the text 1a2b; this is the same id as a hexadecimal number.
    EXPECT_NE (first->rackID, 0x1a2b);
    EXPECT_NE (second->rackID, 0x1a2b);
}

//==============================================================================
// A whole-track preset saved from a track with a rack, applied twice to another track: each
// time a new rack type with a fresh id and every wire, the rack plug-in naming it, one volume
// and one level meter; the frozen track the target feeds is unfrozen, another stays frozen.
TEST_F (PresetDropTest, AWholeTrackPresetWithARackAppliedTwiceGivesFreshRacksEachTime)
{
    open ("<EDIT>" + track ("source", chain ({ "4bandEq", "compressor", "volume", "level" }, 1), "height=\"60\"")
                   + track ("target", chain ({ "delay", "volume", "level" }, 20), "height=\"60\"")
                   + track ("bus", {}, "height=\"60\"") + track ("other", {}, "height=\"60\"") + "</EDIT>");
    auto& source = trackNamed ("source");
    auto& target = trackNamed ("target");
    auto& bus = trackNamed ("bus");
    auto& other = trackNamed ("other");

    // Holds a reference to both plug-ins, so they stay alive while they move from the chain into
    // the rack.
    juce::ReferenceCountedArray<AudioFilter> pair;
    pair.add (source.getPluginList().getFilters()[0]);
    pair.add (source.getPluginList().getFilters()[1]);
    auto original = RackFilterType::createWrapperRack (pair, *edit);
    // The rack plug-in goes in at the front, where the wrapped pair was. The check below shows
    // that the pair has left the chain and is now reached only through the rack.
    source.getPluginList().insertFilter (RackFilter::createStateFor (original.get()), 0);
    ASSERT_EQ (filterTypesOf (source), juce::StringArray ({ "rack", "volume", "level" }));
    const int originalWires = original->getConnections().size();
    // Makes the later comparison of wire counts worth something: with no wires in the original, a
    // copy that lost them would pass too.
    ASSERT_GT (originalWires, 2);

    auto saved = TrackPresets::createTrackPreset (source, TrackPresets::wholeTrackID);
    ASSERT_TRUE (saved.preset.isValid());

    // Routing comes before freezing, so that applying the preset is the only change made after the
    // freeze, and the only thing that can end it.
    target.getOutput().setOutputToTrack (&bus);
    ASSERT_EQ (target.getOutput().getDestinationTrack(), &bus);
    bus.setFrozen (true, Track::groupFreeze);
    other.setFrozen (true, Track::groupFreeze);
    ASSERT_TRUE (bus.isFrozen (Track::groupFreeze));

    // Starts with the original's id and gains one each round, so the second rack is compared with
    // the first round's as well.
    juce::Array<int> rackIDs { original->rackID };

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        TrackPresets::applyPreset (saved.preset, target, 1);

        // The target began as delay, volume, level. The delay is replaced rather than kept behind
        // the rack, and in round two the new rack takes the place of the first.
        EXPECT_EQ (filterTypesOf (target), juce::StringArray ({ "rack", "volume", "level" }));
        auto* rack = rackOf (target.getPluginList().getFilters()[0]);
        ASSERT_NE (rack, nullptr);
        EXPECT_FALSE (rackIDs.contains (rack->rackID)) << "a fresh rack each time";
        rackIDs.add (rack->rackID);
        // Counts the original too: 2 after the first round and 3 after the second. The first
        // round's rack type stays listed although its plug-in has left the chain.
        EXPECT_EQ (edit->getRackList().size(), round + 2);
        EXPECT_EQ (rack->getFilters().size(), 2);
        EXPECT_EQ (rack->getConnections().size(), originalWires);

        // An end with an invalid id names no plug-in and is let through. Any other end must be
        // found in this same rack, so a wire still naming a plug-in of the original fails here.
        for (auto* wire : rack->getConnections())
            for (auto end : { wire->src.get(), wire->dst.get() })
                EXPECT_TRUE (end.isInvalid() || rack->findFilterForID (end) != nullptr) << "wired to its own plug-ins";

        for (auto* f : rack->getFilters())
            EXPECT_EQ (original->findFilterForID (f->getID()), nullptr);
    }

    EXPECT_FALSE (bus.isFrozen (Track::groupFreeze)) << "the freeze of the track fed went out of date";
    EXPECT_TRUE (other.isFrozen (Track::groupFreeze));
    EXPECT_EQ (filterTypesOf (source), juce::StringArray ({ "rack", "volume", "level" }));
}

//==============================================================================
// "New from preset" in the plug-in chooser: the manager asks the application's maker for the
// numbered rack preset; without one (or without such a preset) nothing is made.
TEST_F (PresetDropTest, ARackPresetFromTheChooserBecomesANewRackOfTheEdit)
{
    open ("<EDIT>" + track ("a", {}, "height=\"60\"") + "</EDIT>");
    auto* manager = FilterManager::getInstance();
    const auto presetRack = juce::ValueTree::fromXml (wiredRack);
    juce::Array<int> asked;

    juce::PluginDescription fromPreset;
    fromPreset.fileOrIdentifier = "rackpreset::3";
    // Runs before a maker is set, so it covers the case where the manager has nobody to ask.
    EXPECT_EQ (manager->createNewFilter (*edit, "rack", fromPreset), nullptr) << "no maker installed";

    // Answers only to 3, the number at the end of the identifier; any other index gives null. It
    // captures locals by reference, so it must not stay installed once the test returns.
    manager->rackPresetMaker = [&] (Edit& e, int index) -> RackFilterType::Ptr
    {
        asked.add (index);
        return index == 3 ? e.getRackList().addRackTypeFrom (presetRack) : nullptr;
    };

    auto made = manager->createNewFilter (*edit, "rack", fromPreset);
    fromPreset.fileOrIdentifier = "rackpreset::4";
    auto none = manager->createNewFilter (*edit, "rack", fromPreset);
    manager->rackPresetMaker = nullptr;

    // Two entries, not three: the call made before the maker was set never reached it. The 4 shows
    // that the maker was asked and its null answer led to no plug-in.
    EXPECT_EQ (asked, juce::Array<int> ({ 3, 4 }));
    ASSERT_NE (rackOf (made.get()), nullptr);
    EXPECT_EQ (rackOf (made.get())->name.get(), "Wired");
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (edit->getRackList().size(), 1);
}

//==============================================================================
// A preset naming a hosted plug-in that the known list does not hold gives a block that is not
// loaded, though the preset names the module's real path; once the list knows it, it loads.
TEST_F (PresetDropTest, AHostedPluginOutsideTheKnownListIsNeverLoadedFromThePresetsPath)
{
    auto* manager = FilterManager::getInstance();
    manager->initialise();
    // Starts from an empty list, so a plug-in registered earlier cannot make the first round load.
    manager->getKnownPluginList().clear();
    const auto described = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    // The module must really be on disk; otherwise the first round would find nothing loaded
    // merely because the file was absent.
    ASSERT_TRUE (juce::File (described.fileOrIdentifier).exists());

    const auto preset = presetOf ("<FILTER type=\"vst\" id=\"0/50\" name=\"" + described.name + "\" filename=\""
                                  + described.fileOrIdentifier + "\" uid=\"" + juce::String::toHexString (described.uniqueId) + "\"/>");

    // The unknown round has to come first, because a type added to the list stays there for the
    // rounds after it.
    for (bool known : { false, true })
    {
        SCOPED_TRACE (known ? "known" : "unknown");

        if (known)
            manager->getKnownPluginList().addType (described);

        open ("<EDIT>" + track ("a", {}, "height=\"60\"") + "</EDIT>");
        auto& a = trackNamed ("a");
        OutputConnectorComponent first (*edit, a, 0);
        first.itemDragEnter (presetDrag (preset));
        first.itemDropped (presetDrag (preset));

        ASSERT_EQ (filterTypesOf (a), juce::StringArray ({ "vst" }));
        auto* plugin = dynamic_cast<VSTPlugin*> (a.getPluginList().getFilters()[0]);
        ASSERT_NE (plugin, nullptr);
        // Both rounds leave a vst block in the chain; only the instance behind it differs, null
        // while the list lacks the plug-in.
        EXPECT_EQ (plugin->getInstanceWrapper() != nullptr, known);
    }

    manager->getKnownPluginList().clear();
}
