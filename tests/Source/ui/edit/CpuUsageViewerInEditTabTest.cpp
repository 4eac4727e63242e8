/*
 * Opens a CPU usage viewer over the Edit of a real tab in a main window and checks that its
 * gestures reach that tab's own selection manager. The fixture writes a small Edit file into a
 * demo project, loads it into a tab and builds the viewer on the tab's Edit. The test then
 * double-clicks rows and presses buttons, and reads the result back from the tab. Rows, plug-ins
 * and tracks are matched by the IDs written into the file, so the sort order doesn't matter.
 */
#include "../mainwindow/MainWindowTest.h"
#include "ui/edit/CpuUsageViewer.h"
#include "ui/mainwindow/EditTab.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    struct CpuViewerTab  : public EditTab
    {
        CpuViewerTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    /** A CPU usage viewer over the Edit of a loaded tab in a main window. */
    class CpuUsageViewerInEditTabTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();

            // A skip in the base SetUp only returns from that function, so without this check the
            // code below would go on to use the window and its content.
            if (IsSkipped())
                return;

            project = fervaline_test::addListedDemoProject (appDataFolder);
            auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
            file.replaceWithText ("<EDIT><TRACK name=\"One\" mediaId=\"1234/2\"><FILTER type=\"reverb\" id=\"1234/10\"/>"
                                  "<FILTER type=\"delay\" id=\"1234/11\"/></TRACK>"
                                  "<TRACK name=\"Two\" mediaId=\"1234/3\"><FILTER type=\"chorus\" id=\"1234/12\"/></TRACK></EDIT>");
            auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
            tab = new CpuViewerTab (*window, item, std::move (e));
            content->addTab (tab, "Song", -1, nullptr);
            content->setCurrentTab (tab);
            tab->setBounds (0, 0, 1000, 600);
            tab->layoutComponents (1.0f);
            viewer = std::make_unique<CpuUsageViewer> (*tab->getEdit());
        }

        // The viewer was built on the tab's Edit, so it goes before the base class takes the
        // window down; the project reference is let go before the project manager is reset.
        void TearDown() override
        {
            viewer = nullptr;
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        // Calls the model's handler directly with a made-up left-button event whose click count is
        // 2, so no mouse position is involved.
        void doubleClick (int row)
        {
            juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, viewer.get(), viewer.get(), juce::Time(), {}, juce::Time(), 2, false);
            viewer->getModel().cellDoubleClicked (row, 2, e);
        }

        // The index holds only for the current order and grouping, so look it up again after a
        // refresh; -1 means no row has the ID.
        int rowOf (const juce::String& id) const
        {
            auto& rows = viewer->getModel().getCurrentRows();

            for (int i = 0; i < rows.size(); ++i)
                if (rows[i]->itemID == ProjectItemID (id))
                    return i;

            return -1;
        }

        Selectable* pluginOf (const juce::String& id) const
        {
            return tab->getEdit()->getPluginCache().getFilterForID (ProjectItemID (id)).get();
        }

        Project::Ptr project;
        EditTab* tab = nullptr;
        std::unique_ptr<CpuUsageViewer> viewer;
    };
}

//==============================================================================
TEST_F (CpuUsageViewerInEditTabTest, DoubleClickAndShowSelectionSelectInTheEditsTab)
{
    auto* selection = tab->getSelectionManager();
    ASSERT_NE (selection, nullptr);

    // A double click selects that row's plug-in alone.
    doubleClick (rowOf ("1234/11"));
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);
    EXPECT_TRUE (selection->isSelected (pluginOf ("1234/11")));

    // "Show Selection In Edit" selects every selected row's plug-in.
    viewer->getTable().selectRow (rowOf ("1234/10"));
    // The last argument keeps the row selected before; with its default of true only this row
    // would be left.
    viewer->getTable().selectRow (rowOf ("1234/12"), false, false);
    viewer->getShowSelectionButton().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before its effect can be
    // checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (selection->getNumObjectsSelected(), 2);
    EXPECT_TRUE (selection->isSelected (pluginOf ("1234/10")));
    EXPECT_TRUE (selection->isSelected (pluginOf ("1234/12")));

    // Grouped, the rows stand for tracks.
    viewer->getGroupByTrackButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    doubleClick (rowOf ("1234/3"));
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);
    EXPECT_TRUE (selection->isSelected (tab->getEdit()->findTrackForID (ProjectItemID ("1234/3"))));
}
