/*
 * Checks a custom surface by itself, with no controller attached and no Edit open: how a MIDI
 * message becomes a key, how saved XML becomes switches and rows, and how rows are removed. The
 * surfaces are built directly on the shared manager. Their rows are compared as one string in list
 * order, so a misplaced row fails just like a wrong value.
 */
#include "support/fervaline_TestSupport.h"
#include "fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"

using namespace fervaline_engine;

namespace fervaline_test
{

class CustomControlSurfaceTest  : public ScratchAppDataTest
{
protected:
    ExternalControllerManager& manager() { return *ExternalControllerManager::getInstance(); }

    // Writes a row as id in hex, note, channel and function, so { 0x10007, -1, 1, 24 } becomes
    // "10007/-1/1/24".
    static juce::String describe (const CustomControlSurface& s)
    {
        juce::StringArray rows;

        for (int i = 0; i < s.getNumMappings(); ++i)
        {
            auto* m = s.getMapping (i);
            rows.add (juce::String::toHexString (m->id) + "/" + juce::String (m->note) + "/"
                        + juce::String (m->channel) + "/" + juce::String (m->function));
        }

        return rows.joinIntoString (" ");
    }
};

TEST_F (CustomControlSurfaceTest, MessageKeysJoinTheControllerNumberChannelAndValue)
{
    struct Case { const char* name; juce::MidiMessage message; int key, channel, value; };

    // The key is 0x10000 plus the first data byte, so note 60 (0x3c) gives 0x1003c. The value is
    // the second data byte. A song position of 5 has 5 in its low byte and 0 in its high byte,
    // which gives key 0x10005 and value 0.
    const Case cases[] =
    {
        { "controller 7 = 100 on channel 3", juce::MidiMessage::controllerEvent (3, 7, 100), 0x10007, 3, 100 },
        { "controller 0 on channel 16", juce::MidiMessage::controllerEvent (16, 0, 0), 0x10000, 16, 0 },
        { "a note-on keys by its note", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0x1003c, 1, 90 },
        { "a system message has channel 0", juce::MidiMessage::songPositionPointer (5), 0x10005, 0, 0 },
        { "a program change has no value", juce::MidiMessage::programChange (2, 9), 0x10009, 2, 0 },
        { "a clock tick has no data bytes", juce::MidiMessage::midiClock(), 0x10000, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto k = CustomControlSurface::getMessageKey (c.message);
        EXPECT_EQ (k.key, c.key);
        EXPECT_EQ (k.channel, c.channel);
        EXPECT_EQ (k.value, c.value);
    }
}

TEST_F (CustomControlSurfaceTest, SavedSurfacesLoadTheirSwitchesAndRows)
{
    // 65543 is 0x10007 in decimal. The second row has a lower-case tag and no id, and still loads
    // with id 0, while the OTHER element is skipped. The missing parameter count falls back to 18.
    auto xml = juce::parseXML ("<MIDICUSTOMCONTROLSURFACE name=\"Pads\" eatsMidi=\"yes\" channels=\"4\">"
                               "<MAPPING id=\"65543\" channel=\"1\" function=\"24\" note=\"-1\"/>"
                               "<mapping channel=\"2\" function=\"1100\" note=\"60\"/>"
                               "<OTHER id=\"1\"/>"
                               "</MIDICUSTOMCONTROLSURFACE>");
    ASSERT_NE (xml, nullptr);

    CustomControlSurface s (manager(), *xml);
    EXPECT_EQ (s.getDescription(), "Pads");
    EXPECT_TRUE (s.eatsMidi);
    EXPECT_EQ (s.numFaderChannels, 4);
    EXPECT_EQ (s.numParameterControls, 18);
    EXPECT_TRUE (s.needsMidiInput);
    EXPECT_TRUE (s.acceptsMidiLearn);
    EXPECT_EQ (describe (s), "10007/-1/1/24 0/60/2/1100");
    // Asking for a row past the end gives null, so a caller can test the result.
    EXPECT_EQ (s.getMapping (2), nullptr);

    CustomControlSurface fresh (manager(), "New");
    EXPECT_FALSE (fresh.eatsMidi);
    EXPECT_EQ (fresh.getNumMappings(), 0);
    EXPECT_EQ (fresh.numFaderChannels, 8);
}

TEST_F (CustomControlSurfaceTest, RemovingAMappingHeldTwiceRemovesTheLaterOne)
{
    CustomControlSurface s (manager(), "Knobs");
    s.addMapping ({ 0x10007, -1, 1, 24 });
    s.addMapping ({ 0x10008, -1, 1, 24 });
    s.addMapping ({ 0x10007, -1, 1, 24 });
    s.addMapping ({ 0x10007, -1, 2, 24 });

    // The arguments start with the function, unlike the record, which ends with it. The first and
    // third rows match all four values and the third goes; the fourth differs in its channel and
    // stays.
    EXPECT_TRUE (s.removeMapping (24, 0x10007, -1, 1));
    EXPECT_EQ (describe (s), "10007/-1/1/24 10008/-1/1/24 10007/-1/2/24");

    EXPECT_FALSE (s.removeMapping (25, 0x10007, -1, 1));    // every value must match
    EXPECT_FALSE (s.removeMapping (24, 0x10007, 60, 1));
    EXPECT_EQ (s.getNumMappings(), 3);

    s.removeMapping (1);
    // An index past the end is ignored.
    s.removeMapping (7);
    EXPECT_EQ (describe (s), "10007/-1/1/24 10007/-1/2/24");

    // Without a controller there is no colour or name to list rows with.
    juce::Array<CustomControlSurface::MappingRecord> records;
    s.addMappingsForAction (24, records);
    EXPECT_TRUE (records.isEmpty());
}

} // namespace fervaline_test
