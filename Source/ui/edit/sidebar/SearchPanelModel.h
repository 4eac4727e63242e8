#pragma once

#include "SearchableTableModel.h"

class StripWindow;

//==============================================================================
/**
    The search page's model over the loop, preset and plug-in libraries (kinds 0, 1, 2, read from
    the library tree's type). A loop shows and is searched by its file name, not its folders.

    Owned by the search page. Message thread only.
*/
class SearchPanelModel  : public SearchableTableModel
{
public:
    SearchPanelModel();
    ~SearchPanelModel() override;

    enum Kind { loopKind = 0, presetKind = 1, pluginKind = 2 };

    /** The kind of a library tree: LOOPS, PRESETS, PLUGINS; any other type counts as loops. */
    static int getKindOfLibrary (const juce::ValueTree& libraryTree);

    /** "loop", "preset", "plugin" by kind; the names the libraries and settings use. */
    static juce::String getKindName (int kind);

    /** The kind a name gives, or -1. Case-sensitive. */
    static int getKindForName (const juce::String& name);

    /** The columns the search page shows; id 0 is the model's only. */
    static juce::Array<Column> createColumns();

    /** The matcher the page installs: case-insensitive substring, loops by file name. */
    static bool matchesText (const juce::ValueTree& item, const juce::Identifier& property, const juce::String& text);

    /** The kind of a section (0 for an index out of range). */
    int getSectionKind (int index) const;

    /** The last section of that kind, or -1. */
    int findSectionOfKind (int kind) const;

    /** The text a cell shows. */
    static juce::String getCellText (const juce::ValueTree& item, const juce::Identifier& property);

    void setFont (const juce::Font& f)                  { font = f; }
    const juce::Font& getFont() const noexcept          { return font; }

    /** The edit window the page sits in (renewed by the page when it moves); loop drags ask it
        for its previews and the other side panels' files. */
    void setEditWindow (StripWindow*);
    StripWindow* getEditWindow() const noexcept;

    /** The icon an item shows: a folder, audio or MIDI file for a loop (none for a missing
        file), the kind of a preset, the format of a plug-in; an empty path for none. */
    static juce::Path getItemIcon (const juce::ValueTree& item);

    /** The loops' files among the trees that can be placed in an Edit: playable audio, MIDI
        files and Edits. */
    static juce::Array<juce::File> getFilesForTrees (const juce::Array<juce::ValueTree>& trees);

    /** Sorts each section by the column's values, naturally (digits by value, case ignored)
        and stably; the icon column sorts loops and presets by name, plug-ins by format. */
    void sortOrderChanged (int columnId, bool forwards) override;

    /** The widest cell text of the column over all results, plus 8; 0 for the icon column. */
    int getColumnAutoSizeWidth (int columnId) override;

    juce::Identifier getColumnProperty (const juce::Identifier& itemType, int columnId) const override;

    //==============================================================================
    /** The items of the rows, each in its own section, in the selection's order; a header row
        gives an invalid tree. Empty when the first row lies outside the table. */
    juce::Array<juce::ValueTree> getSelectedTrees (const juce::SparseSet<int>& rows) const;

    /** The item menu's entries. */
    enum ItemMenuEntry
    {
        setTagsEntry = 1,
        showFolderEntry,
        editPresetEntry,
        deletePresetsEntry,
        exportPresetEntry,
        importPresetEntry
    };

    /** The menu a right-click on item rows shows for their items: tags always, the folder of an
        existing loop file, the preset commands for a preset. */
    static juce::PopupMenu createItemMenu (const juce::Array<juce::ValueTree>& items);

    /** Shows the item menu (through the application's services) and carries out the choice. */
    static void showItemMenu (const juce::Array<juce::ValueTree>& items);

    /** What a choice of the item menu does to the items. Deleting presets asks first and
        cannot be undone; export and import go through ".fvlnpreset" file choosers. */
    static void applyItemMenuChoice (int entry, const juce::Array<juce::ValueTree>& items);

    //==============================================================================
    /** @internal */
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    /** @internal */
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    /** @internal */
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    /** @internal */
    void returnKeyPressed (int lastRowSelected) override;
    /** Tells the listeners a drag starts. Loop rows drag their files (a FileDragList; with
        Shift the selected files of every side panel, tag 1); a preset row carries its PRESET
        tree (in a ReferenceCountedValueTree, which the plug-in chains and track headers take);
        a plug-in row the new-plug-in description of its idString. Other rows drag nothing. */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

private:
    juce::Font font { 14.0f };
    juce::Component::SafePointer<juce::Component> editWindow;

    void paintHeaderRow (juce::Graphics&, int section, int width, int height, bool selected);
    static void fillHighlightBox (juce::Graphics&, juce::Rectangle<int>, juce::Colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchPanelModel)
};
