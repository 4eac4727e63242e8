#include "fervaline_OutsideText.h"

#include <cstring>

namespace fervaline_engine::OutsideText
{

namespace
{
    /** The length of the strict UTF-8 sequence at i, or 0 when the bytes there are not one. */
    size_t getSequenceLength (const juce::uint8* s, size_t i, size_t numBytes) noexcept
    {
        const auto b = s[i];

        if (b < 0x80)
            return 1;

        int extra;
        juce::uint32 minValue;
        juce::uint32 value;

        if ((b & 0xe0) == 0xc0)       { extra = 1; minValue = 0x80;    value = b & 0x1fu; }
        else if ((b & 0xf0) == 0xe0)  { extra = 2; minValue = 0x800;   value = b & 0x0fu; }
        else if ((b & 0xf8) == 0xf0)  { extra = 3; minValue = 0x10000; value = b & 0x07u; }
        else                          return 0;

        if (numBytes - i <= (size_t) extra)
            return 0;

        for (int k = 1; k <= extra; ++k)
        {
            const auto c = s[i + (size_t) k];

            if ((c & 0xc0) != 0x80)
                return 0;

            value = (value << 6) | (c & 0x3fu);
        }

        if (value < minValue || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return 0;

        return (size_t) extra + 1;
    }

    /** The number of bytes from i on that are plain ASCII, counted a word at a time. */
    size_t skipAscii (const juce::uint8* s, size_t i, size_t numBytes) noexcept
    {
        auto start = i;

        while (numBytes - i >= 8)
        {
            juce::uint64 w;
            std::memcpy (&w, s + i, 8);

            if ((w & 0x8080808080808080ull) != 0)
                break;

            i += 8;
        }

        return i - start;
    }

    /** The length of a malformed sequence at i: its lead byte with the continuation bytes that follow. */
    size_t getMalformedLength (const juce::uint8* s, size_t i, size_t numBytes) noexcept
    {
        auto n = (size_t) 1;

        if (s[i] >= 0xc0)
            while (n < 4 && i + n < numBytes && (s[i + n] & 0xc0) == 0x80)
                ++n;

        return n;
    }
}

bool isValidUTF8 (const void* data, size_t numBytes) noexcept
{
    auto* s = static_cast<const juce::uint8*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        i += skipAscii (s, i, numBytes);

        if (i == numBytes)
            break;

        auto n = getSequenceLength (s, i, numBytes);

        if (n == 0)
            return false;

        i += n;
    }

    return true;
}

std::string withMalformedSequencesReplaced (const void* data, size_t numBytes)
{
    static constexpr char replacement[] = "\xef\xbf\xbd";
    auto* s = static_cast<const juce::uint8*> (data);
    std::string out;
    out.reserve (numBytes + 16);
    size_t i = 0;

    while (i < numBytes)
    {
        auto ascii = skipAscii (s, i, numBytes);
        out.append (reinterpret_cast<const char*> (s + i), ascii);
        i += ascii;

        if (i == numBytes)
            break;

        if (auto n = getSequenceLength (s, i, numBytes))
        {
            out.append (reinterpret_cast<const char*> (s + i), n);
            i += n;
        }
        else
        {
            out.append (replacement, 3);
            i += getMalformedLength (s, i, numBytes);
        }
    }

    return out;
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
