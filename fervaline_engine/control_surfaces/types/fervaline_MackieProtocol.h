#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    The bytes the Mackie Control units speak: what a light, a fader, a V-Pot ring, a meter, the
    timecode and assignment displays and the LCD receive, and how an incoming fader or V-Pot
    message reads. Plain functions of plain values, so the tables can be checked without a
    device; the MCU decides when each is sent.
*/
namespace MackieProtocol
{
    /** The SysEx device id of the MCU and of an extender. */
    constexpr juce::uint8 mcuId = 0x14, extenderId = 0x15;

    /** The room of the LCD: two lines of 56 characters, at offsets 0 and 56. */
    constexpr int lcdLineLength = 56, lcdLength = 112;

    /** The first byte of a unit's fader value cache that it never sends: every value differs. */
    constexpr int faderNotSent = 2147483647;

    /** A fader value is sent again only after a move of this many steps. */
    constexpr int faderThreshold = 3;

    /** What the timecode and assignment displays show of a character: letters 1..26, digits
        as they are, anything else a blank. */
    juce::uint8 toDisplayCharacter (char) noexcept;

    /** 90 note 7F / 00. */
    std::vector<juce::uint8> light (int note, bool on);

    /** 0..16383 from a position 0..1. */
    int toFaderValue (float position) noexcept;

    /** E0 + strip (8 = the master, E8), value & 7F, value >> 7. */
    std::vector<juce::uint8> fader (int strip, int value);

    /** A pitch-bend fader message read as a position: (lsb + msb x 128) / 16240, clamped. */
    float faderPositionOf (int lsb, int msb) noexcept;

    /** 1..11 for a value -1..1 (6 the centre). */
    int toRingValue (float value) noexcept;

    /** B0, 30 + strip, ring. */
    std::vector<juce::uint8> ring (int strip, int ringValue);

    /** The change of a V-Pot turn message's value: (value & 0F) x 0.02, negative with bit 0x40. */
    float potDeltaOf (int value) noexcept;

    /** D0, (strip << 4) + level. */
    std::vector<juce::uint8> meter (int strip, int level);

    /** B0, 49 - index, the character (index 0 the leftmost of 10). */
    std::vector<juce::uint8> timecodeCharacter (int index, char);

    /** B0 4B left, B0 4A right. */
    std::vector<juce::uint8> assignmentDisplay (char left, char right);

    /** F0 00 00 66 id, the body, F7. */
    std::vector<juce::uint8> sysEx (juce::uint8 id, std::initializer_list<juce::uint8> body);

    /** F0 00 00 66 id 12 offset, the characters, F7 (the characters are 7-bit already). */
    std::vector<juce::uint8> lcdText (juce::uint8 id, int offset, const char* characters, int numCharacters);

    /** The strip's meter mode (3 on, 0 off). */
    std::vector<juce::uint8> stripMeterMode (juce::uint8 id, int strip, bool on);

    /** What switches a unit's meters on or off: each strip's mode, and when on also the global
        mode and the strip's meter cleared to 15. */
    std::vector<std::vector<juce::uint8>> signalMeters (juce::uint8 id, bool on);

    /** F0 00 00 66 id 08 00 F7. */
    std::vector<juce::uint8> offline (juce::uint8 id);

    /** The online report a unit sends: F0 00 00 66 14 01, the rest unread. */
    bool isOnlineReport (const juce::MidiMessage&) noexcept;

    /** The ten timecode characters of a position report. */
    juce::String formatTimecode (int a, int b, int c, int d, bool isBarsBeats, bool isFrames);

    /** The decibel text of an aux send's fader position ("-INF dB" at -96 and below). */
    juce::String auxLevelText (float position);
}

} // namespace fervaline_engine
