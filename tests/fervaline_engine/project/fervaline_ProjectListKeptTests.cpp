/*
 * Feeds whole, cut and foreign project lists through a load and a save, and checks what becomes of
 * the stored text. A list that reads whole leaves no extra file, while a damaged one must first be
 * copied beside the settings. If that copy cannot be written, the setting itself must stay as it
 * was.
 */
#include "fervaline_ProjectTestFixture.h"
#include "support/fervaline_UnwritableFolder.h"

using namespace fervaline_engine;
using fervaline_test::ProjectTest;

// A stored project list that does not read whole is kept, byte for byte, as a file beside the
// settings before the next save writes the new list over it.
TEST_F (ProjectTest, ADamagedProjectListIsKeptBeforeTheNewListIsSaved)
{
    juce::String projectsXml;

    for (int i = 0; i < 30; ++i)
        projectsXml << "<PROJECT file=\"/home/someone/Project " << i << ".fervaline\" uid=\"" << (1000 + i) << "\"/>";

    const juce::String whole = "<ROOT><ACTIVE uid=\"1\">" + projectsXml + "</ACTIVE><LIBRARY uid=\"2\"/><TEMP uid=\"3\"/></ROOT>";
    // Cuts by bytes, so 50 percent ends in the middle of the list with its elements still open.
    auto cut = [&] (int percent)  { return juce::String::fromUTF8 (whole.toRawUTF8(), whole.getNumBytesAsUTF8() * percent / 100); };

    struct Case { const char* name; juce::String text; bool kept; };
    const Case cases[] =
    {
        { "a whole list (the control)", whole, false },
        { "cut short at 25 %", cut (25), true },
        { "cut short at 50 %", cut (50), true },
        { "cut short at 75 %", cut (75), true },
        { "another program's document", "<PROJECTS>" + projectsXml + "</PROJECTS>", true },
        { "nested 257 deep", "<ROOT>" + juce::String::repeatedString ("<ACTIVE>", 257) + juce::String::repeatedString ("</ACTIVE>", 257) + "</ROOT>", true },
        { "a value without quotes", whole.replace ("uid=\"1005\"", "uid=1005"), true },
    };

    auto kept = appDataFolder.getChildFile ("ProjectList (unreadable).xml");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        kept.deleteFile();
        host.setSettingValue (SettingKeys::projectList, c.text);

        auto* pm = ProjectManager::getInstance();
        pm->loadList();
        pm->saveList();

        EXPECT_EQ (kept.existsAsFile(), c.kept);

        if (c.kept)
            EXPECT_EQ (kept.loadFileAsString(), c.text);

        EXPECT_NE (juce::parseXML (host.getSettingValue (SettingKeys::projectList).toString()), nullptr);
        // The next case needs a manager that has not loaded any list yet.
        ProjectManager::resetForTests();
    }

    // Without a copy (a read-only folder) the damaged list is not saved over.
    const juce::String damaged = cut (50);
    host.setSettingValue (SettingKeys::projectList, damaged);
    kept.deleteFile();

    {
        fervaline_test::ScopedUnwritableFolder unwritable (appDataFolder);

        // Some accounts, such as root, can write despite the permissions; the check is then left
        // out.
        if (unwritable.isUnwritable())
        {
            auto* pm = ProjectManager::getInstance();
            pm->loadList();
            pm->saveList();
            EXPECT_EQ (host.getSettingValue (SettingKeys::projectList).toString(), damaged);
            ProjectManager::resetForTests();
            // Checked again because taking the manager down must not write the list either.
            EXPECT_EQ (host.getSettingValue (SettingKeys::projectList).toString(), damaged);
        }
    }

    EXPECT_FALSE (kept.exists());
}
