/*
 * Checks the C4 in two layers: tables of hex strings go straight through the C4Translator's
 * parsing and building functions, and then a MackieC4 on loopback ports is driven as the device
 * would drive it. In the second layer a hex string becomes a MIDI message, acceptMidiMessage
 * changes the surface or the Edit, and the result is read from the messages the port recorded.
 * Lights, rings and meters go out at once, but LCD text waits for flushDisplays. Recorded messages
 * pile up until cleared, so steps that count or compare them clear first.
 */
#include "fervaline_ControlSurfaceTestSupport.h"
#include "../plugins/fervaline_PluginTestSupport.h"

#include "fervaline_engine/control_surfaces/types/fervaline_C4Translator.h"
#include "fervaline_engine/control_surfaces/types/fervaline_MackieC4.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    // Takes hex with or without spaces, because loadFromHexString skips characters that are not
    // hex digits. That lets the same helper read the compact strings of the tables and the spaced
    // ones that sent() returns.
    std::vector<juce::uint8> bytesOf (const juce::String& hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        // The vector copies the bytes out here, since the block that owns them ends with this
        // function.
        return { static_cast<const juce::uint8*> (block.getData()), static_cast<const juce::uint8*> (block.getData()) + block.getSize() };
    }

    juce::MidiMessage messageOf (const juce::String& hex)
    {
        const auto b = bytesOf (hex);
        return juce::MidiMessage (b.data(), (int) b.size());
    }

    juce::String hexOf (const std::vector<juce::uint8>& bytes)
    {
        // The default grouping puts a space between bytes and uses lower case, so expected strings
        // have to be written the same way: "f0 7e 00", not "F07E00".
        return juce::String::toHexString (bytes.data(), (int) bytes.size());
    }

    // 17 bytes: an 8-byte header, 8 bytes of payload starting 01 00 17, and the closing f7. The 17
    // in the payload is what marks the C4; the tests send the same reply with 14 there to stand
    // for another model.
    const juce::String identityReply = "f07e0006020000660100170001020304f7";

    /** A plug-in whose short name asks the test's hook first: a way into the middle of a
        surface's refresh. */
    struct HookedFilter  : public CountingFilter
    {
        using CountingFilter::CountingFilter;

        // The hook runs before the base class answers, so the caller is still inside its own loop
        // over plug-ins when the test's code runs.
        juce::String getShortName (int maxLength) const override
        {
            if (onShortName != nullptr)
                onShortName();

            return CountingFilter::getShortName (maxLength);
        }

        // Static because the filters are created from the Edit's XML and the test has no hand in
        // making them. One hook therefore serves all instances, and it has to be emptied before
        // anything it captured by reference goes away.
        static inline std::function<void()> onShortName;
    };

    struct HookedFilterType  : public FilterManager::BuiltInType
    {
        // The name has to match the type="hooked" attribute in the track XML of the tests below.
        HookedFilterType()  : BuiltInType ("hooked") {}
        AudioFilter::Ptr create (const FilterCreationInfo& info) override   { return new HookedFilter (info); }
    };
}

//==============================================================================
TEST (C4TranslatorTest, IncomingMessagesDecodeByKindAndExactLength)
{
    using Kind = C4Translator::Kind;
    struct Case { const char* hex; Kind kind; int index, value, payloadSize; };
    // A velocity of 1 still reads as 127, so a button has two values, pressed and released. In an
    // encoder's value 0x40 is the direction and the low four bits are the steps: 0x43 is -3, 0x4f
    // is -15 and 0x05 is +5. SysEx is accepted at one exact length per kind: the connection query
    // is 6 header bytes, 11 of payload and f7, 18 in all, and the same message with 17 bytes is
    // refused.
    const Case cases[] = {
        { "90057f",                                 Kind::button, 5, 127, 0 },
        { "900501",                                 Kind::button, 5, 127, 0 },
        { "900500",                                 Kind::button, 5, 0, 0 },
        { "913f7f",                                 Kind::none, 0, 0, 0 },         // channel 2
        { "90407f",                                 Kind::none, 0, 0, 0 },         // beyond the buttons
        { "90057f00",                               Kind::none, 0, 0, 0 },
        { "b00343",                                 Kind::encoder, 3, -3, 0 },
        { "b01f05",                                 Kind::encoder, 31, 5, 0 },
        { "b0034f",                                 Kind::encoder, 3, -15, 0 },
        { "b02001",                                 Kind::none, 0, 0, 0 },
        { "057f7f",                                 Kind::none, 0, 0, 0 },         // no status byte
        { "f000006617010102030405060708090a0bf7",   Kind::connectionQuery, 0, 0, 11 },
        { "f000006617010102030405060708090af7",     Kind::none, 0, 0, 0 },         // 17 bytes
        { "f0000066171b01020304050607f7",           Kind::unusedSysEx1B, 0, 0, 7 },
        { "f0000066171b010203040506f7",             Kind::none, 0, 0, 0 },
        { "f000006617140102030405f7",               Kind::unusedSysEx14, 0, 0, 5 },
        { "f0000066171401020304050607f7",           Kind::none, 0, 0, 0 },
        { identityReply.toRawUTF8(),                Kind::identityReply, 0, 0, 8 },
        { "f07e0006020000660100140001020304f7",     Kind::none, 0, 0, 0 },         // an MCU's model
        { "f07e00060200006601001700010203f7",       Kind::none, 0, 0, 0 },         // 16 bytes
        { "f0000066f7",                             Kind::none, 0, 0, 0 },         // under 6 bytes
        { "f07ef7",                                 Kind::none, 0, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.hex);
        const auto bytes = bytesOf (c.hex);
        const auto e = C4Translator::parseMessage (bytes.data(), (int) bytes.size());
        EXPECT_EQ (e.kind, c.kind);

        // For a refused message just the kind is checked; the zeros in those rows fill the struct
        // and promise nothing about the other fields.
        if (c.kind == Kind::none)
            continue;

        EXPECT_EQ (e.index, c.index);
        EXPECT_EQ (e.value, c.value);
        EXPECT_EQ (e.payloadSize, c.payloadSize);
    }

    // This goes through the overload that takes a MidiMessage, where the table used raw bytes and
    // a length.
    const auto reply = C4Translator::parseMessage (messageOf (identityReply));
    // The payload's storage can be longer than the message's payload, so the comparison stops at
    // payloadSize.
    EXPECT_EQ (hexOf ({ reply.payload.begin(), reply.payload.begin() + reply.payloadSize }), "01 00 17 00 01 02 03 04");
    // A null pointer has to be refused before its bytes are read, even when the length claims
    // there are three.
    EXPECT_EQ (C4Translator::parseMessage (nullptr, 3).kind, Kind::none);
}

TEST (C4TranslatorTest, OutgoingBytesFollowTheTables)
{
    // An empty hex string means that the function must give back no bytes at all, which is how an
    // index or column out of range is answered.
    struct Case { const char* what; std::vector<juce::uint8> bytes; const char* hex; };
    const Case cases[] = {
        { "identity request",   C4Translator::identityRequest(),                "f0 7e 00 06 01 f7" },
        { "offline",            C4Translator::offline(),                        "f0 00 00 66 17 63 f7" },
        { "lcd line 1",         C4Translator::lcdText (0, 0, 0, "ab", 2),       "f0 00 00 66 17 30 00 61 62 f7" },
        { "lcd line 2",         C4Translator::lcdText (2, 1, 3, "ab", 2),       "f0 00 00 66 17 32 3b 61 62 f7" },
        { "lcd cut at 55",      C4Translator::lcdText (3, 0, 53, "abc", 3),     "f0 00 00 66 17 33 35 61 62 f7" },
        { "lcd column 55",      C4Translator::lcdText (3, 0, 55, "a", 1),       "" },
        { "lcd no such lcd",    C4Translator::lcdText (4, 0, 0, "a", 1),        "" },
        { "meters on",          C4Translator::meterMode (3, true),              "f0 00 00 66 17 20 03 02 f7" },
        { "meters off",         C4Translator::meterMode (31, false),            "f0 00 00 66 17 20 1f 00 f7" },
        { "meter level",        C4Translator::meterLevel (13, 6),               "d1 56" },
        { "meter limited",      C4Translator::meterLevel (31, 40),              "d3 7c" },
        { "ring dot",           C4Translator::ringDot (5, 6),                   "b0 25 06" },
        { "ring dot limited",   C4Translator::ringDot (31, 15),                 "b0 3f 0b" },
        { "ring spread",        C4Translator::ring (0, 3, 9),                   "b0 20 36" },
        { "ring lit",           C4Translator::ringLit (2, true),                "b0 22 2b" },
        { "ring dark",          C4Translator::ringLit (2, false),               "b0 22 20" },
        { "no such pot",        C4Translator::ringDot (32, 1),                  "" },
        { "light",              C4Translator::light (5, true),                  "90 05 7f" },
    };

    for (auto& c : cases)
        EXPECT_EQ (hexOf (c.bytes), c.hex) << c.what;
}

//==============================================================================
/** A C4 on the loopback ports "Keys" and "Lights" over an Edit of tracks; the device's
    messages go straight to the surface, as its controller hands them over. */
class MackieC4Test  : public ControlSurfaceTest
{
protected:
    void SetUp() override
    {
        ControlSurfaceTest::SetUp();
        FilterManager::resetForTests();
        // The type has to be known before a test opens an Edit whose XML asks for it by name.
        FilterManager::getInstance()->addBuiltInType (std::make_unique<HookedFilterType>());
    }

    void TearDown() override
    {
        // The hook goes first, since it may refer to a surface or a local of the test, and tearing
        // down the rest must not be able to call it.
        HookedFilter::onShortName = nullptr;
        ControlSurfaceTest::TearDown();
        FilterManager::resetForTests();
    }

    /** A C4 that has answered (or not) its identity request; the port's messages are cleared. */
    MackieC4& addC4 (bool online = true)
    {
        auto* c = manager->addController (std::make_unique<MackieC4> (*manager));
        c->setBackChannelDevice ("Lights");
        c->setMidiInputDevice ("Keys");
        // The reference stays good while the controller exists; a test that deletes its
        // controllers has to call addC4 again.
        auto& s = *dynamic_cast<MackieC4*> (c->getSurface());

        if (online)
        {
            // The reply brings the device online and queues the first LCD text. Flushing that text
            // now keeps it out of the test's own later flushes.
            s.acceptMidiMessage (messageOf (identityReply));
            s.flushDisplays();
        }

        ports.clearSentMessages();
        return s;
    }

    static void press (MackieC4& s, int note)
    {
        // Group size 0 leaves out the spaces. The temporary vector lasts until the end of the
        // whole statement, so data() stays valid while the string is made.
        s.acceptMidiMessage (messageOf (juce::String::toHexString (std::vector<juce::uint8> { 0x90, (juce::uint8) note, 0x7f }.data(), 3, 0)));
        // The release is a note-on with velocity 0, which the translator reads as value 0. Without
        // it a button that acts while held would stay down.
        s.acceptMidiMessage (messageOf (juce::String::toHexString (std::vector<juce::uint8> { 0x90, (juce::uint8) note, 0x00 }.data(), 3, 0)));
    }

    // The value is in the device's own coding, not a signed number: 0x05 is five steps up and 0x43
    // three steps down.
    static void turn (MackieC4& s, int pot, int value)
    {
        s.acceptMidiMessage (messageOf (juce::String::toHexString (std::vector<juce::uint8> { 0xb0, (juce::uint8) pot, (juce::uint8) value }.data(), 3, 0)));
    }

    juce::StringArray sent() const
    {
        juce::StringArray hex;

        for (auto& m : ports.getSentMessages ("Lights"))
            hex.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize()));

        return hex;
    }

    juce::StringArray sentLcdMessages() const
    {
        juce::StringArray lcd;

        // The prefix ends halfway through the sixth byte, so it matches 0x30 to 0x33, the four
        // LCDs, and leaves out the 0x20 messages that switch meters.
        for (auto& h : sent())
            if (h.startsWith ("f0 00 00 66 17 3"))
                lcd.add (h);

        return lcd;
    }

    /** What LCD lcd shows on line (0 or 1) after the LCD messages since the last clear, blanks
        where none wrote. */
    juce::String lcdLineOf (int lcd, int line) const
    {
        std::string text (56, ' ');

        // Messages are applied in the order sent, so a later one overwrites an earlier one, as on
        // the device.
        for (auto& m : ports.getSentMessages ("Lights"))
        {
            const auto* d = m.getRawData();
            const int n = m.getRawDataSize();

            if (n >= 8 && d[0] == 0xf0 && d[4] == 0x17 && d[5] == 0x30 + lcd)
                for (int i = 7; i < n - 1; ++i)
                    if (const int column = d[6] + i - 7 - 56 * line; column >= 0 && column < 56)
                        text[(size_t) column] = (char) d[i];
        }

        return juce::String (text);
    }

    float volumeOf (int track) const    { return audioTrack (track)->getVolumeAndPanFilter()->getVolume(); }
};

TEST_F (MackieC4Test, NothingIsReadOrWrittenToTheLcdsBeforeTheIdentityReply)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare", "Bass", "Keys" }).toXml());
    ports.clearSentMessages();
    // Built by hand and not through addC4, which would send the reply and clear the very messages
    // this test looks at.
    auto* c = manager->addController (std::make_unique<MackieC4> (*manager));
    c->setBackChannelDevice ("Lights");
    auto& c4 = *dynamic_cast<MackieC4*> (c->getSurface());
    deliverPendingMessages();

    // The identity request, dark rings and the meters off go out at once; no LCD text.
    const auto before = sent();
    // The first and last rings, 0x20 and 0x3f, and the meter of pot 31 (0x1f) show that the
    // start-up messages cover the full range of 32 pots.
    EXPECT_TRUE (before.contains ("f0 7e 00 06 01 f7"));
    EXPECT_TRUE (before.contains ("b0 20 00"));
    EXPECT_TRUE (before.contains ("b0 3f 00"));
    EXPECT_TRUE (before.contains ("f0 00 00 66 17 20 1f 00 f7"));
    EXPECT_TRUE (sentLcdMessages().isEmpty()) << sentLcdMessages().joinIntoString ("\n");

    // Buttons wait; so does a reply of another model.
    press (c4, 8);
    c4.acceptMidiMessage (messageOf ("f07e0006020000660100140001020304f7"));
    press (c4, 8);
    EXPECT_EQ (c4.getMode(), 0);
    EXPECT_FALSE (c4.isDeviceOnline());

    // The C4's own reply: the track names go out, and the buttons work.
    c4.acceptMidiMessage (messageOf (identityReply));
    // The reply merely queues the names; nothing reaches the LCD before this flush.
    c4.flushDisplays();
    EXPECT_TRUE (c4.isDeviceOnline());
    // A segment is 7 characters with the text centred and any odd blank on the right, so "Kick"
    // becomes one blank, four letters and two blanks.
    EXPECT_EQ (lcdLineOf (0, 0).substring (0, 14), " Kick   Snare ");
    press (c4, 8);
    EXPECT_EQ (c4.getMode(), 5);

    // The two SysEx kinds the surface does not use change nothing.
    c4.flushDisplays();
    // The mode change has just been flushed, so after this clear anything sent can come from the
    // two SysEx messages alone.
    ports.clearSentMessages();
    c4.acceptMidiMessage (messageOf ("f0000066171b01020304050607f7"));
    c4.acceptMidiMessage (messageOf ("f000006617140102030405f7"));
    c4.flushDisplays();
    EXPECT_TRUE (sent().isEmpty()) << sent().joinIntoString ("\n");
    EXPECT_EQ (c4.getMode(), 5);

    // Going offline on shutdown.
    ports.clearSentMessages();
    c4.shutDownDevice();
    EXPECT_EQ (sent(), juce::StringArray ({ "f0 00 00 66 17 63 f7" }));
    // Online, button 6 would choose mode 3. After the shutdown it is ignored and the mode stays at
    // 5.
    press (c4, 6);
    EXPECT_EQ (c4.getMode(), 5);
}

TEST_F (MackieC4Test, TheModesSetTheFaderBankWidthAndTheirLights)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (4).toXml());
    auto& c4 = addC4();

    struct Case { int button, mode, channels; const char* lights; };
    // The rows run in order and lean on each other: note 32 is the push of pot 0, which opens mode
    // 1 because the row before it left mode 0, and button 13 then leads back. Light 5 is lit for
    // modes 0 and 1, light 6 for mode 3, light 7 for mode 4 and light 8 for mode 5.
    const Case cases[] = {
        { 6, 3, 16, "90 05 00,90 06 7f,90 07 00,90 08 00,90 03 00,90 04 00" },
        { 7, 4, 24, "90 05 00,90 06 00,90 07 7f,90 08 00,90 03 00,90 04 00" },
        { 8, 5, 16, "90 05 00,90 06 00,90 07 00,90 08 7f,90 03 00,90 04 00" },
        { 5, 0, 32, "90 05 7f,90 06 00,90 07 00,90 08 00,90 03 00,90 04 00" },
        { 32, 1, 16, "90 05 7f,90 06 00,90 07 00,90 08 00,90 03 00,90 04 00" },
        { 13, 0, 32, "90 05 7f,90 06 00,90 07 00,90 08 00,90 03 00,90 04 00" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        ports.clearSentMessages();
        press (c4, c.button);
        EXPECT_EQ (c4.getMode(), c.mode);
        EXPECT_EQ (c4.numFaderChannels, c.channels);
        // The controller keeps a channel count of its own, and it has to follow the surface's or
        // the bank would be filled at the old width.
        EXPECT_EQ (c4.controller->getNumChannels(), c.channels);

        juce::StringArray lights;

        for (auto& h : sent())
            if (h.startsWith ("90 0"))
                lights.add (h);

        // The last six light messages are one full set, in their order.
        ASSERT_GE (lights.size(), 6);
        // A press may send the lights more than once on its way to the new mode; what stays lit on
        // the device is the final set.
        lights.removeRange (0, lights.size() - 6);
        EXPECT_EQ (lights.joinIntoString (","), c.lights);
    }
}

TEST_F (MackieC4Test, EncodersStepFromThePotsLastValueAndStayWithinTheRange)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (4).toXml());
    auto& c4 = addC4();
    press (c4, 6);

    struct Case { float start; int value; float expected; };
    // One step is 0.025: three down from 0.5 give 0.425, five up give 0.625. The last two rows
    // would end at 1.03 and -0.365 and are held at the ends of the range.
    const Case cases[] = {
        { 0.5f, 0x43, 0.425f },     // -3 steps
        { 0.5f, 0x05, 0.625f },     // +5 steps
        { 0.98f, 0x02, 1.0f },
        { 0.01f, 0x4f, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // moveFader gives the pot its last value, and the turn counts from there, so each row
        // starts afresh whatever the row before left.
        c4.moveFader (0, c.start);
        turn (c4, 0, c.value);
        EXPECT_NEAR (c4.getPotValue (0), c.expected, 1.0e-5f);
        EXPECT_NEAR (volumeOf (0), c.expected, 1.0e-4f);
    }

    // Odd pots are the pans; in the aux mode only the pots of the sends move anything.
    c4.movePanPot (0, 0.0f);
    turn (c4, 1, 0x04);
    // The pan runs from -1 to 1, twice the width of a pot's 0 to 1, so four steps are 4 x 0.025 x
    // 2 = 0.2.
    EXPECT_NEAR (audioTrack (0)->getVolumeAndPanFilter()->getPan(), 0.2f, 1.0e-4f);

    press (c4, 7);
    const float volume = volumeOf (0);
    turn (c4, 0, 0x05);
    // In the aux mode pot 0 belongs to the bus names, so the turn must not reach the volume it
    // controlled a moment ago.
    EXPECT_FLOAT_EQ (volumeOf (0), volume);
}

TEST_F (MackieC4Test, RingsGoOutOnlyWhenTheyChange)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (4).toXml());
    auto& c4 = addC4();
    press (c4, 6);

    // The level pot of channel 1 is pot 2: positions 1, 6 and 11 as dots; 0 dark.
    struct Case { float value; const char* hex; };
    // The dot is 1 + 10 x value: 0.5 gives 6. The second 1.0 repeats the position already shown
    // and sends nothing, and -1 stands for no value and darkens the ring.
    const Case cases[] = { { 0.0f, "b0 22 01" }, { 0.5f, "b0 22 06" }, { 1.0f, "b0 22 0b" }, { 1.0f, nullptr }, { -1.0f, "b0 22 00" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        ports.clearSentMessages();
        c4.moveFader (1, c.value);
        EXPECT_EQ (sent().joinIntoString ("\n"), c.hex != nullptr ? c.hex : "");
    }

    // The loop function's ring is lit and dark, once each.
    press (c4, 8);
    auto& view = edit->getViewState();

    // The count covers two calls with the same state, so 1 shows that the second call was dropped,
    // and 0 that both were.
    struct Lit { bool on; int messages; };
    const Lit lit[] = { { true, 1 }, { true, 0 }, { false, 1 } };

    for (auto& l : lit)
    {
        SCOPED_TRACE (l.on);
        ports.clearSentMessages();
        // The Edit's own state is changed along with the call so that the two agree wherever the
        // surface looks.
        view.loopPlayback = l.on;
        c4.loopChanged (l.on);
        c4.loopChanged (l.on);
        juce::StringArray ring;

        for (auto& h : sent())
            if (h.startsWith ("b0 28"))
                ring.add (h);

        EXPECT_EQ (ring.size(), l.messages) << ring.joinIntoString (",");

        if (l.messages > 0)
        {
            EXPECT_EQ (ring[0], l.on ? "b0 28 2b" : "b0 28 20");
        }
    }
}

TEST_F (MackieC4Test, TheFunctionPanelSplitsItsLabelsAtTheSlash)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (2).toXml());
    auto& c4 = addC4();
    press (c4, 8);

    // The arguments are the pot and the row. "Fit/Tracks" is split over the two rows, while a
    // label without a slash, such as "Loop", leaves row 1 blank.
    EXPECT_EQ (c4.getDisplaySegment (3, 0), "  Fit  ");
    EXPECT_EQ (c4.getDisplaySegment (3, 1), "Tracks ");
    EXPECT_EQ (c4.getDisplaySegment (8, 0), " Loop  ");
    EXPECT_EQ (c4.getDisplaySegment (8, 1), "       ");
    EXPECT_EQ (c4.getDisplaySegment (31, 0), " Auto  ");
    EXPECT_EQ (c4.getDisplaySegment (31, 1), " Rec.  ");

    // On the device: row 0 and row 1 as written, column 55 never sent.
    c4.flushDisplays();
    EXPECT_EQ (lcdLineOf (0, 0), " Proj.  Sett.  Edit    Fit    Fit    Big   Show   Show  ");
    EXPECT_EQ (lcdLineOf (0, 1), "                     Tracks  Edit  Meters Inputs  Filts ");
    EXPECT_EQ (lcdLineOf (1, 0).substring (0, 7), " Loop  ");

    for (auto& h : sentLcdMessages())
    {
        const auto b = bytesOf (h.removeCharacters (" "));
        const int column = b[6] % 56;
        EXPECT_LE (column + (int) b.size() - 8, 55) << h;
    }

    // A push runs its function: "Proj." shows the projects.
    services.clearShownItems();
    press (c4, 32);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "showProjectsTab");
}

TEST_F (MackieC4Test, OnlyTheChangedSpanOfALineIsSentIn7BitCharacters)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare" }).toXml());
    auto& c4 = addC4();

    // Track 1's name is on pot 0, the first segment of LCD 0: one changed character, one byte.
    struct Case { const char* name; const char* hex; };
    // The name is centred, so its second letter sits in column 2. The letter of two UTF-8 bytes is
    // one character and has to give one '?', or the rest of the line would shift. The literal is
    // split because the hex escape would otherwise swallow the following 'c'.
    const Case cases[] = {
        { "Kack",                   "f0 00 00 66 17 30 02 61 f7" },
        { "K\xc3\xa4" "ck",        "f0 00 00 66 17 30 02 3f f7" },     // not 7-bit: one '?'
        { "K\xc3\xa4" "ck",        nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        audioTrack (0)->setName (juce::String::fromUTF8 (c.name));
        c4.updateDisplayAndPots();
        // Cleared between the refresh and the flush, so the rings the refresh may send are gone
        // and the queued LCD text is still to come.
        ports.clearSentMessages();
        c4.flushDisplays();
        EXPECT_EQ (sentLcdMessages().joinIntoString ("\n"), c.hex != nullptr ? c.hex : "");
    }

    // The eighth bus name fills column 55 of LCD 0 in the aux mode: a change there alone is not sent.
    edit->setAuxBusName (7, "Reverb1");
    press (c4, 7);
    c4.flushDisplays();
    ASSERT_EQ (c4.getDisplaySegment (7, 0), "Reverb1");
    // Segment 7 covers columns 49 to 55 and the name fills it, so the digit that changes is the
    // one in column 55.
    edit->setAuxBusName (7, "Reverb2");
    c4.updateDisplayAndPots();
    ports.clearSentMessages();
    c4.flushDisplays();
    // The surface's own text does take the change; it is left out just on the way to the device.
    EXPECT_EQ (c4.getDisplaySegment (7, 0), "Reverb2");
    EXPECT_TRUE (sentLcdMessages().isEmpty()) << sentLcdMessages().joinIntoString ("\n");
}

TEST_F (MackieC4Test, TheMixerShowsLevelsAndPansWithSeparatorsAndSendsMeters)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare", "Bass" }).toXml());
    auto& c4 = addC4();
    press (c4, 6);
    c4.flushDisplays();

    // A channel takes two pots, 14 columns, and the separator stands in the last column of the pan
    // pot. The fourth pair is blank because there are three tracks.
    EXPECT_EQ (lcdLineOf (0, 0), " Level   Pan | Level   Pan | Level   Pan |              ");
    EXPECT_EQ (lcdLineOf (0, 1).substring (0, 14), " Kick        |");

    // A level of 0.5 is 6 of 12 on the pan pot's meter: pot 5 for channel 2.
    ports.clearSentMessages();
    c4.channelLevelChanged (2, 0.5f);
    c4.channelLevelChanged (2, 0.5f);
    c4.channelLevelChanged (4, 2.0f);
    // The pan pot of channel n is 2n + 1. Channel 2 is pot 5, so 0.5 gives 0x56; channel 4 is pot
    // 9, place 1 of the second group, and 2.0 is held at 12, giving d1 1c. The repeated level is
    // sent again, unlike a ring.
    EXPECT_EQ (sent(), juce::StringArray ({ "d0 56", "d0 56", "d1 1c" }));

    // Pushing the level pot gives 0 dB, the pan pot the centre.
    audioTrack (0)->getVolumeAndPanFilter()->setPan (0.5f);
    press (c4, 32);
    press (c4, 33);
    // exp (-0.3), about 0.741, is the fader position that stands for 0 dB.
    EXPECT_NEAR (volumeOf (0), std::exp (-0.3f), 1.0e-4f);
    EXPECT_FLOAT_EQ (audioTrack (0)->getVolumeAndPanFilter()->getPan(), 0.0f);
}

TEST_F (MackieC4Test, TheTrackChooserKeepsItsOffsetWithinTheTracks)
{
    struct Case { int tracks; std::vector<int> buttons; std::vector<int> offsets; };
    // Mode 0 shows 32 tracks, so the largest offset is the track count less 32: none for 20 tracks
    // and 2 for 34, where the third push of button 12 and then button 10 change nothing. Button 11
    // stops at 0.
    const Case cases[] = {
        { 20, { 12, 12, 11 }, { 0, 0, 0 } },
        { 40, { 12, 12, 11, 11, 11 }, { 1, 2, 1, 0, 0 } },
        { 34, { 12, 12, 12, 10 }, { 1, 2, 2, 2 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.tracks);
        // The Edit is let go before the controllers are deleted, and both must be gone before the
        // next row, or its C4 would join those of the rows before.
        manager->setCurrentEdit (nullptr, nullptr);

        while (manager->getControllers().size() > 0)
            manager->deleteController (manager->getControllers().getLast());

        juce::StringArray names;

        for (int i = 1; i <= c.tracks; ++i)
            names.add ("T" + juce::String (i));

        openSurfaceEdit (SurfaceTestEdit().withNames (names).toXml());
        auto& c4 = addC4();

        for (size_t i = 0; i < c.buttons.size(); ++i)
        {
            press (c4, c.buttons[i]);
            EXPECT_EQ (c4.getTrackOffset(), c.offsets[i]) << "after button " << c.buttons[i];
        }

        EXPECT_EQ (c4.getDisplaySegment (0, 0).trim(), "T" + juce::String (c4.getTrackOffset() + 1));
    }
}

TEST_F (MackieC4Test, AuxModeChoosesBanksAndBankMinusOneLightsNoRing)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare", "Bass" }).toXml());
    auto& c4 = addC4();
    press (c4, 7);
    ASSERT_EQ (c4.getMode(), 4);
    EXPECT_EQ (c4.getDisplaySegment (0, 0), "Bus #1 ");
    EXPECT_EQ (c4.getDisplaySegment (8, 0), " Kick  ");

    // Down to bank -1: bank 0's ring goes dark and none is lit.
    ports.clearSentMessages();
    // The argument is a change and not a bank number: from bank 0 it leads to -1, which stands for
    // no bank chosen.
    c4.controller->changeAuxBank (-1);
    ASSERT_EQ (c4.controller->getAuxBank(), -1);
    EXPECT_TRUE (sent().contains ("b0 20 20"));

    for (auto& h : sent())
        EXPECT_FALSE (h.startsWith ("b0 2") && h.endsWith ("2b")) << h;

    // With bank -1 shown, pot 3 asks for a move of 4: bank 3.
    press (c4, 35);
    // The pot's move is counted from the bank shown: 3 - (-1) = 4. Taking -1 as bank 0 would move
    // by 3 and end at bank 2.
    EXPECT_EQ (c4.controller->getAuxBank(), 3);

    c4.moveAux (0, "Bus", 1.0f);
    EXPECT_EQ (c4.getDisplaySegment (8, 1), "+6.0 dB");
    c4.moveAux (0, "Bus", 0.0f);
    EXPECT_EQ (c4.getDisplaySegment (8, 1), "-INF dB");
}

TEST_F (MackieC4Test, PotsTwentyEightAndTwentyNineHoldRewindAndFastForward)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (2).toXml());
    auto& c4 = addC4();
    press (c4, 8);
    services.clearShownItems();

    // 0x3c is 60, the push of pot 28 (32 + 28). Press and release are sent apart, since press()
    // would have let go before the count could be read.
    c4.acceptMidiMessage (messageOf ("903c7f"));
    EXPECT_EQ (TransportControl::getNumHeldRepeaterButtons(), 1);
    c4.acceptMidiMessage (messageOf ("903c00"));
    EXPECT_EQ (TransportControl::getNumHeldRepeaterButtons(), 0);

    c4.acceptMidiMessage (messageOf ("903d7f"));
    EXPECT_EQ (TransportControl::getNumHeldRepeaterButtons(), 1);
    c4.acceptMidiMessage (messageOf ("903d00"));
    // The count is static and outlives this surface, so it has to be back at 0 for the tests that
    // follow.
    EXPECT_EQ (TransportControl::getNumHeldRepeaterButtons(), 0);
    // These two pots act by being held, and must not run a function of the panel as well.
    EXPECT_TRUE (services.getShownItems().empty());
}

TEST_F (MackieC4Test, ThePluginLockFollowsItsStates)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1)
                        .withExtraTrackXml ("<TRACK mediaId=\"1234/50\" name=\"Synth\"><FILTER type=\"volume\"/>"
                                            "<FILTER type=\"hooked\"/><FILTER type=\"hooked\"/></TRACK>").toXml());
    auto& c4 = addC4();
    const auto filters = collectAudioTracks (*edit)[1]->getPluginList().getFilters();
    ASSERT_EQ (filters.size(), 3);

    // The steps form one sequence, each starting in the state the one before left. A null source
    // means that the step does not look at the parameter source.
    struct Step { int note; int mode; bool locked, pending; AudioFilter* source; };
    // In the list of plug-ins a pot's number is the plug-in's place: pot 0 would be the volume, so
    // pushes 33 and 34 choose the two hooked ones. Button 13 turns the lock into a pending one,
    // while button 5, which leaves for mode 0, drops it altogether.
    const Step steps[] = {
        { 33, 1, false, false, nullptr },           // the second track's plug-ins
        { 33, 2, false, false, filters[1] },        // the first hooked one is edited
        { 3,  2, true,  false, filters[1] },        // locked
        { 13, 1, false, true,  filters[1] },        // back to the list: the lock waits
        { 3,  1, false, true,  filters[1] },        // the lock button works in mode 2 only
        { 34, 2, true,  false, filters[2] },        // the next plug-in chosen is locked
        { 3,  2, false, false, filters[2] },
        { 3,  2, true,  false, filters[2] },
        { 5,  0, false, false, filters[2] },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.note);
        press (c4, s.note);
        // Choosing a plug-in reaches the controller through queued messages, so the state is
        // settled only after these are delivered.
        deliverPendingMessages();
        EXPECT_EQ (c4.getMode(), s.mode);
        EXPECT_EQ (c4.isPluginLocked(), s.locked);
        EXPECT_EQ (c4.isLockPending(), s.pending);

        if (s.source != nullptr)
        {
            EXPECT_EQ (c4.controller->getParamSource(), s.source);
        }
    }

    // A locked plug-in that is deleted takes its parameters off the LCD; the surface goes on.
    auto loose = CountingFilter::create (*edit, "counting");
    loose->createParameter ("gain", "Gain", { 0.0f, 1.0f });
    selection->selectOnly (loose.get());
    ASSERT_TRUE (pumpUntil ([&] { return c4.controller->getParamSource() == loose.get(); }));
    EXPECT_EQ (c4.getMode(), 2);
    press (c4, 3);
    ASSERT_TRUE (c4.isPluginLocked());
    c4.updateDisplayAndPots();
    EXPECT_EQ (c4.getDisplaySegment (2, 0), " Gain  ");

    // The surface, the controller and the selection must not keep the plug-in alive: dropping the
    // test's reference has to delete it, and the parameter source then reads as null.
    loose = nullptr;
    EXPECT_EQ (c4.controller->getParamSource(), nullptr);
    c4.updateDisplayAndPots();
    EXPECT_EQ (c4.getDisplaySegment (2, 0), "       ");
    // Pot 2 showed the deleted parameter. Pushing and turning it now must find nothing to act on;
    // getting through both calls is the check.
    press (c4, 34);
    turn (c4, 2, 0x05);
}

TEST_F (MackieC4Test, TwoC4sRefreshIndependently)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1)
                        .withExtraTrackXml ("<TRACK mediaId=\"1234/50\" name=\"Synth\"><FILTER type=\"hooked\"/></TRACK>").toXml());
    auto& first = addC4();
    auto& second = addC4();

    // The first shows the second track's plug-ins; the second shows the track names.
    press (first, 33);
    ASSERT_EQ (first.getMode(), 1);
    ASSERT_EQ (second.getMode(), 0);

    audioTrack (0)->setName ("Drums");
    // A name change does not refresh the surface by itself. The old text has to be there still, or
    // the last line would prove nothing about the nested refresh.
    ASSERT_NE (second.getDisplaySegment (0, 0).trim(), "Drums");

    // The second refreshes while the first is in the middle of its own refresh.
    HookedFilter::onShortName = [&second] { second.updateDisplayAndPots(); };
    // The second surface has to stay in mode 0 here. If it showed plug-ins too, its refresh would
    // ask for the same short names and run the hook again without end.
    first.updateDisplayAndPots();
    HookedFilter::onShortName = nullptr;
    EXPECT_EQ (second.getDisplaySegment (0, 0).trim(), "Drums");
}

} // namespace fervaline_test
