#include "Translations.h"
#include "LanguageFileList.h"
#include "../ui/mainwindow/MainWindowHelpers.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
namespace SettingKeys = fervaline_engine::SettingKeys;

namespace
{
    /** Real translations are a few hundred KB. */
    constexpr juce::int64 maxTranslationFileBytes = 8 * 1024 * 1024;

    /** Text has no zero bytes and is valid UTF-8 (or starts with a UTF-16 byte-order mark). */
    bool looksLikeText (const juce::MemoryBlock& bytes)
    {
        auto* data = static_cast<const char*> (bytes.getData());
        const auto size = bytes.getSize();

        if (size >= 2 && ((uint8_t) data[0] == 0xff || (uint8_t) data[0] == 0xfe))
            return juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                    || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data);

        if (std::memchr (data, 0, size) != nullptr)
            return false;

        return juce::CharPointer_UTF8::isValidString (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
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

std::unique_ptr<juce::LocalisedStrings> loadTranslationFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (file.getSize() > maxTranslationFileBytes || ! file.loadFileAsData (bytes) || ! looksLikeText (bytes))
    {
        fervaline_engine::logError ("Not a readable translation file, so it was left out: " + file.getFullPathName());
        return {};
    }

    return std::make_unique<juce::LocalisedStrings> (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()), true);
}

void addLanguageFile (const juce::File& file, bool selectIt)
{
    auto strings = loadTranslationFile (file);

    if (strings == nullptr)
        return;

    getLanguageFileList().add (strings->getCountryCodes(), strings->getLanguageName(), file);

    if (selectIt)
        setLanguage (strings->getLanguageName());
}

void setLanguage (const juce::String& languageName)
{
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
    if (auto* mappings = juce::LocalisedStrings::getCurrentMappings())
        return mappings->getCountryCodes()[0];

    auto code = getSystemLanguageCode();
    return code.isNotEmpty() ? code : juce::String ("en");
}

bool isCurrentLanguageCJK()         { return isCurrentLanguageOneOf (cjkCodes); }
bool isCurrentLanguageArabic()      { return isCurrentLanguageOneOf (arabicCodes); }
