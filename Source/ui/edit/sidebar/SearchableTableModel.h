#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The table model of a search over library trees: one section per library, each with the items
    that match the search text and carry every selected tag. The table shows, per section that has
    results, a header row and (while the section is open) its results.

    Every refresh rebuilds all results; a change message (asynchronous) follows. Subclasses know
    the libraries' kinds and paint the rows. Message thread only.
*/
class SearchableTableModel  : public juce::TableListBoxModel,
                              public juce::ChangeBroadcaster
{
public:
    /** Whether one property of one item matches the (non-empty) search text. */
    using Matcher = std::function<bool (const juce::ValueTree& item, const juce::Identifier& property, const juce::String& text)>;

    struct Section
    {
        juce::ValueTree libraryTree;
        juce::Array<juce::ValueTree> results;
        bool enabled = true, open = true;
    };

    struct Column
    {
        int columnId = 0, flags = 0, width = 0;
        juce::String title;
        juce::Identifier property;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void searchSelectionChanged (SearchableTableModel&, int /*lastRowSelected*/) {}
        virtual void searchDragStarted (SearchableTableModel&) {}
        /** A result was clicked or Return pressed on it: chosen, not only stepped onto. */
        virtual void searchItemChosen (SearchableTableModel&, int /*row*/) {}
    };

    explicit SearchableTableModel (Matcher);
    ~SearchableTableModel() override;

    //==============================================================================
    /** Runs the search again, then sends a change message. */
    void refresh();

    /** How many searches have run: what a burst of library edits costs, for tests and benches. */
    int getNumSearchRuns() const noexcept                       { return numSearchRuns; }

    /** A different text (exact comparison) is stored and searched for. */
    void setSearchText (const juce::String&);
    const juce::String& getSearchText() const noexcept          { return searchText; }

    /** The tags every result must carry (case-sensitive); callers refresh after changing them. */
    juce::StringArray& getSelectedTags() noexcept               { return selectedTags; }

    void setColumns (const juce::Array<Column>&);
    const juce::Array<Column>& getColumns() const noexcept      { return columns; }

    //==============================================================================
    /** A valid tree gets a new section (enabled, open) at the index, or at the end. */
    void addSection (const juce::ValueTree& libraryTree, int index);

    /** Removes the tree's sections; the lowest index removed, or -1. */
    int removeSection (const juce::ValueTree& libraryTree);

    int getNumSections() const noexcept                         { return sections.size(); }
    Section* getSection (int index) const noexcept              { return sections[index]; }
    juce::ValueTree getSectionTree (int index) const;

    //==============================================================================
    /** (section, result index) of a row; a header row gives index -1, a row past the end (-1, -1). */
    std::pair<int, int> getSectionAndIndexForRow (int row) const;

    /** The result of a row; invalid for header rows and rows outside the table. */
    juce::ValueTree getTreeForRow (int row) const;

    /** The property a column shows for items of this type; empty for an unknown column. */
    virtual juce::Identifier getColumnProperty (const juce::Identifier& itemType, int columnId) const;

    void addListener (Listener* l)                              { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l)                           { listeners.removeAllInstancesOf (l); }

    //==============================================================================
    /** @internal */
    int getNumRows() override;
    /** @internal */
    void selectedRowsChanged (int lastRowSelected) override;

protected:
    /** Tells the listeners, the last registered first. */
    template <typename Callback>
    void callListenersInReverse (Callback&& callback)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (auto* l = listeners[i])
                callback (*l);
    }

private:
    juce::String searchText;
    juce::StringArray selectedTags;
    juce::OwnedArray<Section> sections;
    juce::Array<Column> columns;
    juce::Array<Listener*> listeners;
    Matcher matcher;
    int numSearchRuns = 0;

    void search (Section&);
    bool matches (const juce::ValueTree& item, const juce::Array<juce::Identifier>& properties) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchableTableModel)
};
