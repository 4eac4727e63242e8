#include <fervaline_engine/playback/devices/fervaline_RetrospectiveInputRing.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <support/fervaline_ServicesTest.h>

#include <regex>

using namespace fervaline_engine;

namespace
{

//==============================================================================
class SettingKeysTest  : public fervaline_test::SettingsStoresTest
{
protected:
    /** Puts a value into one store by its raw name, around the table. */
    void plant (SettingStore store, const juce::String& name, const juce::String& value)
    {
        if (store == SettingStore::engine)
            GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile().setValue (name, value);
        else
            services.setUserSetting (name, value);
    }

    /** What the table's accessor for the row's store reads under that name. */
    static juce::String readThroughTable (const SettingKeys::Row& row, const juce::String& name)
    {
        if (row.store == SettingStore::engine)
            return GlobalFunctions::getSettingValue (EngineSetting { name, row.defaultValue }).toString();

        return GlobalFunctions::getUserSetting (UserSetting { name, row.defaultValue }).toString();
    }
};

//==============================================================================
TEST_F (SettingKeysTest, EveryKeyIsReadFromTheStoreTheTableNames)
{
    const juce::String marker ("planted-value");
    auto rows = SettingKeys::getAllRows();
    ASSERT_GT (rows.size(), 100u);

    for (auto& row : rows)
    {
        const auto name = row.isFamily ? row.name + "member" + row.suffix : row.name;
        SCOPED_TRACE (name.toStdString());
        const auto otherStore = row.store == SettingStore::engine ? SettingStore::user : SettingStore::engine;

        // The control: the same key planted in the other store is never read.
        plant (otherStore, name, marker);
        EXPECT_EQ (readThroughTable (row, name), row.defaultValue.toString());

        plant (row.store, name, marker);
        EXPECT_EQ (readThroughTable (row, name), marker);
    }
}

TEST_F (SettingKeysTest, NoKeyIsListedTwice)
{
    // The user store compares names ignoring case, so "PanLaw" and "panLaw" would be one key.
    std::map<juce::String, int> seen;

    for (auto& row : SettingKeys::getAllRows())
        if (! row.isFamily)
            EXPECT_EQ (++seen[row.name.toLowerCase()], 1) << row.name;
}

TEST_F (SettingKeysTest, ReadersTakeTheirKeysFromTheirOwnStore)
{
    // Each reader with a wrong value planted in the other store: only its own store counts.
    GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile().setValue ("retrospectiveRecord", "99");
    services.setUserSetting ("retrospectiveRecord", "12");
    EXPECT_DOUBLE_EQ (RetrospectiveInputRing().getLengthSeconds(), 12.0);

    services.setUserSetting ("cpu", "1");
    GlobalFunctions::setSettingValue (SettingKeys::cpu, 2);
    EXPECT_EQ (GlobalFunctions::getNumberOfCPUsToUse(), juce::jmin (2, juce::SystemStats::getNumCpus()));

    GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile().setValue ("userName", "from the engine file");
    services.setUserSetting ("userName", "Ann");
    EXPECT_EQ (GlobalFunctions::getUserName(), "Ann");
}

//==============================================================================
/** The lines of a source text that reach a settings store with a key written out in place, not
    through the table. */
juce::StringArray findLiteralKeyAccess (const juce::String& text)
{
    static const std::regex pattern (
        R"(((Engine|User)Setting|SettingKey<[^>]*>)\s*\{\s*")"                                    // a key made on the spot
        R"(|getPropertiesFile\s*\(\)\s*\.\s*\w+\s*\(\s*")"                                         // the engine file itself
        R"(|ApplicationServices::get\s*\(\)\s*\.\s*(get|set)UserSetting(Node)?\s*\(\s*")"          // the user store itself
        R"(|\b(getValueByName|setValueByName|getSettingXmlCopyByName|setSettingXmlByName)\s*\(\s*")");

    juce::StringArray found;

    for (auto& line : juce::StringArray::fromLines (text))
        if (std::regex_search (line.toStdString(), pattern))
            found.add (line.trim());

    return found;
}

TEST (SettingKeys, NoCodeReachesAStoreWithALiteralKey)
{
    // The control: each way round the table is caught.
    for (auto* planted : { "    GlobalFunctions::getSettingValue (EngineSetting { \"cpu\" });",
                           "    holder->getPropertiesFile().getValue (\"cpu\");",
                           "    ApplicationServices::get().getUserSetting (\"panLaw\", 0);",
                           "    settings->setValueByName (\"panLaw\", 2);" })
        EXPECT_EQ (findLiteralKeyAccess (planted).size(), 1) << planted;

    EXPECT_TRUE (findLiteralKeyAccess ("    GlobalFunctions::getSettingValue (SettingKeys::cpu);").isEmpty());

    auto root = fervaline_test::getTestSourceFolder().getParentDirectory();
    int numFiles = 0;

    for (auto* folder : { "fervaline_engine", "Source" })
    {
        for (auto& f : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            ++numFiles;

            for (auto& line : findLiteralKeyAccess (f.loadFileAsString()))
                ADD_FAILURE() << f.getRelativePathFrom (root) << ": " << line;
        }
    }

    EXPECT_GT (numFiles, 300);
}

} // namespace
