#pragma once

#include <juce_core/juce_core.h>

#include <memory>

//==============================================================================
/*
    The interface's language. Every text goes through juce::translate, which looks the English
    text up in the toolkit's current LocalisedStrings (none means English). These functions keep
    the installed translations (LanguageFileList), choose one at start-up (the user's choice, else
    the system's language), switch at run time and tell the look-and-feel when the language
    needs a special font. Message thread.

    Translation files are "*.lang" in the folder "Translations" of the application-data folder,
    in the toolkit's format: a "language:" line, a "countries:" line of two-letter codes, then
    "English text" = "translated text" lines. Keys are matched ignoring case.
*/

class LanguageFileList;

/** The installed translations, scanned from the translations folder on first use. */
LanguageFileList& getLanguageFileList();

/** The application-data folder's "Translations". */
juce::File getTranslationsFolder();

/** Reads a translation file with keys that ignore case; null (logged) for a file that is not
    text or too large to be one, or cannot be read. */
std::unique_ptr<juce::LocalisedStrings> loadTranslationFile (const juce::File&);

/** The file's bytes read as the toolkit's reader reads them, in one pass and never past the end
    of a line (the toolkit's reader searches on past the end for a value without quotes, and
    searches every key read so far for each new one). Null for bytes that are not text: zeros or
    bytes that are not valid UTF-8, unless they start with a UTF-16 mark. */
std::unique_ptr<juce::LocalisedStrings> parseTranslationFile (const juce::MemoryBlock&);
std::unique_ptr<juce::LocalisedStrings> parseTranslationText (const juce::String&);

/** Adds the file's language to the list (see LanguageFileList::add) and, when asked, makes it
    the language in use. For translations that arrive while the program runs. */
void addLanguageFile (const juce::File&, bool selectIt);

/** Stores the user's choice ("language"), applies it and refreshes the whole interface. */
void setLanguage (const juce::String& languageName);

/** Makes a language current: "English" (exactly) clears the mappings; any other name loads the
    first installed language of that name (ignoring case). False, with the mappings as they
    were, when none is installed. */
bool applyLanguage (const juce::String& languageName);

/** The start-up choice: the user's language when it is installed, else the first installed
    language whose countries hold the system's language code, else English when that code is
    "en"; then "Language: " and the current code are logged. The second form takes the system's
    code as given (tests). */
void initialiseTranslations();
void initialiseTranslations (const juce::String& systemLanguageCode);

/** The user setting "language" ("English" by default). */
juce::String getUserLanguage();

/** The first country code of the current translation; without one the system's language code
    ("en" when the system does not say). */
juce::String getCurrentLanguageCode();

/** Whether the current language is written in Chinese, Japanese, Korean or Mongolian script, or
    in Arabic script, by its code. */
bool isCurrentLanguageCJK();
bool isCurrentLanguageArabic();

