/*
 * Checks that a plug-in window disappears when the tab of the Edit it belongs to gives way to
 * another. It builds a main window tab over an Edit, loads a real plug-in and ties the plug-in's
 * window to that Edit by hand, without an opener. Hiding depends on a repeated check, so each
 * stage runs the message loop and waits for the result.
 */
#include "../mainwindow/MainWindowTest.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/SettingsTab.h"
#include "ui/plugins/VSTWindow.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>

using namespace fervaline_engine;

namespace
{
    /** An Edit tab over an Edit already loaded. */
    struct LoadedEditTab  : public EditTab
    {
        LoadedEditTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    struct EditorState  : public PluginWindowState
    {
        juce::String getWindowTitle() const override   { return "FvTest Gain"; }
    };
}

class VSTWindowTabTest  : public fervaline_test::MainWindowTest
{
protected:
    void TearDown() override
    {
        // The references to the manager and project are dropped before the manager is reset, and
        // the base class is torn down last.
        manager = nullptr;
        project = nullptr;
        ProjectManager::resetForTests();
        MainWindowTest::TearDown();
    }

    Project::Ptr project;
};

// A plug-in window belongs to its Edit's tab: it goes when another tab is shown.
TEST_F (VSTWindowTabTest, AWindowHidesWhenItsEditsTabIsNoLongerShowing)
{
    project = fervaline_test::addListedDemoProject (appDataFolder);
    auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
    file.replaceWithText ("<EDIT/>");
    auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
    ASSERT_NE (item, nullptr);

    auto loaded = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), item->getSourceFile());
    // Taken before the pointer is moved into the tab; the Edit itself stays at the same address,
    // so the reference remains good.
    auto& edit = *loaded;
    auto* tab = new LoadedEditTab (*window, item, std::move (loaded));
    content->addTab (tab, "Song", -1, nullptr);
    content->setCurrentTab (tab);
    // A tab counts as showing only when the window around it is visible too.
    window->setVisible (true);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return tab->isShowing(); }, 5000));

    juce::String error;
    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain()),
                                                          44100.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    EditorState state;
    state.rememberedBounds = { 40, 50, 300, 200 };
    auto w = std::make_unique<VSTWindow> (state, std::unique_ptr<juce::Component> (instance->createEditorIfNeeded()));
    auto* pluginWindow = w.get();
    // Both raw pointers are taken before w is moved into the master connection, after which w is
    // null.
    auto* slave = &w->getWindowConnection();
    state.window = std::make_unique<PluginWindowConnection::Master> (state, &edit, std::move (w), slave);

    // Control: while the tab shows, the window stays through several checks.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return pluginWindow->isShowing(); }, 5000));
    // The condition is never true, so this simply runs the message loop for the length of four
    // checks.
    fervaline_test::pumpUntil ([] { return false; }, 4 * PluginWindowBase::tabCheckIntervalMs);
    EXPECT_TRUE (pluginWindow->isVisible());

    TabBase* other = content->getSettingsTab();

    if (other == nullptr)
        other = content->createSettingsTab();

    content->setCurrentTab (other);
    // The tab must be gone first; only then does the wait for the window measure the check itself.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! tab->isShowing(); }, 5000));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! pluginWindow->isVisible(); }, 3000))
        << "the window stayed over another tab";

    // Destroying the window destroys the editor in it, which must happen before its plug-in
    // instance goes.
    state.window = nullptr;
    instance = nullptr;
}
