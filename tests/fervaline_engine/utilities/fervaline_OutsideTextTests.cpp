/*
 * Checks that bytes are taken as UTF-8 only when they pass a strict test and are otherwise read as
 * Latin-1, one character per byte. Each case runs through the validity check, the conversion from
 * bytes and the read from a stream, and the last two must agree.
 */
#include <fervaline_engine/utilities/fervaline_OutsideText.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    juce::String latin1 (const char* bytes)
    {
        juce::String s;

        // The step through uint8 matters where char is signed: 0xc3 would otherwise turn negative
        // and widen to a huge character code instead of 195.
        for (auto* p = bytes; *p != 0; ++p)
            s += (juce::juce_wchar) (juce::uint8) *p;

        return s;
    }
}

// The toolkit's own check passes overlong forms and surrogates (the first cases are the control:
// it calls them valid); the strict check refuses them and the text falls back to Latin-1.
TEST (OutsideText, BrokenUTF8IsReadAsLatin1AndValidTextIsKept)
{
    struct Case { const char* name; const char* bytes; bool valid; bool toolkitCallsValid; };
    const Case cases[] = {
        { "overlong zero",         "a\xc0\x80z",             false, true },
        { "overlong slash",        "\xe0\x80\xaf",           false, true },
        { "surrogate",             "x\xed\xa0\x80",          false, true },
        { "above U+10FFFF",        "\xf4\x90\x80\x80",       false, false },
        { "cut short",             "caf\xc3",                false, false },
        { "lone continuation",     "\x80\x80",               false, false },
        { "five-byte form",        "\xf8\x88\x80\x80\x80",   false, false },
        { "plain",                 "hello",                  true,  true },
        { "two and three bytes",   "caf\xc3\xa9 \xe2\x82\xac", true, true },
        { "four bytes",            "\xf0\x9f\x8e\xb5",       true,  true },
        { "highest",               "\xf4\x8f\xbf\xbf",       true,  true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto n = std::strlen (c.bytes);
        EXPECT_EQ (OutsideText::isValidUTF8 (c.bytes, n), c.valid);
        EXPECT_EQ (juce::CharPointer_UTF8::isValidString (c.bytes, (int) n), c.toolkitCallsValid);

        auto text = OutsideText::fromBytes (c.bytes, n);
        auto raw = text.toRawUTF8();
        // Holds for refused input too: \x80\x80 becomes two characters of code 128, which encode
        // as valid UTF-8.
        EXPECT_TRUE (OutsideText::isValidUTF8 (raw, std::strlen (raw)));
        EXPECT_EQ (text, c.valid ? juce::String::fromUTF8 (c.bytes) : latin1 (c.bytes));

        // The extra byte is the terminator that ends the text for readString(). Passing false
        // makes the stream use the literal in place without copying it.
        juce::MemoryInputStream in (c.bytes, n + 1, false);
        EXPECT_EQ (OutsideText::readString (in), text);
    }
}
