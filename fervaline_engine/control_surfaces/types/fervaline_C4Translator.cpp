/*
 * Turns raw MIDI bytes into an Event and builds the byte strings that go back to the unit.
 * parseMessage tries the short channel messages first, then the SysEx kinds by header, id and
 * exact length; anything unmatched comes back as a default Event of kind none. The builders meet a
 * number out of range either with an empty vector or by bringing it into range, so a caller has to
 * be ready for an empty result.
 */
#include "fervaline_C4Translator.h"

namespace fervaline_engine
{

namespace
{
    constexpr juce::uint8 c4Header[] = { 0xf0, 0x00, 0x00, 0x66, 0x17 };
    constexpr juce::uint8 identityReplyHeader[] = { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x00, 0x00, 0x66 };

    // The length is tested before the bytes are compared, so a message shorter than the header is
    // not read past its end.
    template <size_t N>
    bool startsWith (const juce::uint8* data, int numBytes, const juce::uint8 (&header)[N]) noexcept
    {
        return numBytes >= (int) N && std::equal (header, header + N, data);
    }

    // The exact length must be matched before this is called, because the copy has no bound of its
    // own. The longest case is the 18-byte query: 18 - 6 - 1 = 11 bytes, within the 17 that
    // payload holds.
    C4Translator::Event sysExEvent (C4Translator::Kind kind, const juce::uint8* data, int headerSize, int numBytes) noexcept
    {
        C4Translator::Event e;
        e.kind = kind;
        e.payloadSize = numBytes - headerSize - 1;
        std::copy (data + headerSize, data + numBytes - 1, e.payload.begin());
        return e;
    }

    std::vector<juce::uint8> c4SysEx (std::initializer_list<juce::uint8> body)
    {
        std::vector<juce::uint8> bytes (std::begin (c4Header), std::end (c4Header));
        bytes.insert (bytes.end(), body);
        bytes.push_back (0xf7);
        return bytes;
    }
}

//==============================================================================
C4Translator::Event C4Translator::parseMessage (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes <= 0 || (data[0] & 0x80) == 0)
        return {};

    if (numBytes == 3 && data[0] == 0x90 && data[1] <= 0x3f)
    {
        Event e;
        e.kind = Kind::button;
        e.index = data[1];
        e.value = data[2] > 0 ? 127 : 0;
        return e;
    }

    if (numBytes == 3 && data[0] == 0xb0 && data[1] <= 0x1f)
    {
        Event e;
        e.kind = Kind::encoder;
        e.index = data[1];
        // Bit 6 is the direction and the low four bits are the count: 03 gives 3 and 43 gives -3.
        e.value = (data[2] & 0x40) != 0 ? -(data[2] & 0x0f) : (data[2] & 0x0f);
        return e;
    }

    if (data[0] != 0xf0 || numBytes < 6 || data[numBytes - 1] != 0xf7)
        return {};

    if (startsWith (data, numBytes, c4Header))
    {
        struct SysExKind { juce::uint8 id; int length; Kind kind; };
        constexpr SysExKind kinds[] = { { 0x01, 18, Kind::connectionQuery },
                                        { 0x1b, 14, Kind::unusedSysEx1B },
                                        { 0x14, 12, Kind::unusedSysEx14 } };

        for (auto& k : kinds)
            if (data[5] == k.id && numBytes == k.length)
                return sysExEvent (k.kind, data, 6, numBytes);

        return {};
    }

    if (numBytes == 17 && startsWith (data, numBytes, identityReplyHeader) && data[10] == 0x17 && data[11] == 0x00)
        return sysExEvent (Kind::identityReply, data, 8, numBytes);

    return {};
}

C4Translator::Event C4Translator::parseMessage (const juce::MidiMessage& m) noexcept
{
    return parseMessage (m.getRawData(), m.getRawDataSize());
}

//==============================================================================
std::vector<juce::uint8> C4Translator::identityRequest()
{
    return { 0xf0, 0x7e, 0x00, 0x06, 0x01, 0xf7 };
}

std::vector<juce::uint8> C4Translator::offline()
{
    return c4SysEx ({ 0x63 });
}

std::vector<juce::uint8> C4Translator::lcdText (int lcd, int line, int column, const char* characters, int numCharacters)
{
    if (! juce::isPositiveAndBelow (lcd, numLcds) || ! juce::isPositiveAndBelow (line, 2)
         || ! juce::isPositiveAndBelow (column, lcdTextLimit) || characters == nullptr)
        return {};

    // Column 50 leaves room for 55 - 50 = 5 characters; a zero or negative count ends in the empty
    // result below.
    numCharacters = juce::jmin (numCharacters, lcdTextLimit - column);

    if (numCharacters <= 0)
        return {};

    auto bytes = c4SysEx ({ (juce::uint8) (0x30 + lcd), (juce::uint8) (column + line * lcdLineLength) });
    // The last byte is already F7, so the characters have to go in just before it.
    bytes.insert (bytes.end() - 1, characters, characters + numCharacters);
    return bytes;
}

std::vector<juce::uint8> C4Translator::meterMode (int pot, bool on)
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return {};

    return c4SysEx ({ 0x20, (juce::uint8) pot, (juce::uint8) (on ? 0x02 : 0x00) });
}

std::vector<juce::uint8> C4Translator::meterLevel (int pot, int level)
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return {};

    // Pot 13 at level 5 gives D1 55: 13 / 8 = 1 picks the row, 13 % 8 = 5 is the high digit and
    // the level is the low one.
    return { (juce::uint8) (0xd0 + pot / 8), (juce::uint8) (((pot % 8) << 4) + juce::jlimit (0, 12, level)) };
}

std::vector<juce::uint8> C4Translator::ring (int pot, int ringMode, int position)
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return {};

    ringMode = juce::jlimit (0, 3, ringMode);
    // The mode has to be limited first, since it decides the highest position.
    position = juce::jlimit (0, ringMode == 3 ? 6 : 11, position);
    return { 0xb0, (juce::uint8) (0x20 + pot), (juce::uint8) ((ringMode << 4) + position) };
}

std::vector<juce::uint8> C4Translator::light (int note, bool on)
{
    return { 0x90, (juce::uint8) (note & 0x7f), (juce::uint8) (on ? 0x7f : 0x00) };
}

} // namespace fervaline_engine
