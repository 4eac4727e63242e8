/*
 * Tests the dialog that asks for a new project's name, folder and template, first on its own and
 * then as the "New Project..." menu command opens it. The dialog edits the caller's own name,
 * location and templateName, so the tests work its rows and then read those variables. Answers to
 * menus, questions and folder choosers are queued in services before the click that needs them,
 * and what was shown is read back from there. The command returns only once its dialog has closed,
 * so its answer is posted as a message beforehand.
 */
#include "MainWindowTest.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "support/fervaline_TestSupport.h"

#include "ui/DialogueContentPane.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/mainwindow/NewProjectDialog.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/ButtonComp.h"
#include "ui/propertypanels/ChoicePropertyComp.h"
#include "ui/propertypanels/FilePropComp.h"
#include "ui/propertypanels/FilePropertyComp.h"
#include "ui/propertypanels/OptionComp.h"
#include "ui/propertypanels/StringPropComp.h"
#include "ui/propertypanels/StringPropertyComp.h"
#include "ui/workspace/ProjectListComponent.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

namespace fervaline_test
{

namespace
{
    // Finds a row by its component name, which must match in full, as in "Delete Template<p>".
    // Callers look a row up again after anything that rebuilds the rows, because the old reference
    // goes with them.
    template <typename RowType>
    RowType& rowOf (StandardDialogueBox& dialog, const juce::String& name)
    {
        auto* row = dynamic_cast<RowType*> (dialog.getPropertySet().findComponent (name));
        EXPECT_NE (row, nullptr) << name;
        return *row;
    }

    /** Types into a text row and presses Return, as a user does. */
    void typeInto (StringPropComp& box, const juce::String& text)
    {
        box.selectAll();      // typing replaces it, as a user's would

        // Typing an empty string would send no key and leave the old text in place, so backspace
        // deletes the selection instead.
        if (text.isEmpty())
            pressKey (box, juce::KeyPress (juce::KeyPress::backspaceKey));
        else
            typeText (box, text);

        // Return commits the text. The queue is then emptied, so that a change that travels by
        // message has arrived before the caller reads the value.
        pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (deliverPendingMessages());
    }

    // Joins title and text, so a box titled "Error" is compared as "Error: You must enter a
    // project name". Other kinds of item are left out.
    juce::StringArray warningsShown (const fervaline_engine::HeadlessApplicationServices& services)
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == "warning")
                texts.add (item.title + ": " + item.text);

        return texts;
    }
}

//==============================================================================
class NewProjectDialogTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());

        if (! hasDisplay())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

        // The registrations are held by the fixture, so they outlast each dialog that a test
        // builds.
        StandardDialogueBoxSelectableClass::registerWith (registrations);
        initialFolder = appDataFolder.getChildFile ("projects");
        initialFolder.createDirectory();
        location = initialFolder;
        templateName = "<None>";
    }

    // The content is a dummy: the tests list and delete the file but never make a project from it.
    void addTemplate (const juce::String& name)
    {
        auto folder = NewProjectDialog::getTemplatesFolder();
        folder.createDirectory();
        folder.getChildFile (name + ".fvlnarch").replaceWithText ("x");
    }

    fervaline_engine::SelectableClass::Registrations registrations;
    // The dialog changes location, while initialFolder keeps the value it was opened with for
    // comparison.
    juce::File initialFolder, location;
    juce::String name, templateName;
};

// An absolute path is taken even when no such folder exists. A relative or empty one falls back to
// the folder the dialog was built with, not to the value held just before the typing.
TEST_F (NewProjectDialogTest, LocationsAreAbsoluteFoldersOrTheOneItOpenedWith)
{
    NewProjectDialog dialog (name, location, templateName);
    auto& locationRow = rowOf<FilePropertyComp> (dialog, "Location");
    EXPECT_EQ (locationRow.getPathBox().getText(), initialFolder.getFullPathName());

    auto other = appDataFolder.getChildFile ("other");
    other.createDirectory();

    struct Case { juce::String typed; juce::File expected; };
    const Case cases[] = {
        { other.getFullPathName(),               other },
        { "relative/folder",                     initialFolder },
        { "/no/such/folder",                     juce::File ("/no/such/folder") },   // taken; OK refuses it
        { "",                                    initialFolder },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Starts each case from a folder other than the expected one, so that a row that ignored
        // the typing would fail. For "relative/folder" the location starts as other and must come
        // back as initialFolder.
        location = other == c.expected ? initialFolder : other;    // a change the row must show
        // The variable was changed from outside the dialog, so the rows have to read it again.
        dialog.refreshContent();
        typeInto (locationRow.getPathBox(), c.typed);
        EXPECT_EQ (location, c.expected);
        // The box shows the folder that was accepted, not the text that was typed: after an empty
        // entry it holds the initial folder's path.
        EXPECT_EQ (locationRow.getPathBox().getText(), c.expected.getFullPathName());
    }

    // "..." asks for a folder, starting at the location; a cancelled chooser changes nothing.
    services.addFileAnswer (other);
    MouseDriver (locationRow.getBrowseButton(), &services).click (locationRow.getBrowseButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (location, other);
    // The one queued answer went to the first click, so this chooser counts as cancelled and the
    // location stays at other.
    MouseDriver (locationRow.getBrowseButton(), &services).click (locationRow.getBrowseButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (location, other);

    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "folder");
    EXPECT_EQ (shown.back().title, "Select the directory to use");
    EXPECT_EQ (locationRow.getPathBox().getText(), other.getFullPathName());
}

// The name is checked before the folder: with both wrong, only the name's warning appears.
TEST_F (NewProjectDialogTest, CreateNeedsANameFirstAndThenAnExistingFolder)
{
    struct Case { juce::String name; juce::File location; juce::String warning; };
    const Case cases[] = {
        { "",      juce::File ("/no/such/folder"), "Error: You must enter a project name" },
        { "",      {},                             "Error: You must enter a project name" },
        { "Demo",  juce::File ("/no/such/folder"), "Error: You must select a valid location" },
        { "Demo",  {},                             "Error: You must select a valid location" },
        { "Demo",  juce::File ("/tmp"),            "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name + " in " + c.location.getFullPathName());
        name = c.name;
        location = c.location;
        services.clearShownItems();

        NewProjectDialog dialog (name, location, templateName);
        // Shown first, because becoming invisible is the sign that the dialog has accepted the
        // answer.
        dialog.setVisible (true);
        // Button 1 is "Create Project" and button 0 is Cancel.
        dialog.buttonPressed (1);

        // Compares the whole list, so a second warning, or one after a good answer, fails too.
        EXPECT_EQ (warningsShown (services), c.warning.isEmpty() ? juce::StringArray() : juce::StringArray (c.warning));
        EXPECT_EQ (dialog.isVisible(), c.warning.isNotEmpty());    // only a good answer closes it
        EXPECT_EQ (name, c.name);
    }

    // Cancel after typing a name leaves the caller without one.
    NewProjectDialog dialog (name, location, templateName);
    typeInto (rowOf<StringPropertyComp> (dialog, "Name").getTextBox(), "Song");
    // The caller's name follows the row at once, before a button is pressed. That is why Cancel
    // has to empty it again.
    EXPECT_EQ (name, "Song");
    dialog.buttonPressed (0);
    EXPECT_EQ (name, "");
}

TEST_F (NewProjectDialogTest, TemplatesAreOfferedAndDeletedOnlyAfterTheQuestion)
{
    // No templates: the list is "<none>" alone, the delete menu one disabled "<none>".
    EXPECT_EQ (NewProjectDialog::getTemplateList(), juce::StringArray ("<none>"));
    // Kept in a variable because the iterator walks the menu's own items, which would be gone with
    // a temporary.
    const auto noneMenu = NewProjectDialog::createDeleteTemplateMenu ({});
    juce::PopupMenu::MenuItemIterator none (noneMenu);
    ASSERT_TRUE (none.next());
    EXPECT_EQ (none.getItem().text, "<none>");
    EXPECT_FALSE (none.getItem().isEnabled);
    EXPECT_FALSE (none.next());

    // A deleted template goes to the trash: this test's, not the user's.
    const auto previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", appDataFolder.getChildFile ("share").getFullPathName().toRawUTF8(), 1);
    // A guard restores the variable even when an ASSERT leaves the test early. One that was unset
    // comes back empty, which the XDG rules treat the same.
    const auto restoreDataHome = juce::ScopeGuard { [&] { ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1); } };

    // Added out of alphabetical order, so that the sorted list expected below proves something.
    addTemplate ("Band");
    addTemplate ("Acoustic");
    NewProjectDialog dialog (name, location, templateName);

    // Looks the row up on every call, since a deletion replaces the rows.
    auto choicesShown = [&] { return rowOf<ChoicePropertyComp> (dialog, "Template").getOptionButton().getChoices(); };
    EXPECT_EQ (choicesShown(), juce::StringArray ("<none>", "Acoustic", "Band"));
    EXPECT_EQ (rowOf<ChoicePropertyComp> (dialog, "Template").getOptionButton().getName(), "Template: <None><p>");

    services.addAnswer (3);
    auto& option = rowOf<ChoicePropertyComp> (dialog, "Template").getOptionButton();
    MouseDriver (option, &services).click (option.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (templateName, "Band");

    struct Case { int menuAnswer, questionAnswer; juce::StringArray left; };
    const Case cases[] = {
        { 0, 1, { "<none>", "Acoustic", "Band" } },     // menu dismissed
        { 2, 0, { "<none>", "Acoustic", "Band" } },     // question answered "Cancel"
        { 2, 1, { "<none>", "Acoustic" } },             // "Band" deleted
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.menuAnswer * 10 + c.questionAnswer);
        services.clearShownItems();
        services.addAnswer (c.menuAnswer);

        // A dismissed menu asks no question. An answer queued for it would be left over and taken
        // by the next case's menu.
        if (c.menuAnswer > 0)
            services.addAnswer (c.questionAnswer);

        // A menu button acts on mouse-down; the rows it rebuilds take the button with them.
        auto& button = rowOf<ButtonPropertyComp> (dialog, "Delete Template<p>").getButton();
        EXPECT_TRUE (button.getTriggeredOnMouseDown());
        // Sends the press alone, since a release would go to a button that may no longer exist.
        MouseDriver (button, &services).down (button.getLocalBounds().getCentre().toFloat());

        EXPECT_EQ (NewProjectDialog::getTemplateList(), c.left);
        EXPECT_EQ (choicesShown(), c.left);     // the rows were made again
    }

    auto shown = services.getShownItems();
    // The items were cleared at the start of the last case, so just its menu and its question
    // remain, in that order.
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[1].kind, "okCancel");
    EXPECT_EQ (shown[1].title, "Are you sure?");
    EXPECT_EQ (shown[1].text, "Are you sure you want to delete this template? There is no undo for this action.");
    EXPECT_EQ (templateName, "<none>");     // the chosen template went
    EXPECT_TRUE (appDataFolder.getChildFile ("share/Trash/files/Band.fvlnarch").existsAsFile());
}

//==============================================================================
class NewProjectCommandTest  : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StandardDialogueBoxSelectableClass::registerWith (registrations);
    }

    void TearDown() override
    {
        // The project manager is shared by the whole process, so without this the next test would
        // find these projects listed.
        fervaline_engine::ProjectManager::resetForTests();
        MainWindowTest::TearDown();
    }

    /** Answers the dialog once its modal loop runs: types the name and clicks the button. */
    void answerDialogLater (const juce::String& typedName, const juce::File& folder, int buttonIndex)
    {
        // Copies its arguments, since they may be gone when the message runs. Call it before the
        // command, whose modal loop delivers the message.
        juce::MessageManager::callAsync ([=]
        {
            auto* dialog = dynamic_cast<NewProjectDialog*> (juce::Component::getCurrentlyModalComponent());
            // Leaves only this callback on failure; the test itself goes on.
            ASSERT_NE (dialog, nullptr);
            EXPECT_EQ (dialog->getName(), "New Project");
            typeInto (rowOf<StringPropertyComp> (*dialog, "Name").getTextBox(), typedName);
            typeInto (rowOf<FilePropertyComp> (*dialog, "Location").getPathBox(), folder.getFullPathName());

            auto& pane = dynamic_cast<DialogueContentPane&> (*dialog->getContentComponent());
            EXPECT_EQ (pane.getButtonHolder().getButton (1)->getName(), "Create Project");
            // Comes last because it ends the dialog, after which the rows must not be used.
            dialog->buttonPressed (buttonIndex);
        });
    }

    fervaline_engine::SelectableClass::Registrations registrations;
};

TEST_F (NewProjectCommandTest, NewProjectMakesTheProjectInTheFolderAndSelectsItInTheList)
{
    content->createProjectsTab();
    auto* tab = content->getProjectTab();
    ASSERT_NE (tab, nullptr);
    auto folder = appDataFolder.getChildFile ("songs");
    folder.createDirectory();

    // Cancel makes nothing.
    answerDialogLater ("Ignored", folder, 0);
    // The command counts as handled even when the dialog is cancelled.
    EXPECT_TRUE (tab->handleMenuButton ("New Project..."));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    answerDialogLater ("First Song", folder, 1);
    EXPECT_TRUE (tab->handleMenuButton ("New Project..."));

    // Hides the fixture's window manager of the same name for the rest of this test.
    auto* manager = fervaline_engine::ProjectManager::getInstance();
    auto projects = manager->getAllProjects (manager->getActiveProjectsFolder());
    // Exactly one project also proves that the cancelled run listed nothing.
    ASSERT_EQ (projects.size(), 1);
    EXPECT_EQ (projects[0]->getName(), "First Song");
    // Holds at any depth, so the project may sit in a subfolder of its own.
    EXPECT_TRUE (projects[0]->getFile().isAChildOf (folder));
    // The folder chosen in the dialog is remembered, not the one the project file ended up in.
    EXPECT_EQ (fervaline_engine::GlobalFunctions::getLastPath ("projectfile"), folder);

    auto* list = tab->getProjectList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getSelectedProject(), projects[0]);
    EXPECT_TRUE (tab->getSelectionManager()->isSelected (projects[0].get()));
}

TEST_F (NewProjectCommandTest, WithoutASelectedProjectTheDialogStartsInTheLastProjectFolder)
{
    content->createProjectsTab();
    auto* tab = content->getProjectTab();
    ASSERT_NE (tab, nullptr);
    ASSERT_TRUE (juce::File::getCurrentWorkingDirectory().isDirectory()) << "the folder the old start took";

    auto remembered = appDataFolder.getChildFile ("remembered");
    remembered.createDirectory();
    auto aFile = remembered.getChildFile ("Old.fervaline");
    aFile.replaceWithText ("x");

    struct Case { const char* name; juce::String lastPath; juce::File expected; };
    const Case cases[] =
    {
        { "nothing remembered: the documents folder", {},                           fervaline_engine::UserFolders::get (fervaline_engine::UserFolders::Kind::documents) },
        { "a remembered folder",                      remembered.getFullPathName(), remembered },
        { "a remembered file: its folder",            aFile.getFullPathName(),      remembered },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::lastPath ("projectfile"), c.lastPath);
        // With no project selected the tab has no folder to offer, so the dialog must fall back on
        // the remembered path.
        EXPECT_EQ (tab->getNewProjectFolder(), juce::File());

        juce::String shown;
        // Captures by reference, which works because the command below runs this message before
        // the pass ends. If no dialog opens, shown stays empty and the comparison fails.
        juce::MessageManager::callAsync ([&]
        {
            if (auto* dialog = dynamic_cast<NewProjectDialog*> (juce::Component::getCurrentlyModalComponent()))
            {
                shown = rowOf<FilePropertyComp> (*dialog, "Location").getPathBox().getText();
                // Cancels, so that no project is made and selected before the next case.
                dialog->buttonPressed (0);
            }
        });

        EXPECT_TRUE (tab->handleMenuButton ("New Project..."));
        EXPECT_EQ (shown, c.expected.getFullPathName());
    }
}

} // namespace fervaline_test
