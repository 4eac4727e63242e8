/*
 * Joins a list, an editor row and six buttons to the groove template manager, which holds the
 * data; a row number in the list serves directly as a template index. A button press arrives in
 * setProperty, which reads the selected row, runs the matching action and then refreshes the list.
 * Changed or new templates go to the manager's updateTemplate, where index -1 adds one. Choosing a
 * row runs selectedRowsChanged, which hands the index to the editor row. Actions that leave the
 * selected row number as it was call the holder's setTemplate themselves, because the list reports
 * no change then.
 */
#include "GrooveTemplateEditor.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../RenderingHelpers.h"

#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateFile.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Plain texts: a PropertyId made during static initialisation would use the toolkit too early.
    const char* const importId = "Import Template...";
    const char* const exportId = "Export Template...";
    const char* const createId = "Create a New Template...";
    const char* const renameId = "Rename Template...";
    const char* const resetId = "Reset Template...";
    const char* const deleteId = "Delete Template";

    GrooveTemplateManager& manager()
    {
        return *GrooveTemplateManager::getInstance();
    }

    // Shared by both choosers, so that import offers the kind of file export writes.
    juce::String getFilePattern()
    {
        return "*" + GrooveTemplateFile::fileExtension;
    }
}

void showGrooveTemplateEditor()
{
    (new GrooveTemplateEditor())->launch();
}

//==============================================================================
AvailableGroovesList::AvailableGroovesList (const SelectableList& selection)
    : PropertyComp ("Grooves", {}, selection)
{
    listBox.setRowHeight (18);
    // The vertical step equals the row height, so one step scrolls by one whole row.
    listBox.getViewport()->setSingleStepSizes (20, 18);
    listBox.getViewport()->setScrollBarThickness (10);
    // Without a background of its own, the list lets whatever is painted beneath it show where
    // there are no rows.
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    frame.setContentComponent (&listBox, 2);
    addAndMakeVisible (frame);

    listBox.updateContent();
    listBox.selectRow (0);
}

void AvailableGroovesList::refresh()
{
    // The list box caches its row count, so it must be told to ask getNumRows again after
    // templates are added or deleted; repaint alone would keep the old count.
    listBox.updateContent();
    repaint();
}

int AvailableGroovesList::getNumRows()
{
    return manager().getNumTemplates();
}

void AvailableGroovesList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (isSelected)
    {
        // Set as the current colour before the look is asked for, because the fallback below,
        // fillAll, fills with the current colour.
        const auto fill = glow.withAlpha (0.8f);
        g.setColour (fill);

        if (auto* laf = FervalineLookAndFeel::getFor (this))
            laf->drawListRowBox (g, { 0, 0, width, height }, fill);
        else
            g.fillAll();
    }
    else
    {
        g.setColour (light.withAlpha (0.1f));
        // A faint separator one pixel high on the row's last line, stopping 2 pixels short of the
        // right edge.
        g.fillRect (0, height - 1, width - 2, 1);
    }

    g.setFont (getFontForRowHeight (height));
    // Either branch above may have left another colour set, so the text colour is chosen again
    // here. The text keeps 6 pixels free on the left and 4 on the right: in a row 200 wide it
    // spans 6 to 196.
    g.setColour (textColour);
    g.drawText (manager().getTemplateName (row), 6, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void AvailableGroovesList::selectedRowsChanged (int lastRowSelected)
{
    // With nothing selected the row is -1, which the holder takes as "no template" and shows no
    // bars.
    if (auto* editor = findParentComponentOfClass<GrooveTemplateEditor>())
        editor->getHolder().setTemplate (lastRowSelected);
}

void AvailableGroovesList::paint (juce::Graphics& g)
{
    if (manager().getNumTemplates() > 0)
        return;

    g.setColour (textColour);
    g.setFont (juce::Font (14.0f));
    g.drawText ("(" + TRANS ("No groove templates defined") + ")", getLocalBounds(), juce::Justification::centred, true);
}

void AvailableGroovesList::resized()
{
    frame.setBounds (getLocalBounds().withTrimmedBottom (4));
}

//==============================================================================
GrooveTemplateEditor::GrooveTemplateEditor()
    : SimpleDialogBox (TRANS ("Groove Templates"), TRANS ("Done"), 12, 14)
{
    // The window's grid is 12 wide and 14 high. The list takes the left half of the first five
    // rows, the buttons stand in the right half beside it, and the editor row fills the nine rows
    // below (5 + 9 = 14).
    auto& set = getPropertySet();
    set.addButton (importId, TRANS ("Loads a template from a file"), 3, 9, 0, 3, 1);
    set.addButton (exportId, TRANS ("Saves the selected template to a file"), 3, 9, 1, 3, 1);
    set.addButton (createId, TRANS ("Creates a new groove template"), 3, 6, 0, 3, 1);
    set.addButton (renameId, TRANS ("Renames the selected groove template"), 3, 6, 1, 3, 1);
    set.addButton (resetId, TRANS ("Resets all values in the selected groove template"), 2, 6, 2, 3, 1);
    set.addButton (deleteId, TRANS ("Deletes the selected groove template"), 2, 6, 3, 3, 1);

    list = new AvailableGroovesList (set.getSelection());
    set.addComponent (list, 0, 0, 6, 5);

    holder = new GrooveEditorCompHolder (set.getSelection());
    set.addComponent (holder, 0, 5, 12, 9);

    createContent();
}

GrooveTemplateEditor::~GrooveTemplateEditor()
{
    // Leaves the modal state and hides while the window's own members still exist, ahead of the
    // base class destructors.
    exitModalState (0);
    setVisible (false);
}

juce::var GrooveTemplateEditor::getProperty (const juce::String& name)
{
    return name;
}

void GrooveTemplateEditor::setProperty (const juce::String& name, const juce::var&)
{
    // Read once, before any action runs, since creating, importing and deleting can move the
    // selection. It is -1 when no row is selected: create and import work without a selection, the
    // other four actions are then skipped.
    const auto index = getSelectedIndex();

    if (isRow (name, createId))                         createTemplate();
    else if (isRow (name, deleteId) && index >= 0)      deleteTemplate (index);
    else if (isRow (name, renameId) && index >= 0)      renameTemplate (index);
    else if (isRow (name, resetId) && index >= 0)       resetTemplate (index);
    else if (isRow (name, importId))                    importTemplates();
    else if (isRow (name, exportId) && index >= 0)      exportTemplate (index);

    list->refresh();
    repaint();
}

void GrooveTemplateEditor::closeButtonPressed()
{
    closeAndDeleteSoon();
}

//==============================================================================
int GrooveTemplateEditor::getSelectedIndex() const
{
    // The list box answers -1 when nothing is selected, so callers must check before using this as
    // a template index.
    return list->getListBox().getSelectedRow (0);
}

void GrooveTemplateEditor::selectLastRow()
{
    auto& box = list->getListBox();
    // The row count has to be updated first, because the list box refuses to select a row beyond
    // the count it knows. After a fourth template is added it still counts 3 rows, and row 3 would
    // not be selectable. Selecting the row also brings the template into the editor, through
    // selectedRowsChanged.
    box.updateContent();
    box.selectRow (manager().getNumTemplates() - 1);
}

void GrooveTemplateEditor::createTemplate()
{
    juce::String name;

    if (! ApplicationServices::get().showTextEntryBox (TRANS ("Create new groove template"),
                                                       TRANS ("Enter a name for this template:"), {}, name))
        return;

    GrooveTemplate t;
    t.setName (name.trim());
    // Index -1 adds the template at the end instead of replacing one, which is why the last row is
    // selected next.
    manager().updateTemplate (-1, t);
    selectLastRow();
}

void GrooveTemplateEditor::renameTemplate (int index)
{
    // A copy, not a reference: the new name is put on it and the whole template is then stored,
    // with its notes and lengths as they were.
    auto copy = *manager().getTemplate (index);
    auto name = copy.getName();

    if (! ApplicationServices::get().showTextEntryBox (TRANS ("Rename groove template"),
                                                       TRANS ("Enter a new name for this template:"), {}, name))
        return;

    // The manager trims, cuts and numbers the name; the same name again stores nothing.
    if (name.trim() != copy.getName())
    {
        copy.setName (name.trim());
        manager().updateTemplate (index, copy);
    }

    // The selected row has not changed, so the list sends no callback; without this call the
    // editor would keep its old copy, with the old name.
    holder->setTemplate (index);
}

void GrooveTemplateEditor::resetTemplate (int index)
{
    if (! ApplicationServices::get().showOkCancelBox (TRANS ("Reset groove template"),
                                                      TRANS ("Are you sure you want to reset this?"),
                                                      TRANS ("Reset"), TRANS ("Cancel")))
        return;

    // Looked up after the question is answered, so the reference isn't held while the box is open.
    // It must not be used after updateTemplate, which may replace what it refers to.
    auto& stored = *manager().getTemplate (index);

    // Starts from a default template and takes over the name and the two lengths, so resetting
    // clears the shifts but keeps the number of bars.
    GrooveTemplate straight;
    straight.setName (stored.getName());
    straight.setNumberOfNotes (stored.getNumberOfNotes());
    straight.setNotesPerBeat (stored.getNotesPerBeat());

    // A template that is already straight is not stored again, which spares the save and the
    // transport restart that a change brings.
    if (! (straight == stored))
        manager().updateTemplate (index, straight);

    holder->setTemplate (index);
}

void GrooveTemplateEditor::deleteTemplate (int index)
{
    if (ApplicationServices::get().showOkCancelBox (TRANS ("Delete groove template"),
                                                    TRANS ("Are you sure you want to delete this?"),
                                                    TRANS ("Delete"), TRANS ("Cancel")))
        manager().deleteTemplate (index);

    // After a deletion the same index names the template that followed. With three templates,
    // deleting index 1 shows the former third one; deleting index 2 leaves nothing there, so the
    // editor shows no bars. The explicit call is needed because the selected row number may stay
    // the same.
    list->refresh();
    holder->setTemplate (index);
}

void GrooveTemplateEditor::importTemplates()
{
    auto file = ApplicationServices::get().browseForFile (TRANS ("Import Groove Template"),
                                                          GlobalFunctions::getLastPath (lastPathKind),
                                                          getFilePattern(), false);

    // Also covers a cancelled chooser, whose empty file does not exist; nothing is reported in
    // these cases.
    if (! file.existsAsFile() || ! file.hasFileExtension (GrooveTemplateFile::fileExtension))
        return;

    std::vector<GrooveTemplate> templates;

    // The whole file is read into a local vector before the manager is touched, so a failed read
    // adds nothing.
    if (GrooveTemplateFile::read (file, templates).failed())
    {
        ApplicationServices::get().showWarningMessage (TRANS ("Import Groove Template"),
                                                       TRANS ("Couldn't read this file format correctly"));
        return;
    }

    if (templates.empty())
        return;

    // Templates are added in file order, so the last one in the file ends up selected.
    for (auto& t : templates)
        manager().updateTemplate (-1, t);

    selectLastRow();
}

void GrooveTemplateEditor::exportTemplate (int index)
{
    auto& services = ApplicationServices::get();
    auto chosen = services.browseForFile (TRANS ("Save Groove Template"), GlobalFunctions::getLastPath (lastPathKind),
                                          getFilePattern(), true);

    if (chosen == juce::File())
        return;

    // Replaces an extension the user typed, or adds the missing one, so that importTemplates
    // accepts the file later.
    const auto file = chosen.withFileExtension (GrooveTemplateFile::fileExtension);
    // The folder is remembered before the overwrite question, so it is kept even when the user
    // then declines.
    GlobalFunctions::setLastPath (file.getParentDirectory(), lastPathKind);

    // The chooser saw the name before the extension was put on: ask here, once, for the file
    // that will be written.
    if (file.exists()
         && ! services.showOkCancelBox (TRANS ("Save Groove Template"),
                                        TRANS ("The file you've chosen already exists - are you sure you want to overwrite it?"),
                                        TRANS ("Overwrite"), TRANS ("Cancel")))
        return;

    if (GrooveTemplateFile::write (*manager().getTemplate (index), file).failed())
        services.showWarningMessage (TRANS ("Save Groove Template"), TRANS ("An error occurred when writing to this file"));
}
