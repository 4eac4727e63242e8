#include "misc/CommandLineFiles.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/workspace/ProjectListComponent.h"
#include "../ui/mainwindow/MainWindowTest.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A main window of the test's own with a Projects tab; Edit tabs are only counted. */
    class CommandLineFilesTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();
            content->createProjectsTab();

            MainWindowContent::setEditTabFactory ([this] (MainWindow& w, ProjectItem::Ptr item)
            {
                openedItems.add (item);
                return new EditTab (w, item);
            });
        }

        void TearDown() override
        {
            MainWindowContent::setEditTabFactory ({});
            manager = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        /** A project file with its first Edit, in a folder of its own, not on the list. */
        juce::File makeUnlistedProject (const juce::String& name, juce::File* firstEdit = nullptr)
        {
            // A folder of its own in every run: the test script's runs share one application folder.
            auto folder = appDataFolder.getChildFile ("work").getNonexistentChildFile (name, {}, false);
            auto file = folder.getChildFile (name + ".fervaline");
            folder.createDirectory();
            auto* projects = ProjectManager::getInstance();

            if (auto project = projects->createProjectFile (file, projects->getActiveProjectsFolder()))
            {
                EXPECT_GT (project->getNumItems(), 0);

                if (firstEdit != nullptr && project->getNumItems() > 0)
                    *firstEdit = project->getProjectItemAt (0)->getSourceFile();
            }
            else
            {
                ADD_FAILURE() << "no project made";
            }

            projects->removeProject (file);
            return file;
        }

        bool isListed (const juce::File& projectFile)
        {
            auto* projects = ProjectManager::getInstance();

            for (auto& p : projects->getAllProjects (projects->getActiveProjectsFolder()))
                if (p->getFile() == projectFile)
                    return true;

            return false;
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
                     Case { "one \"two three\"\tfour\nfive", { "one", "two three", "four", "five" } } })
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
    auto* list = content->getProjectTab()->getProjectList();
    ASSERT_NE (list->getSelectedProject(), nullptr);
    EXPECT_EQ (list->getSelectedProject()->getFile(), file);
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

TEST_F (CommandLineFilesTest, OtherFilesAndSeveralNamesOpenNothingAndSaySo)
{
    auto file = makeUnlistedProject ("Song");

    for (auto line : { juce::String ("/tmp/take.wav"), file.getFullPathName() + " " + file.getFullPathName() })
    {
        SCOPED_TRACE (line);
        fervaline_test::LogCapture log;
        open (line);
        EXPECT_TRUE (log.contains ("*** ERROR: Not opened from the command line")) << log.getLines().joinIntoString ("\n");
        EXPECT_FALSE (isListed (file));
        EXPECT_TRUE (openedItems.isEmpty());
    }
}
