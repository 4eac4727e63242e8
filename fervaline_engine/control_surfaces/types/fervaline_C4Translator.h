#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    The bytes the Mackie C4 speaks: what an incoming message means, and the messages its
    lights, V-Pot rings, meters and four LCDs receive. It keeps no state, so the tables can be
    checked without a device; MackieC4 decides when each is sent.

    Pots are 0..31 (row r holds pots 8r .. 8r + 7), LCDs 0..3 (one per row).

    Any thread.
*/
class C4Translator
{
public:
    /** The kinds of incoming message; anything else decodes to none. */
    enum class Kind
    {
        none = 0,
        button = 1,             // 90 n v, n <= 3F
        encoder = 2,            // B0 n v, n <= 1F
        connectionQuery = 3,    // F0 00 00 66 17 01, 11 bytes, F7
        unusedSysEx1B = 4,      // F0 00 00 66 17 1B, 7 bytes, F7
        unusedSysEx14 = 5,      // F0 00 00 66 17 14, 5 bytes, F7
        identityReply = 6       // F0 7E 00 06 02 00 00 66, family, model 17 00, version, F7
    };

    struct Event
    {
        Kind kind = Kind::none;

        /** The note of a button, the pot of an encoder. */
        int index = 0;

        /** A button: 127 pressed, 0 released. An encoder: the step count, -15 .. 15. */
        int value = 0;

        /** The SysEx bytes between the header and F7. */
        std::array<juce::uint8, 17> payload {};
        int payloadSize = 0;
    };

    /** Decodes one message; a SysEx of fewer than 6 bytes, one of another length than its kind
        has, and an identity reply of another model than 17 00 give no event. */
    static Event parseMessage (const juce::uint8* data, int numBytes) noexcept;
    static Event parseMessage (const juce::MidiMessage&) noexcept;

    //==============================================================================
    static constexpr int numPots = 32, numLcds = 4;

    /** The width of an LCD line, and the last column that a text message can reach + 1. */
    static constexpr int lcdLineLength = 56, lcdTextLimit = 55;

    /** F0 7E 00 06 01 F7. */
    static std::vector<juce::uint8> identityRequest();

    /** F0 00 00 66 17 63 F7. */
    static std::vector<juce::uint8> offline();

    /** F0 00 00 66 17 (30 + lcd), offset, characters, F7: the offset is the column on line 0 and
        column + 56 on line 1. A column outside 0..54 gives nothing; the characters are cut so
        that none reaches column 55. The characters are 7-bit already. */
    static std::vector<juce::uint8> lcdText (int lcd, int line, int column, const char* characters, int numCharacters);

    /** F0 00 00 66 17 20, pot, 02 on / 00 off, F7. */
    static std::vector<juce::uint8> meterMode (int pot, bool on);

    /** D0 + pot / 8, ((pot % 8) << 4) + level, level limited to 0..12. */
    static std::vector<juce::uint8> meterLevel (int pot, int level);

    /** B0, 20 + pot, (ringMode << 4) + position: the position is limited to 11 (modes 0-2) or
        6 (mode 3, spread). */
    static std::vector<juce::uint8> ring (int pot, int ringMode, int position);

    /** A single dot at 1..11 from the left; 0 dark. */
    static std::vector<juce::uint8> ringDot (int pot, int position)     { return ring (pot, 0, position); }

    /** All lights of the ring (2B), or none (20). */
    static std::vector<juce::uint8> ringLit (int pot, bool lit)         { return ring (pot, 2, lit ? 11 : 0); }

    /** 90, note, 7F on / 00 off. */
    static std::vector<juce::uint8> light (int note, bool on);
};

} // namespace fervaline_engine
