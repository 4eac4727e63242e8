#pragma once

#include "FilterDragSource.h"
#include "StandardFilterDrawComponent.h"
#include <fervaline_engine/plugins/fervaline_AudioFilterComponent.h>
#include "ui/edit/trackitems/SelectableComponent.h"

namespace fervaline_engine
{
    class SelectionManager;
    class Track;
}

//==============================================================================
/**
    A plug-in block: the arrow-shaped component that stands for one plug-in in a track's
    chain or the master chain. It draws the plug-in's name, its selected and disabled states,
    selects the plug-in when clicked (on release, so that a drag leaves the selection alone)
    and starts a drag of the plug-in after 7 pixels.

    Made by its holder through createFilterComponent, which owns it; it keeps the plug-in
    alive through a counted reference (a plug-in deleted from the Edit is drawn until the
    holder rebuilds). Message thread only.
*/
class FilterComponent  : public StandardFilterDrawComponent,
                         public SelectableComponent,
                         public fervaline_engine::AudioFilterComponent,
                         public juce::TooltipClient
{
public:
    FilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&);
    ~FilterComponent() override;

    fervaline_engine::AudioFilter* getFilter() const noexcept       { return filter.get(); }

    /** The track whose chain shows the block; null in the master chain. The holder sets it. */
    fervaline_engine::Track* getTrack() const noexcept              { return track; }
    void setTrack (fervaline_engine::Track* t) noexcept             { track = t; }

    /** The arrow: a notch on its left so that consecutive blocks nest. */
    const juce::Path& getShapePath() const noexcept                 { return shapePath; }

    /** Where the name goes (x 9, a margin of 5 % of the height plus 2 above and below). */
    juce::Rectangle<int> getNameArea() const;

    static constexpr int dragThreshold = 7;

    //==============================================================================
    /** The drag of a block: the block's plug-in itself, or a copy with a new id while Shift,
        Ctrl or Alt is held at the time a drop target asks; nothing once the plug-in has left
        every chain (deleted while it was dragged). */
    class DragSource  : public FilterDragSource
    {
    public:
        explicit DragSource (FilterComponent&);

        fervaline_engine::AudioFilter::Ptr getFilter (fervaline_engine::Edit&, int kind, bool allowCopy) override;
        bool isCopying() override;

        /** The block the drag started from, while it exists. */
        FilterComponent* getBlock() const                           { return block.getComponent(); }

    private:
        juce::Component::SafePointer<FilterComponent> block;
        fervaline_engine::AudioFilter::Ptr filter;
    };

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The engine asks: the colours are read at each paint. */
    void updateColour() override                                    { repaint(); }
    bool hitTest (int x, int y) override;
    juce::MouseCursor getMouseCursor() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    void selectionStateChanged() override                           { repaint(); }
    void changeToSelectable() override;

private:
    //==============================================================================
    fervaline_engine::AudioFilter::Ptr filter;
    fervaline_engine::Track* track = nullptr;
    juce::Path shapePath, outlinePath, disabledMarkPath;
    bool dragStarted = false, drawnDisabled = false;
    juce::String shownName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};

/** The block for a plug-in (the caller owns it). Every kind gets the name block until the
    blocks that draw their plug-in's own picture exist. */
std::unique_ptr<FilterComponent> createFilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&);
