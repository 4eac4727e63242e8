#pragma once

#include "FilterConnectorComponent.h"

namespace fervaline_engine { class SelectionManager; }

class FilterComponent;

//==============================================================================
/**
    A plug-in chain on screen: one block per plug-in in chain order, square and centred, with a
    connector before, between and after them that takes dropped plug-ins. While the chain is
    empty the holder itself takes the drop. Subclasses say which chain it is.

    Owned by whoever shows the chain; the Edit and the selection manager outlive it. Message
    thread only.
*/
class FilterChainHolderComponent  : public juce::Component,
                                    public juce::DragAndDropTarget,
                                    public juce::TooltipClient
{
public:
    FilterChainHolderComponent (fervaline_engine::Edit&, fervaline_engine::SelectionManager&, const juce::String& emptyText);
    ~FilterChainHolderComponent() override;

    /** The chain's plug-ins in order. */
    virtual juce::Array<fervaline_engine::AudioFilter*> getFilters() = 0;

    /** Puts the plug-in at the chain index, counted in the chain as it is now: a plug-in
        already in it moves there (taken out in the same step, so that a refusal leaves it
        where it was). */
    virtual void insertFilter (const fervaline_engine::AudioFilter::Ptr&, int index) = 0;

    /** What a drop at a connector does: nothing when the plug-in is already next to that
        connector, else it goes there; then the blocks follow the chain. */
    void moveOrInsertFilter (const fervaline_engine::AudioFilter::Ptr&, int connectorIndex);

    /** Brings the blocks and connectors in line with getFilters; unchanged chains keep every
        block. */
    void rebuild();

    int getNumBlocks() const noexcept                               { return filterBlocks.size(); }
    FilterComponent* getBlock (int i) const noexcept                { return filterBlocks[i]; }
    int getNumConnectors() const noexcept                           { return connectors.size(); }
    FilterConnectorComponent* getConnector (int i) const noexcept;
    bool isShowingDragOver() const noexcept                         { return isDragOver; }

    /** Blocks and connectors in a holder of this size: the bounds less 8 pixels at each side
        and 1 above and below; square blocks, narrowed from both sides to 1.1 times their
        natural width when wider; each block 4 pixels wider at each side than its share, each
        connector one share wide, centred on the boundary before its block. */
    struct Layout
    {
        juce::Array<juce::Rectangle<int>> blocks, connectors;
    };

    static Layout computeLayout (juce::Rectangle<int> localBounds, int numBlocks);

    //==============================================================================
    class ConnectorComp;

    void resized() override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override                              { return {}; }

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

protected:
    fervaline_engine::Edit& edit;
    fervaline_engine::SelectionManager& selectionManager;

private:
    juce::OwnedArray<FilterComponent> filterBlocks;
    juce::OwnedArray<ConnectorComp> connectors;
    bool isDragOver = false;
    const juce::String emptyText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterChainHolderComponent)
};

//==============================================================================
/** A connector of a chain holder: the gap before block `index` (the last: after every block). */
class FilterChainHolderComponent::ConnectorComp  : public FilterConnectorComponent
{
public:
    ConnectorComp (FilterChainHolderComponent&, int index);

    /** Moves or inserts the plug-in at this gap; select: then it alone is selected in the
        window's selection manager (when this connector survived the rebuild). */
    void insertFilter (const fervaline_engine::AudioFilter::Ptr&, bool select) override;
    bool canAcceptFilter (fervaline_engine::AudioFilter*) override      { return true; }

    FilterChainHolderComponent& holder;
    const int index;
};
