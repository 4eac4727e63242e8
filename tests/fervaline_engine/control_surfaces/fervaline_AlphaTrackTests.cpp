/*
 * Drives an AlphaTrack surface with raw MIDI messages and checks what it sends back, what its two
 * display lines show and what it changes in the Edit. startOnline opens an Edit, answers the
 * identity request and throws away the greeting, so a test sees only what its own steps cause;
 * press, turn and flush then stand for the user's hands and the display's refresh. The mode,
 * shift, flip and current parameter carry over from one message to the next, so the order of the
 * presses matters.
 */
#include "fervaline_FrontierSurfaceTestSupport.h"

#include "fervaline_engine/control_surfaces/types/fervaline_AlphaTrack.h"
#include "fervaline_engine/control_surfaces/types/fervaline_FrontierProtocol.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/plugins/fervaline_EqualiserFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    // A universal SysEx identity reply of 17 bytes. Byte 8, 0x20 here, tells this device from the
    // Tranzport, and the surface accepts no other length.
    std::vector<juce::uint8> identityReplyBytes()
    {
        return { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x00, 0x01, 0x40, 0x20, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xf7 };
    }

    juce::MidiMessage messageOf (std::vector<juce::uint8> b)     { return juce::MidiMessage (b.data(), (int) b.size()); }

    /** The first track with an equaliser after its volume plug-in. */
    juce::String withEqualiserOnFirstTrack (const juce::String& xml)
    {
        // The 23 is the length of the replaced element, so the XML has to spell it exactly like
        // this. indexOf finds the first occurrence, which leaves later tracks without an
        // equaliser.
        return xml.replaceSection (xml.indexOf ("<FILTER type=\"volume\"/>"), 23, "<FILTER type=\"volume\"/><FILTER type=\"4bandEq\"/>");
    }
}

class AlphaTrackTest  : public FrontierSurfaceTest
{
protected:
    AlphaTrackControlSurface& startOnline (const juce::String& xml = SurfaceTestEdit().withNames ({ "Bass", "2", "Keys" }).toXml())
    {
        // The reply follows startSurface, which makes the surface ask for it. takeSent empties the
        // list of sent messages, so the greeting and the first display text stay out of a test's
        // own checks.
        auto& s = startSurface<AlphaTrackControlSurface> (xml);
        s.acceptMidiMessage (messageOf (identityReplyBytes()));
        s.flushDisplay();
        takeSent();
        return s;
    }

    void press (AlphaTrackControlSurface& s, int note)      { s.acceptMidiMessage (bytes ({ 0x90, (juce::uint8) note, 0x7f })); }
    void release (AlphaTrackControlSurface& s, int note)    { s.acceptMidiMessage (bytes ({ 0x90, (juce::uint8) note, 0x00 })); }

    void turn (AlphaTrackControlSurface& s, int encoder, int value)
    {
        // Encoder 1 is controller 0x10 and encoder 2 is 0x11. A value below 64 turns up by that
        // many steps, and 64 + n turns down by n.
        s.acceptMidiMessage (bytes ({ 0xb0, (juce::uint8) (0x0f + encoder), (juce::uint8) value }));
    }

    // Both lines have 16 characters, split into cells of five, five and four with a space between
    // them, so the second cell begins at 6 and the third at 12.
    juce::String top()      { return shownLine (0, 16); }
    juce::String bottom()   { return shownLine (1, 16); }

    void flush (AlphaTrackControlSurface& s)
    {
        s.flushDisplay();
        takeSent();
    }
};

//==============================================================================
TEST_F (AlphaTrackTest, StartsInNativeModeTalksBeforeItAnswersAndComesOnlineInPanMode)
{
    auto& s = startSurface<AlphaTrackControlSurface> (SurfaceTestEdit().withNames ({ "Bass" }).toXml());
    auto started = takeSent();

    // From the last start on: native mode, the request, both lines blank, the 21 lights off.
    const juce::StringArray greeting { "f0 00 01 40 20 01 00 f7", "f0 7e 00 06 01 f7",
                                       displayHex (0x20, 0, "                "), displayHex (0x20, 16, "                "),
                                       "90 5f 00", "90 46 00", "90 57 00", "90 58 00", "90 56 00", "90 32 00", "90 10 00",
                                       "90 36 00", "90 37 00", "90 38 00", "90 39 00", "90 08 00", "90 2a 00", "90 29 00",
                                       "90 2c 00", "90 2b 00", "90 4a 00", "90 4e 00", "90 4b 00", "90 00 00", "90 73 00" };
    int from = -1;

    // There is no break on a match, because the last start in the list is the one wanted.
    for (int i = 0; i < started.size(); ++i)
        if (started[i] == "f0 00 01 40 20 01 00 f7")
            from = i;

    ASSERT_GE (from, 0);
    // jmin keeps the range inside the list when fewer messages were sent, so a short greeting
    // shows up as a difference in the text and not as a read past the end.
    EXPECT_EQ (juce::StringArray (started.begin() + from, juce::jmin (greeting.size(), started.size() - from)).joinIntoString (","),
               greeting.joinIntoString (","));

    // Unlike the Tranzport it shows the Edit before it has answered.
    s.flushDisplay();
    takeSent();
    EXPECT_EQ (top(), "Bass            ");
    s.soloCountChanged (true);
    EXPECT_EQ (takeSent().joinIntoString (","), "90 73 7f");

    auto reply = identityReplyBytes();
    // Three replies, each wrong in one way: another device byte, 16 bytes, and 18 bytes. They
    // still begin and end as SysEx, so it takes the surface's own check to turn them down.
    auto tranzportReply = reply;
    tranzportReply[8] = 0x00;
    auto shortReply = reply;
    shortReply.erase (shortReply.begin() + 15);
    auto longReply = reply;
    longReply.insert (longReply.begin() + 12, 0x00);

    for (auto& wrong : { tranzportReply, shortReply, longReply })
    {
        s.acceptMidiMessage (messageOf (wrong));
        EXPECT_FALSE (s.isOnline()) << wrong.size();
        EXPECT_TRUE (takeSent().isEmpty());
    }

    // The answer: pan mode, its light on.
    s.acceptMidiMessage (messageOf (reply));
    EXPECT_TRUE (s.isOnline());
    EXPECT_TRUE (takeSent().contains ("90 2a 7f"));
    EXPECT_EQ (s.getMode(), AlphaTrackControlSurface::panMode);

    // A second reply to a surface that is already online changes nothing, so no light or text goes
    // out again.
    s.acceptMidiMessage (messageOf (reply));
    EXPECT_TRUE (takeSent().isEmpty());
}

TEST_F (AlphaTrackTest, TheEqualiserButtonPagesThroughTheFourBandsAndSelectsTheEqualiser)
{
    auto& s = startOnline (withEqualiserOnFirstTrack (SurfaceTestEdit().withTracks (2).toXml()));
    auto* eq = audioTrack (0)->getEqualiserFilter();
    ASSERT_NE (eq, nullptr);

    // The fifth press wraps from band 4 to band 1. A band has three parameters, so band 3 begins
    // at parameter (3 - 1) * 3 = 6, whose value is cut to the five characters of the first cell.
    for (auto band : { 1, 2, 3, 4, 1 })
    {
        press (s, 0x2c);
        flush (s);
        EXPECT_EQ (top(), "frq " + juce::String (band) + " gain  q   ");
        EXPECT_EQ (bottom().substring (0, 5), eq->getAutomatableParameter ((band - 1) * 3)->getCurrentValueAsString().substring (0, 5));
    }

    EXPECT_TRUE (selection->isSelected (eq));
    EXPECT_TRUE (s.isControllingPlugin (eq));

    // Another track without one says so.
    press (s, 0x58);
    // The equaliser mode survives the change of track, so the display has to say that there is
    // nothing to show, and the surface lets go of the first track's plug-in.
    flush (s);
    EXPECT_EQ (top(), "Track 2         ");
    EXPECT_EQ (bottom(), "No EQ           ");
    EXPECT_FALSE (s.isControllingPlugin (eq));
}

TEST_F (AlphaTrackTest, SendLevelsShowInDecibelsUnderTheirBusNames)
{
    struct Case { float position; const char* shown; };
    // The values fit 20 * ln (position) + 6 dB: 0.5 gives -13.9 + 6 = -7.9, and exp (-2) gives -40
    // + 6 = -34.0. For 0.001 the result would be about -132, which is shown as -INF just like zero
    // and negative positions.
    const Case levels[] = { { 0.0f, "-INF" }, { 1.0f, "+6.0" }, { 0.5f, "-7.9" }, { 1.0e-3f, "-INF" }, { -1.0f, "-INF" },
                            { std::exp (-2.0f), "-34.0" } };

    for (auto& c : levels)
        EXPECT_EQ (AlphaTrackControlSurface::formatLevel (c.position), c.shown) << c.position;

    auto xml = SurfaceTestEdit().withTracks (2).toXml();
    // Sends appear in plug-in order, not bus order. Bus 2 has no name and shows as snd3, counted
    // from one; bus 0 is named below and its name is squeezed to Drms.
    xml = xml.replaceSection (xml.indexOf ("<FILTER type=\"volume\"/>"), 23,
                              "<FILTER type=\"volume\"/><FILTER type=\"auxsend\" busNum=\"2\" auxSendSliderPos=\"0\"/>"
                              "<FILTER type=\"auxsend\" busNum=\"0\" auxSendSliderPos=\"1\"/>");
    auto& s = startOnline (xml);
    edit->setAuxBusName (0, "Drums Bus");

    press (s, 0x29);
    flush (s);
    EXPECT_EQ (top(),    "snd3  Drms      ");
    EXPECT_EQ (bottom(), "-INF  +6.0      ");

    press (s, 0x58);
    flush (s);
    EXPECT_EQ (top(),    "Track 2         ");
    EXPECT_EQ (bottom(), "No send         ");
}

TEST_F (AlphaTrackTest, EncoderTwoInPanModeMovesOnlyAParameterTouchedInTheLastTwoSeconds)
{
    auto& s = startOnline();
    auto* volume = audioTrack (0)->getVolumeAndPanFilter();

    // Encoder 2 has nothing of its own in pan mode.
    turn (s, 2, 15);
    EXPECT_EQ (s.getCurrentParameter(), nullptr);
    EXPECT_FLOAT_EQ (volume->getPan(), 0.0f);

    // Touching encoder 1 makes the pan current for 2 s: encoder 2 then moves it.
    press (s, 0x78);
    ASSERT_EQ (s.getCurrentParameter(), volume->getPanParameter());
    EXPECT_TRUE (s.isTimerRunning (AlphaTrackControlSurface::currentParameterTimer));
    EXPECT_EQ (s.getTimerInterval (AlphaTrackControlSurface::currentParameterTimer), 2000);
    flush (s);
    EXPECT_EQ (top(), "Bass            ");

    turn (s, 2, 15);
    // Fifteen steps make 0.4 of pan, about 0.027 a step, so the thirty steps back go from 0.4 to
    // -0.4.
    EXPECT_NEAR (volume->getPan(), 0.4f, 1.0e-5f);
    turn (s, 2, 64 + 30);
    EXPECT_NEAR (volume->getPan(), -0.4f, 1.0e-5f);

    // The 2 s are up: the display goes back to the track and encoder 2 to nothing.
    s.timerCallback (AlphaTrackControlSurface::currentParameterTimer);
    // Calling the callback by hand saves the two seconds of waiting. It clears the parameter and
    // stops its own timer, after which the same turn of encoder 2 leaves the pan where it was.
    EXPECT_EQ (s.getCurrentParameter(), nullptr);
    EXPECT_FALSE (s.isTimerRunning (AlphaTrackControlSurface::currentParameterTimer));
    turn (s, 2, 15);
    EXPECT_NEAR (volume->getPan(), -0.4f, 1.0e-5f);
}

TEST_F (AlphaTrackTest, TheMotorFaderSpeaksTenBits)
{
    // a = 0x70, b = 40: 40 x 8 + 7.
    EXPECT_EQ (FrontierProtocol::faderPositionOf (0x70, 40), 327);
    // The way back: 327 = 40 * 8 + 7, so the low three bits go out as 7 << 4 = 0x70 and the rest
    // as 40 = 0x28. 5000 is limited to 1023, which is 127 * 8 + 7. A strip position is its byte
    // shifted right by two: 0x70 >> 2 = 28.
    EXPECT_EQ (hexOf (FrontierProtocol::motorFader (327)), "e0 70 28");
    EXPECT_EQ (hexOf (FrontierProtocol::motorFader (5000)), "e0 70 7f");
    EXPECT_EQ (FrontierProtocol::stripPositionOf (0x70), 28);

    struct Case { float position; int p; };
    // Positions are scaled by 1023 and rounded, so 0.5 gives 511.5 and then 512. Values out of
    // range end at 0 or 1023. NaN needs a defined answer of its own, since converting it to an
    // integer has none.
    const Case cases[] = { { 0.0f, 0 }, { 1.0f, 1023 }, { 0.5f, 512 }, { 2.0f, 1023 }, { -1.0f, 0 }, { NAN, 0 } };

    for (auto& c : cases)
        EXPECT_EQ (AlphaTrackControlSurface::toMotorPosition (c.position), c.p) << c.position;

    auto& s = startOnline();
    auto* volume = audioTrack (0)->getVolumeAndPanFilter();
    s.acceptMidiMessage (bytes ({ 0xe0, 0x70, 40 }));
    EXPECT_NEAR (volume->getVolume(), 327.0f / 1023.0f, 1.0e-6f);
    EXPECT_EQ (s.getCurrentParameter(), volume->getVolumeParameter());

    // The Edit's move comes back to the motor as the same position.
    juce::StringArray sent;
    // takeSent returns just what was sent since the last call, so the messages are collected over
    // the rounds; otherwise the echo could be lost among them.
    EXPECT_TRUE (pumpUntil ([&] { sent.addArray (takeSent()); return sent.contains ("e0 70 28"); })) << sent.joinIntoString (",");
}

TEST_F (AlphaTrackTest, FlipHandsTheFaderToAnEncodersParameter)
{
    auto& s = startOnline();
    auto* volume = audioTrack (0)->getVolumeAndPanFilter();

    press (s, 0x32);
    // Index 0 leaves the fader with the volume, and 1 gives it encoder 1's parameter, which is the
    // pan in this mode. The motor goes to that parameter's value at once: 0x40 * 8 = 512.
    EXPECT_EQ (s.getFlipIndex(), 1);
    auto sent = takeSent();
    EXPECT_TRUE (sent.contains ("e0 00 40")) << sent.joinIntoString (",");     // the pan's middle, 512
    EXPECT_TRUE (sent.contains ("90 32 7f"));
    flush (s);
    EXPECT_EQ ((int) (juce::uint8) shown[21], 0x7f);

    // The fader at the top is the pan hard right; the level stays.
    const float level = volume->getVolume();
    // The position 1023 / 1023 = 1.0 is spread over the pan's own range from -1 to 1, so it ends
    // at 1.
    s.acceptMidiMessage (bytes ({ 0xe0, 0x70, 0x7f }));
    EXPECT_NEAR (volume->getPan(), 1.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (volume->getVolume(), level);

    press (s, 0x32);
    EXPECT_EQ (s.getFlipIndex(), 0);
    sent = takeSent();
    // Flipping back sends the motor to the untouched volume, so that the fader stands again where
    // its parameter is.
    EXPECT_TRUE (sent.contains (hexOf (FrontierProtocol::motorFader (AlphaTrackControlSurface::toMotorPosition (level)))));
    EXPECT_TRUE (sent.contains ("90 32 00"));
}

TEST_F (AlphaTrackTest, StripTapsAtItsEndsJumpToMarkersAndSlidesDoNot)
{
    auto& s = startOnline (SurfaceTestEdit().withTracks (1).withMarkers ({ "A", "B", "C" }).toXml());
    auto& transport = edit->getTransport();

    // Plays one touch of the strip from 2.0 s: finger down, the given positions, finger up. It
    // returns the transport position just before and just after the release, because a slide may
    // already have moved the transport by then. Positions are shifted left by two, the reverse of
    // stripPositionOf.
    auto tap = [&] (std::initializer_list<int> positions, juce::uint8 releaseVelocity)
    {
        transport.setCurrentPosition (2.0, false, false);
        press (s, 0x74);

        for (auto p : positions)
            s.acceptMidiMessage (bytes ({ 0xe9, 0x00, (juce::uint8) (p << 2) }));

        const double before = transport.getPosition();
        s.acceptMidiMessage (bytes ({ 0x90, 0x74, releaseVelocity }));
        return std::make_pair (before, transport.getPosition());
    };

    // From 2.0 s the right end, 28, goes on to 4.0 and the left end back to 0.0, while 12 in the
    // middle stays put. A velocity of 0x40 ends the touch just as 0 does.
    EXPECT_DOUBLE_EQ (tap ({ 28 }, 0x00).second, 4.0);
    EXPECT_DOUBLE_EQ (tap ({ 12 }, 0x00).second, 2.0);
    EXPECT_DOUBLE_EQ (tap ({}, 0x40).second, 0.0);          // no position seen counts as -1

    // Several positions make a slide, even if the first of them would have been a tap at the right
    // end, and the release must not add a jump to it.
    auto slide = tap ({ 28, 10, 20 }, 0x00);
    EXPECT_DOUBLE_EQ (slide.second, slide.first);

    // A release before any touch does nothing either.
    transport.setCurrentPosition (2.0, false, false);
    AlphaTrackControlSurface fresh (*manager);
    fresh.acceptMidiMessage (bytes ({ 0x90, 0x7b, 0x00 }));
    EXPECT_DOUBLE_EQ (transport.getPosition(), 2.0);
}

TEST_F (AlphaTrackTest, FunctionKeysRunTheirMappedCommandThenGoToTheFocusThenActThemselves)
{
    auto& s = startOnline();

    // Returns the key items shown since the last call and clears the list, so that a case sees
    // only its own press. Items of other kinds are left out.
    auto keyItems = [this]
    {
        juce::StringArray keys;

        for (auto& item : services.getShownItems())
            if (item.kind == "keyCommand" || item.kind == "focusedKey")
                keys.add (item.kind + " " + item.text);

        services.clearShownItems();
        return keys.joinIntoString (",");
    };

    // JUCE's codes for the function keys differ between platforms, so the expected text is built
    // from the constant.
    const auto f5 = juce::String::toHexString (juce::KeyPress::F5Key);

    // mapped is the key code that has a command, or 0 for none. An empty result means that no
    // command ran and no key was passed on.
    struct Case { const char* what; int note; bool shifted; int mapped; bool editFocused, focus; juce::String result; };
    // With the Edit active, a mapped function key runs its command and an unmapped one is not
    // passed on, even if something has the focus. With no active Edit the key goes to the focused
    // component, if there is one. Shift turns F1 to F4 into F5 to F8. The footswitch goes to the
    // focus alone: its mapping runs no command.
    const Case cases[] = {
        { "F1 mapped",                  0x36, false, 0x123003, true,  false, "keyCommand 123003" },
        { "F1 off the Edit",            0x36, false, 0,        false, true,  "focusedKey 123003" },
        { "F1 off the Edit, no focus",  0x36, false, 0,        false, false, "" },
        { "F4 on the Edit",             0x39, false, 0,        true,  true,  "" },
        { "F8 mapped",                  0x39, true,  0x123010, true,  true,  "keyCommand 123010" },
        { "F5 on the Edit",             0x36, true,  juce::KeyPress::F5Key, true, true, "keyCommand " + f5 },
        { "F7 off the Edit",            0x38, true,  0,        false, true,  "focusedKey 123009" },
        { "footswitch, no focus",       0x67, false, 0x123011, true,  false, "" },
        { "footswitch",                 0x67, true,  0,        true,  true,  "focusedKey 123011" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        services.setKeyMapped (c.mapped, c.mapped != 0);
        services.setHasFocusedComponent (c.focus);
        services.setActiveEdit (c.editFocused ? edit.get() : nullptr);

        // Shift changes with each press and stays so between cases, so it is pressed only when its
        // state differs from what the case wants.
        if (c.shifted != s.isShiftHeld())
            press (s, 0x46);

        press (s, c.note);
        EXPECT_EQ (keyItems(), c.result);
        // Takes the mapping back, or the next cases would inherit it.
        services.setKeyMapped (c.mapped, false);
    }
}

TEST_F (AlphaTrackTest, PluginParametersPageThreeAtATimeAndFallBackWhenTheirTrackLeavesTheBank)
{
    auto& s = startOnline (withEqualiserOnFirstTrack (SurfaceTestEdit().withTracks (2).toXml()));
    auto* eq = audioTrack (0)->getEqualiserFilter();

    press (s, 0x2b);
    flush (s);
    EXPECT_EQ (s.getMode(), AlphaTrackControlSurface::pluginChoiceMode);
    EXPECT_EQ (top().substring (6, 11), "4-Bnd");       // "4-Band Equaliser" in five

    // Encoder 2 pushed chooses the second plug-in.
    press (s, 0x21);
    flush (s);
    ASSERT_EQ (s.getChosenPlugin(), eq);
    EXPECT_EQ (s.getMode(), AlphaTrackControlSurface::pluginParametersMode);
    EXPECT_TRUE (selection->isSelected (eq));
    EXPECT_TRUE (s.isControllingPlugin (eq));

    // A page is named by the index of its first parameter. The equaliser's 4 * 3 = 12 parameters
    // make four pages, so the step from 9 to 12 returns to 0.
    for (auto page : { 3, 6, 9, 0 })
    {
        press (s, 0x2b);
        EXPECT_EQ (s.getPage(), page);
    }

    // Encoder 1 turned moves the page's first parameter, its value under its name.
    auto* lowFrequency = eq->getAutomatableParameter (0);
    const auto before = lowFrequency->getCurrentValue();
    turn (s, 1, 10);
    flush (s);
    EXPECT_GT (lowFrequency->getCurrentValue(), before);
    EXPECT_EQ (s.getCurrentParameter(), lowFrequency);

    // A parameter just turned holds the display until its timer ends; ending it here brings the
    // page's values back to the bottom line.
    s.timerCallback (AlphaTrackControlSurface::currentParameterTimer);
    flush (s);
    EXPECT_EQ (bottom().substring (0, 5), lowFrequency->getCurrentValueAsString().substring (0, 5));
    EXPECT_EQ (s.getMode(), AlphaTrackControlSurface::pluginParametersMode);

    // Track right: the plug-in's track is out of the bank, and the next update goes back to
    // the choice.
    press (s, 0x58);
    flush (s);
    EXPECT_EQ (s.getMode(), AlphaTrackControlSurface::pluginChoiceMode);
    EXPECT_EQ (s.getChosenPlugin(), nullptr);
    EXPECT_FALSE (s.isControllingPlugin (eq));

    // Shifted in the choice, the plug-in button does nothing.
    press (s, 0x46);
    press (s, 0x2b);
    EXPECT_EQ (s.getMode(), AlphaTrackControlSurface::pluginChoiceMode);
}

TEST_F (AlphaTrackTest, StrangeMessagesDoNothing)
{
    auto& s = startOnline();
    auto* volume = audioTrack (0)->getVolumeAndPanFilter();
    const float level = volume->getVolume();

    const juce::MidiMessage strange[] = {
        bytes ({ 0x90, 0x2c, 0x40 }),       // a mode button's odd velocity is a release
        bytes ({ 0x91, 0x2c, 0x7f }),       // another channel
        bytes ({ 0xe1, 0x70, 0x7f }),       // a fader on another channel
        bytes ({ 0xd0, 0x70 }),             // channel pressure
        bytes ({ 0xb0, 0x13, 0x05 }),       // no fourth encoder
        bytes ({ 0xf0, 0x00, 0x01, 0x40, 0x20, 0xf7 }),
    };

    for (auto& m : strange)
        s.acceptMidiMessage (m);

    // One check for each way in: an accepted button would change the mode, an accepted fader the
    // level, and an accepted encoder the current parameter.
    EXPECT_EQ (s.getMode(), AlphaTrackControlSurface::panMode);
    EXPECT_FLOAT_EQ (volume->getVolume(), level);
    EXPECT_EQ (s.getCurrentParameter(), nullptr);
}

} // namespace fervaline_test
