#pragma once

#include "GrooveEditorComp.h"
#include "../FramedComponent.h"
#include "../SimpleDialogBox.h"
#include "../propertypanels/Refreshable.h"

//==============================================================================
/** Opens the "Groove Templates" window, modal until "Done" or its close button. */
void showGrooveTemplateEditor();

//==============================================================================
/** The "Grooves" row of the groove window: the manager's templates by name; choosing one shows
    it in the window's editor. */
class AvailableGroovesList  : public PropertyComp,
                              public juce::ListBoxModel,
                              public Refreshable
{
public:
    explicit AvailableGroovesList (const fervaline_engine::SelectableList&);

    juce::ListBox& getListBox() noexcept                { return listBox; }

    /** Re-reads the rows and repaints. */
    void refresh() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    FramedComponent frame;
    juce::ListBox listBox { "Grooves", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AvailableGroovesList)
};

//==============================================================================
/**
    "Groove Templates": the groove template manager's list, the selected template's bars and
    lengths, and the buttons that create, rename, reset, delete, import and export templates.
    Every change goes straight into the manager (which saves the list and restarts the
    transports); there is no Cancel.

    Made and shown by showGrooveTemplateEditor; it deletes itself when closed. Message thread.
*/
class GrooveTemplateEditor  : public SimpleDialogBox
{
public:
    GrooveTemplateEditor();
    ~GrooveTemplateEditor() override;

    AvailableGroovesList& getList() noexcept            { return *list; }
    GrooveEditorCompHolder& getHolder() noexcept        { return *holder; }

    static inline const juce::String lastPathKind { "grooves" };

    /** Each button row shows its own text. */
    juce::var getProperty (const juce::String& propertyName) override;

    /** A button was pressed: its text chooses the action. */
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;

    void closeButtonPressed() override;

private:
    AvailableGroovesList* list = nullptr;
    GrooveEditorCompHolder* holder = nullptr;

    int getSelectedIndex() const;
    void selectLastRow();

    void createTemplate();
    void renameTemplate (int index);
    void resetTemplate (int index);
    void deleteTemplate (int index);
    void importTemplates();
    void exportTemplate (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveTemplateEditor)
};
