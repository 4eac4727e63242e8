/*
 * Turns translation files into the toolkit's LocalisedStrings and makes one of them current. A
 * file passes from loadTranslationFile, which checks its size and reads it, through
 * parseTranslationFile, which settles the encoding, to parseTranslationText, which builds the
 * mappings; null comes back up when the bytes are refused. applyLanguage finds a name in the
 * LanguageFileList, loads that file again and hands the result to the toolkit, while setLanguage
 * also stores the choice and refreshes the interface. The current language is not kept here but
 * read back from the toolkit's mappings.
 */
#include "Translations.h"
#include "LanguageFileList.h"
#include "../ui/mainwindow/MainWindowHelpers.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_OutsideText.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>
#include <vector>

namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
namespace SettingKeys = fervaline_engine::SettingKeys;

namespace
{
    /** Real translations are a few hundred KB. */
    constexpr juce::int64 maxTranslationFileBytes = 8 * 1024 * 1024;

    bool startsWithUTF16ByteOrderMark (const juce::MemoryBlock& bytes)
    {
        auto* data = static_cast<const char*> (bytes.getData());
        return bytes.getSize() >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                                         || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));
    }

    /** The position of the next unescaped quote at or after `start`, or the text's length: the
        toolkit's search, which starts past the end when a line's value has no quotes. */
    int findCloseQuote (const juce::String& line, int length, int start)
    {
        // Must come before the pointer is moved: stepping to a start beyond the end would walk
        // past the terminating zero. It happens when the caller's last search returned length and
        // it passes length + 1.
        if (start >= length)
            return length;

        juce::juce_wchar last = 0;
        auto t = line.getCharPointer() + start;

        for (int i = start; i < length; ++i)
        {
            auto c = t.getAndAdvance();

            if (c == '"' && last != '\\')
                return i;

            last = c;
        }

        return length;
    }

    juce::String unescape (const juce::String& s)
    {
        if (! s.containsChar ('\\'))
            return s;

        return s.replace ("\\\"", "\"").replace ("\\\'", "\'").replace ("\\t", "\t")
                .replace ("\\r", "\r").replace ("\\n", "\n");
    }

    /** A header the toolkit's reader reads safely (no quoted lines), for the name and the codes. */
    juce::String makeHeader (const juce::String& languageName, const juce::StringArray& countryCodes)
    {
        // Both parts come from single trimmed lines, so neither can hold a line break that would
        // begin a line of its own in this header.
        return "language: " + languageName + "\ncountries: " + countryCodes.joinIntoString (" ") + "\n";
    }

    const juce::StringArray cjkCodes      { "cn", "jp", "kp", "kr", "mn", "tw" };
    const juce::StringArray arabicCodes   { "ae", "dj", "dz", "eg", "er", "jo", "iq", "km", "ps", "sa", "td", "tn", "qa" };

    bool isCurrentLanguageOneOf (const juce::StringArray& codes)
    {
        return codes.contains (getCurrentLanguageCode(), true);
    }

    juce::String getSystemLanguageCode()
    {
        return juce::SystemStats::getUserLanguage();
    }
}

//==============================================================================
LanguageFileList& getLanguageFileList()
{
    // Made on the message thread at start-up; the singleton's own lock covers a race.
    return *LanguageFileList::getInstance();
}

juce::File getTranslationsFolder()
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("Translations");
}

// Collects the name, the codes and the pairs line by line, then builds the object from a header
// alone and fills in the pairs directly. Text without a usable line gives an object with no
// mappings, not null.
std::unique_ptr<juce::LocalisedStrings> parseTranslationText (const juce::String& text)
{
    juce::String languageName;
    juce::StringArray countryCodes;

    // Keys ignore case; a key given again keeps its first spelling and takes the new text, as
    // the toolkit's reader does, but by a hash instead of a search of every key read so far.
    std::unordered_map<juce::String, size_t> indexOfKey;
    // The pairs in file order; indexOfKey holds each lower-case key's position here. "Open" = "A"
    // followed by "OPEN" = "B" leaves one entry, "Open" with "B".
    std::vector<std::pair<juce::String, juce::String>> entries;

    auto readLine = [&] (const juce::String& untrimmed)
    {
        auto line = untrimmed.trim();
        const int length = line.length();

        if (line.startsWithChar ('"'))
        {
            // For the line "Hi" = "Yo", 11 characters long, closeQuote is 3 and the key is
            // characters 1 to 2; openingQuote is 7, and the value runs from 8 up to the quote at
            // 10.
            auto closeQuote = findCloseQuote (line, length, 1);
            auto key = unescape (line.substring (1, closeQuote));

            if (key.isEmpty())
                return;

            // What stands between the two quoted parts is not looked at, so the line is accepted
            // whatever separates them.
            auto openingQuote = findCloseQuote (line, length, closeQuote + 1);

            if (openingQuote >= length)
                return;

            // A value with no closing quote runs to the end of the line, because the search then
            // returns length.
            auto value = unescape (line.substring (openingQuote + 1, findCloseQuote (line, length, openingQuote + 1)));

            // An empty value adds nothing, and a key read earlier keeps its text.
            if (value.isEmpty())
                return;

            // entries.size() is the index that emplace_back is about to fill; for a key already
            // known it is ignored and the stored index is used.
            auto [it, isNew] = indexOfKey.try_emplace (key.toLowerCase(), entries.size());

            if (isNew)
                entries.emplace_back (key, value);
            else
                entries[it->second].second = value;
        }
        else if (line.startsWithIgnoreCase ("language:"))
        {
            languageName = line.substring (9).trim();
        }
        else if (line.startsWithIgnoreCase ("countries:"))
        {
            // Codes add up over several such lines, whereas a second language line replaces the
            // name.
            countryCodes.addTokens (line.substring (10).trim(), true);
            countryCodes.trim();
            countryCodes.removeEmptyStrings();
        }
    };

    // Lines end at CR, LF or CR LF, as juce::StringArray::addLines splits them.
    auto p = text.getCharPointer();
    auto lineStart = p;

    for (;;)
    {
        auto here = p;
        auto c = p.getAndAdvance();

        if (c == 0 || c == '\r' || c == '\n')
        {
            // The end of the text closes a line as well, so a last line without a line break is
            // still read.
            readLine (juce::String (lineStart, here));

            if (c == 0)
                break;

            if (c == '\r' && *p == '\n')
                ++p;

            lineStart = p;
        }
    }

    auto strings = std::make_unique<juce::LocalisedStrings> (makeHeader (languageName, countryCodes), true);

    // The toolkit fills a LocalisedStrings only through its own reader; its mappings are ours to fill.
    std::unordered_map<juce::String, juce::String> mappings;
    mappings.reserve (entries.size());

    // The keys in entries already differ when case is ignored, so no pair is turned away here.
    for (auto& [key, value] : entries)
        mappings.emplace (std::move (key), std::move (value));

    const_cast<juce::StringPairArray&> (strings->getMappings()).addUnorderedMap (mappings);
    return strings;
}

std::unique_ptr<juce::LocalisedStrings> parseTranslationFile (const juce::MemoryBlock& bytes)
{
    // An empty file counts as a translation without name, codes or mappings rather than as a
    // failure.
    if (bytes.isEmpty())
        return parseTranslationText ({});

    // Must come before the search for zeros: in UTF-16 every plain Latin letter has a zero byte,
    // so such a file would be refused as not being text.
    if (startsWithUTF16ByteOrderMark (bytes))
        return parseTranslationText (fervaline_engine::OutsideText::sanitise (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize())));

    // No text: zeros, or bytes that are not UTF-8 (the toolkit's own check lets overlong forms
    // and surrogates through, which its strings then walk wrongly).
    if (std::memchr (bytes.getData(), 0, bytes.getSize()) != nullptr
         || ! fervaline_engine::OutsideText::isValidUTF8 (bytes.getData(), bytes.getSize()))
        return {};

    return parseTranslationText (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
}

std::unique_ptr<juce::LocalisedStrings> loadTranslationFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    std::unique_ptr<juce::LocalisedStrings> strings;

    // The size is tested first, so a file over the limit is never loaded into memory; one of
    // exactly 8 MB still passes.
    if (file.getSize() <= maxTranslationFileBytes && file.loadFileAsData (bytes))
        strings = parseTranslationFile (bytes);

    if (strings == nullptr)
        fervaline_engine::logError ("Not a readable translation file, so it was left out: " + file.getFullPathName());

    return strings;
}

void addLanguageFile (const juce::File& file, bool selectIt)
{
    auto strings = loadTranslationFile (file);

    if (strings == nullptr)
        return;

    // The file has to be in the list before setLanguage runs, because applyLanguage finds it there
    // by name.
    getLanguageFileList().add (strings->getCountryCodes(), strings->getLanguageName(), file);

    if (selectIt)
        setLanguage (strings->getLanguageName());
}

void setLanguage (const juce::String& languageName)
{
    // The choice is stored before it is applied and stays stored when applyLanguage fails; the
    // refresh then runs with the old mappings.
    GlobalFunctions::setUserSetting (SettingKeys::language, languageName);
    applyLanguage (languageName);
    refreshUserInterface();
}

bool applyLanguage (const juce::String& languageName)
{
    if (languageName == "English")
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return true;
    }

    auto* entry = getLanguageFileList().findByName (languageName);

    if (entry == nullptr)
        return false;

    auto strings = loadTranslationFile (entry->file);

    if (strings == nullptr)
        return false;

    // The toolkit takes ownership and deletes the mappings it held before, so pointers to the old
    // ones end here.
    juce::LocalisedStrings::setCurrentMappings (strings.release());
    return true;
}

void initialiseTranslations()
{
    initialiseTranslations (getSystemLanguageCode());
}

void initialiseTranslations (const juce::String& systemLanguageCode)
{
    getTranslationsFolder().createDirectory();

    auto lang = getUserLanguage();

    // The stored name may belong to a translation that is gone or no longer readable;
    // applyLanguage then returns false and the system's language is tried.
    if (lang.isEmpty() || ! applyLanguage (lang))
    {
        if (systemLanguageCode.isNotEmpty())
        {
            if (auto* entry = getLanguageFileList().findByCountryCode (systemLanguageCode))
            {
                applyLanguage (entry->languageName);
                return;
            }
        }

        // Reached only when the system gives no code or no installed translation lists it.
        if (systemLanguageCode == "en")
            applyLanguage ("English");
    }

    juce::Logger::writeToLog ("Language: " + getCurrentLanguageCode());
}

juce::String getUserLanguage()
{
    return GlobalFunctions::getUserSetting (SettingKeys::language).toString();
}

juce::String getCurrentLanguageCode()
{
    // A translation that names no countries gives an empty code, as StringArray returns an empty
    // string for an index out of range.
    if (auto* mappings = juce::LocalisedStrings::getCurrentMappings())
        return mappings->getCountryCodes()[0];

    auto code = getSystemLanguageCode();
    return code.isNotEmpty() ? code : juce::String ("en");
}

bool isCurrentLanguageCJK()         { return isCurrentLanguageOneOf (cjkCodes); }
bool isCurrentLanguageArabic()      { return isCurrentLanguageOneOf (arabicCodes); }
