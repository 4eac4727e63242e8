/*
 * Builds and reads the short MIDI messages that two controllers share, keeping nothing between
 * calls. The builders bring product, note and position numbers into range, and faderPositionOf
 * undoes what motorFader encodes. trackNameForDisplay leaves only characters that displayText
 * passes on unchanged.
 */
#include "fervaline_FrontierProtocol.h"

#include <cstring>

namespace fervaline_engine
{
namespace FrontierProtocol
{

std::vector<juce::uint8> nativeMode (juce::uint8 product)
{
    return { 0xf0, 0x00, 0x01, 0x40, (juce::uint8) (product & 0x7f), 0x01, 0x00, 0xf7 };
}

std::vector<juce::uint8> identityRequest()
{
    return { 0xf0, 0x7e, 0x00, 0x06, 0x01, 0xf7 };
}

bool isIdentityReply (const juce::MidiMessage& m, juce::uint8 family)
{
    // The size test runs before memcmp, so all 12 header bytes are there to be read; the remaining
    // five are not compared.
    const juce::uint8 header[] = { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x00, 0x01, 0x40, family, 0x00, 0x01, 0x00 };

    return m.getRawDataSize() == 17
            && std::memcmp (m.getRawData(), header, sizeof (header)) == 0;
}

std::vector<juce::uint8> displayText (juce::uint8 product, int position, const std::string& characters)
{
    std::vector<juce::uint8> bytes { 0xf0, 0x00, 0x01, 0x40, (juce::uint8) (product & 0x7f), 0x00,
                                     (juce::uint8) juce::jlimit (0, 127, position) };

    for (auto c : characters)
        bytes.push_back ((juce::uint8) (c & 0x7f));

    bytes.push_back (0xf7);
    return bytes;
}

std::vector<juce::uint8> light (int note, bool on)
{
    return { 0x90, (juce::uint8) (note & 0x7f), (juce::uint8) (on ? 0x7f : 0x00) };
}

std::vector<juce::uint8> motorFader (int position)
{
    const int p = juce::jlimit (0, 1023, position);
    // Position 517 becomes the data bytes 80 and 64: 517 & 7 = 5, times 16 is 80, and 517 >> 3 =
    // 64. faderPositionOf turns them back into 64 x 8 + 5 = 517.
    return { 0xe0, (juce::uint8) ((p & 7) * 16), (juce::uint8) ((p >> 3) & 0x7f) };
}

int faderPositionOf (int a, int b) noexcept
{
    return ((b & 0x7f) * 8) + ((a >> 4) & 7);
}

int stripPositionOf (int b) noexcept
{
    return (b >> 2) & 0x1f;
}

Button readButton (const juce::MidiMessage& m, int& note, bool anyOtherVelocityReleases)
{
    const auto* d = m.getRawData();

    if (m.getRawDataSize() != 3 || d[0] != 0x90)
        return Button::none;

    // Set before the velocity is judged, so note can change even when the result is none.
    note = d[1];

    if (d[2] == 0x7f)
        return Button::pressed;

    if (d[2] == 0x00 || anyOtherVelocityReleases)
        return Button::released;

    return Button::none;
}

int stepsOf (int value) noexcept
{
    value &= 0x7f;
    // 3 gives 3, and 67 gives -(67 - 64) = -3.
    return value <= 64 ? value : -(value - 64);
}

juce::String trackNameForDisplay (const juce::String& name, int firstChannel)
{
    auto s = name;

    // Fewer than ten digits keep the number within an int. With firstChannel 4 the name "5"
    // becomes "Track 5", while "6" stays as it is.
    if (s.isNotEmpty() && s.containsOnly ("0123456789") && s.length() < 10 && s.getIntValue() == firstChannel + 1)
        s = TRANS ("Track") + " " + juce::String (s.getIntValue());

    juce::String kept;

    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool printable = c >= 0x20 && c < 0x7f;

        if (printable && c != '[' && c != ']' && c != '\\' && c != '~')
            kept << juce::String::charToString (c);
    }

    return kept;
}

} // namespace FrontierProtocol
} // namespace fervaline_engine
