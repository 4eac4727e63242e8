/*
 * Turns parameter values into display texts and typed texts back into values. The numeric parses
 * share leadingNumber, which ignores whatever follows the number, so units may be typed or left
 * out. The parses do not clamp to a parameter's range; that is left to the caller. Texts are
 * rounded, so a value read back from its own text can differ slightly.
 */
#include "fervaline_ValueTexts.h"

#include <cmath>
#include <limits>

namespace fervaline
{

namespace
{
    /** The number the text starts with (white space, a sign, digits, a point, an exponent), 0
        when it starts with none. Only digits count: the toolkit's reader would also take "inf"
        and "nan", which no parameter may be given. */
    float leadingNumber (const juce::String& text)
    {
        // Kept in a variable because t points into it.
        const auto trimmed = text.trimStart();
        auto t = trimmed.getCharPointer();
        juce::String number;

        auto take = [&] { number << juce::String::charToString (*t); ++t; };
        auto takeDigits = [&] { int n = 0; while (juce::CharacterFunctions::isDigit (*t)) { take(); ++n; } return n; };

        if (*t == '+' || *t == '-')
            take();

        auto digits = takeDigits();

        if (*t == '.')
        {
            take();
            digits += takeDigits();
        }

        // One digit on either side of the point is enough: ".5" and "5." are numbers, "-" and "."
        // are not.
        if (digits == 0)
            return 0.0f;

        if (*t == 'e' || *t == 'E')
        {
            auto mark = number.length();
            take();

            if (*t == '+' || *t == '-')
                take();

            // An "e" without digits belongs to the text after the number: "12em" is cut back to
            // "12".
            if (takeDigits() == 0)
                number = number.substring (0, mark);
        }

        // Digits past any parameter's range are held to a bound that the parses' own sums keep
        // finite, rather than becoming an infinity.
        constexpr auto largest = 1.0e30;
        return (float) juce::jlimit (-largest, largest, number.getDoubleValue());
    }

    juce::String textOfExact (float v, std::initializer_list<const char*> texts)
    {
        int i = 0;

        // Compares exactly, so 2 picks the third text and 1.5 none.
        for (auto* t : texts)
            if (v == (float) i++)
                return t;

        return {};
    }
}

//==============================================================================
juce::String decibelText (float v)
{
    if (v <= -100.0f)
        return "-INF dB";

    // Only the plus is added by hand; a negative number brings its own sign.
    return (v >= 0.0f ? "+" : "") + juce::String (v, 2) + " dB";
}

float decibelParse (const juce::String& text)
{
    if (text.equalsIgnoreCase ("-INF"))
        return -100.0f;

    return leadingNumber (text);
}

juce::String ratioText (float v)
{
    return juce::String (v, 2) + ":1";
}

float ratioParse (const juce::String& text)
{
    auto number = text.endsWith (":1") ? text.upToLastOccurrenceOf (":1", false, false) : text;
    // A typed sign is dropped: "-4:1" gives 4.
    return std::abs (leadingNumber (number));
}

juce::String noteDivisionText (float v)
{
    return textOfExact (v, { "Half", "Quarter", "Eight", "Sixteenth" });
}

juce::String delayChannelModeText (float v)
{
    return textOfExact (v, { "Off", "Left", "Right", "L + R", "L - R" });
}

juce::String percentOffsetText (float v)
{
    return juce::String::formatted ("%.2f%%", (double) ((v - 1.0f) * 100.0f));
}

float percentOffsetParse (const juce::String& text)
{
    // "-25%" gives 0.75; a text without a number gives 1, no offset.
    return leadingNumber (text) / 100.0f + 1.0f;
}

juce::String stereoMonoModeText (float v)
{
    // Rounds first, unlike the exact lists above: 1.6 is "Right".
    switch (juce::roundToInt (v))
    {
        case 0:  return "Average";
        case 1:  return "Left";
        case 2:  return "Right";
        default: return {};
    }
}

juce::String spanhallText (int k, float v)
{
    switch (k)
    {
        // Runs downwards, 0 giving 18500 Hz and 1 giving 100 Hz; case 2 runs the other way over
        // the same span.
        case 0:  return juce::String (juce::roundToInt ((1.0f - v) * 18400.0f + 100.0f)) + " Hz";
        case 1:
        case 3:  return juce::String (v * 0.7995f + 0.005f, 2);
        case 2:  return juce::String (juce::roundToInt (v * 18400.0f + 100.0f)) + " Hz";
        case 4:  return juce::String (juce::roundToInt (v * 200.0f)) + " ms";
        case 5:  return juce::String (juce::roundToInt (v * 100.0f)) + "%";
        // The logarithm is taken only above 0. A gain of 0.1 gives "-20.00 dB", and 0 goes
        // straight to the floor that decibelText shows as "-INF dB".
        case 6:  return decibelText (v > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (v)) : -100.0f);
        case 7:
        case 8:  return juce::String (juce::roundToInt (v * 100.0f)) + " %";
        default: return {};
    }
}

// Each undoes its formula in spanhallText: "18500 Hz" gives 0 here and 1 in frequencyParse. A
// frequency below 100 Hz falls outside 0 to 1.
float invertedFrequencyParse (const juce::String& text)    { return 1.0f - (leadingNumber (text) - 100.0f) / 18400.0f; }
float scaledOffsetParse (const juce::String& text)         { return (leadingNumber (text) - 0.005f) / 0.7995f; }
float frequencyParse (const juce::String& text)            { return (leadingNumber (text) - 100.0f) / 18400.0f; }
float milliseconds200Parse (const juce::String& text)      { return leadingNumber (text) / 200.0f; }
float percentParse (const juce::String& text)              { return leadingNumber (text) / 100.0f; }

float gainDecibelParse (const juce::String& text)
{
    // Must come before the number is read: leadingNumber finds none in "-INF" and would give 0 dB,
    // a gain of 1.
    if (text.contains ("-INF"))
        return 0.0f;

    auto x = leadingNumber (text);
    // "-20 dB" gives 0.1. At "1000 dB" the power overflows to infinity, and jmin brings it back to
    // the largest finite float.
    return x > -100.0f ? juce::jmin (std::pow (10.0f, x / 20.0f), std::numeric_limits<float>::max()) : 0.0f;
}

} // namespace fervaline
