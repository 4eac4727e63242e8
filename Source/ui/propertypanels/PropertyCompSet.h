#pragma once

#include "PropertyComp.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The rows of one properties page, each placed in a cell of the panel's grid and assigned to a
    section (a tab), with the selection they edit and the sections' names. A panel class's
    createPropertySet fills one; the panel copies it.

    A value type: copies share the rows, which are counted. Message thread.
*/
class PropertyCompSet
{
public:
    explicit PropertyCompSet (const fervaline_engine::SelectableList& selection);
    PropertyCompSet (const PropertyCompSet&) = default;
    PropertyCompSet& operator= (const PropertyCompSet&) = default;
    ~PropertyCompSet();

    /** Releases every row and forgets the sections. */
    void clear();

    //==============================================================================
    /** Rows added from now on go to a new section of that name. */
    void addSection (const juce::String& name);

    /** Rows added from now on go to the first section again. */
    void resetSection()                                         { currentSection = 0; }

    /** The name of section n (1 for the first named one); empty outside 1 .. the number of names. */
    juce::String getSectionName (int n) const;

    /** One tab for the rows before the first named section, plus one per name. */
    int getNumTabs() const noexcept                             { return sectionNames.size() + 1; }

    //==============================================================================
    /** Places the row at that cell in the current section and keeps it. */
    void addComponent (PropertyComp* row, int x = 0, int y = 0, int w = 8, int h = 1);

    //==============================================================================
    // Each add operation makes one row over the set's selection and places it at the cell.

    /** A push button showing the key's display text; buttonType is the StandardButton type.
        A shortcut key code other than 0 (with its modifiers) also clicks it. */
    PropertyComp* addButton (const PropertyId& id, const juce::String& tooltip, int buttonType,
                             int x, int y, int w, int h, int shortcutKey = 0, juce::ModifierKeys shortcutModifiers = {});

    /** A toggle of that StandardButton type that shows the selection's state and sends its
        new state. A parameter dragged onto it links to the given one (may be null: no drops). */
    PropertyComp* addButtonPropertyWithTarget (const PropertyId& id, const juce::String& tooltip, int buttonType,
                                               int x, int y, int w, int h, juce::Path* icon, float iconProportion,
                                               fervaline_engine::AutomatableParameter::Ptr parameter);

    /** A toggle that shows the selection's state and sends its opposite; the icon (may be null)
        is owned, its size a proportion of the button's height. */
    PropertyComp* addButtonProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                     juce::Path* icon, float iconProportion);

    /** A button offering the choices in a menu; a parameter (may be null) takes drops. */
    PropertyComp* addChoiceProperty (const PropertyId& id, const juce::StringArray& choices, const juce::String& tooltip,
                                     int x, int y, int w, int h, fervaline_engine::AutomatableParameter::Ptr parameter);

    /** A labelled text box; the label width is in grid columns. */
    PropertyComp* addStringProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                     bool multiLine, bool readOnly, float labelWidth);

    /** A number box showing the key's display text and the value; a null textToValue keeps the
        digits, "-" and "." of typed text. The Edit (may be null) is held from rebuilding its
        playback while a button is down on the box; a parameter (may be null) takes drops. */
    PropertyComp* addNumberProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                     bool editableText, bool incDecButtons, float labelWidth, bool releaseOnDragEnd,
                                     fervaline_engine::AutomatableParameter::Ptr parameter, bool wheelEnabled, double (*textToValue) (int, const juce::String&), int textToValueContext,
                                     fervaline_engine::Edit* edit, double minimum, double maximum, double interval,
                                     double skew);

    /** A labelled text shown, not edited; a font height of -1 takes the row font. A label
        width of 0 shows no label. */
    PropertyComp* addTextProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                   float labelWidth, juce::Colour textColour, float fontHeight);

    /** A labelled path box with a browse button. */
    PropertyComp* addFileProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                   bool readOnly, float labelWidth);

    /** A labelled time of the Edit, a position or (isRelative) a length, always one row high. */
    PropertyComp* addDurationProperty (fervaline_engine::Edit* edit, const PropertyId& id, const juce::String& tooltip,
                                       int x, int y, int w, float labelWidth, bool isRelative,
                                       fervaline_engine::TimeDisplayFormat timeFormat);

    /** A flat slider bar at column 0, 14 wide and one high; a parameter (may be null) takes drops. */
    PropertyComp* addSliderProperty (const PropertyId& id, const juce::String& tooltip, int y, double minimum, double maximum,
                                     fervaline_engine::AutomatableParameter::Ptr parameter, double skew, float labelWidth,
                                     fervaline_engine::Edit* edit);

    /** The editable folder list under the key "Loop Directories". */
    PropertyComp* addPathBoxProperty (const juce::String& tooltip, int x, int y, int w, int h, float labelWidth);

    /** The icon button "Sidechain Routing", at column 31 of row 4, one cell. */
    PropertyComp* addSidechainRoutingButton (const juce::String& tooltip, juce::Path* icon);

    int getNumComponents() const noexcept                       { return rows.size(); }

    /** The row at the index, or null outside the range. */
    PropertyComp::Ptr getComponent (int index) const            { return rows[index]; }

    /** The grid height the rows need: the largest y + h, 0 without rows. */
    int getNumRows() const;

    /** The first row whose name (its key's display text) is exactly that text, or null. */
    PropertyComp* findComponent (const juce::String& name) const;

    const fervaline_engine::SelectableList& getSelection() const noexcept   { return selection; }

private:
    juce::ReferenceCountedArray<PropertyComp> rows;
    fervaline_engine::SelectableList selection;
    int currentSection = 0;
    juce::StringArray sectionNames;

    JUCE_LEAK_DETECTOR (PropertyCompSet)
};
