/*
 * Turns names and values into text that fits a narrow display or a fixed byte buffer. The name and
 * value functions fall back on shortenName at its default of 7 characters, which works in stages
 * and skips a stage once the text is below the limit. Text then leaves either as UTF-8 in a
 * caller's buffer or as 7-bit bytes for a display. Nothing is kept between calls.
 */
#include "fervaline_SurfaceText.h"

namespace fervaline_engine
{
namespace SurfaceText
{

namespace
{
    bool isLowerCaseVowel (juce::juce_wchar c) noexcept
    {
        return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    }

    /** Drops a lower-case vowel once a character that is neither white space nor such a vowel
        has occurred earlier in the same word. */
    juce::String dropVowelsInsideWords (const juce::String& text)
    {
        juce::String result;
        bool seenConsonant = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            auto c = *p;

            if (juce::CharacterFunctions::isWhitespace (c))
            {
                seenConsonant = false;
                result << juce::String::charToString (c);
                continue;
            }

            if (isLowerCaseVowel (c))
            {
                if (! seenConsonant)
                    result << juce::String::charToString (c);

                continue;
            }

            seenConsonant = true;
            result << juce::String::charToString (c);
        }

        return result;
    }
}

juce::String shortenName (const juce::String& text, int maxChars)
{
    auto s = text;

    // A text of exactly maxChars is shortened too: at 7, "Track 1" becomes "Trk 1".
    if (s.length() >= maxChars)
    {
        auto track = TRANS ("Track");

        if (track.length() >= 2)
            s = s.replace (track, track.substring (0, 2) + track.getLastCharacters (1));
    }

    // Runs only if the text is still too long; at 5, "Guitar" becomes "Gtr".
    if (s.length() >= maxChars)
        s = dropVowelsInsideWords (s);

    return s.substring (0, maxChars);
}

juce::String trackNameForDisplay (const juce::String& name, int maxChars)
{
    auto s = name;

    if (s.length() > maxChars)
    {
        // At a width of 7, "Track 12" shows as "12".
        if (s.startsWithIgnoreCase (TRANS ("Track") + " "))
            s = juce::String (s.getTrailingIntValue());
        else
            s = shortenName (s);
    }

    return s.substring (0, juce::jmax (0, maxChars));
}

juce::String formatValueText (const juce::String& valueText, int labelWidth)
{
    auto s = valueText;

    if (s.length() > 6)
    {
        if (s.endsWithIgnoreCase (" dB"))
            s = s.dropLastCharacters (3);
        else if (s.endsWithIgnoreCase ("dB"))
            s = s.dropLastCharacters (2);
    }

    if (s.length() > labelWidth)
        s = shortenName (s);

    // The padding is half of what is missing to 7, rounded down: "-12.5" gets one space and "C"
    // three.
    if (s.length() <= 5)
        s = juce::String::repeatedString (" ", (7 - s.length()) / 2) + s;

    return s;
}

void copyLabel (char* dest, int maxBytes, const juce::String& text) noexcept
{
    if (dest == nullptr || maxBytes <= 0)
        return;

    int used = 0;

    for (auto p = text.toUTF8(); ! p.isEmpty(); ++p)
    {
        auto c = *p;
        auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);

        // One byte stays free for the NUL. With maxBytes 4, "aéé" stops after three bytes, "aé".
        if (used + size > maxBytes - 1)
            break;

        juce::CharPointer_UTF8 out (dest + used);
        out.write (c);
        used += size;
    }

    dest[used] = 0;
}

std::string toDeviceText (const juce::String& text)
{
    std::string bytes;
    bytes.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;
        // One byte for each character keeps display columns equal to character counts.
        bytes.push_back (c >= 0x20 && c < 0x7f ? (char) c : '?');
    }

    return bytes;
}

} // namespace SurfaceText
} // namespace fervaline_engine
