#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_events/juce_events.h>

//==============================================================================
/**
    The installed translations: one entry per language, in the order they were added, each with
    the country codes and the language name its file declares and the file itself. Filled on first
    use from the ".lang" files of the translations folder (Translations.h), later from downloads.

    A process-wide singleton deleted at shut-down. Message thread.
*/
class LanguageFileList  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (LanguageFileList, fervaline_engine::SingletonPolicy::recreatable)

    ~LanguageFileList() override;

    /** One installed translation. */
    struct LanguageFile
    {
        juce::StringArray countryCodes;     // from the file's "countries:" line
        juce::String languageName;          // from its "language:" line
        juce::File file;
    };

    const juce::OwnedArray<LanguageFile>& getLanguageFiles() const noexcept     { return languageFiles; }

    /** Adds a translation: an entry with exactly that language name gets the new country codes
        (its file stays); otherwise a named language gets a new entry at the end. */
    void add (const juce::StringArray& countryCodes, const juce::String& languageName, const juce::File&);

    /** The first entry whose name equals the name ignoring case, or null. */
    const LanguageFile* findByName (const juce::String& languageName) const;

    /** The first entry whose country codes hold the code (compared exactly), or null. */
    const LanguageFile* findByCountryCode (const juce::String& code) const;

private:
    //==============================================================================
    LanguageFileList();

    juce::OwnedArray<LanguageFile> languageFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LanguageFileList)
};
