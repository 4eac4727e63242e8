// A translation file (".lang"): any bytes read without reading past them, in time linear in
// their size; what is read is text, and every key read translates to its text.

#include "fervaline_FuzzTarget.h"

#include "misc/Translations.h"

namespace
{
    // The byte count leaves out the terminator, so a seed ends with its last character, as a file
    // does.
    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        juce::String german = "language: Deutsch\ncountries: de at ch\n\n";
        // The doubled backslashes put the escape sequences themselves into the file as text, for
        // the parser to decode. The euro line further down holds real UTF-8 bytes instead, so both
        // spellings are covered.
        german << "\"Save\" = \"Speichern\"\n\"Open...\" = \"\\xc3\\xb6ffnen...\"\n";
        german << "\"Say \\\"hello\\\"\" = \"Sag \\\"hallo\\\"\"\n\"Tab\\there\" = \"Tab\\tda\"\r\n";
        german << juce::String::fromUTF8 ("\"Caf\xc3\xa9\" = \"\xe2\x82\xac\"\n");

        // The length is given because the text is full of null bytes. It is a two-byte
        // little-endian UTF-16 mark and 19 characters of two bytes each, 40 in all.
        auto utf16 = juce::MemoryBlock ("\xff\xfel\0a\0n\0g\0u\0a\0g\0e\0:\0 \0X\0\n\0\"\0a\0\"\0=\0\"\0b\0\"\0", 40);
        return { bytesOf (german), bytesOf ("\"abc\" = x"), bytesOf ("language: Empty\n"), utf16 };
    }

    // Parses a copy of the input. A null result means the file was refused and ends the run;
    // otherwise each pair is checked, then two lookups are made.
    void runOne (const std::uint8_t* data, size_t size)
    {
        auto strings = parseTranslationFile (juce::MemoryBlock (data, size));

        if (strings == nullptr)
            return;

        auto& mappings = strings->getMappings();

        for (int i = 0; i < mappings.size(); ++i)
        {
            auto& key = mappings.getAllKeys()[i];
            auto& value = mappings.getAllValues()[i];
            fervaline_fuzz::require (key.isNotEmpty() && value.isNotEmpty(), "an empty key or text was read");
            fervaline_fuzz::require (juce::CharPointer_UTF8::isValidString (key.toRawUTF8(), (int) key.getNumBytesAsUTF8() + 1)
                                      && juce::CharPointer_UTF8::isValidString (value.toRawUTF8(), (int) value.getNumBytesAsUTF8() + 1),
                                     "a key or text is not valid UTF-8");
            // Conversion to UTF-8 can lengthen text: a euro sign takes two bytes in UTF-16 and
            // three in UTF-8. Three times the input size leaves room for that, so a 40-byte file
            // may give a key of up to 120 bytes.
            fervaline_fuzz::require ((size_t) key.getNumBytesAsUTF8() <= size * 3, "a key longer than the file");
        }

        // Spot checks: the first and the last key translate (the lookup is the toolkit's own).
        if (mappings.size() > 0)
        {
            fervaline_fuzz::require (strings->translate (mappings.getAllKeys()[0]) == mappings.getAllValues()[0], "the first key does not translate to its text");
            // The size test above keeps this index from becoming -1. With a single pair, both
            // checks look up the same key.
            auto last = mappings.size() - 1;
            fervaline_fuzz::require (strings->translate (mappings.getAllKeys()[last]) == mappings.getAllValues()[last], "the last key does not translate to its text");
        }
    }
}

FERVALINE_FUZZ_TARGET ("TranslationFile", makeSeeds, runOne)
