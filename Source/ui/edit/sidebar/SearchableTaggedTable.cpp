/*
 * Joins a search box to a table whose rows come from a model that the owner supplies. Two paths
 * lead to the model: a new model or new columns schedule a deferred refresh, while text from the
 * search box goes straight to the model and the table is updated in the same call. The row count
 * is asked for again at each paint, so the message over an empty table needs no state of its own.
 */
#include "SearchableTaggedTable.h"
#include "SearchPanel.h"

#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"

namespace
{
    constexpr int refreshFunction = 0;
}

SearchableTaggedTable::SearchableTaggedTable()
    : table ({}, nullptr), message (TRANS ("No Results Found"))
{
    addAndMakeVisible (searchBox);
    addAndMakeVisible (table);

    asyncCaller.addFunction (refreshFunction, [this]
    {
        // The model is looked up when the call runs, not when it was requested, so one swapped or
        // cleared in between is handled here.
        if (model != nullptr)
            model->refresh();
    });

    lookAndFeelChanged();
}

SearchableTaggedTable::~SearchableTaggedTable() = default;

void SearchableTaggedTable::setModel (SearchableTableModel* newModel)
{
    model = newModel;
    table.setModel (newModel);
    scheduleRefresh();
}

void SearchableTaggedTable::setColumns (const juce::Array<SearchableTableModel::Column>& columns)
{
    auto& header = table.getHeader();
    header.removeAllColumns();

    // The table header needs non-zero column ids. 30 is the smallest width, and -1 leaves the
    // largest one open.
    for (const auto& c : columns)
        if (c.columnId > 0)
            header.addColumn (c.title, c.columnId, c.width, 30, -1, c.flags);

    scheduleRefresh();
}

void SearchableTaggedTable::scheduleRefresh()
{
    asyncCaller.updateAsync (refreshFunction);
}

void SearchableTaggedTable::updateTable()
{
    table.updateContent();
    // The header reports its present sort column again, though it has not changed, so that the new
    // rows are sorted as well.
    table.getHeader().reSortTable();
    table.getHeader().repaint();
    table.repaint();
    repaint();
}

void SearchableTaggedTable::resized()
{
    auto area = getLocalBounds();
    searchBox.setBounds (area.removeFromTop (25));
    // In a 200 x 300 component the table lands at (6, 27) with 192 x 271 pixels; the box from
    // paint() then spans the full width and ends at the bottom edge.
    table.setBounds (area.reduced (4, 0).withTrimmedBottom (4).translated (2, 2));
}

void SearchableTaggedTable::paint (juce::Graphics& g)
{
    if (auto* looks = FervalineLookAndFeel::getFor (this))
        looks->drawInsetBox (g, table.getBounds().expanded (6).withTrimmedRight (4).withTrimmedBottom (4)
                                    .withTrimmedTop (table.getHeader().getHeight()), true, false);
}

void SearchableTaggedTable::paintOverChildren (juce::Graphics& g)
{
    if (model == nullptr || model->getNumRows() > 0)
        return;

    // Drawn after the children, because the table would cover it.
    g.setColour (messageColour);
    g.setFont (14.0f);
    g.drawText (message, getLocalBounds(), juce::Justification::centred, true);
}

void SearchableTaggedTable::lookAndFeelChanged()
{
    messageColour = textColour;

    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* looks = instances->getRoles().tableListBoxHeaderLookAndFeel; looks != nullptr && &table.getLookAndFeel() != looks)
            table.setLookAndFeel (looks);

    repaint();
}

//==============================================================================
void SearchableTaggedTable::TaggedTableSearchBox::search (const juce::String& text)
{
    if (auto* owner = findParentComponentOfClass<SearchableTaggedTable>())
    {
        if (auto* m = owner->getModel())
        {
            m->setSearchText (text);
            owner->updateTable();
        }
    }
}

void SearchableTaggedTable::TaggedTableSearchBox::showSearchOptions (juce::Component& button)
{
    if (auto* page = findParentComponentOfClass<SearchPanel>())
        page->showLibraryMenu (button);
}
