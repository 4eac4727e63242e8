#pragma once

#include "FilterDragSource.h"
#include "StandardFilterDrawComponent.h"
#include "ui/MouseHoverDetector.h"
#include "ui/automation/AutomationDragDropTarget.h"
#include "ui/edit/trackitems/SelectableComponent.h"
#include <fervaline_engine/plugins/fervaline_AudioFilterComponent.h>

namespace fervaline_engine
{
    class SelectionManager;
    class Track;
}

class FloatingComponent;
class FilterComponent;

//==============================================================================
/** Told of the presses and drags on a block by holders that move blocks themselves (the rack
    editor); positions are in the block's coordinates. */
struct FilterComponentMouseDragListener
{
    virtual ~FilterComponentMouseDragListener() = default;
    virtual void blockMouseDown (FilterComponent&, int x, int y) = 0;
    virtual void blockMouseDrag (FilterComponent&, int x, int y) = 0;
    virtual void blockMouseUp (FilterComponent&, int x, int y) = 0;
};

//==============================================================================
/**
    A plug-in block: the arrow-shaped component that stands for one plug-in in a track's chain
    or the master chain. It draws the plug-in's enabled, selected, frozen and drag-over states
    over the body a subclass fills, selects the plug-in on release (so that a drag leaves the
    selection alone), starts a drag of the plug-in after 7 pixels, carries the quick-control bar
    and the plug-in menu, takes dropped presets and automation sources, and shows its name in a
    bubble when it is too small to be read.

    Made by its holder through createFilterComponent, which owns it; it keeps the plug-in alive
    through a counted reference (a plug-in deleted from the Edit is drawn until the holder
    rebuilds). Message thread only.
*/
class FilterComponent  : public fervaline_engine::AudioFilterComponent,
                         public StandardFilterDrawComponent,
                         public SelectableComponent,
                         public juce::TooltipClient,
                         public AutomationDragDropTarget,
                         public MouseHoverDetector,
                         private juce::Timer
{
public:
    /** blockColour: the scheme's colour variable of the body (null: the default block colour).
        repaintOnAnyChange: repaint on every change of the plug-in, not only of its enabled state. */
    FilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&,
                     const juce::Colour* blockColour = nullptr, bool repaintOnAnyChange = false);
    ~FilterComponent() override;

    fervaline_engine::AudioFilter* getFilter() const noexcept       { return filter.get(); }

    /** The track whose chain shows the block; null in the master chain. The holder sets it. */
    fervaline_engine::Track* getTrack() const noexcept              { return track; }
    void setTrack (fervaline_engine::Track* t) noexcept             { track = t; }

    void setMouseDragListener (FilterComponentMouseDragListener* l) noexcept { mouseDragListener = l; }

    /** Starts a drag of the block's plug-in, as a drag of the block itself does (a holder that
        moves blocks starts it once the block leaves its area); false without a drag container. */
    bool startPluginDrag();

    /** The quick-control bar: (0.18 w, 0.6 h, 0.6 w, 0.2 h) rounded outwards; empty without a
        quick-control parameter. */
    juce::Rectangle<int> getQuickControlArea() const;

    static constexpr int dragThreshold = 7;
    static constexpr int bubbleBelowSize = 35;
    static constexpr int quickControlPollMs = 25;

    //==============================================================================
    /** The menu's fixed item ids. */
    enum MenuItem
    {
        toggleEnabledItem = 1,
        toggleTrackEnabledItem = 2,
        selectTrackPluginsItem = 3,
        selectSameTypeItem = 4,
        deleteItem = 5,
        clearAutomationItem = 6,
        replaceItem = 7,
        wrapInRackItem = 8,
        savePresetItem = 9,
        addNewPluginItem = 10,
        showCurveBaseID = 0x123000,
        quickControlNoneItem = 0x234000,
        quickControlBaseID = 0x234001,
        rackQuickControlBaseID = 0x440000,
        learnItem = 1000000
    };

    /** Parameter items are made for the first this many parameters only, so that the id
        ranges never run into each other. */
    static constexpr int maxParameterItems = 512;

    /** A rack's quick-control sub-menus: one per plug-in inside, for at most this many (the
        plug-in's index is kept above bit 24 of the id). */
    static constexpr int maxRackQuickControlPlugins = 127;

    static constexpr int rackQuickControlItemID (int pluginIndex, int parameterIndex) noexcept
    {
        return (pluginIndex << 24) + rackQuickControlBaseID + parameterIndex;
    }

    /** Fills the block's menu in its fixed order. */
    virtual void showContextMenu (juce::PopupMenu&);

    /** Does what a menu item asks; nothing without an ancestor that offers a selection manager. */
    virtual void performMenuItem (int itemID);

    /** A separator, unless the menu is empty or already ends in one. */
    static void addSeparatorIfNeeded (juce::PopupMenu&);

    /** Shows the menu through the application's services and performs the choice. */
    void runContextMenu();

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
    /** Whether a preset tree's plug-in state fits this plug-in: a hosted plug-in by "uid", any
        other by "type". */
    bool isSuitablePreset (const juce::ValueTree& preset) const;

    /** The parameter an automation drop links to: the only one, else the user's choice from the
        parameter menu (with "Learn" when offerLearn; learnChosen is then set instead). */
    fervaline_engine::AutomatableParameter::Ptr chooseParameter (bool offerLearn, bool& learnChosen);

    bool isShowingDropOver() const noexcept     { return presetDragOver || lfoDragOver || isAutoParamCurrentlyOver; }

    /** Puts a new LFO at the end of the block's track and on the parameter the user picks. */
    void assignNewLFO();
    bool isBubbleShown() const noexcept         { return bubbleShown; }

    //==============================================================================
    bool fillsBackground() const override                           { return track == nullptr; }
    juce::Colour getHighlightColour() override;
    bool isSelected() const override                                { return isShownSelected(); }

    void updateColour() override;
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void lookAndFeelChanged() override                              { resized(); }
    bool hitTest (int x, int y) override;
    juce::MouseCursor getMouseCursor() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    void selectionStatusChanged() override;
    void objectChanged() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

protected:
    bool hasAnAutomatableParameter() override;
    fervaline_engine::AutomatableParameter::Ptr chooseDropParameter() override;

    /** A kind's own picture (an EQ curve, an icon), drawn over the body before the overlays. */
    virtual void paintMiniature (juce::Graphics&)                   {}

    /** The name-and-picture subclasses draw after the overlays (warning marks, the bar). */
    virtual void paintExtras (juce::Graphics&)                      {}

    /** Whether the quick-control sub-menu may be used (only name blocks offer it). */
    virtual bool offersQuickControl() const                         { return false; }

private:
    //==============================================================================
    fervaline_engine::AudioFilter::Ptr filter;
    fervaline_engine::Track* track = nullptr;
    FilterComponentMouseDragListener* mouseDragListener = nullptr;
    const bool repaintOnAnyChange;
    juce::Path disabledMarkPath;
    juce::Colour highlightColour;
    juce::Component::SafePointer<FloatingComponent> floatingControl;
    float lastQuickControlValue = 0.0f;
    bool dragStarted = false, drawnDisabled = false, quickControlDrag = false;
    bool presetDragOver = false, lfoDragOver = false, bubbleShown = false;
    DragFocusKeeper focusKeeper;

    void updateQuickControlTimer();
    void timerCallback() override;
    void mouseHovered (int x, int y) override;
    void mouseMovedAfterHover() override;
    void hideBubble();

    void addParameterItems (juce::PopupMenu&);
    void addRackQuickControlItems (juce::PopupMenu&, fervaline_engine::AutomatableParameter* current);
    void assignRackQuickControl (int pluginIndex, int parameterIndex);
    void saveSelectionAsPreset (fervaline_engine::SelectionManager&);
    void chooseNewPlugin (bool replace);
    void showAutomationCurve (int parameterIndex);
    void learnParameter (ParameterisableDragDropSource&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};

/** The block for a plug-in (the caller owns it): the kind's own picture where there is one,
    else its name. */
std::unique_ptr<FilterComponent> createFilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&);
