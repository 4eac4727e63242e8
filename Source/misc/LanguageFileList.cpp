/*
 * Keeps the installed translations in a list that the constructor fills from disk and add()
 * extends. Names identify entries: add() compares them exactly but findByName() ignores case, so
 * names that differ in case alone make two entries, of which the first is found.
 */
#include "LanguageFileList.h"
#include "Translations.h"

LanguageFileList::LanguageFileList()
{
    // The folder's order is the file system's; nothing else is promised.
    for (auto& f : getTranslationsFolder().findChildFiles (juce::File::findFiles, false, "*.lang"))
        if (auto strings = loadTranslationFile (f))
            add (strings->getCountryCodes(), strings->getLanguageName(), f);
}

LanguageFileList::~LanguageFileList()
{
    clearSingletonInstance();
}

void LanguageFileList::add (const juce::StringArray& countryCodes, const juce::String& languageName, const juce::File& file)
{
    for (auto* entry : languageFiles)
    {
        if (entry->languageName == languageName)
        {
            entry->countryCodes = countryCodes;
            return;
        }
    }

    // A translation that declares no name is left out, so no entry made here has an empty name.
    if (languageName.isNotEmpty())
        languageFiles.add (new LanguageFile { countryCodes, languageName, file });
}

const LanguageFileList::LanguageFile* LanguageFileList::findByName (const juce::String& languageName) const
{
    for (auto* entry : languageFiles)
        if (entry->languageName.equalsIgnoreCase (languageName))
            return entry;

    return nullptr;
}

const LanguageFileList::LanguageFile* LanguageFileList::findByCountryCode (const juce::String& code) const
{
    // Case counts here: "de" does not find "DE".
    for (auto* entry : languageFiles)
        if (entry->countryCodes.contains (code))
            return entry;

    return nullptr;
}
