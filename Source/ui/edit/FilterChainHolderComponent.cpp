/*
 * Shows a plug-in chain as a row of blocks with connectors at the gaps, and turns drops into
 * changes of the chain. What getFilters returns decides what is shown: rebuild compares it with
 * the blocks, recreates them when they differ, and resized places them through computeLayout. A
 * drop on the empty holder or on a connector ends in moveOrInsertFilter, which changes the chain
 * through the subclass and then calls rebuild. That rebuild can delete the very connector the drop
 * came through.
 */
#include "FilterChainHolderComponent.h"
#include "FilterDropTarget.h"
#include "sidebar/PresetDrags.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/plugins/FilterComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

// Doesn't call rebuild, as getFilters is pure virtual and has no subclass version to reach yet;
// the holder has neither blocks nor connectors until rebuild is called.
FilterChainHolderComponent::FilterChainHolderComponent (Edit& e, SelectionManager& sm, const juce::String& text)
    : edit (e), selectionManager (sm), emptyText (text)
{
}

FilterChainHolderComponent::~FilterChainHolderComponent()
{
    connectors.clear();
    filterBlocks.clear();
}

FilterConnectorComponent* FilterChainHolderComponent::getConnector (int i) const noexcept
{
    return connectors[i];
}

//==============================================================================
void FilterChainHolderComponent::moveOrInsertFilter (const AudioFilter::Ptr& filter, int index)
{
    if (filter == nullptr)
        return;

    // Looked up from the end, as a plug-in may sit in a chain once only.
    auto filters = getFilters();
    int p = filters.size() - 1;

    for (; p >= 0; --p)
        if (filters.getUnchecked (p) == filter.get())
            break;

    // Block p touches gaps p and p + 1. In a chain A B C, dropping B (p = 1) on gap 1 or 2 would
    // leave it where it is, while gap 3 puts it after C. A plug-in from elsewhere ends the search
    // with p = -1 and is inserted.
    if (p >= 0 && (p == index || p == index - 1))
        return;

    insertFilter (filter, index);
    rebuild();
}

void FilterChainHolderComponent::rebuild()
{
    auto filters = getFilters();
    // A new holder with an empty chain has no connectors, so 0 == 0 - 1 fails and the first call
    // still makes the single connector.
    bool same = filters.size() == filterBlocks.size() && filterBlocks.size() == connectors.size() - 1;

    for (int i = 0; same && i < filters.size(); ++i)
        same = filterBlocks.getUnchecked (i)->getFilter() == filters.getUnchecked (i);

    if (same)
        return;

    connectors.clear();

    for (int i = filterBlocks.size(); --i >= 0;)
        filterBlocks.remove (i);

    for (auto* f : filters)
    {
        auto* block = filterBlocks.add (createFilterComponent (*f, selectionManager).release());
        addAndMakeVisible (block);
    }

    // One more connector than blocks, for the gap after the last. They are added after the blocks
    // and so lie in front of them: a connector covers about half of each neighbour and has to get
    // the drag first.
    for (int i = 0; i <= filters.size(); ++i)
    {
        auto* c = connectors.add (new ConnectorComp (*this, i));
        c->setPaintingIsUnclipped (true);
        addAndMakeVisible (c);
    }

    resized();
    repaint();
}

//==============================================================================
FilterChainHolderComponent::Layout FilterChainHolderComponent::computeLayout (juce::Rectangle<int> bounds, int n)
{
    Layout l;
    auto area = bounds.reduced (8, 1);

    if (n <= 0 || area.getWidth() <= 0 || area.getHeight() <= 0)
        return l;

    const auto natural = 1.1 * n * area.getHeight();

    // With bounds of 500 x 52 and n = 3 the area is 484 x 50 and the natural width 165, so 159
    // comes off each side and 166 is left.
    if (area.getWidth() > natural)
        area.reduce ((int) ((area.getWidth() - natural) / 2.0), 0);

    const int W = area.getWidth(), x0 = area.getX(), h = area.getHeight();
    const int c = W / n;

    // Each edge is worked out from W * i / n instead of adding up c, so rounding doesn't build up:
    // W = 166 and n = 3 give shares of 55, 55 and 56 that end exactly at W. The extra 8 makes
    // neighbouring blocks overlap by 8 pixels.
    for (int i = 0; i < n; ++i)
        l.blocks.add ({ x0 + W * i / n - 4, 0, W * (i + 1) / n - W * i / n + 8, h });

    for (int j = 0; j < n; ++j)
        l.connectors.add ({ x0 + W * j / n - c / 2, 0, c, h });

    l.connectors.add ({ x0 + W - c / 2, 0, c, h });
    return l;
}

void FilterChainHolderComponent::resized()
{
    auto l = computeLayout (getLocalBounds(), filterBlocks.size());

    for (int i = 0; i < filterBlocks.size(); ++i)
        filterBlocks.getUnchecked (i)->setBounds (l.blocks[i]);

    // With no blocks the layout is empty, and Array's operator[] gives an empty rectangle for an
    // index out of range, so the lone connector has no size and the drop reaches the holder.
    for (int i = 0; i < connectors.size(); ++i)
        connectors.getUnchecked (i)->setBounds (l.connectors[i]);
}

void FilterChainHolderComponent::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawInsetBox (g, getLocalBounds(), true, false);
    else
        g.fillAll (containerBackground);

    if (isDragOver)
    {
        g.setColour (glow);
        g.drawRect (getLocalBounds(), 2);
    }

    if (filterBlocks.isEmpty())
    {
        g.setColour (textColour);
        // A height of 40 gives text 18 high; jmax keeps a holder without height from asking for a
        // font of size zero.
        g.setFont (juce::Font (juce::jmax (1.0f, (float) (int) (0.45 * getHeight()))));
        g.drawFittedText (emptyText, { 4, 0, getWidth() - 8, getHeight() }, juce::Justification::centred, 1);
    }
}

//==============================================================================
bool FilterChainHolderComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // With plug-ins present the drops go to the connectors.
    return filterBlocks.isEmpty() && (FilterDragSource::fromDescription (details.description) != nullptr
                                       || isPresetDragOfKind (details.description, PresetKind::plugins));
}

void FilterChainHolderComponent::itemDragEnter (const SourceDetails&)
{
    isDragOver = true;
    repaint();
}

void FilterChainHolderComponent::itemDragExit (const SourceDetails&)
{
    isDragOver = false;
    repaint();
}

void FilterChainHolderComponent::itemDropped (const SourceDetails& details)
{
    edit.startUndoTransactionTimer();
    isDragOver = false;
    repaint();

    if (auto* source = FilterDragSource::fromDescription (details.description))
    {
        // The lambda owns a reference, so the source lives as long as runDrop keeps the lambda.
        juce::ReferenceCountedObjectPtr<FilterDragSource> keep (source);

        FilterDragSource::runDrop (*this, *source, [this, keep]
        {
            if (auto filter = keep->getFilter (edit, 0, true))
                moveOrInsertFilter (filter, 0);
        });
    }
    else if (auto preset = getPresetFromDrag (details.description); preset.isValid())
    {
        FilterDropTarget target (edit);
        target.setChainHolder (this);
        target.presetDropped (preset);
    }
}

//==============================================================================
FilterChainHolderComponent::ConnectorComp::ConnectorComp (FilterChainHolderComponent& h, int i)
    : FilterConnectorComponent (h.edit, nullptr), holder (h), index (i)
{
}

void FilterChainHolderComponent::ConnectorComp::insertFilter (const AudioFilter::Ptr& filter, bool select)
{
    // The move below may rebuild the chain and delete this connector, so afterwards only locals
    // may be used: owner is read beforehand, and self tells whether this object still exists.
    juce::Component::SafePointer<ConnectorComp> self (this);
    auto* owner = &holder;
    owner->moveOrInsertFilter (filter, index);

    if (select && self != nullptr && filter != nullptr)
        if (auto* sm = SelectionManager::findSelectionManager (owner))
            sm->selectOnly (filter.get());
}
