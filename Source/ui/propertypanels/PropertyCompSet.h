#pragma once

#include "PropertyComp.h"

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
    void addComponent (PropertyComp* row, int x, int y, int w, int h);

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
