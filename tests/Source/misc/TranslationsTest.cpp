/*
 * Drives the program's translation functions against .lang files in a scratch folder and checks
 * which text, language code and script they give. A test typically installs the German fixture,
 * stores or passes a language choice, calls initialiseTranslations, applyLanguage, setLanguage or
 * addLanguageFile, and reads the outcome through TRANS and getCurrentLanguageCode. The current
 * mappings and the language file list are process-wide, so the fixture clears both before and
 * after a test. The last tests go to the reader itself, with damaged input and with the processor
 * time of a large file.
 */
#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_LogCapture.h"

#include "misc/LanguageFileList.h"
#include "misc/Translations.h"
#include "ui/LookAndFeelInstances.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
    namespace SettingKeys = fervaline_engine::SettingKeys;

    /** A translations folder of the test's own, a fresh list and English mappings around each test. */
    class TranslationsTest  : public fervaline_test::ServicesTest
    {
    protected:
        // The base class comes first because it provides the scratch appDataFolder that the
        // translations folder is checked against. A fatal failure here keeps the test body from
        // running, so no test writes .lang files when the folder lies elsewhere, such as among the
        // user's own.
        void SetUp() override
        {
            ServicesTest::SetUp();
            LanguageFileList::deleteInstance();
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            folder = getTranslationsFolder();
            ASSERT_TRUE (folder.isAChildOf (appDataFolder));
            ASSERT_TRUE (folder.createDirectory());
        }

        // Undone before the base class takes its services down. Without this, a test that ends
        // with German applied would leave TRANS translating in the tests that follow in the same
        // process.
        void TearDown() override
        {
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            LanguageFileList::deleteInstance();
            ServicesTest::TearDown();
        }

        // Copies the fixture under the given name and returns the copy. EXPECT is used because a
        // fatal gtest assertion can only stand in a function that returns void, so after a failed
        // copy the test goes on. The tests call this before they first ask for the file list.
        juce::File installGerman (const juce::String& fileName = "Deutsch.lang")
        {
            auto fixture = fervaline_test::getTestSourceFolder().getChildFile ("fixtures/lang/Deutsch.lang");
            auto target = folder.getChildFile (fileName);
            EXPECT_TRUE (fixture.copyFileTo (target));
            return target;
        }

        juce::File writeLang (const juce::String& fileName, const juce::String& text)
        {
            auto target = folder.getChildFile (fileName);
            EXPECT_TRUE (target.replaceWithText (text));
            return target;
        }

        // The code expected in the log when no mappings are set: the machine's own language, not
        // the one passed to initialiseTranslations, with "en" where the machine reports none.
        static juce::String systemCode()
        {
            auto code = juce::SystemStats::getUserLanguage();
            return code.isNotEmpty() ? code : juce::String ("en");
        }

        juce::File folder;
    };
}

//==============================================================================
TEST_F (TranslationsTest, TheChosenLanguageTranslatesTheInterface)
{
    installGerman();

    ASSERT_EQ (getLanguageFileList().getLanguageFiles().size(), 1);
    auto* entry = getLanguageFileList().getLanguageFiles()[0];
    EXPECT_EQ (entry->languageName, juce::String ("German"));
    EXPECT_EQ (entry->countryCodes, juce::StringArray ({ "de", "at", "ch" }));

    GlobalFunctions::setUserSetting (SettingKeys::language, "German");
    fervaline_test::LogCapture log;
    // No file lists "fr", so German text after this call can only come from the stored choice, not
    // from the system code.
    initialiseTranslations ("fr");

    EXPECT_EQ (TRANS ("Load User Settings"), juce::String ("Benutzereinstellungen laden"));
    EXPECT_EQ (TRANS ("load user settings"), juce::String ("Benutzereinstellungen laden"));   // keys ignore case
    EXPECT_EQ (TRANS ("Not in the file"), juce::String ("Not in the file"));
    EXPECT_EQ (getCurrentLanguageCode(), juce::String ("de"));
    EXPECT_TRUE (log.contains ("Language: de"));
    EXPECT_FALSE (isCurrentLanguageCJK());
    EXPECT_FALSE (isCurrentLanguageArabic());

    // The name is matched ignoring case when applied.
    EXPECT_TRUE (applyLanguage ("english") == false);
    EXPECT_EQ (TRANS ("Load User Settings"), juce::String ("Benutzereinstellungen laden"));   // left as it was
    EXPECT_TRUE (applyLanguage ("GERMAN"));

    // "English" clears the mappings.
    EXPECT_TRUE (applyLanguage ("English"));
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (TRANS ("Load User Settings"), juce::String ("Load User Settings"));
}

TEST_F (TranslationsTest, AnUninstalledChoiceFallsBackToTheSystemLanguage)
{
    installGerman();

    // Lower-case "english" is not the literal "English": looked up, not found, so the system's
    // code picks the German file.
    GlobalFunctions::setUserSetting (SettingKeys::language, "english");
    // "at" is the second of the file's codes de, at, ch. A match on it picks the file, and the
    // current code is then the file's first, "de", not the "at" that was asked for.
    initialiseTranslations ("at");

    EXPECT_EQ (getCurrentLanguageCode(), juce::String ("de"));
    EXPECT_EQ (TRANS ("URL Load"), juce::String ("URL laden"));

    // The stored choice is left as it was.
    EXPECT_EQ (getUserLanguage(), juce::String ("english"));

    // A language whose file has gone: the same fall-back.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // The mappings were cleared first, as German left over from the part above would pass the
    // checks below without any fall-back having happened.
    GlobalFunctions::setUserSetting (SettingKeys::language, "Klingon");
    initialiseTranslations ("ch");
    EXPECT_EQ (getCurrentLanguageCode(), juce::String ("de"));
    EXPECT_EQ (getUserLanguage(), juce::String ("Klingon"));

    // Codes compare exactly.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    initialiseTranslations ("DE");
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
}

TEST_F (TranslationsTest, AnEnglishSystemWithoutAFileRunsInEnglish)
{
    installGerman();
    // The lower-case name is stored so that the start goes on to the system's code; the literal
    // "English" would settle the matter before that.
    GlobalFunctions::setUserSetting (SettingKeys::language, "english");

    // Mappings from before are cleared.
    ASSERT_TRUE (applyLanguage ("German"));

    fervaline_test::LogCapture log;
    initialiseTranslations ("en");

    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_TRUE (log.contains ("Language: " + systemCode())) << log.getLines().joinIntoString ("\n");

    // Another system language with no file: the mappings stay as they were (none).
    initialiseTranslations ("pt");
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
}

TEST_F (TranslationsTest, TheDefaultChoiceIsEnglish)
{
    installGerman();

    EXPECT_EQ (getUserLanguage(), juce::String ("English"));
    initialiseTranslations ("de");
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
}

TEST_F (TranslationsTest, DuplicatesKeepTheFirstFileAndTakeTheNewCodes)
{
    auto first = installGerman();
    ASSERT_EQ (getLanguageFileList().getLanguageFiles().size(), 1);

    auto second = writeLang ("Deutsch2.lang", "language: German\ncountries: li lu\n\n\"URL Load\" = \"Andere\"\n");
    // Same language name as the installed file, so no second entry is made: the entry keeps its
    // file, and its codes go from de, at, ch to li, lu, replaced and not merged. False means that
    // the language is not selected.
    addLanguageFile (second, false);

    ASSERT_EQ (getLanguageFileList().getLanguageFiles().size(), 1);
    auto* entry = getLanguageFileList().getLanguageFiles()[0];
    EXPECT_EQ (entry->file, first);
    EXPECT_EQ (entry->countryCodes, juce::StringArray ({ "li", "lu" }));

    // A file without a language line adds nothing.
    addLanguageFile (writeLang ("Nameless.lang", "countries: xx\n\"a\" = \"b\"\n"), false);
    EXPECT_EQ (getLanguageFileList().getLanguageFiles().size(), 1);

    // A different name, spelled differently only in case, is a new entry (exact comparison).
    addLanguageFile (writeLang ("german.lang", "language: german\ncountries: de\n"), false);
    EXPECT_EQ (getLanguageFileList().getLanguageFiles().size(), 2);

    // Selecting a new file stores it as the user's choice and applies it.
    addLanguageFile (writeLang ("Japanese.lang", juce::String::fromUTF8 ("language: Japanese\ncountries: jp\n\n\"URL Load\" = \"URL\xe8\xaa\xad\xe3\x81\xbf\xe8\xbe\xbc\xe3\x81\xbf\"\n")), true);
    EXPECT_EQ (getUserLanguage(), juce::String ("Japanese"));
    EXPECT_EQ (getCurrentLanguageCode(), juce::String ("jp"));
    EXPECT_TRUE (isCurrentLanguageCJK());
    EXPECT_FALSE (isCurrentLanguageArabic());
    EXPECT_EQ (TRANS ("URL Load"), juce::String::fromUTF8 ("URL\xe8\xaa\xad\xe3\x81\xbf\xe8\xbe\xbc\xe3\x81\xbf"));
}

TEST_F (TranslationsTest, ScriptsAreKnownByTheFirstCountryCode)
{
    struct Case { const char* codes; bool cjk, arabic; };

    const Case cases[] =
    {
        { "cn",     true,  false },
        { "KR",     true,  false },     // ignoring case
        { "tw cn",  true,  false },
        { "mn",     true,  false },
        { "sa",     false, true  },
        { "Eg",     false, true  },
        { "qa",     false, true  },
        { "de sa",  false, false },     // only the first code counts
        { "fr",     false, false },
    };

    int n = 0;

    for (auto& c : cases)
    {
        // Lang1 to Lang9: a name of its own for each case, since a repeated name would only change
        // the codes of the first entry.
        auto name = "Lang" + juce::String (++n);
        addLanguageFile (writeLang (name + ".lang", "language: " + name + "\ncountries: " + c.codes + "\n"), false);
        ASSERT_TRUE (applyLanguage (name)) << c.codes;
        EXPECT_EQ (isCurrentLanguageCJK(), c.cjk) << c.codes;
        EXPECT_EQ (isCurrentLanguageArabic(), c.arabic) << c.codes;
    }
}

TEST_F (TranslationsTest, BinaryOrHugeFilesAreLeftOut)
{
    fervaline_test::LogCapture log;

    juce::MemoryBlock binary;
    // 28 is the length of the text without its terminator, 14 bytes for each of the two lines. The
    // header is well formed, so only the bytes after it can be the reason to refuse the file.
    binary.append ("language: Bin\ncountries: bb\n", 28);
    binary.append ("\0\x01\x02\xff\xfe", 5);
    ASSERT_TRUE (folder.getChildFile ("Binary.lang").replaceWithData (binary.getData(), binary.getSize()));

    // Not valid UTF-8.
    const std::string latin1 ("language: Lat\ncountries: ll\n\"a\" = \"\xe9\"\n");
    // The byte 0xe9 opens a three-byte UTF-8 sequence, but a quote follows it instead of a
    // continuation byte.
    ASSERT_TRUE (folder.getChildFile ("Latin.lang").replaceWithData (latin1.data(), latin1.size()));

    installGerman();

    EXPECT_EQ (getLanguageFileList().getLanguageFiles().size(), 1);
    EXPECT_EQ (getLanguageFileList().findByName ("Bin"), nullptr);
    EXPECT_EQ (getLanguageFileList().findByName ("Lat"), nullptr);
    EXPECT_NE (getLanguageFileList().findByName ("german"), nullptr);
    // One line for each refused file. The list was asked for several times by now, and the count
    // shows that the files were not judged again.
    EXPECT_EQ (log.countLinesContaining ("Not a readable translation file"), 2);

    EXPECT_EQ (loadTranslationFile (folder.getChildFile ("missing.lang")), nullptr);
    EXPECT_EQ (loadTranslationFile (folder), nullptr);
}

TEST_F (TranslationsTest, SetLanguageStoresAndRefreshes)
{
    installGerman();

    setLanguage ("German");
    EXPECT_EQ (getUserLanguage(), juce::String ("German"));
    EXPECT_EQ (TRANS ("Save User Settings"), juce::String ("Benutzereinstellungen speichern"));

    setLanguage ("English");
    EXPECT_EQ (getUserLanguage(), juce::String ("English"));
    EXPECT_EQ (TRANS ("Save User Settings"), juce::String ("Save User Settings"));

    // A name that is not installed is still stored (it may arrive later), and changes nothing.
    ASSERT_TRUE (applyLanguage ("German"));
    setLanguage ("Esperanto");
    EXPECT_EQ (getUserLanguage(), juce::String ("Esperanto"));
    EXPECT_EQ (getCurrentLanguageCode(), juce::String ("de"));
}

TEST_F (TranslationsTest, ChangingTheLanguageChoosesTheTypefaceAgain)
{
    // German chooses the Verdana stand-in where it is installed; English the built-in face.
    installGerman();
    auto* holder = LookAndFeelInstances::getInstance();
    holder->setUserFont ({});
    // The list of installed faces is replaced by one name, so the outcome does not depend on the
    // fonts of the machine.
    holder->setInstalledTypefaceNames ({ LookAndFeelInstances::getInstalledFaceFor ("Verdana") });
    holder->updateTypeface();
    ASSERT_TRUE (holder->isUsingBuiltInTypeface());

    setLanguage ("German");
    EXPECT_FALSE (holder->isUsingBuiltInTypeface());

    setLanguage ("English");
    EXPECT_TRUE (holder->isUsingBuiltInTypeface());

    // The holder is a shared instance, so the machine's real list goes back in and the typeface is
    // chosen from it again.
    holder->setInstalledTypefaceNames (juce::Font::findAllTypefaceNames());
    holder->updateTypeface();
}

//==============================================================================
// The reader takes what the toolkit's takes from a well-formed file, and from a damaged one no
// more than its bytes hold: a value without quotes is no entry (the toolkit's reader searched on
// past the end of the text for its quotes).
TEST_F (TranslationsTest, HostileFilesReadOnlyWhatTheyHold)
{
    juce::String whole = "language: Test\ncountries: tt\n";

    for (int i = 0; i < 40; ++i)
        whole << "\"Text " << i << "\" = \"Texte " << i << "\"\n";

    auto bytes = [] (const juce::String& text)  { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    // Integer arithmetic, rounded down. The whole text has 929 bytes: 29 of header, ten lines of
    // 21 and thirty of 23. 25 % keeps 232 bytes, which is the header, nine whole entries and 14
    // bytes of the tenth.
    auto cut = [&] (int percent)  { return juce::MemoryBlock (whole.toRawUTF8(), (size_t) whole.getNumBytesAsUTF8() * (size_t) percent / 100); };

    juce::MemoryBlock brokenUTF8 = bytes (whole);
    static_cast<char*> (brokenUTF8.getData())[whole.indexOf ("Texte 3")] = (char) 0xc3;

    // What the toolkit's own reader gives for a well-formed text.
    auto toolkit = [] (const juce::String& text)  { return juce::LocalisedStrings (text, true).getMappings().size(); };

    // entries is the expected number of mappings, or -1 where it is worked out from the number of
    // lines left by the cut; read says whether the parser returns an object at all. A text can be
    // read and still hold no entry.
    struct Case { const char* name; juce::MemoryBlock content; int entries; bool read; };
    // The lengths 11 and 9 are given because the literals hold zero bytes. In the last case the
    // ninth byte is the literal's own terminator: a two-byte mark, three two-byte characters and
    // one odd byte.
    const Case cases[] =
    {
        { "a whole file (the control)", bytes (whole), toolkit (whole), true },
        { "cut short at 25 %", cut (25), -1, true },
        { "cut short at 50 %", cut (50), -1, true },
        { "cut short at 75 %", cut (75), -1, true },
        { "a value without quotes", bytes ("\"abc\" = x"), 0, true },
        { "a key without its closing quote", bytes ("\"abc = \"x\""), 0, true },
        { "a value without its closing quote", bytes ("\"abc\" = \"x"), 1, true },
        { "escaped quotes", bytes ("\"a \\\"b\\\"\" = \"c \\\"d\\\"\""), 1, true },
        { "a key twice, in other cases", bytes ("\"Save\" = \"one\"\n\"SAVE\" = \"two\"\n"), 1, true },
        { "broken UTF-8", brokenUTF8, 0, false },
        { "zero bytes", juce::MemoryBlock ("\"a\" = \"b\"\0\0", 11), 0, false },
        { "a UTF-16 file cut inside a character", juce::MemoryBlock ("\xff\xfe\"\0a\0\"\0", 9), 0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto strings = parseTranslationFile (c.content);
        ASSERT_EQ (strings != nullptr, c.read);

        if (strings == nullptr)
            continue;

        // A cut file holds the entries whose line ends before the cut (and perhaps the cut one).
        auto numLines = juce::StringArray::fromLines (juce::String::fromUTF8 (static_cast<const char*> (c.content.getData()), (int) c.content.getSize())).size();
        // At 25 % there are 12 lines: two of header, nine whole entries and the cut tenth.
        // Expected is then 10, and 9 passes as well, because the cut entry may or may not be
        // taken.
        const int expected = c.entries >= 0 ? c.entries : numLines - 2;

        EXPECT_GE (strings->getMappings().size(), expected - 1);
        EXPECT_LE (strings->getMappings().size(), expected);
    }

    auto strings = parseTranslationText (whole);
    EXPECT_EQ (strings->getLanguageName(), "Test");
    EXPECT_EQ (strings->getCountryCodes(), juce::StringArray ("tt"));
    EXPECT_EQ (strings->translate ("TEXT 12"), "Texte 12");
    EXPECT_EQ (parseTranslationText ("\"a \\\"b\\\"\" = \"c \\\"d\\\"\"")->translate ("a \"b\""), "c \"d\"");
    EXPECT_EQ (parseTranslationText ("\"Save\" = \"one\"\n\"SAVE\" = \"two\"\n")->translate ("save"), "two");
}

// Reading keeps one index of the keys: each new key is not searched for among all the others.
TEST_F (TranslationsTest, AFileOf30000EntriesReadsInWellUnderASecond)
{
    juce::StringArray lines { "language: Big", "countries: bg" };

    for (int i = 0; i < 30000; ++i)
        lines.add ("\"Interface text number " + juce::String (i) + "\" = \"Translated text number " + juce::String (i) + "\"");

    auto file = writeLang ("Big.lang", lines.joinIntoString ("\n"));

    // Processor time of this thread, not time on the clock, so other programs running on the
    // machine do not count against the limit.
    auto started = fervaline_test::getThreadCpuMilliseconds();
    auto strings = loadTranslationFile (file);
    auto elapsed = fervaline_test::getThreadCpuMilliseconds() - started;

    ASSERT_NE (strings, nullptr);
    EXPECT_EQ (strings->getMappings().size(), 30000);
    EXPECT_EQ (strings->translate ("interface text number 29999"), "Translated text number 29999");
    EXPECT_LT (elapsed, 1000.0) << "ms of processor time";
}
