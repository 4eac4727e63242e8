#include "misc/CommandLineFiles.h"
#include "ui/mainwindow/EditTab.h"
#include "../ui/mainwindow/ProjectsTabTest.h"
#include "support/fervaline_LogCapture.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** The Projects tab's window; Edit tabs are only counted. */
    class CommandLineFilesTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        void SetUp() override
        {
            ProjectsTabTest::SetUp();

            MainWindowContent::setEditTabFactory ([this] (MainWindow& w, ProjectItem::Ptr item)
            {
                openedItems.add (item);
                return new EditTab (w, item);
            });
        }

        void TearDown() override
        {
            MainWindowContent::setEditTabFactory ({});
            ProjectsTabTest::TearDown();
        }

        void open (const juce::String& commandLine)
        {
            CommandLineFiles::open (commandLine, *manager);
            EXPECT_TRUE (fervaline_test::deliverPendingMessages());
        }

        juce::Array<ProjectItem::Ptr> openedItems;
    };
}

TEST (CommandLineFilesTokens, BlanksSplitOutsideQuotesAndQuotesGo)
{
    struct Case { const char* line; juce::StringArray tokens; };

    for (auto& c : { Case { "", {} },
                     Case { "   \t\n ", {} },
                     Case { "/a/b.fervaline", { "/a/b.fervaline" } },
                     Case { "\"/my songs/b.fervaline\"", { "/my songs/b.fervaline" } },
                     Case { "one \"two three\"\tfour\nfive", { "one", "two three", "four", "five" } },
                     // An unbalanced quote runs to the end; quoted blanks, a lone quote and
                     // repeated blanks name no file.
                     Case { "\"/my songs/b.fervaline", { "/my songs/b.fervaline" } },
                     Case { "a.fervaline \"/x y/c.fervalineedit", { "a.fervaline", "/x y/c.fervalineedit" } },
                     Case { " \"  \"\r\n \" ", {} } })
    {
        SCOPED_TRACE (c.line);
        EXPECT_EQ (CommandLineFiles::tokenise (c.line), c.tokens);
    }
}

TEST_F (CommandLineFilesTest, AProjectIsListedAndSelectedInTheProjectsTab)
{
    auto file = makeUnlistedProject ("Song");
    ASSERT_FALSE (isListed (file));

    open (file.getFullPathName().quoted());

    EXPECT_TRUE (isListed (file));
    EXPECT_EQ (selectedProjectFile(), file);
    EXPECT_EQ (content->getCurrentTab(), content->getProjectTab());
    EXPECT_TRUE (openedItems.isEmpty());
}

TEST_F (CommandLineFilesTest, AnEditOpensWhenAProjectInItsFolderListsIt)
{
    juce::File editFile;
    auto file = makeUnlistedProject ("Song", &editFile);
    ASSERT_TRUE (editFile.existsAsFile());

    {
        fervaline_test::LogCapture log;
        open (editFile.getFullPathName().quoted());   // as the toolkit passes a name with blanks
        ASSERT_EQ (openedItems.size(), 1) << log.getLines().joinIntoString ("\n");
    }

    EXPECT_EQ (openedItems[0]->getSourceFile(), editFile);
    EXPECT_TRUE (isListed (file)) << "the project that lists it stays on the list";

    // An Edit that no project lists: nothing opens, the project taken on to look stays off the
    // list, and the log says why.
    auto other = makeUnlistedProject ("Other");
    auto stray = other.getParentDirectory().getChildFile ("Stray.fervalineedit");
    stray.replaceWithText ("<EDIT/>");
    openedItems.clear();

    fervaline_test::LogCapture log;
    open (stray.getFullPathName().quoted());
    EXPECT_TRUE (openedItems.isEmpty());
    EXPECT_FALSE (isListed (other));
    EXPECT_TRUE (log.contains ("*** ERROR: No project in")) << log.getLines().joinIntoString ("\n");
}

// What a file manager's double-click cannot open is named in a warning box, not only in the log
// (the user has no terminal); a project that opens shows no box.
TEST_F (CommandLineFilesTest, AnEditOrProjectThatCannotBeOpenedIsNamedInAWarning)
{
    auto other = makeUnlistedProject ("Other");
    auto stray = other.getParentDirectory().getChildFile ("Stray.fervalineedit");
    stray.replaceWithText ("<EDIT/>");
    auto broken = other.getParentDirectory().getChildFile ("Broken.fervaline");
    broken.replaceWithText ("not a project");
    auto good = makeUnlistedProject ("Good");

    struct Case { juce::File file; bool opens; };

    for (auto& c : { Case { stray, false }, Case { broken, false }, Case { good, true } })
    {
        SCOPED_TRACE (c.file.getFileName());
        services.clearShownItems();
        fervaline_test::LogCapture log;
        open (c.file.getFullPathName().quoted());

        juce::StringArray warnings;

        for (auto& item : services.getShownItems())
            if (item.kind == "warning")
                warnings.add (item.text);

        if (c.opens)
        {
            EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
            EXPECT_TRUE (isListed (c.file));
            continue;
        }

        ASSERT_EQ (warnings.size(), 1) << log.getLines().joinIntoString ("\n");
        EXPECT_TRUE (warnings[0].contains (c.file.getFileName())) << warnings[0];
        EXPECT_TRUE (log.contains ("*** ERROR: ")) << log.getLines().joinIntoString ("\n");
        EXPECT_TRUE (openedItems.isEmpty());
    }
}

// Several names, or a file of another kind, are the window's as a drop: both projects of one
// line are listed (a command line would list neither), a missing take opens nothing.
TEST_F (CommandLineFilesTest, SeveralNamesAndOtherFilesGoToTheWindowAsADrop)
{
    auto first = makeUnlistedProject ("First");
    auto second = makeUnlistedProject ("Second");

    open (first.getFullPathName().quoted() + " " + second.getFullPathName().quoted());
    EXPECT_TRUE (isListed (first));
    EXPECT_TRUE (isListed (second));

    auto third = makeUnlistedProject ("Third");
    fervaline_test::LogCapture log;
    open (third.getParentDirectory().getChildFile ("missing take.wav").getFullPathName().quoted());
    EXPECT_FALSE (isListed (third));
    EXPECT_TRUE (openedItems.isEmpty());
    EXPECT_FALSE (log.contains ("*** ERROR: ")) << log.getLines().joinIntoString ("\n");
}
