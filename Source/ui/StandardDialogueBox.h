#pragma once

#include "propertypanels/PropertyCompSet.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The base of the application's modal dialogs. The body is a properties panel over the rows
    of a private selectable object (the internal selectable), whose panel class routes each
    row's reads and writes to getProperty and setProperty here, keyed by the row's display text.
    Under the rows sit a help line, showing the tooltip of what the mouse is over, and a row of
    equal-width buttons (getButtonNames) that call buttonPressed.

    Made by its owner, filled with rows (getPropertySet), shown with launch; it stays modal
    until a button or the close button ends it. Subclasses usually delete themselves in
    closeButtonPressed. Message thread only.
*/
class StandardDialogueBox  : public juce::DialogWindow
{
public:
    StandardDialogueBox (const juce::String& name, int numColumns, int numRows, int columnWidth);
    ~StandardDialogueBox() override;

    //==============================================================================
    /** The texts of the buttons, left to right; none in the base. */
    virtual juce::StringArray getButtonNames()                      { return {}; }

    /** A button was pressed (-1 for one that is not in the list): the first closes the dialog. */
    virtual void buttonPressed (int buttonIndex);

    /** A row's new value, keyed by the row's display text. */
    virtual void setProperty (const juce::String& propertyName, const juce::var& newValue) = 0;

    /** The value a row shows, keyed by its display text. */
    virtual juce::var getProperty (const juce::String& propertyName) = 0;

    //==============================================================================
    /** Builds the body from the current rows and buttons and sizes the window to it; call it
        again after changing the rows. */
    void createContent();

    /** Centres the dialog, brings it to the front and makes it modal; returns at once. */
    void launch();

    /** Asks every row to show its value again. */
    void refreshContent();

    /** The rows of the body, which edit the internal selectable. */
    PropertyCompSet& getPropertySet() noexcept;

    /** The selectable that the rows edit. */
    class InternalSelectable;
    InternalSelectable& getInternalSelectable() noexcept;

    int getNumColumns() const noexcept                              { return numColumns; }
    int getNumRows() const noexcept                                 { return numRows; }

protected:
    int numRows, numColumns, columnWidth;
    const int rowHeight = 24;

private:
    std::unique_ptr<InternalSelectable> internalSelectable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardDialogueBox)
};

//==============================================================================
/**
    The object a dialog's rows edit: it owns the dialog's property set, whose selection is this
    object alone, and describes itself by the dialog's name.
*/
class StandardDialogueBox::InternalSelectable  : public fervaline_engine::Selectable
{
public:
    explicit InternalSelectable (StandardDialogueBox&);
    ~InternalSelectable() override;

    juce::String getDescription() override                          { return dialog.getName(); }

    StandardDialogueBox& getDialog() noexcept                       { return dialog; }
    PropertyCompSet& getPropertySet() noexcept                      { return *propertySet; }

private:
    fervaline_engine::SelectableList self;
    StandardDialogueBox& dialog;
    std::unique_ptr<PropertyCompSet> propertySet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalSelectable)
};
