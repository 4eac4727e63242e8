/*
 * Checks how template names turn into files in a Templates folder, and what deleting a template
 * leaves on disk. The fixture points XDG_DATA_HOME below the scratch app data folder, so the trash
 * that the tests read is in there too and not in the user's home. One test runs a table of
 * accepted and refused names and then lists the folder; the other deletes by name and looks at the
 * remaining files.
 */
#include "support/fervaline_TestSupport.h"

#include "projects/EditTemplates.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    class EditTemplatesTest  : public fervaline_test::ScratchAppDataTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first, since the path below is built from appDataFolder.
            ScratchAppDataTest::SetUp();
            previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
            ::setenv ("XDG_DATA_HOME", appDataFolder.getChildFile ("share").getFullPathName().toRawUTF8(), 1);
        }

        // A variable that was unset before comes back as an empty string, which the XDG rules
        // treat like an unset one.
        void TearDown() override
        {
            ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
            ScratchAppDataTest::TearDown();
        }

        juce::File folder() const   { return fervaline_engine::GlobalFunctions::getAppDataFolder().getChildFile ("Templates"); }

        juce::String previousDataHome;
    };
}

TEST_F (EditTemplatesTest, NamesMapToTheirOwnFileInsideTheFolder)
{
    EXPECT_FALSE (folder().exists());
    EXPECT_EQ (EditTemplates::getTemplateNames (true), juce::StringArray ("<none>"));
    EXPECT_TRUE (folder().isDirectory());       // the first call made it
    EXPECT_TRUE (EditTemplates::getTemplateNames (false).isEmpty());

    // A null fileName marks a name that must be refused: getTemplateFile gives an empty File and
    // deleteTemplate returns false.
    struct Case { const char* name; const char* fileName; };

    const Case cases[] =
    {
        { "Band",           "Band.fvlnarch" },
        { "my.a",           "my.a.fvlnarch" },      // a dot is part of the name, not an extension
        { "my.b",           "my.b.fvlnarch" },
        { "two words",      "two words.fvlnarch" },
        { "..x",            "..x.fvlnarch" },
        { "",               nullptr },
        { "   ",            nullptr },
        { "../x",           nullptr },              // would leave the folder
        { "a/b",            nullptr },
        { "a\\b",           nullptr },
        { "..",             nullptr },
        { ".",              nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = EditTemplates::getTemplateFile (c.name);

        if (c.fileName == nullptr)
        {
            EXPECT_EQ (file, juce::File());
            EXPECT_FALSE (EditTemplates::deleteTemplate (c.name));
        }
        else
        {
            EXPECT_EQ (file, folder().getChildFile (c.fileName));
            file.replaceWithText ("archive");
        }
    }

    auto names = EditTemplates::getTemplateNames (true);
    // The folder's own order is not relied on. The sort respects case and goes by character code,
    // so "." comes before "<", and capitals before small letters.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ("..x", "<none>", "Band", "my.a", "my.b", "two words"));
}

TEST_F (EditTemplatesTest, DeletingMovesOnlyThatTemplateToTheTrash)
{
    EditTemplates::getTemplateFile ("my.a").replaceWithText ("a");
    EditTemplates::getTemplateFile ("my.b").replaceWithText ("b");
    // Sits where "../x" plus the extension would lead from the Templates folder, so it would
    // vanish if the name were joined unchecked.
    auto outsider = appDataFolder.getChildFile ("x.fvlnarch");
    outsider.replaceWithText ("not a template");

    EXPECT_TRUE (EditTemplates::deleteTemplate ("my.a"));
    EXPECT_FALSE (EditTemplates::getTemplateFile ("my.a").exists());
    EXPECT_TRUE (EditTemplates::getTemplateFile ("my.b").existsAsFile());
    // The text "a" shows that the file itself was moved.
    EXPECT_EQ (appDataFolder.getChildFile ("share/Trash/files/my.a.fvlnarch").loadFileAsString(), "a");

    EXPECT_TRUE (EditTemplates::deleteTemplate ("my.a"));      // already gone: nothing to do
    EXPECT_FALSE (EditTemplates::deleteTemplate ("../x"));
    EXPECT_TRUE (outsider.existsAsFile());
    EXPECT_EQ (EditTemplates::getTemplateNames (false), juce::StringArray ("my.b"));
}
