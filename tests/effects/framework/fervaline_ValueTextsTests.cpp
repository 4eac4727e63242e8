/*
 * Checks the two directions between parameter values and the texts shown for them. Tables pair
 * each value with its text and each typed text with its value, including the ends of ranges and
 * input that is no number. A last test feeds junk to the parsers and asks only for finite results,
 * since those become parameter values.
 */
#include <gtest/gtest.h>

#include <effects/framework/fervaline_ValueTexts.h>

#include <cmath>

namespace fervaline_test
{

using namespace fervaline;

// A gain of -100 dB or less reads -INF, while -99.999 is above that floor and merely rounds to
// -100.00. Offsets are centred on 1: 0.25 gives (0.25 - 1) * 100 = -75%. A mode or division with
// no name gives an empty text.
TEST (ValueTexts, ValuesBecomeTheirDisplayTexts)
{
    // Both fields are strings, so the formatters run while the table is built and the loop just
    // compares.
    struct Case { juce::String text, expected; };
    const Case cases[] = {
        { decibelText (-100.0f),     "-INF dB" },
        { decibelText (-130.0f),     "-INF dB" },
        { decibelText (-99.999f),    "-100.00 dB" },
        { decibelText (0.0f),        "+0.00 dB" },
        { decibelText (3.14159f),    "+3.14 dB" },
        { decibelText (-6.5f),       "-6.50 dB" },
        { ratioText (4.0f),          "4.00:1" },
        { noteDivisionText (0.0f),   "Half" },
        { noteDivisionText (2.0f),   "Eight" },
        { noteDivisionText (3.0f),   "Sixteenth" },
        { noteDivisionText (1.5f),   "" },
        { noteDivisionText (4.0f),   "" },
        { delayChannelModeText (3.0f), "L + R" },
        { delayChannelModeText (4.0f), "L - R" },
        { delayChannelModeText (5.0f), "" },
        { percentOffsetText (1.5f),  "50.00%" },
        { percentOffsetText (1.0f),  "0.00%" },
        { percentOffsetText (0.25f), "-75.00%" },
        { stereoMonoModeText (0.5f), "Average" },   // halves go to the even neighbour
        { stereoMonoModeText (1.5f), "Right" },
        { stereoMonoModeText (1.0f), "Left" },
        { stereoMonoModeText (3.0f), "" },
        { spanhallText (0, 0.0f),    "18500 Hz" },
        { spanhallText (0, 1.0f),    "100 Hz" },
        { spanhallText (1, 1.0f),    "0.80" },
        { spanhallText (2, 0.5f),    "9300 Hz" },
        { spanhallText (3, 0.5f),    "0.40" },
        { spanhallText (4, 0.25f),   "50 ms" },
        { spanhallText (5, 0.333f),  "33%" },
        { spanhallText (6, 1.0f),    "+0.00 dB" },
        { spanhallText (6, 0.5f),    "-6.02 dB" },
        { spanhallText (6, 0.0f),    "-INF dB" },
        { spanhallText (6, 1.0e-9f), "-INF dB" },
        { spanhallText (7, 0.5f),    "50 %" },
        { spanhallText (8, 1.0f),    "100 %" },
        { spanhallText (9, 1.0f),    "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

// Parsers read a leading number and ignore what follows: " 1e3x" gives 1000, and "2e dB" gives 2
// because the exponent has no digits. Values are then mapped back to the parameter's range, so
// 9300 Hz becomes (9300 - 100) / 18400 = 0.5, and -6.0206 dB becomes a gain of 0.5. A gain too
// large for a float stops at the largest finite one.
TEST (ValueTexts, TypedTextsBecomeValuesAndJunkBecomesNoNumber)
{
    struct Case { const char* what; float value, expected; };
    const Case cases[] = {
        { "decibelParse -inf",           decibelParse ("-inf"),          -100.0f },
        { "decibelParse -INF",           decibelParse ("-INF"),          -100.0f },
        { "decibelParse -6 dB",          decibelParse ("-6 dB"),         -6.0f },
        { "decibelParse loud",           decibelParse ("loud"),          0.0f },
        { "decibelParse empty",          decibelParse (""),              0.0f },
        { "decibelParse -INF dB",        decibelParse ("-INF dB"),       0.0f },   // not the whole text: no number
        { "decibelParse nan",            decibelParse ("nan"),           0.0f },
        { "decibelParse 1e3",            decibelParse (" 1e3x"),         1000.0f },
        { "decibelParse 2e",             decibelParse ("2e dB"),         2.0f },
        { "ratioParse 4:1",              ratioParse ("4:1"),             4.0f },
        { "ratioParse 2.5",              ratioParse ("2.5"),             2.5f },
        { "ratioParse -3:1",             ratioParse ("-3:1"),            3.0f },
        { "ratioParse 1:1:1",            ratioParse ("1:1:1"),           1.0f },
        { "ratioParse empty",            ratioParse (""),                0.0f },
        { "percentOffsetParse 50",       percentOffsetParse ("50%"),     1.5f },
        { "invertedFrequencyParse",      invertedFrequencyParse ("18500 Hz"), 0.0f },
        { "invertedFrequencyParse 100",  invertedFrequencyParse ("100"), 1.0f },
        { "frequencyParse",              frequencyParse ("9300 Hz"),     0.5f },
        { "scaledOffsetParse",           scaledOffsetParse ("0.8045"),   1.0f },
        { "milliseconds200Parse",        milliseconds200Parse ("50 ms"), 0.25f },
        { "percentParse",                percentParse ("33 %"),          0.33f },
        { "gainDecibelParse -INF dB",    gainDecibelParse ("-INF dB"),   0.0f },
        { "gainDecibelParse 0",          gainDecibelParse ("0"),         1.0f },
        { "gainDecibelParse -6.02",      gainDecibelParse ("-6.0206"),   0.5f },
        { "gainDecibelParse -120",       gainDecibelParse ("-120"),      0.0f },
        { "gainDecibelParse -100",       gainDecibelParse ("-100"),      0.0f },
        { "gainDecibelParse huge",       gainDecibelParse ("1e39"),      std::numeric_limits<float>::max() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The tolerance grows with the expected value: 0.0001 at 0 and about 0.0011 at 1000. For
        // the largest float it is still finite, so an infinite result fails.
        EXPECT_NEAR (c.value, c.expected, std::abs (c.expected) * 1.0e-6f + 1.0e-4f);
    }
}

// Runs 13 texts through 9 parsers, 117 pairs. What number comes out is left open here; it just may
// not be NaN or infinite.
TEST (ValueTexts, EveryParseOfJunkGivesAFiniteNumber)
{
    for (auto* junk : { "", "loud", "-inf", "inf", "nan", "NaN dB", "1:1:1", "-3:1", "1e999", "--5", ".", "e5", "+" })
    {
        SCOPED_TRACE (junk);

        // The braces need one common function pointer type, so a parser with another signature
        // would not compile here.
        for (auto* parse : { decibelParse, ratioParse, percentOffsetParse, invertedFrequencyParse, scaledOffsetParse,
                             frequencyParse, milliseconds200Parse, percentParse, gainDecibelParse })
            EXPECT_TRUE (std::isfinite (parse (junk)));
    }
}

} // namespace fervaline_test
