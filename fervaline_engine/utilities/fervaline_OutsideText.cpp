#include "fervaline_OutsideText.h"

#include <cstring>

namespace fervaline_engine::OutsideText
{

bool isValidUTF8 (const void* data, size_t numBytes) noexcept
{
    auto* s = static_cast<const juce::uint8*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto b = s[i];

        if (b < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        juce::uint32 minValue;
        juce::uint32 value;

        if ((b & 0xe0) == 0xc0)       { extra = 1; minValue = 0x80;    value = b & 0x1fu; }
        else if ((b & 0xf0) == 0xe0)  { extra = 2; minValue = 0x800;   value = b & 0x0fu; }
        else if ((b & 0xf8) == 0xf0)  { extra = 3; minValue = 0x10000; value = b & 0x07u; }
        else                          return false;

        if (numBytes - i <= (size_t) extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto c = s[i + (size_t) k];

            if ((c & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (c & 0x3fu);
        }

        if (value < minValue || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

juce::String fromBytes (const void* data, size_t numBytes)
{
    auto* s = static_cast<const char*> (data);

    if (s == nullptr || numBytes == 0)
        return {};

    if (auto* zero = static_cast<const char*> (std::memchr (s, 0, numBytes)))
        numBytes = (size_t) (zero - s);

    if (numBytes == 0)
        return {};

    if (isValidUTF8 (s, numBytes))
        return juce::String::fromUTF8 (s, (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max()));

    // Each byte is one character: two bytes of UTF-8 above 0x7f. Built in one go (appending a
    // character at a time measures the string each time, which took seconds for a megabyte).
    juce::HeapBlock<char> utf8 (numBytes * 2);
    size_t n = 0;

    for (size_t i = 0; i < numBytes; ++i)
    {
        auto b = static_cast<juce::uint8> (s[i]);

        if (b < 0x80)
        {
            utf8[n++] = (char) b;
        }
        else
        {
            utf8[n++] = (char) (0xc0 | (b >> 6));
            utf8[n++] = (char) (0x80 | (b & 0x3f));
        }
    }

    return juce::String (juce::CharPointer_UTF8 (utf8.get()), juce::CharPointer_UTF8 (utf8.get() + n));
}

juce::String readString (juce::InputStream& in)
{
    juce::MemoryOutputStream bytes;

    for (;;)
    {
        // readByte gives 0 at the end of the stream, which ends the string as well.
        auto c = in.readByte();

        if (c == 0)
            break;

        bytes.writeByte (c);
    }

    return fromBytes (bytes.getData(), bytes.getDataSize());
}

juce::String sanitise (const juce::String& s)
{
    auto* raw = s.getCharPointer().getAddress();
    auto numBytes = std::strlen (raw);

    if (isValidUTF8 (raw, numBytes))
        return s;

    return fromBytes (raw, numBytes);
}

} // namespace fervaline_engine::OutsideText
