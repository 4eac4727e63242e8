#include "fervaline_MackieProtocol.h"

#include <cstdio>

namespace fervaline_engine
{
namespace MackieProtocol
{

juce::uint8 toDisplayCharacter (char c) noexcept
{
    if (c >= 'a' && c <= 'z')   return (juce::uint8) (c - 'a' + 1);
    if (c >= 'A' && c <= 'Z')   return (juce::uint8) (c - 'A' + 1);
    if (c >= '0' && c <= '9')   return (juce::uint8) c;
    return 0x20;
}

std::vector<juce::uint8> light (int note, bool on)
{
    return { 0x90, (juce::uint8) (note & 0x7f), (juce::uint8) (on ? 0x7f : 0x00) };
}

int toFaderValue (float position) noexcept
{
    return juce::jlimit (0, 16383, (int) (position * 16383.0f));
}

std::vector<juce::uint8> fader (int strip, int value)
{
    return { (juce::uint8) (0xe0 + juce::jlimit (0, 8, strip)), (juce::uint8) (value & 0x7f), (juce::uint8) ((value >> 7) & 0x7f) };
}

float faderPositionOf (int lsb, int msb) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (float) (lsb + msb * 128) / 16240.0f);
}

int toRingValue (float value) noexcept
{
    return juce::jlimit (1, 11, juce::roundToInt (value * 5.0f) + 6);
}

std::vector<juce::uint8> ring (int strip, int ringValue)
{
    return { 0xb0, (juce::uint8) (0x30 + (strip & 7)), (juce::uint8) (ringValue & 0x7f) };
}

float potDeltaOf (int value) noexcept
{
    const auto delta = (float) (value & 0x0f) * 0.02f;
    return (value & 0x40) != 0 ? -delta : delta;
}

std::vector<juce::uint8> meter (int strip, int level)
{
    return { 0xd0, (juce::uint8) (((strip & 7) << 4) + (level & 0x0f)) };
}

std::vector<juce::uint8> timecodeCharacter (int index, char c)
{
    return { 0xb0, (juce::uint8) (0x49 - index), toDisplayCharacter (c) };
}

std::vector<juce::uint8> assignmentDisplay (char left, char right)
{
    return { 0xb0, 0x4b, toDisplayCharacter (left), 0xb0, 0x4a, toDisplayCharacter (right) };
}

std::vector<juce::uint8> sysEx (juce::uint8 id, std::initializer_list<juce::uint8> body)
{
    std::vector<juce::uint8> bytes { 0xf0, 0x00, 0x00, 0x66, id };
    bytes.insert (bytes.end(), body.begin(), body.end());
    bytes.push_back (0xf7);
    return bytes;
}

std::vector<juce::uint8> lcdText (juce::uint8 id, int offset, const char* characters, int numCharacters)
{
    std::vector<juce::uint8> bytes { 0xf0, 0x00, 0x00, 0x66, id, 0x12, (juce::uint8) juce::jlimit (0, lcdLength - 1, offset) };

    for (int i = 0; i < numCharacters; ++i)
        bytes.push_back ((juce::uint8) (characters[i] & 0x7f));

    bytes.push_back (0xf7);
    return bytes;
}

std::vector<juce::uint8> stripMeterMode (juce::uint8 id, int strip, bool on)
{
    return sysEx (id, { 0x20, (juce::uint8) (strip & 7), (juce::uint8) (on ? 3 : 0) });
}

std::vector<std::vector<juce::uint8>> signalMeters (juce::uint8 id, bool on)
{
    std::vector<std::vector<juce::uint8>> messages;

    for (int strip = 0; strip < 8; ++strip)
    {
        messages.push_back (stripMeterMode (id, strip, on));

        if (on)
        {
            messages.push_back (sysEx (id, { 0x21, 0x00 }));
            messages.push_back ({ 0xd0, (juce::uint8) ((strip << 4) + 15) });
        }
    }

    return messages;
}

std::vector<juce::uint8> offline (juce::uint8 id)
{
    return sysEx (id, { 0x08, 0x00 });
}

bool isOnlineReport (const juce::MidiMessage& m) noexcept
{
    const auto* d = m.getRawData();
    return m.getRawDataSize() >= 6 && d[0] == 0xf0 && d[1] == 0x00 && d[2] == 0x00 && d[3] == 0x66 && d[4] == mcuId && d[5] == 0x01;
}

juce::String formatTimecode (int a, int b, int c, int d, bool isBarsBeats, bool isFrames)
{
    char text[64] = {};

    if (isBarsBeats)
        std::snprintf (text, sizeof (text), "%3d%02d  %03d", a, b, c);
    else if (isFrames)
        std::snprintf (text, sizeof (text), " %02d%02d%02d %02d", a, b, c, d);
    else
        std::snprintf (text, sizeof (text), " %02d%02d%02d%03d", a, b, c, d);

    // Ten characters whatever the numbers: a longer text loses its end, a shorter gets blanks.
    return juce::String (text).substring (0, 10).paddedRight (' ', 10);
}

juce::String auxLevelText (float position)
{
    const double db = position > 0.0f ? 20.0 * std::log ((double) position) + 6.0 : -100.0;
    return juce::Decibels::toString (db, 1, -96.0);
}

} // namespace MackieProtocol
} // namespace fervaline_engine
