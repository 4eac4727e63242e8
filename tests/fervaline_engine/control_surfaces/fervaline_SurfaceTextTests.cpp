#include "support/fervaline_TestSupport.h"
#include "fervaline_engine/control_surfaces/fervaline_SurfaceText.h"

using namespace fervaline_engine;

namespace fervaline_test
{

TEST (SurfaceText, NamesShortenForNarrowDisplays)
{
    struct Case { const char* text; int width; const char* shortened; const char* track; };

    // shortened: shortenName to 7; track: as a track name on a display of that width.
    const Case cases[] =
    {
        { "eerie pads",     6, "eer pds",  "eer pd" },
        { "Audio 12",       6, "Ad 12",    "Ad 12" },   // an upper-case vowel stays and counts as a consonant
        { "Track 12",       6, "Trk 12",   "12" },
        { "track 125",      6, "trck 12",  "125" },     // "Track " is matched ignoring case for the number
        { "Drum Overheads", 6, "Drm Ovr",  "Drm Ov" },
        { "Bass",           6, "Bass",     "Bass" },    // short names stay
        { "Kick In",        7, "Kck In",   "Kick In" }, // at the width: no shortening for the display
        { "",               6, "",         "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SurfaceText::shortenName (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.shortened));
        EXPECT_EQ (SurfaceText::trackNameForDisplay (juce::String::fromUTF8 (c.text), c.width), juce::String::fromUTF8 (c.track));
    }
}

TEST (SurfaceText, ValueTextsLoseTheirUnitAndAreCentredInSixBytes)
{
    struct Case { const char* text; const char* stored; };

    const Case cases[] =
    {
        { "-12.5 dB", " -12." },    // " dB" dropped, one space in front, cut to 5 bytes and the NUL
        { "0.0dB",    " 0.0d" },    // 5 characters keep their ending
        { "-100.0dB", "-100." },    // "dB" without a blank goes too
        { "On",       "  On" },     // (7 - 2) / 2 = 2 spaces
        { "",         "   " },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        char buffer[32];
        SurfaceText::copyLabel (buffer, 6, SurfaceText::formatValueText (c.text, 6));
        EXPECT_STREQ (buffer, c.stored);
    }
}

TEST (SurfaceText, LabelsAreCutBetweenCharactersAtEveryWidth)
{
    const auto text = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e");   // 7 bytes of UTF-8

    for (int width = 0; width <= 10; ++width)
    {
        SCOPED_TRACE (width);
        char buffer[32];
        std::memset (buffer, 'x', sizeof (buffer));
        SurfaceText::copyLabel (buffer, width, text);

        if (width == 0)
        {
            EXPECT_EQ (buffer[0], 'x');     // nothing written
            continue;
        }

        const auto length = std::strlen (buffer);
        EXPECT_LT ((int) length, width);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (buffer, (int) length));

        // As many whole characters as fit: a cut "\xc3" never ends the text.
        auto copied = juce::String::fromUTF8 (buffer);
        EXPECT_TRUE (text.startsWith (copied));
        EXPECT_EQ ((int) copied.getNumBytesAsUTF8(), (int) length);
    }

    // The control: a plain byte copy does split the first two-byte character at 3 + NUL.
    char cut[4] = {};
    std::memcpy (cut, text.toRawUTF8(), 3);
    EXPECT_FALSE (juce::CharPointer_UTF8::isValidString (cut, 3));
}

TEST (SurfaceText, DeviceTextHasOnlyPrintableSevenBitBytes)
{
    EXPECT_EQ (SurfaceText::toDeviceText ("Kick 1"), "Kick 1");
    EXPECT_EQ (SurfaceText::toDeviceText (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e")), "Gr??e");
    EXPECT_EQ (SurfaceText::toDeviceText (juce::String::fromUTF8 ("\xe2\x86\x92" "\t~")), "??~");

    for (auto c : SurfaceText::toDeviceText (juce::String::fromUTF8 ("\xc3\xa9\x7f\x01 A")))
        EXPECT_TRUE (c >= 0x20 && c < 0x7f);
}

} // namespace fervaline_test
