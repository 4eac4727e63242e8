/*
 * Filters the items of each library into its section's results and maps table rows onto them.
 * Results are rebuilt through refresh(): changing the text or the sections calls it, while
 * changing the columns or the selected tags leaves that to the caller. Row positions are not
 * stored but counted on request from section order, result sizes and open states.
 */
#include "SearchableTableModel.h"

#include "projects/TaggedLibrary.h"

// The matcher has to hold a function, since matches() calls it unchecked once there is a search
// text.
SearchableTableModel::SearchableTableModel (Matcher m)  : matcher (std::move (m)) {}
SearchableTableModel::~SearchableTableModel() = default;

//==============================================================================
void SearchableTableModel::refresh()
{
    ++numSearchRuns;

    for (int i = sections.size(); --i >= 0;)
        search (*sections.getUnchecked (i));

    // Several refreshes in a row each run the search, but their messages can reach the listeners
    // as one.
    sendChangeMessage();
}

void SearchableTableModel::search (Section& section)
{
    // Cleared before the enabled test, so a disabled section ends up without results and takes no
    // rows.
    section.results.clearQuick();

    if (! section.enabled)
        return;

    juce::Identifier lastType;
    juce::Array<juce::Identifier> properties;

    for (const auto& item : section.libraryTree)
    {
        // A library holds one item type, so this runs once per search.
        if (item.getType() != lastType || properties.isEmpty())
        {
            lastType = item.getType();
            properties.clearQuick();

            // The virtual call lets a subclass redirect a column by item type. With no columns set
            // the list stays empty and nothing matches.
            for (int id = 0; id < columns.size(); ++id)
                properties.add (getColumnProperty (lastType, id));
        }

        if (matches (item, properties))
            section.results.add (item);
    }
}

bool SearchableTableModel::matches (const juce::ValueTree& item, const juce::Array<juce::Identifier>& properties) const
{
    // One property the item has must pass the text test, and the item must carry all selected
    // tags. An item with none of the columns' properties is left out even when the search is
    // empty.
    for (int id = properties.size(); --id >= 0;)
    {
        const auto& property = properties.getReference (id);

        if (property.isNull() || ! item.hasProperty (property))
            continue;

        if (searchText.isNotEmpty() && ! matcher (item, property, searchText))
            continue;

        if (! selectedTags.isEmpty())
        {
            const auto tags = getTags (item);
            bool hasAll = true;

            for (const auto& tag : selectedTags)
                hasAll = hasAll && tags.contains (tag);

            if (! hasAll)
                continue;
        }

        return true;
    }

    return false;
}

void SearchableTableModel::setSearchText (const juce::String& text)
{
    if (text.compare (searchText) == 0)
        return;

    searchText = text;
    refresh();
}

void SearchableTableModel::setColumns (const juce::Array<Column>& newColumns)
{
    columns = newColumns;
}

//==============================================================================
void SearchableTableModel::addSection (const juce::ValueTree& libraryTree, int index)
{
    if (! libraryTree.isValid())
        return;

    auto* section = new Section();
    section->libraryTree = libraryTree;
    // With two sections, 0 to 2 are used as positions, while -1 or 3 appends.
    sections.insert (index < 0 || index > sections.size() ? -1 : index, section);
    refresh();
}

int SearchableTableModel::removeSection (const juce::ValueTree& libraryTree)
{
    int lowest = -1;

    // Going backwards keeps the indices still to be visited valid and stores the lowest last: a
    // tree at 1 and 3 is removed at 3, then at 1, and gives 1.
    for (int i = sections.size(); --i >= 0;)
    {
        if (sections.getUnchecked (i)->libraryTree == libraryTree)
        {
            sections.remove (i);
            lowest = i;
        }
    }

    refresh();
    return lowest;
}

juce::ValueTree SearchableTableModel::getSectionTree (int index) const
{
    auto* section = sections[index];
    return section != nullptr ? section->libraryTree : juce::ValueTree();
}

//==============================================================================
std::pair<int, int> SearchableTableModel::getSectionAndIndexForRow (int row) const
{
    if (row < 0)
        return { -1, -1 };

    // Take sections with 3 results (open), 5 (closed) and 2 (open). Row 6 loses 4 for the first
    // and 1 for the second, leaving 1, which is result 0 of the third.
    for (int i = 0; i < sections.size(); ++i)
    {
        auto& section = *sections.getUnchecked (i);

        if (section.results.isEmpty())
            continue;

        if (row == 0)
            return { i, -1 };

        const int rowsBelowHeader = section.open ? section.results.size() : 0;

        if (row <= rowsBelowHeader)
            return { i, row - 1 };

        row -= rowsBelowHeader + 1;
    }

    return { -1, -1 };
}

juce::ValueTree SearchableTableModel::getTreeForRow (int row) const
{
    const auto [section, index] = getSectionAndIndexForRow (row);

    if (section < 0 || index < 0)
        return {};

    return sections.getUnchecked (section)->results[index];
}

juce::Identifier SearchableTableModel::getColumnProperty (const juce::Identifier&, int columnId) const
{
    return juce::isPositiveAndBelow (columnId, columns.size()) ? columns.getReference (columnId).property
                                                               : juce::Identifier();
}

int SearchableTableModel::getNumRows()
{
    // Has to agree with getSectionAndIndexForRow(), which looks at results but not at enabled, so
    // a change of enabled needs a refresh to keep the two in step.
    int rows = 0;

    for (auto* section : sections)
        if (section->enabled && ! section->results.isEmpty())
            rows += section->open ? 1 + section->results.size() : 1;

    return rows;
}

void SearchableTableModel::selectedRowsChanged (int lastRowSelected)
{
    // Going from the last listener to the first lets one remove itself during the call without
    // another being skipped.
    callListenersInReverse ([&] (Listener& l) { l.searchSelectionChanged (*this, lastRowSelected); });
}
