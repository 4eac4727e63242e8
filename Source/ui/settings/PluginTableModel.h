#pragma once

#include "ui/plugins/PluginLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The rows of the Plugins page's table: the known plug-ins in list order, then the files that
    failed to load (blacklisted). Besides the text columns it gives two cells of its own, "Show"
    (whether the plug-in is offered in the menus) and "Image" (whether it has a picture).

    The rows are a snapshot of the known list taken whenever the table asks for the number of
    rows (each updateContent), so painting a row never copies the whole list. A click on a
    column sorts the list itself; pages over one list follow the order last chosen on any of
    them, so that they never sort it back and forth.

    Owned by the toolkit's list component (setTableModel). Message thread only.
*/
class PluginTableModel  : public juce::TableListBoxModel
{
public:
    PluginTableModel (juce::PluginListComponent&, juce::KnownPluginList&);
    ~PluginTableModel() override;

    enum ColumnIds
    {
        showColumn = 1,
        nameColumn = 2,
        formatColumn = 3,
        categoryColumn = 4,
        manufacturerColumn = 5,
        descriptionColumn = 6,
        tagsColumn = 7,
        imageColumn = 8,
        updatedColumn = 9
    };

    /** A sort column and direction (column 0: none chosen). */
    struct SortOrder
    {
        int columnId = 0;
        bool forwards = true;

        bool operator== (const SortOrder& o) const noexcept     { return columnId == o.columnId && forwards == o.forwards; }
        bool operator!= (const SortOrder& o) const noexcept     { return ! operator== (o); }
    };

    /** Replaces the header's columns with the page's nine, sorted by name ascending. */
    static void addColumns (juce::TableHeaderComponent&);

    //==============================================================================
    /** Takes the known list's plug-ins and blacklisted files again. */
    void refreshRows();

    int getNumPluginRows() const noexcept                   { return types.size(); }
    bool isPluginRow (int row) const noexcept               { return juce::isPositiveAndBelow (row, types.size()); }
    bool isBlacklistedRow (int row) const noexcept;

    /** The plug-in of a plug-in row; null for any other row. */
    const juce::PluginDescription* getPlugin (int row) const noexcept;

    /** The library key of a plug-in row; empty for any other row. */
    juce::String getLibraryKey (int row) const;

    /** What a text cell shows (empty for the icon columns and rows out of range). */
    juce::String getCellText (int row, int columnId) const;

    /** "5 Mar 2014"; empty for a date in the year 2000 or before. */
    static juce::String formatUpdateTime (juce::Time);

    /** Whether the library offers the plug-in of the row in its menus. */
    bool isRowEnabled (int row) const;

    /** The picture file of a plug-in row when it exists on disk; none otherwise. */
    juce::File getExistingThumbnail (int row) const;

    /** Sets every selected plug-in row to the opposite of the anchor's (the table's last
        selected row) enabled state, writing "disabled" (no undo) only where it changes. Nothing
        when the anchor is not a selected plug-in row. The number of entries changed. */
    int toggleEnabledOfSelectedRows();

    juce::TableListBox& getTable() const noexcept           { return owner.getTableListBox(); }
    PluginLibrary& getLibrary() const noexcept              { return *library; }

    //==============================================================================
    /**
        The "Show" and "Image" cells: an icon, brighter under the mouse; a click shows the
        plug-in's picture ("Image") or flips the shown state of the selection ("Show").
    */
    class CustomCell  : public juce::Component
    {
    public:
        CustomCell (PluginTableModel&, int row, int columnId);

        /** Repaints when either changed. */
        void setRowAndColumn (int row, int columnId);

        int getRow() const noexcept                         { return row; }
        int getColumnId() const noexcept                    { return columnId; }

        /** The picture of an "Image" cell fitted into 256 x 256, or null when it cannot be read
            or is empty. */
        static std::unique_ptr<juce::Component> createPictureView (const juce::File&);

        /** @internal */
        void paint (juce::Graphics&) override;
        /** @internal */
        void mouseEnter (const juce::MouseEvent&) override  { repaint(); }
        /** @internal */
        void mouseExit (const juce::MouseEvent&) override   { repaint(); }
        /** @internal */
        void mouseUp (const juce::MouseEvent&) override;

    private:
        PluginTableModel& model;
        int row, columnId;

        void clickShow (const juce::ModifierKeys&);
        void clickImage();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomCell)
    };

    //==============================================================================
    /** @internal */
    int getNumRows() override;
    /** @internal */
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    /** @internal */
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    /** @internal */
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component*) override;
    /** @internal */
    void sortOrderChanged (int columnId, bool forwards) override;
    /** @internal */
    void deleteKeyPressed (int lastRowSelected) override;
    /** @internal */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;

private:
    juce::PluginListComponent& owner;
    juce::KnownPluginList& list;
    juce::SharedResourcePointer<PluginLibrary> library;
    juce::Array<juce::PluginDescription> types;
    juce::StringArray blacklisted;
    SortOrder appliedOrder;     // what this page last sorted the list by

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginTableModel)
};
