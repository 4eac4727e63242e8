/*
 * Drives a NovationRemoteSl surface with raw MIDI messages and checks both the state it reports
 * and the exact bytes it sends back. Most tests open an Edit, call addSl(), push controller
 * messages in through cc(), and then read the surface, the tracks or the messages recorded on
 * "Lights". Display text goes out only on flushDisplays(), and selection changes arrive as pending
 * messages, so a test has to flush or deliver before it checks. The recorded messages pile up
 * until they are cleared, which decides what a comparison covers.
 */
#include "fervaline_ControlSurfaceTestSupport.h"
#include "../plugins/fervaline_PluginTestSupport.h"

#include "fervaline_engine/control_surfaces/types/fervaline_NovationRemoteSl.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSequence.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSetting.h"

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** A ReMOTE SL on the loopback ports "Keys" and "Lights" over an Edit of tracks; the device's
    messages go straight to the surface, as its controller hands them over. */
class NovationRemoteSlTest  : public ControlSurfaceTest
{
protected:
    // The surface passes to the manager, so the returned reference holds only until its controller
    // is deleted. The start-up traffic is flushed and then cleared, so that a test sees only what
    // its own actions send.
    NovationRemoteSl& addSl()
    {
        auto* c = manager->addController (std::make_unique<NovationRemoteSl> (*manager));
        c->setBackChannelDevice ("Lights");
        c->setMidiInputDevice ("Keys");
        auto& s = *dynamic_cast<NovationRemoteSl*> (c->getSurface());
        s.flushDisplays();
        ports.clearSentMessages();
        return s;
    }

    static void cc (NovationRemoteSl& s, int number, int value, int channel = 1)
    {
        s.acceptMidiMessage (juce::MidiMessage::controllerEvent (channel, number, value));
    }

    // The online byte sits at index 11 of 13. With length 12 the resize cuts off the closing f7,
    // and the last assignment writes it back at index 11, over the online byte: the message is
    // still a terminated SysEx, only one byte short. The length must be at least 1, since back()
    // needs an element.
    static juce::MidiMessage statusReport (int onlineByte, int length = 13)
    {
        std::vector<juce::uint8> b { 0xf0, 0x00, 0x20, 0x29, 0x02, 0x03, 0x04, 0x05, 0x03, 0x06, 0x01, (juce::uint8) onlineByte, 0xf7 };
        b.resize ((size_t) length, 0x00);
        b.back() = 0xf7;
        return juce::MidiMessage (b.data(), (int) b.size());
    }

    // Bytes come out as lower-case hex pairs with spaces between them, in sending order, so an
    // expected message can be written as "b0 55 01".
    juce::StringArray sent() const
    {
        juce::StringArray hex;

        for (auto& m : ports.getSentMessages ("Lights"))
            hex.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize()));

        return hex;
    }

    /** The display-text messages since the last clear, as "line column text". */
    juce::StringArray sentTexts() const
    {
        juce::StringArray texts;

        for (auto& m : ports.getSentMessages ("Lights"))
        {
            const auto* d = m.getRawData();
            const int n = m.getRawDataSize();

            // The length is tested first, so the indexed reads stay inside short messages such as
            // the three-byte lights. Fifteen bytes precede the text and one f7 follows it, so one
            // character makes 17 bytes. The display-clearing messages share d[6] but have 02 at
            // index 11, and are left out.
            if (n > 16 && d[0] == 0xf0 && d[6] == 0x11 && d[11] == 0x01)
                texts.add (juce::String (d[13]) + " " + juce::String (d[12]) + " "
                             + juce::String (juce::CharPointer_ASCII ((const char*) d + 15), (size_t) (n - 16)));
        }

        return texts;
    }

};

TEST (NovationRemoteSlCellTest, TextsAreFittedToNineCharacters)
{
    struct Case { const char* text; const char* cell; };
    // Short texts are centred, with an odd spare blank going to the right: "Mute" leaves five, two
    // before and three after. Longer texts are cut at nine characters, so "Much too long" keeps
    // its trailing blank. The two UTF-8 bytes of the accented letter count as one character and
    // become a single "?".
    const Case cases[] = {
        { "",               "         " },
        { "Mute",           "  Mute   " },
        { "Snare",          "  Snare  " },
        { "Exactly9!",      "Exactly9!" },
        { "Much too long",  "Much too " },
        { "Caf\xc3\xa9",    "  Caf?   " },
    };

    for (auto& c : cases)
        EXPECT_EQ (NovationRemoteSl::fitToCell (juce::String::fromUTF8 (c.text)), c.cell) << c.text;
}

TEST_F (NovationRemoteSlTest, StartsByAskingTheDeviceOnlineAndClearingIt)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare" }).toXml());
    ports.clearSentMessages();
    auto* c = manager->addController (std::make_unique<NovationRemoteSl> (*manager));
    c->setBackChannelDevice ("Lights");
    const auto start = sent();

    // The online request, both displays cleared, every light off, then the modes' lights.
    const juce::StringArray expected {
        "f0 00 20 29 03 03 20 02 03 00 01 01 f7",
        "f0 00 20 29 03 03 11 04 03 00 02 02 04 f7",
        "f0 00 20 29 03 03 11 04 03 00 02 02 05 f7",
        "b0 4c 00", "b0 50 00", "b0 51 00", "b0 52 00", "b0 53 00", "b0 54 00", "b0 55 00", "b0 56 00", "b0 57 00",
        "b0 55 00", "b0 55 01"
    };

    int request = -1;

    // There is no break, so the last online request counts if the device was started more than
    // once. What follows it must match without gaps; addArray stops at the end of the list, so a
    // short start fails the comparison.
    for (int i = 0; i < start.size(); ++i)
        if (start[i] == expected[0])
            request = i;

    ASSERT_GE (request, 0);
    juce::StringArray following;
    following.addArray (start, request, expected.size());
    EXPECT_EQ (following, expected);

    // Offline last of all on shutdown.
    ports.clearSentMessages();
    c->getSurface()->shutDownDevice();
    const auto end = sent();
    ASSERT_FALSE (end.isEmpty());
    EXPECT_EQ (end[end.size() - 1], "f0 00 20 29 03 03 20 02 03 00 01 00 f7");
}

TEST_F (NovationRemoteSlTest, AnOfflineReportStopsTheControlsAndTheOnlineOneResendsWholeLines)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare" }).toXml());
    auto& sl = addSl();

    // A report of the wrong length changes nothing; 00 takes the device offline.
    sl.acceptMidiMessage (statusReport (0x00, 12));
    EXPECT_TRUE (sl.isDeviceOnline());
    sl.acceptMidiMessage (statusReport (0x00));
    EXPECT_FALSE (sl.isDeviceOnline());
    sl.moveFader (0, 1.0f);
    sl.moveFader (1, 1.0f);

    // Online, this button steps the right mode from 0 to 1, as the end of the test shows. Here the
    // press must be dropped, not saved up for later.
    cc (sl, 85, 1);
    EXPECT_EQ (sl.getRightMode(), 0);
    sl.flushDisplays();
    EXPECT_TRUE (sent().isEmpty()) << sent().joinIntoString ("\n");

    // 01: every line goes out whole, in the order 1, 3, 2, 4.
    sl.acceptMidiMessage (statusReport (0x01));
    sl.flushDisplays();
    // A line is 72 characters, eight cells of nine. Two names fill 18, and 54 blanks cover the
    // other six cells.
    const auto names = NovationRemoteSl::fitToCell ("Kick") + NovationRemoteSl::fitToCell ("Snare") + juce::String::repeatedString (" ", 54);
    const auto levels = NovationRemoteSl::fitToCell ("6.00 db") + NovationRemoteSl::fitToCell ("6.00 db") + juce::String::repeatedString (" ", 54);
    const juce::StringArray whole { "1 0 " + names, "3 0 " + juce::String::repeatedString (" ", 72), "2 0 " + names, "4 0 " + levels };
    EXPECT_EQ (sentTexts(), whole);

    cc (sl, 85, 1);
    EXPECT_EQ (sl.getRightMode(), 1);
}

TEST_F (NovationRemoteSlTest, OneChangedNameSendsOnlyItsSpan)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare", "Bass" }).toXml());
    auto& sl = addSl();
    ASSERT_EQ (sl.getLastSentLine (2).substring (9, 18), "  Snare  ");

    // "Snare" becomes "Snore": one character at column 9 + 4 of line 2 (and of line 1, the track list).
    sl.faderBankChanged (0, { "Kick", "Snore", "Bass" });
    // Cleared after the bank change and before the flush, so the comparison covers only what the
    // flush sends: the difference from the line the device last received.
    ports.clearSentMessages();
    sl.flushDisplays();
    EXPECT_EQ (sentTexts(), juce::StringArray ({ "2 13 o" }));

    // An empty name leaves its cells blank on line 4, whatever the level.
    sl.faderBankChanged (0, { "Kick", "", "Bass" });
    sl.moveFader (1, 1.0f);
    sl.moveFader (2, 1.0f);
    sl.flushDisplays();
    EXPECT_EQ (sl.getLastSentLine (4).substring (9, 18), "         ");
    EXPECT_EQ (sl.getLastSentLine (4).substring (18, 27), " 6.00 db ");
}

TEST_F (NovationRemoteSlTest, EncodersStepTheirSlotAndPotsAndFadersSwitchThePages)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare" }).toXml());
    auto& sl = addSl();

    // Track 1's volume plug-in is the parameter source: the names in slots 0 and 1, its
    // parameters from slot 2.
    selection->select (audioTrack (0)->getVolumeAndPanFilter(), false);
    deliverPendingMessages();
    ASSERT_EQ (sl.getLeftMode(), 2);
    auto* parameter = sl.controller->getParameterAtSlot (2);
    ASSERT_NE (parameter, nullptr);

    // Reads the live value at each call, as a fraction of the parameter's range, so that encoder
    // steps can be compared whatever the range is.
    const auto normalised = [parameter]
    {
        auto range = parameter->valueRange;
        return (parameter->getCurrentValue() - range.getStart()) / range.getLength();
    };

    struct Case { int value; float delta; };
    // An encoder value is a step relative to 64, in units of 1/150 of the range: 65 adds 1/150, 0
    // takes away 64/150, and 127 adds 63/150. The steps build on each other, so each round reads
    // its own starting value and limits the result to 0..1.
    const Case cases[] = { { 64, 0.0f }, { 65, 1.0f / 150.0f }, { 0, -64.0f / 150.0f }, { 127, 63.0f / 150.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const float before = normalised();
        cc (sl, 2, c.value);
        EXPECT_NEAR (normalised(), juce::jlimit (0.0f, 1.0f, before + c.delta), 1.0e-4f);
    }

    // Four steps of 63/150 make 1.68 of the range, enough to reach the top from any start. The
    // four downward steps below make about 1.71 and leave the parameter at 0, which the 16/150
    // check afterwards relies on.
    for (int i = 0; i < 4; ++i)
        cc (sl, 2, 127);

    EXPECT_NEAR (normalised(), 1.0f, 1.0e-5f);

    for (int i = 0; i < 4; ++i)
        cc (sl, 2, 0);

    EXPECT_NEAR (normalised(), 0.0f, 1.0e-5f);

    // On another MIDI channel the encoder works as well.
    cc (sl, 2, 80, 5);
    EXPECT_NEAR (normalised(), 16.0f / 150.0f, 1.0e-4f);

    // A pot on the encoder page shows the pot page first.
    ports.clearSentMessages();
    // The value 64 is enough to change the page. Light numbers equal button numbers: hex 51 is 81,
    // the encoder page, going off, and hex 53 is 83, the pot page, coming on.
    cc (sl, 8, 64);
    EXPECT_EQ (sl.getLeftMode(), 3);
    EXPECT_TRUE (sent().contains ("b0 51 00"));
    EXPECT_TRUE (sent().contains ("b0 53 01"));

    // A mute button shows the mute row; a fader then switches back to levels and moves.
    cc (sl, 40, 0);
    EXPECT_EQ (sl.getRightMode(), 2);
    cc (sl, 16, 127);
    EXPECT_EQ (sl.getRightMode(), 0);
    EXPECT_NEAR (audioTrack (0)->getVolumeAndPanFilter()->getVolume(), 1.0f, 1.0e-4f);

    // In the pan row the faders pan.
    cc (sl, 85, 1);
    // Faders start at controller 16, so 17 is the second track's, and its lowest value is hard
    // left.
    ASSERT_EQ (sl.getRightMode(), 1);
    cc (sl, 17, 0);
    EXPECT_NEAR (audioTrack (1)->getVolumeAndPanFilter()->getPan(), -1.0f, 1.0e-4f);
}

TEST_F (NovationRemoteSlTest, TheListsPageWithinTheTracks)
{
    struct Case { int tracks; std::vector<int> offsets; };
    // The offset moves by eight and stops at the track count less eight, or at 0 for a short list.
    // With 20 tracks it goes 8, 12, 12, and one page back gives 4; with 5 it stays at 0.
    const Case cases[] = { { 5, { 0, 0 } }, { 20, { 8, 12, 12 } } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.tracks);

        // The surface of the previous round goes before its Edit is replaced, so that only the new
        // one answers on "Lights".
        while (manager->getControllers().size() > 0)
            manager->deleteController (manager->getControllers().getLast());

        openSurfaceEdit (SurfaceTestEdit().withTracks (c.tracks).toXml());
        auto& sl = addSl();

        for (auto offset : c.offsets)
        {
            cc (sl, 89, 1);
            EXPECT_EQ (sl.getTrackListOffset(), offset);
        }

        cc (sl, 88, 1);
        EXPECT_EQ (sl.getTrackListOffset(), juce::jmax (0, c.offsets.back() - 8));
    }
}

TEST_F (NovationRemoteSlTest, TheLeftModesAndTheLockMoveAsTheButtonsSay)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare" }).toXml());
    auto& sl = addSl();
    auto* volume = audioTrack (1)->getVolumeAndPanFilter();

    struct Step { const char* what; int number, value; int leftMode; bool locked, pending; };
    // The rows form one sequence: each starts from the state the row before it left. Left modes
    // are 0 track list, 1 plug-in list, 2 encoders, 3 pots; controllers from 24 up pick a cell, so
    // 25 is the second. Leaving a locked page by 84 turns the lock from active to pending, and 80
    // then clears it. The value 5 on 84 does nothing on the encoder page, yet leads from the
    // plug-in list to the track list.
    const Step steps[] = {
        { "track 2's plug-ins",     25, 1,  1, false, false },
        { "its first is edited",    24, 1,  2, false, false },
        { "locked",                 80, 1,  2, true,  false },
        { "84 held is not pressed", 84, 5,  2, true,  false },
        { "to the plug-in list",    84, 1,  1, false, true },
        { "to the track list",      84, 5,  0, false, true },
        { "track 2's plug-ins",     25, 1,  1, false, true },
        { "an empty cell",          30, 1,  2, false, true },
        { "unlocked",               80, 1,  2, false, false },
        { "the pot page",           83, 1,  3, false, false },
        { "the encoder page",       81, 1,  2, false, false },
        { "locked again",           80, 1,  2, true,  false },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        cc (sl, s.number, s.value);
        deliverPendingMessages();
        EXPECT_EQ (sl.getLeftMode(), s.leftMode);
        EXPECT_EQ (sl.isLockActive(), s.locked);
        EXPECT_EQ (sl.isLockPending(), s.pending);
    }

    EXPECT_EQ (sl.getSelectedChannel(), 1);
    // Choosing the empty cell brought back the encoder page without changing the source, so it is
    // still the second track's volume plug-in.
    EXPECT_EQ (sl.controller->getParamSource(), volume);
    EXPECT_FALSE (sl.followsPluginSelection());

    // Locked: another plug-in selected leaves the source as it is.
    selection->select (audioTrack (0)->getVolumeAndPanFilter(), false);
    // Without this delivery the check below would pass even if the lock did nothing, as the
    // selection change would still be waiting.
    deliverPendingMessages();
    EXPECT_EQ (sl.controller->getParamSource(), volume);
}

TEST_F (NovationRemoteSlTest, TheTempoPairSetsTheTempoAtTheCursor)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto& sl = addSl();

    // 94 carries the high part and changes nothing by itself; the tempo is set when 95 brings the
    // low part. That gives 1 * 128 + 0 = 128, and then 1 * 128 + 10 = 138, because the high part
    // is remembered.
    cc (sl, 94, 1);
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().getTempoAt (0.0)->getBpm(), 120.0);
    cc (sl, 95, 0);
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().getTempoAt (0.0)->getBpm(), 128.0);
    cc (sl, 95, 10);
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().getTempoAt (0.0)->getBpm(), 138.0);
}

TEST_F (NovationRemoteSlTest, OnlyItsControllersAndSysExAreTaken)
{
    auto* c = manager->addController (std::make_unique<NovationRemoteSl> (*manager));
    c->setBackChannelDevice ("Lights");
    auto& sl = *c->getSurface();

    struct Case { juce::MidiMessage message; bool taken; };
    // The cases sit mostly at the edges of the accepted numbers, such as 31 and 32 or 95 and 96,
    // and in the gaps between them. Channel 3 shows that the channel does not matter.
    const Case cases[] = {
        { juce::MidiMessage::controllerEvent (1, 0, 1), true },
        { juce::MidiMessage::controllerEvent (3, 31, 1), true },
        { juce::MidiMessage::controllerEvent (1, 32, 1), false },
        { juce::MidiMessage::controllerEvent (1, 36, 1), false },
        { juce::MidiMessage::controllerEvent (1, 38, 1), true },
        { juce::MidiMessage::controllerEvent (1, 56, 1), false },
        { juce::MidiMessage::controllerEvent (1, 77, 1), true },
        { juce::MidiMessage::controllerEvent (1, 79, 1), false },
        { juce::MidiMessage::controllerEvent (1, 82, 1), false },
        { juce::MidiMessage::controllerEvent (1, 91, 1), true },
        { juce::MidiMessage::controllerEvent (1, 93, 1), false },
        { juce::MidiMessage::controllerEvent (1, 95, 1), true },
        { juce::MidiMessage::controllerEvent (1, 96, 1), false },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), false },
        { juce::MidiMessage::pitchWheel (1, 100), false },
        { statusReport (1), true },
    };

    for (auto& k : cases)
        EXPECT_EQ (sl.wantsMessage (k.message), k.taken) << k.message.getDescription();

    // Controller 38 is taken and does nothing.
    ports.clearSentMessages();
    sl.acceptMidiMessage (juce::MidiMessage::controllerEvent (1, 38, 1));
    EXPECT_TRUE (sent().isEmpty());
}

TEST_F (NovationRemoteSlTest, AHostedPluginLeavesSixSlotsBeforeItsParameters)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Kick" }).toXml());
    auto& sl = addSl();

    struct Case { const char* type; int nameSlots; };
    const Case cases[] = { { "vst", 6 }, { "counting", 2 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto plugin = CountingFilter::create (*edit, c.type);
        selection->select (plugin.get(), false);
        deliverPendingMessages();
        ASSERT_EQ (sl.controller->getParamSource(), plugin.get());

        int leading = 0;

        // The slots that show the plug-in's name are null entries at the front of the list, so the
        // first non-null index is where its parameters begin. The size check ends the count if
        // there are none.
        while (leading < sl.controller->getParams().size() && sl.controller->getParams()[leading] == nullptr)
            ++leading;

        EXPECT_EQ (leading, c.nameSlots);
        // Deselected and delivered while "plugin" still holds its reference, before the end of the
        // round gives it up.
        selection->deselectAll();
        deliverPendingMessages();
    }
}

} // namespace fervaline_test
