/*
 * Lets the user edit a name, a folder and a template choice that belong to the caller, through a
 * set of property rows. The rows read and write by name through getProperty() and setProperty(),
 * which go straight to the caller's variables, so there is no separate step that copies results
 * back. The delete button is a row too: its "write" opens a menu and then builds the rows again.
 * Both closing buttons first make an open text box commit its text, and only then check or clear
 * the values.
 */
#include "NewProjectDialog.h"
#include "MainWindow.h"
#include "WindowManager.h"
#include "../DialogueContentPane.h"
#include "../propertypanels/StringPropComp.h"
#include "../propertypanels/StringPropertyComp.h"
#include "../StandardButton.h"
#include "projects/EditTemplates.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    // These names both create the rows and identify them later; the callbacks compare against
    // PropertyId's display text of the name, not the raw string.
    const juce::String nameRow ("Name"), locationRow ("Location"), templateRow ("Template"), deleteRow ("Delete Template<p>");

    void showError (const juce::String& text)
    {
        fervaline_engine::ApplicationServices::get().showNotice ({ fervaline_engine::ApplicationServices::Notice::Kind::warningBox,
                                                                   TRANS ("Error"), text });
    }
}

// The arguments are held by reference, so they must outlive the dialog. initialLocation is a copy,
// taken before the user can change the folder.
NewProjectDialog::NewProjectDialog (juce::String& n, juce::File& l, juce::String& t)
    : OkCancelDialogBox (TRANS ("New Project"), TRANS ("Cancel"), TRANS ("Create Project"), 8, 5, 50),
      name (n), location (l), initialLocation (l), templateName (t)
{
    createPropertyRows();
}

NewProjectDialog::~NewProjectDialog()
{
    // A focus request from createPropertyRows() may still be queued, and it must not arrive at a
    // destroyed dialog.
    cancelPendingUpdate();
}

juce::File NewProjectDialog::getTemplatesFolder()
{
    return EditTemplates::getTemplatesFolder();
}

juce::StringArray NewProjectDialog::getTemplateList()
{
    auto names = EditTemplates::getTemplateNames (false);
    names.sortNatural();
    // Inserted after the sort so that it stays at index 0, which showDeleteTemplateMenu() relies
    // on when it removes the first entry.
    names.insert (0, getNoTemplateEntry());
    return names;
}

void NewProjectDialog::createPropertyRows()
{
    auto& set = getPropertySet();
    set.clear();
    set.addStringProperty (nameRow, TRANS ("The name of the new project"), 0, 0, 8, 1, false, false, 2.0f);
    set.addFileProperty (locationRow, TRANS ("The folder the new project goes into"), 0, 1, 8, 1, false, 2.0f);
    set.addChoiceProperty (templateRow, getTemplateList(), TRANS ("The template the new project starts from"), 0, 2, 8, 1, nullptr);
    set.addButton (deleteRow, TRANS ("Deletes one of the templates"), StandardButton::plainButton, 4, 3, 4, 1);

    createContent();
    refreshContent();
    // The focus is set later, because the rows are not on screen yet while the constructor runs;
    // handleAsyncUpdate() then puts the caret in the name box if it is showing.
    triggerAsyncUpdate();
}

void NewProjectDialog::handleAsyncUpdate()
{
    if (auto* row = dynamic_cast<StringPropertyComp*> (getPropertySet().findComponent (PropertyId (nameRow).getDisplayText())))
        if (row->isShowing())
            row->getTextBox().grabKeyboardFocus();
}

//==============================================================================
juce::var NewProjectDialog::getProperty (const juce::String& propertyName)
{
    if (propertyName == PropertyId (nameRow).getDisplayText())        return name;
    if (propertyName == PropertyId (locationRow).getDisplayText())    return location.getFullPathName();
    if (propertyName == PropertyId (templateRow).getDisplayText())    return templateName;

    // A row without a value, such as the delete button, gets its own name back.
    return propertyName;
}

void NewProjectDialog::setProperty (const juce::String& propertyName, const juce::var& newValue)
{
    if (propertyName == PropertyId (nameRow).getDisplayText())
        name = newValue.toString();
    else if (propertyName == PropertyId (locationRow).getDisplayText())
        setLocationFromText (newValue.toString());
    else if (propertyName == PropertyId (templateRow).getDisplayText())
        templateName = newValue.toString();
    else if (propertyName == PropertyId (deleteRow).getDisplayText())
        showDeleteTemplateMenu();
}

void NewProjectDialog::setLocationFromText (const juce::String& text)
{
    // The file row sends text starting with "$browse" to ask for a folder chooser rather than to
    // give a path. An empty result from the chooser leaves the folder as it was.
    if (text.startsWithIgnoreCase ("$browse"))
    {
        auto chosen = fervaline_engine::ApplicationServices::get().browseForFolder (TRANS ("Select the directory to use"), location);

        if (chosen != juce::File())
            location = chosen;
    }
    else
    {
        // Only an absolute path is taken; anything else brings back the folder the dialog
        // opened with (a relative path would depend on the process's working folder).
        location = text.startsWithChar ('/') ? juce::File (text) : initialLocation;
    }

    // The location kept may differ from the text typed, so the row has to read it again.
    refreshContent();
}

juce::PopupMenu NewProjectDialog::createDeleteTemplateMenu (const juce::StringArray& templates)
{
    juce::PopupMenu menu;

    // Ids start at 1 because a menu reports 0 when it is dismissed.
    for (int i = 0; i < templates.size(); ++i)
        menu.addItem (i + 1, templates[i]);

    if (templates.isEmpty())
        menu.addItem (-1, "<" + TRANS ("none") + ">", false);

    return menu;
}

void NewProjectDialog::showDeleteTemplateMenu()
{
    auto templates = getTemplateList();
    // Without the "no template" entry, menu id n stands for templates[n - 1]: id 1 is the first
    // real template.
    templates.remove (0);

    auto& services = fervaline_engine::ApplicationServices::get();
    const auto result = services.showMenu (createDeleteTemplateMenu (templates));

    if (result > 0 && result <= templates.size()
         && services.showOkCancelBox (TRANS ("Are you sure?"),
                                      TRANS ("Are you sure you want to delete this template? There is no undo for this action."),
                                      TRANS ("Delete"), TRANS ("Cancel")))
    {
        // To the trash, so that a wrong choice can be taken back.
        EditTemplates::deleteTemplate (templates[result - 1]);

        // The deleted template may be the one chosen for the new project; the choice then falls
        // back to none instead of naming something that is gone.
        if (templateName == templates[result - 1])
            templateName = getNoTemplateEntry();
    }

    createPropertyRows();
}

//==============================================================================
void NewProjectDialog::commitTyping()
{
    // A text box still being edited commits its text when it loses the focus.
    auto* manager = WindowManager::getInstance();

    // Moving the focus to the main window takes it from the text box, which triggers the commit.
    // The check below covers the case where a component of this dialog still holds the focus
    // afterwards.
    if (auto* window = manager != nullptr ? manager->getActiveMainWindow() : nullptr)
        window->grabKeyboardFocus();

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
        focused->giveAwayKeyboardFocus();
}

void NewProjectDialog::okButtonPressed()
{
    // This must come before the checks, or they would test the name and folder from before the
    // last typing. A failed check shows an error and leaves the dialog open.
    commitTyping();

    if (name.isEmpty())
        showError (TRANS ("You must enter a project name"));
    else if (location != juce::File() && location.isDirectory())
        close (1);
    else
        showError (TRANS ("You must select a valid location"));
}

void NewProjectDialog::closeButtonPressed()
{
    // Typing that commits as the dialog goes must not bring a name back.
    commitTyping();
    name = {};
    close (0);
}

void NewProjectDialog::close (int result)
{
    // Ends the modal loop with 1 for create or 0 for cancel. The dialog is only hidden, not
    // deleted, since its caller owns it.
    exitModalState (result);
    setVisible (false);
}
