#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    What the two desktop controllers of one maker (the Tranzport and the AlphaTrack) share of
    their MIDI: the switch to native mode, the identity request and the reply that brings a unit
    online, the display text SysEx, lights, button and wheel readings, and the rule by which a
    track name is made fit for their displays. Plain functions of plain values, so the tables
    can be checked without a device.
*/
namespace FrontierProtocol
{
    /** The product byte of the SysEx headers, and the family byte of the identity reply. */
    constexpr juce::uint8 tranzportProduct = 0x10, alphaTrackProduct = 0x20;
    constexpr juce::uint8 tranzportFamily = 0x00, alphaTrackFamily = 0x20;

    /** F0 00 01 40 <product> 01 00 F7. */
    std::vector<juce::uint8> nativeMode (juce::uint8 product);

    /** F0 7E 00 06 01 F7. */
    std::vector<juce::uint8> identityRequest();

    /** True for exactly 17 bytes beginning F0 7E 00 06 02 00 01 40 <family> 00 01 00. */
    bool isIdentityReply (const juce::MidiMessage&, juce::uint8 family);

    /** F0 00 01 40 <product> 00 <position> <characters> F7. The characters must be 7-bit
        (SurfaceText::toDeviceText); the position is held to 0..127. */
    std::vector<juce::uint8> displayText (juce::uint8 product, int position, const std::string& characters);

    /** 90 <note> 7F or 00. */
    std::vector<juce::uint8> light (int note, bool on);

    /** The AlphaTrack's motor fader to p (0..1023): E0 (p & 7) x 16, (p >> 3) & 7F. */
    std::vector<juce::uint8> motorFader (int position);

    /** The fader position an incoming E0 a b reports: ((b & 7F) x 8) + ((a >> 4) & 7), 0..1023. */
    int faderPositionOf (int a, int b) noexcept;

    /** The touch-strip position an incoming E9 a b reports: (b >> 2) & 1F, 0..31. */
    int stripPositionOf (int b) noexcept;

    /** A note message on channel 1 as a button reads it. */
    enum class Button { none, pressed, released };

    /** 90 n 7F is a press; 90 n 00 a release, and with anyOtherVelocityReleases so is 90 n v
        for every v other than 7F; anything else (another status, channel or length) is none. */
    Button readButton (const juce::MidiMessage&, int& note, bool anyOtherVelocityReleases);

    /** The steps of a relative control's value: 1..64 that many up, 65..127 (v - 64) down, 0 none. */
    int stepsOf (int value) noexcept;

    /** The name as the devices show a track: a name of digits only whose value is
        firstChannel + 1 becomes "Track" and that number; then every character goes that is not
        printable ASCII, and the brackets, backslash and tilde too (the displays have other
        glyphs there). */
    juce::String trackNameForDisplay (const juce::String& name, int firstChannel);
}

} // namespace fervaline_engine
