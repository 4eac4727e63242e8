#pragma once

#include "SearchableTableModel.h"
#include "SidePanelListBoxWithRowCountBadge.h"
#include "ui/SearchBox.h"

#include <fervaline_engine/utilities/fervaline_AsyncFunctionCaller.h>

//==============================================================================
/**
    Shows a search model: a search box on top, the results below, and "No Results Found" while
    the model has no rows. What the user types becomes the model's search text; the box's button
    opens the enclosing search page's menu of libraries.

    The owner keeps the model and hands it in. Message thread only.
*/
class SearchableTaggedTable  : public juce::Component
{
public:
    SearchableTaggedTable();
    ~SearchableTaggedTable() override;

    /** The search box, wired to the table's model. */
    class TaggedTableSearchBox  : public SearchBox
    {
    public:
        void search (const juce::String& text) override;
        void showSearchOptions (juce::Component& button) override;
    };

    void setModel (SearchableTableModel*);
    SearchableTableModel* getModel() const noexcept         { return model; }

    /** The model's columns from id 1 on (id 0 is the model's only). */
    void setColumns (const juce::Array<SearchableTableModel::Column>&);

    /** The model searches again soon; requests before it runs give one search. */
    void scheduleRefresh();

    /** New rows, the header's sort applied again, repainted. */
    void updateTable();

    TaggedTableSearchBox& getSearchBox() noexcept           { return searchBox; }
    juce::TableListBox& getTable() noexcept                 { return table; }
    const juce::String& getMessage() const noexcept         { return message; }

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    SearchableTableModel* model = nullptr;
    TaggedTableSearchBox searchBox;
    SidePanelTableListBoxWithRowCountBadge table;
    fervaline_engine::AsyncFunctionCaller asyncCaller;
    const juce::String message;
    juce::Colour messageColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchableTaggedTable)
};
