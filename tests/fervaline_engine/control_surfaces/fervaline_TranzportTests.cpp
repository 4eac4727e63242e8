/*
 * Drives a control surface with raw MIDI messages and compares the bytes it sends, and the text
 * those bytes leave on a two-line display of 40 characters, with literal expectations. The helpers
 * start and startOnline throw away the traffic of starting up, so a later takeSent holds what the
 * test itself caused. Display text goes out at flushDisplay, while lights go at once, so a test
 * flushes first, then calls takeSent, then reads the shown text. The tests of TranzportDisplayTest
 * need no surface: they call the static functions that compose the text fields.
 */
#include "fervaline_FrontierSurfaceTestSupport.h"

#include "fervaline_engine/control_surfaces/types/fervaline_FrontierProtocol.h"
#include "fervaline_engine/control_surfaces/types/fervaline_Tranzport.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"

#include <climits>
#include <cmath>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    // The reply the unit gives to the identity request: 17 bytes.
    const juce::MidiMessage identityReply = juce::MidiMessage (
        std::vector<juce::uint8> { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x00, 0x01, 0x40, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xf7 }.data(), 17);

    // Alters one byte and keeps the length, so a reply made this way can be refused only for its
    // content. The index isn't checked and must lie inside the message.
    juce::MidiMessage changed (const juce::MidiMessage& m, int index, juce::uint8 value)
    {
        std::vector<juce::uint8> b (m.getRawData(), m.getRawData() + m.getRawDataSize());
        b[(size_t) index] = value;
        return juce::MidiMessage (b.data(), (int) b.size());
    }

    // Inverts the level curve, on which position 1 is +6 dB: 6 dB gives exp (0) = 1, and -14 dB
    // gives exp (-1), about 0.368. No finite dB value gives exactly 0, so the table writes silence
    // as a literal 0.0f.
    float positionForDb (double db)     { return (float) std::exp ((db - 6.0) / 20.0); }
}

class TranzportTest  : public FrontierSurfaceTest
{
protected:
    // The surface comes back still offline. The middle track is named by a bare number, so the
    // default Edit also exercises the rule that turns "2" into "Track 2".
    TranzportControlSurface& start (const juce::String& xml = SurfaceTestEdit().withNames ({ "Bass", "2", "Keys" }).toXml())
    {
        auto& s = startSurface<TranzportControlSurface> (xml);
        // The flush must come before takeSent, or the pending display text would turn up in the
        // first comparison of the test.
        s.flushDisplay();
        takeSent();
        return s;
    }

    TranzportControlSurface& startOnline (const juce::String& xml = SurfaceTestEdit().withNames ({ "Bass", "2", "Keys" }).toXml())
    {
        auto& s = start (xml);
        // The reply makes the surface show the Edit, which is more traffic to flush and discard
        // before the test begins.
        s.acceptMidiMessage (identityReply);
        s.flushDisplay();
        takeSent();
        return s;
    }

    // A press is velocity 0x7f and a release is the same note with velocity 0. The surface
    // remembers shift (0x79) between messages, so a test that presses it has to release it before
    // it sends an unshifted button.
    void press (TranzportControlSurface& s, int note)      { s.acceptMidiMessage (bytes ({ 0x90, (juce::uint8) note, 0x7f })); }
    void release (TranzportControlSurface& s, int note)    { s.acceptMidiMessage (bytes ({ 0x90, (juce::uint8) note, 0x00 })); }
};

//==============================================================================
TEST_F (TranzportTest, StartsInNativeModeAndOnlyTheExactIdentityReplyBringsItOnline)
{
    auto& s = startSurface<TranzportControlSurface> (SurfaceTestEdit().withNames ({ "Bass" }).toXml());
    auto started = takeSent();

    // The last start of the device (the output was chosen after the input): native mode, the
    // request, a blank display, the seven lights off.
    const juce::StringArray greeting { "f0 00 01 40 10 01 00 f7", "f0 7e 00 06 01 f7",
                                       displayHex (0x10, 0, juce::String::repeatedString (" ", 40)),
                                       "90 5f 00", "90 00 00", "90 10 00", "90 08 00", "90 73 00", "90 78 00", "90 56 00" };
    // This has to stop the test on failure: with fewer messages than the greeting, the start
    // pointer below would lie before the beginning of the array.
    ASSERT_GE (started.size(), greeting.size());
    EXPECT_EQ (juce::StringArray (started.begin() + started.size() - greeting.size(), greeting.size()).joinIntoString (","),
               greeting.joinIntoString (","));

    // Until it answers it shows only the level it is given: no lights, names or position.
    s.flushDisplay();
    // Drops whatever the offline flush sent, so that the emptiness check covers just the calls
    // that follow.
    takeSent();
    s.soloCountChanged (true);
    s.loopChanged (true);
    s.recordStateChanged (true);
    s.faderBankChanged (0, { "Bass" });
    s.movePanPot (0, 0.5f);
    s.timecodeChanged (1, 2, 3, 0, true, false);
    s.flushDisplay();
    EXPECT_TRUE (takeSent().isEmpty());

    struct Case { const char* what; juce::MidiMessage reply; };
    // The first two replies lose or gain a zero before the closing 0xf7; the other three keep 17
    // bytes and differ in one of them, at index 7, 8 or 10.
    const Case wrongReplies[] = {
        { "16 bytes",       juce::MidiMessage (std::vector<juce::uint8> { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x00, 0x01, 0x40, 0x00, 0x00, 0x01, 0x00,
                                                                         0x01, 0x00, 0x00, 0xf7 }.data(), 16) },
        { "18 bytes",       juce::MidiMessage (std::vector<juce::uint8> { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x00, 0x01, 0x40, 0x00, 0x00, 0x01, 0x00,
                                                                         0x01, 0x00, 0x00, 0x00, 0x00, 0xf7 }.data(), 18) },
        { "other family",   changed (identityReply, 8, 0x20) },
        { "other member",   changed (identityReply, 10, 0x02) },
        { "other maker",    changed (identityReply, 7, 0x41) },
    };

    for (auto& c : wrongReplies)
    {
        SCOPED_TRACE (c.what);
        s.acceptMidiMessage (c.reply);
        // Serves as a probe: a surface that had wrongly come online would answer this with a light
        // message.
        s.soloCountChanged (true);
        EXPECT_FALSE (s.isOnline());
        EXPECT_TRUE (takeSent().isEmpty());
    }

    s.acceptMidiMessage (identityReply);
    EXPECT_TRUE (s.isOnline());

    // It is shown the Edit at once: the track on its channel and that track's lights.
    s.flushDisplay();
    takeSent();
    // Compares just the ten columns of the name; the level and pan that follow depend on the
    // Edit's defaults.
    EXPECT_EQ (shownLine (0, 20).substring (0, 10), "Bass      ");
    EXPECT_EQ (shownLine (1, 20), "trk 1               ");

    s.soloCountChanged (true);
    s.punchInOutChanged (true);
    EXPECT_EQ (takeSent().joinIntoString (","), "90 73 7f,90 78 7f");

    // A second reply changes nothing.
    s.acceptMidiMessage (identityReply);
    s.flushDisplay();
    EXPECT_TRUE (takeSent().isEmpty());
}

// The name fills columns 0 to 9 and the level columns 11 to 14, while the pan is right-aligned up
// to column 19. The "~" stands in front of the value the wheel moves: in column 10 for the level,
// directly before the pan text otherwise, as in "~C" or "~50L".
TEST (TranzportDisplayTest, TheTopLineHoldsNameLevelAndPanInTheirFields)
{
    struct Case { const char* what; const char* name; float level; float pan; bool wheelMovesPan; const char* line; };
    // The level is cut to its field, not rounded: -98.9 dB shows "-98". The huge level is 20 * ln
    // (3e38) + 6, about 1778 dB, of which "+177" is left. A pan of 0.004 is under one percent and
    // reads as centre, and an enormous one stops at 999.
    const Case cases[] = {
        { "level 0",            "Bass", 0.0f,                  0.0f,    false, "Bass      ~-INF    C" },
        { "level 1",            "Bass", 1.0f,                  0.0f,    false, "Bass      ~+6.0    C" },
        { "10.5 dB",            "Bass", positionForDb (10.5),  0.0f,    false, "Bass      ~+10     C" },
        { "-45.3 dB",           "Bass", positionForDb (-45.3), 0.0f,    false, "Bass      ~-45     C" },
        { "-98.9 dB",           "Bass", positionForDb (-98.9), 0.0f,    false, "Bass      ~-98     C" },
        { "below -99 dB",       "Bass", positionForDb (-99.5), 0.0f,    false, "Bass      ~-INF    C" },
        { "pan -0.5",           "Bass", 1.0f,                  -0.5f,   false, "Bass      ~+6.0  50L" },
        { "pan 0.004",          "Bass", 1.0f,                  0.004f,  false, "Bass      ~+6.0    C" },
        { "pan right",          "Bass", 1.0f,                  1.0f,    false, "Bass      ~+6.0 100R" },
        { "pan far off",        "Bass", 1.0f,                  1.0e9f,  false, "Bass      ~+6.0 999R" },
        { "pan not a number",   "Bass", 1.0f,                  NAN,     false, "Bass      ~+6.0    C" },
        { "wheel moves pan",    "Bass", 1.0f,                  0.0f,    true,  "Bass       +6.0   ~C" },
        { "wheel pans, L",      "Bass", 1.0f,                  -0.5f,   true,  "Bass       +6.0 ~50L" },
        { "long name",          "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1.0f, 0.0f, false, "ABCDEFGHIJ~+6.0    C" },
        { "huge level",         "", 3.0e38f,                   0.0f,    false, "          ~+177    C" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (TranzportControlSurface::composeTopLine (c.name, c.level, c.pan, c.wheelMovesPan), c.line);
    }

    // 200 characters, none of them ASCII: the line keeps its 20.
    juce::String wide;

    for (int i = 0; i < 200; ++i)
        wide << juce::String::charToString ((juce::juce_wchar) 0x00e9);

    // Each character takes two bytes in UTF-8 but yields one "?", so the name is measured in
    // characters and the level stays in its column.
    EXPECT_EQ (TranzportControlSurface::composeTopLine (wide, 1.0f, 0.0f, false), "??????????~+6.0    C");
}

// A name that is a number gets "Track " only when it equals the zero-based channel plus one: "3"
// on channel 2 does, "3" on channel 0 doesn't. "007" on channel 6 is compared by value and loses
// its zeros. The 14-digit name is larger than a 32-bit int holds and has to come through
// unchanged.
TEST (TranzportDisplayTest, TrackNamesFollowTheNumberRuleAndLoseWhatTheDisplayCannotShow)
{
    struct Case { const char* name; int firstChannel; const char* shown; };
    const Case cases[] = {
        { "3",                  2,  "Track 3" },
        { "3",                  0,  "3" },
        { "12",                 11, "Track 12" },
        { "007",                6,  "Track 7" },
        { "99999999999999",     0,  "99999999999999" },
        { "Bass [DI] ~\\take",  0,  "Bass DI take" },
        { "",                   0,  "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (FrontierProtocol::trackNameForDisplay (c.name, c.firstChannel), c.shown) << c.name << " @ " << c.firstChannel;

    // Here the two-byte character and the tab vanish without a "?" or a space in their place.
    EXPECT_EQ (FrontierProtocol::trackNameForDisplay (juce::CharPointer_UTF8 ("Gitarre \xc3\xbc" "ber\tAlles"), 0), "Gitarre berAlles");
}

// Short positions are padded on the left. The overlong results fit a cut to 15 characters of which
// the last 14 stay: "2147483647:59:59.999" becomes "2147483647:59:5" and then "147483647:59:5". A
// fixed width matters because the field shares its line with the track label.
TEST (TranzportDisplayTest, ThePositionStaysInsideItsFourteenCharacters)
{
    struct Case { const char* what; int a, b, c, d; bool barsBeats, frames; const char* shown; };
    const Case cases[] = {
        { "bars and beats",     12, 3, 7, 0,            true,  false, "      12|3|007" },
        { "huge bar",           99999999, 4, 999, 0,    true,  false, "99999999|4|999" },
        { "huger bar",          123456789, 4, 999, 0,   true,  false, "23456789|4|999" },
        { "lowest bar",         INT_MIN, 1, 0, 0,       true,  false, "2147483648|1|0" },
        { "frames",             1, 2, 3, 4,             false, true,  "   01:02:03.04" },
        { "milliseconds",       1, 2, 3, 45,            false, false, "  01:02:03.045" },
        { "negative time",      -1, -2, -3, -4,         false, false, "  -1:-2:-3.-04" },
        { "huge hours",         INT_MAX, 59, 59, 999,   false, false, "147483647:59:5" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (TranzportControlSurface::composePosition (c.a, c.b, c.c, c.d, c.barsBeats, c.frames), c.shown);
    }
}

//==============================================================================
TEST_F (TranzportTest, TheDisplayShowsTheBanksTrackAndSendsOnlyWhatChanged)
{
    // The replacement changes every matching filter in the XML, so the second track shows +6.0 and
    // 50L as well.
    auto xml = SurfaceTestEdit().withNames ({ "Bass", "2", "Keys" }).withFolder().toXml()
                 .replace ("<FILTER type=\"volume\"/>", "<FILTER type=\"volume\" volume=\"1\" pan=\"-0.5\"/>");
    auto& s = startOnline (xml);

    EXPECT_EQ (juce::String (shown), "Bass      ~+6.0  50L" "trk 1               ");

    // A redraw with nothing new sends nothing.
    s.moveFader (0, 1.0f);
    // The fader is set to the level already displayed, so the composed line equals the one sent
    // before.
    s.flushDisplay();
    EXPECT_TRUE (takeSent().isEmpty());

    // The position: only its characters go, at their place.
    s.timecodeChanged (12, 3, 7, 0, true, false);
    s.flushDisplay();
    // The bottom line starts at offset 20 and the eight characters at its column 12, hence 20 + 12
    // = 32. The six padding blanks before them were blank already and aren't sent.
    EXPECT_EQ (takeSent().joinIntoString (","), displayHex (0x10, 32, "12|3|007"));
    EXPECT_EQ (shownLine (1, 20), "trk 1       12|3|007");

    // Track right: the second track, named by its number on the channel it stands on; the
    // bottom line blanks the position until the next report.
    press (s, 0x31);
    s.flushDisplay();
    takeSent();
    EXPECT_EQ (s.getTrackName(), "Track 2");
    EXPECT_EQ (juce::String (shown), "Track 2   ~+6.0  50L" "trk 2               ");

    // The folder, last of the channels.
    press (s, 0x31);
    press (s, 0x31);
    s.flushDisplay();
    takeSent();
    // Folders have their own count: this is the fourth channel, yet it reads "fld 1".
    EXPECT_EQ (shownLine (1, 20), "fld 1               ");
}

TEST_F (TranzportTest, ButtonsActWithAndWithoutShiftAndOnlyTheirOwnVelocitiesCount)
{
    auto& s = startOnline();
    auto& view = edit->getViewState();
    auto& track = *audioTrack (0);

    // A shifted loop button changes what the wheel moves, not the loop.
    press (s, 0x79);
    press (s, 0x56);
    EXPECT_FALSE (view.loopPlayback.get());
    EXPECT_TRUE (s.isWheelAdjustingPan());
    s.flushDisplay();
    takeSent();
    // Column 10 holds the level's "~", which is gone now that the wheel moves the pan.
    EXPECT_EQ (shown.substr (10, 1), " ");
    release (s, 0x79);

    press (s, 0x56);
    EXPECT_TRUE (view.loopPlayback.get());

    // Snapping is a toggle, so its case can only be judged against the state before the loop.
    const bool snapBefore = view.snapToTimecode.get();

    struct Case { const char* what; int note; bool shifted; std::function<bool()> happened; };
    // The order matters, as the cases share one Edit: "unmute all" and "unsolo all" prove
    // something only because the case before each has just muted or soloed the track. The lambdas
    // capture by reference and are evaluated after the press.
    const Case cases[] = {
        { "mute",           0x10, false, [&] { return track.isMuted (false); } },
        { "unmute all",     0x10, true,  [&] { return ! track.isMuted (false); } },
        { "solo",           0x08, false, [&] { return track.isSolo (false); } },
        { "unsolo all",     0x08, true,  [&] { return ! track.isSolo (false); } },
        { "snap",           0x31, true,  [&] { return view.snapToTimecode.get() != snapBefore; } },
        { "punch",          0x78, false, [&] { return edit->recordPunchInOut.get(); } },
        { "click",          0x78, true,  [&] { return edit->clickActive.get(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.shifted)
            press (s, 0x79);

        press (s, c.note);

        if (c.shifted)
            release (s, 0x79);

        EXPECT_TRUE (c.happened());
    }

    // A note of another velocity is no press: the loop stays on.
    s.acceptMidiMessage (bytes ({ 0x90, 0x56, 0x40 }));
    // The same note on the second MIDI channel, then a channel pressure message with the same
    // number: neither is a press, because the status byte has to match too.
    s.acceptMidiMessage (bytes ({ 0x91, 0x56, 0x7f }));
    s.acceptMidiMessage (bytes ({ 0xd0, 0x56 }));
    EXPECT_TRUE (view.loopPlayback.get());
}

// Controller 0x3c carries relative steps: small values turn up, and values above 64 turn down by
// the excess, so 70 is 64 - 70 = -6 steps. One step is 1/75 of the value's unit, so six steps take
// 0.08 off the level.
TEST_F (TranzportTest, TheShiftedWheelMovesTheLevelOrThePanBySeventyFifths)
{
    auto& s = startOnline();
    auto* volume = audioTrack (0)->getVolumeAndPanFilter();
    const float before = volume->getVolume();

    // Unshifted it scrubs: the level stays.
    s.acceptMidiMessage (bytes ({ 0xb0, 0x3c, 0x46 }));
    EXPECT_FLOAT_EQ (volume->getVolume(), before);

    // 70 is six steps down.
    press (s, 0x79);
    s.acceptMidiMessage (bytes ({ 0xb0, 0x3c, 70 }));
    EXPECT_NEAR (volume->getVolume(), before - 6.0f / 75.0f, 1.0e-5f);

    // Shift is still held from above, so this button switches the wheel to the pan; 15 steps then
    // move it from the centre to 15 / 75 = 0.2.
    press (s, 0x56);
    s.acceptMidiMessage (bytes ({ 0xb0, 0x3c, 15 }));
    EXPECT_NEAR (volume->getPan(), 15.0f / 75.0f, 1.0e-5f);

    // No step at 0, and another controller is no wheel.
    s.acceptMidiMessage (bytes ({ 0xb0, 0x3c, 0 }));
    s.acceptMidiMessage (bytes ({ 0xb0, 0x3d, 20 }));
    EXPECT_NEAR (volume->getPan(), 15.0f / 75.0f, 1.0e-5f);
}

} // namespace fervaline_test
