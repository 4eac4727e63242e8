/*
 * Checks a sixteen-entry channel map that rewrites or drops MIDI messages by their channel. The
 * fixture makes the plug-in from a FILTER node, sends a list of messages through it as one block
 * and turns what is left in the list into short strings. The first test compares those strings,
 * and the map text stored in the state, for a table of starting maps. The second edits the map of
 * one live plug-in and plays blocks between the edits, so a change has to reach playback without
 * the plug-in being made again.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_MidiPatchBayFilter.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"

using fervaline_engine::MidiPatchBayFilter;
namespace fxids = fervaline_engine::IDs;
namespace fe = fervaline_engine;

class MidiPatchBayFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    juce::ReferenceCountedObjectPtr<MidiPatchBayFilter> makeBay (const juce::var& mappings = {})
    {
        juce::NamedValueSet props;

        // A void var leaves the property out, so the bay starts from its own default; an empty
        // string is not void and would be stored.
        if (! mappings.isVoid())
            props.set (fxids::mappings, mappings);

        return makeEffect<MidiPatchBayFilter> ("midipatchbay", props);
    }

    /** One block through the bay: each message left described as "ch<n> <what>" or its status. */
    static juce::StringArray run (MidiPatchBayFilter& f, juce::Array<juce::MidiMessage> midi)
    {
        // The list is a by-value parameter that the bay edits in place, so the loop below reads
        // the result from the same array and the caller's messages stay as they were.
        fe::NodeRenderContext rc;
        rc.midiBuffer = &midi;
        f.applyToBuffer (rc);

        juce::StringArray out;

        // getChannel() is 0 for system messages, which are shown by their status byte instead: a
        // MIDI clock gives "f8".
        for (auto& m : midi)
            out.add (m.getChannel() > 0 ? "ch" + juce::String (m.getChannel()) + (m.isNoteOn() ? " on" : " cc")
                                        : juce::String::toHexString ((int) m.getRawData()[0]));

        return out;
    }

    static juce::Array<juce::MidiMessage> oneNoteOnEachChannelAndSystemMessages()
    {
        juce::Array<juce::MidiMessage> midi;

        for (int ch = 1; ch <= 16; ++ch)
            midi.add (juce::MidiMessage::noteOn (ch, 60, 0.5f));

        // The payload leaves out the f0 and f7 framing because createSysExMessage adds it; the
        // first raw byte is then f0, as the expected strings have it.
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01 };
        midi.add (juce::MidiMessage::midiClock());
        midi.add (juce::MidiMessage::songPositionPointer (16));
        midi.add (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)));
        midi.add (juce::MidiMessage (0xfd));
        return midi;
    }
};

TEST_F (MidiPatchBayFilterTest, TheMapRewritesOrDropsChannelsAndSystemMessagesPass)
{
    struct Case { const char* name; juce::var mappings; const char* storedAfter; const char* expected; };
    // Entry n is the new channel for channel n, and 0 drops it. In "17 3" the 17 is outside 1..16
    // and becomes 0, so channel 1 goes; channel 2 leaves as 3, and the fourteen entries not given
    // are filled with 0.
    const Case cases[] = {
        { "new bay: identity", {}, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
          "ch1 on,ch2 on,ch3 on,ch4 on,ch5 on,ch6 on,ch7 on,ch8 on,ch9 on,ch10 on,ch11 on,ch12 on,ch13 on,ch14 on,ch15 on,ch16 on,f8,f2,f0,fd" },
        { "1 and 2 to 2", "2 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "2 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "ch2 on,ch2 on,f8,f2,f0,fd" },
        { "17 sanitised", "17 3", "0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "ch3 on,f8,f2,f0,fd" },
        { "20 numbers: the first 16", "16 16 16 16 16 16 16 16 16 16 16 16 16 16 16 16 1 1 1 1",
          "16 16 16 16 16 16 16 16 16 16 16 16 16 16 16 16",
          "ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,ch16 on,f8,f2,f0,fd" },
        { "5 numbers: the rest 0", "5 4 3 2 1", "5 4 3 2 1 0 0 0 0 0 0 0 0 0 0 0", "ch5 on,ch4 on,ch3 on,ch2 on,ch1 on,f8,f2,f0,fd" },
        { "garbage tokens read as 0", "x 2 -4 300", "0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "ch2 on,f8,f2,f0,fd" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bay = makeBay (c.mappings);
        ASSERT_NE (bay, nullptr) << "\"midipatchbay\" must be registered";
        EXPECT_EQ (bay->state[fxids::mappings].toString(), c.storedAfter);
        EXPECT_EQ (run (*bay, oneNoteOnEachChannelAndSystemMessages()).joinIntoString (","), c.expected);
    }
}

TEST_F (MidiPatchBayFilterTest, EditsOfTheMapReachPlaybackAndUndo)
{
    auto bay = makeBay ("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ (bay->getFirstMapping(), std::make_pair (-1, -1));
    EXPECT_EQ (run (*bay, { juce::MidiMessage::noteOn (3, 60, 0.5f) }), juce::StringArray());

    // Gives the mapping of 3 to 9 its own undo step. The two refused calls below must record
    // nothing that changes what the single undo() takes back.
    edit->getUndoManager().beginNewTransaction();
    bay->setChannelMapping (3, 9);
    EXPECT_EQ (bay->getFirstMapping(), std::make_pair (3, 9));
    EXPECT_EQ (run (*bay, { juce::MidiMessage::noteOn (3, 60, 0.5f) }), juce::StringArray ({ "ch9 on" }));

    bay->setChannelMapping (3, 17);     // out of range: no change
    bay->setChannelMapping (0, 5);      // the system entry is no channel's
    EXPECT_EQ (run (*bay, { juce::MidiMessage::noteOn (3, 60, 0.5f), juce::MidiMessage::midiClock() }),
               juce::StringArray ({ "ch9 on", "f8" }));

    edit->getUndoManager().undo();
    EXPECT_EQ (run (*bay, { juce::MidiMessage::noteOn (3, 60, 0.5f) }), juce::StringArray());

    bay->setIdentityMappings();
    EXPECT_TRUE (bay->isIdentityMapping());
    // Clearing stores sixteen zeros, not an absent property: a bay without the property starts as
    // identity and would pass all channels.
    bay->clearChannelMappings();
    EXPECT_FALSE (bay->isIdentityMapping());
    EXPECT_EQ (bay->state[fxids::mappings].toString(), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");

    // Writing to the tree directly goes round setChannelMapping and its range check, which is how
    // an invalid 17 gets into the state for sanitiseChannelMappings to turn into 0.
    bay->state.setProperty (fxids::mappings, "17 1", nullptr);
    bay->sanitiseChannelMappings();
    EXPECT_EQ (bay->state[fxids::mappings].toString(), "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
}
