/*
 * Checks how a device's channel names and a WaveChannelSets turn into lists of mono and stereo
 * devices, and how those sets stay consistent and survive a trip through XML. The table-driven
 * cases compare a whole device list as one string, so a failure shows every entry at once. Apart
 * from the name-merging test, the tests start from defaultSets(), so the expected values also pin
 * the defaults: outputs paired, inputs mono, channels 0 and 1 enabled.
 */
#include <gtest/gtest.h>

#include "fervaline_engine/playback/devices/fervaline_WaveDeviceLayout.h"

using namespace fervaline_engine;

namespace
{
    // Numbers start at 1 while channel indices start at 0, so "out 3" is channel 2. A count of 0
    // gives an empty array, which the cases use for a device without inputs or without outputs.
    juce::StringArray numberedNames (const juce::String& prefix, int count)
    {
        juce::StringArray names;

        for (int i = 1; i <= count; ++i)
            names.add (prefix + juce::String (i));

        return names;
    }

    WaveChannelSets defaultSets()
    {
        WaveChannelSets sets;
        sets.resetToDefaults();
        return sets;
    }

    /** "name [left,right] on|off" per device, joined with " | ". */
    juce::String describe (const std::vector<WaveDeviceDescription>& devices)
    {
        juce::StringArray parts;

        // A merged name that ends in " + " is followed by the separator's own space, hence the two
        // spaces in expected strings such as "out 3 +  [2,3]".
        for (auto& d : devices)
            parts.add (d.name + " [" + juce::String (d.leftChannel) + "," + juce::String (d.rightChannel) + "] "
                         + (d.enabled ? "on" : "off"));

        return parts.joinIntoString (" | ");
    }
}

TEST (WaveDeviceLayout, ChannelChoicesMakeTheDeviceLists)
{
    struct Case
    {
        const char* what;
        int numInputs, numOutputs;
        // Edits a fresh copy of the default sets before the layout is built, so no case sees the
        // choices of another.
        std::function<void (WaveChannelSets&)> choose;
        const char* expectedInputs;
        const char* expectedOutputs;
    };

    // Bits in monoOutChannels and stereoInChannels are pair numbers, pair p being channels 2p and
    // 2p + 1, while the enabled sets are indexed by channel. So monoOutChannels bit 1 splits
    // channels 2 and 3, the entries named out 3 and out 4. A right channel of -1 marks a mono
    // device.
    const Case cases[] =
    {
        { "a stereo card: renamed, one stereo output, two mono inputs", 2, 2, [] (WaveChannelSets&) {},
          "Input 1 [0,-1] on | Input 2 [1,-1] on",
          "Output 1 + 2 [0,1] on" },

        { "8 outputs with pair 1 split", 0, 8, [] (WaveChannelSets& s) { s.monoOutChannels.setBit (1); },
          "",
          "out 1 + 2 [0,1] on | out 3 [2,-1] off | out 4 [3,-1] off | out 5 + 6 [4,5] off | out 7 + 8 [6,7] off" },

        { "3 inputs with pair 1 joined: the stereo entry has no channel 3", 3, 0,
          [] (WaveChannelSets& s) { s.stereoInChannels.setBit (1); s.inEnabledChannels.setBit (3); },
          "in 1 [0,-1] on | in 2 [1,-1] on | in 3 +  [2,3] on",
          "" },

        { "odd output count keeps right channel i + 1", 0, 3, [] (WaveChannelSets&) {},
          "",
          "out 1 + 2 [0,1] on | out 3 +  [2,3] off" },

        { "one channel of a pair enables the stereo output", 0, 4,
          [] (WaveChannelSets& s) { s.outEnabledChannels.clear(); s.outEnabledChannels.setBit (3); },
          "",
          "out 1 + 2 [0,1] off | out 3 + 4 [2,3] on" },

        { "sets longer than the device are ignored", 1, 1,
          [] (WaveChannelSets& s) { s.inEnabledChannels.setRange (0, 64, true); s.stereoInChannels.setBit (20); },
          "in 1 [0,-1] on",
          "out 1 +  [0,1] on" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto sets = defaultSets();
        // The sets go to build() without a call to sanityCheckEnabledChannels(), so the case with
        // only channel 3 enabled shows that the layout itself turns a pair on when either half is.
        c.choose (sets);

        auto layout = WaveDeviceLayout::build ("card", numberedNames ("in ", c.numInputs), numberedNames ("out ", c.numOutputs), sets);

        EXPECT_EQ (layout.deviceName, "card");
        EXPECT_EQ (describe (layout.inputs), juce::String (c.expectedInputs));
        EXPECT_EQ (describe (layout.outputs), juce::String (c.expectedOutputs));
    }
}

TEST (WaveDeviceLayout, LayoutsDifferWhenAnyFieldDoes)
{
    auto sets = defaultSets();
    auto base = WaveDeviceLayout::build ("card", numberedNames ("in ", 2), numberedNames ("out ", 4), sets);

    EXPECT_EQ (base, WaveDeviceLayout::build ("card", numberedNames ("in ", 2), numberedNames ("out ", 4), sets));
    EXPECT_NE (base, WaveDeviceLayout::build ("other", numberedNames ("in ", 2), numberedNames ("out ", 4), sets));
    // The added pair, channels 4 and 5, is off by default, yet a disabled entry still counts as a
    // difference.
    EXPECT_NE (base, WaveDeviceLayout::build ("card", numberedNames ("in ", 2), numberedNames ("out ", 6), sets));

    // Channel 2 lies in the pair 2 and 3, so only the on/off flag of that one output changes;
    // names and channel numbers stay equal.
    sets.outEnabledChannels.setBit (2);
    EXPECT_NE (base, WaveDeviceLayout::build ("card", numberedNames ("in ", 2), numberedNames ("out ", 4), sets));

    // Without a device the layout equals an empty one, even though the sets have channels enabled.
    EXPECT_EQ (WaveDeviceLayout(), WaveDeviceLayout (nullptr, sets));
}

TEST (WaveDeviceLayout, MergeChannelNames)
{
    struct Case { const char* left; const char* right; const char* expected; };

    // A shared start is written once and the differing ends are joined, so "In 9" and "In 10" give
    // "In 9 + 10". If the text before the number differs, or a Left/Right bracket is not closed,
    // both names are kept whole. An empty right name leaves a trailing " + ", the form the
    // unpaired last channel takes in the layout cases.
    const Case cases[] =
    {
        { "Speakers (Left)",    "Speakers (Right)",     "Speakers (Left + Right)" },
        { "Speakers ( Left )",  "Speakers (Right)",     "Speakers (Left + Right)" },
        { "Output 1",           "Output 2",             "Output 1 + 2" },
        { "In 9",               "In 10",                "In 9 + 10" },
        { "playback_3",         "playback_4",           "playback_3 + 4" },
        { "Mic (USB)",          "Line (USB)",           "Mic (USB) + Line (USB)" },
        { "Out (Left",          "Out (Right",           "Out (Left + Out (Right" },
        { "Left",               "Right",                "Left + Right" },
        { "Out 1",              "In 2",                 "Out 1 + In 2" },
        { "capture_3",          "",                     "capture_3 + " },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + c.right);
        EXPECT_EQ (WaveDeviceLayout::mergeChannelNames (c.left, c.right), juce::String (c.expected));
    }
}

TEST (WaveChannelSets, PairsStayConsistent)
{
    auto sets = defaultSets();

    // Only channel 3 of the stereo pair 2+3: both become enabled.
    sets.outEnabledChannels.clear();
    sets.outEnabledChannels.setBit (3);
    sets.sanityCheckEnabledChannels();
    // Base 2 text has the highest bit first: "1100" means channels 3 and 2 on, 1 and 0 off.
    EXPECT_EQ (sets.outEnabledChannels.toString (2), "1100");

    // A split pair keeps its channels apart.
    sets.outEnabledChannels.clear();
    sets.outEnabledChannels.setBit (3);
    sets.monoOutChannels.setBit (1);
    sets.sanityCheckEnabledChannels();
    EXPECT_EQ (sets.outEnabledChannels.toString (2), "1000");

    // Inputs are mono unless joined; joining enables both when either was.
    sets.inEnabledChannels.clear();
    sets.inEnabledChannels.setBit (2);
    sets.sanityCheckEnabledChannels();
    EXPECT_EQ (sets.inEnabledChannels.toString (2), "100");
    // Either channel can name the pair. Channel 3 selects pair 1, and the enabled channel 2 brings
    // channel 3 with it.
    sets.setStereoInputChannels (3, true);
    EXPECT_EQ (sets.inEnabledChannels.toString (2), "1100");

    // Joining an output pair again: changed once, then no change.
    EXPECT_TRUE (sets.setStereoOutputChannels (2, true));
    // Channel 3 names the pair that was just joined through channel 2, so there is nothing left to
    // change.
    EXPECT_FALSE (sets.setStereoOutputChannels (3, true));
    // Channel 2 was off while the pair was split; joining turned it on because channel 3 was on.
    EXPECT_TRUE (sets.outEnabledChannels[2]);
    EXPECT_TRUE (sets.outEnabledChannels[3]);
}

TEST (WaveChannelSets, SavedAsBase2AndReadBackSafely)
{
    auto sets = defaultSets();
    sets.monoOutChannels.setBit (2);
    sets.stereoInChannels.setBit (1);
    sets.outEnabledChannels.setBit (5);

    auto xml = sets.createXml();
    EXPECT_EQ (xml->getTagName(), "AUDIODEVICE");
    EXPECT_EQ (xml->getStringAttribute ("monoChansOut"), "100");
    // Channels 0 and 1 come from the defaults and channel 5 was added above, which makes bits 5, 1
    // and 0.
    EXPECT_EQ (xml->getStringAttribute ("outEnabled"), "100011");

    auto loaded = defaultSets();
    loaded.loadFrom (*xml);
    EXPECT_EQ (loaded.monoOutChannels, sets.monoOutChannels);
    EXPECT_EQ (loaded.stereoInChannels, sets.stereoInChannels);
    EXPECT_EQ (loaded.outEnabledChannels, sets.outEnabledChannels);
    EXPECT_EQ (loaded.inEnabledChannels, sets.inEnabledChannels);

    // Absent attributes keep the set; a huge or negative value is cut to the channels a device
    // can have; garbage digits are skipped.
    juce::XmlElement bad ("AUDIODEVICE");
    // juce::BigInteger accepts a minus sign and any number of digits, so unlimited parsing would
    // give a negative set of 100000 bits.
    bad.setAttribute ("outEnabled", "-" + juce::String::repeatedString ("1", 100000));
    bad.setAttribute ("stereoChansIn", "1x0z1");
    auto damaged = defaultSets();
    damaged.loadFrom (bad);

    EXPECT_EQ (damaged.outEnabledChannels.getHighestBit(), WaveChannelSets::maxChannels - 1);
    EXPECT_FALSE (damaged.outEnabledChannels.isNegative());
    EXPECT_EQ (damaged.stereoInChannels.toString (2), "101");
    EXPECT_EQ (damaged.inEnabledChannels.toString (2), "11");
    // No expectation follows: the call only has to get through a set that reaches the last allowed
    // channel.
    damaged.sanityCheckEnabledChannels();
}
