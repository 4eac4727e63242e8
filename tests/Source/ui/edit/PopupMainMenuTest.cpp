/*
 * Checks that a popup's button clicks are sent to the tab showing its Edit, and that the buttons
 * sit on a fixed grid. The first test adds a recording tab to the main window's content, clicks a
 * button, runs the message loop until the tab has noted the name, then removes the tab while the
 * popup still exists. The layout test needs neither window nor tab: it builds the popup over a
 * bare Edit and reads back bounds, font height and button styles.
 */
#include "../mainwindow/MainWindowTest.h"
#include "../support/MouseDriver.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/StandardButton.h"
#include "ui/edit/PopupMainMenu.h"
#include "ui/mainwindow/EditTab.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** An Edit tab over a loaded Edit that notes the menu buttons it is sent. */
    struct RecordingTab  : public EditTab
    {
        RecordingTab (MainWindow& w, fe::ProjectItem::Ptr item, std::unique_ptr<fe::Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}

        // Returns true without passing the name on to EditTab, so a click is noted and no real
        // command runs.
        bool handleMenuButton (const juce::String& name) override
        {
            received.add (name);
            return true;
        }

        juce::StringArray received;
    };
}

class PopupMainMenuTest  : public MainWindowTest
{
protected:
    void TearDown() override
    {
        // A reference still held here would keep the project alive past the manager's reset, so it
        // is dropped first.
        project = nullptr;
        fe::ProjectManager::resetForTests();
        MainWindowTest::TearDown();
    }

    // The new tab is handed to content and never deleted by the test, so the returned pointer must
    // not be used after removeTab.
    RecordingTab* addTab()
    {
        project = addListedDemoProject (appDataFolder);
        auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
        file.replaceWithText ("<EDIT><TRACK name=\"One\" mediaId=\"1234/2\"/></EDIT>");
        auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
        auto e = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
        auto* tab = new RecordingTab (*window, item, std::move (e));
        content->addTab (tab, "Song", -1, nullptr);
        return tab;
    }

    fe::Project::Ptr project;
};

TEST_F (PopupMainMenuTest, ButtonsGoToTheTabShowingTheEditAndNowhereOnceItClosed)
{
    auto* tab = addTab();
    auto& edit = *tab->getEdit();
    ASSERT_EQ (PopupMainMenu::findTabFor (edit), tab);

    PopupMainMenu menu (edit);
    EXPECT_EQ (menu.getTab(), tab);
    EXPECT_TRUE (menu.getWantsKeyboardFocus());

    auto* runScript = menu.findButton ("Run Script<p>");
    ASSERT_NE (runScript, nullptr);
    runScript->triggerClick();
    // triggerClick only posts a message, so the tab has received nothing until the message loop
    // has run.
    ASSERT_TRUE (pumpUntil ([&] { return tab->received.size() == 1; }));
    EXPECT_EQ (tab->received[0], "Run Script<p>");

    // The tab goes first: the popup's buttons then reach nothing (and do not crash).
    content->removeTab (tab);
    EXPECT_EQ (menu.getTab(), nullptr);
    menu.findButton ("Help<p>")->triggerClick();
    // No tab is left to record this click, so there is no condition to wait for; getting past the
    // delivery is the check.
    deliverPendingMessages();

    // A popup for an Edit no tab shows has no tab from the start.
    auto loose = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 30, fe::ProjectItemID (5, 6), juce::File());
    EXPECT_EQ (PopupMainMenu::findTabFor (*loose), nullptr);
}

//==============================================================================
TEST (PopupMainMenuLayoutTest, The210By200GridHasATwentyPixelTitleRowAndTwoColumns)
{
    auto edit = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 30, fe::ProjectItemID (5, 6), juce::File());
    PopupMainMenu menu (*edit, nullptr);
    ASSERT_EQ (menu.getBounds(), juce::Rectangle<int> (0, 0, 210, 200));
    menu.resized();

    // 188 / 9 = 20 for the title row; the font 0.63 of it, and 1.2 times that with the
    // application's own typeface.
    auto* lookAndFeels = LookAndFeelInstances::getInstanceWithoutCreating();
    const bool builtIn = lookAndFeels != nullptr && lookAndFeels->isUsingBuiltInTypeface();
    EXPECT_NEAR (menu.getFont().getHeight(), builtIn ? 15.12f : 12.6f, 1.0e-4f);

    struct Case { const char* name; juce::Rectangle<int> bounds; };
    // Six pixels stay free at each edge, so 188 of the 200 remain; less the 20 of the title that
    // is 168, or eight rows of 21. Row 7 starts at 6 + 20 + 7 * 21 = 173 and Marketplace one row
    // higher, at 152. Two columns of 97 and a gap of 4 fill the 198 pixels across.
    const Case cases[] =
    {
        { "Help<p>",        { 6, 173, 97, 21 } },       // row 7 left: x 6 to 103, y 173 to 194
        { "Run Script<p>",  { 107, 173, 97, 21 } },     // row 7 right: x 107 to 204
        { "Marketplace<p>", { 107, 152, 97, 21 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* b = menu.findButton (c.name);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getBounds(), c.bounds);
        EXPECT_EQ (b->getWidthUnits(), 1);
    }

    EXPECT_EQ (menu.findButton ("Help<p>")->getStyle(), 3);
    EXPECT_EQ (menu.findButton ("Run Script<p>")->getStyle(), 0);
}

} // namespace fervaline_test
