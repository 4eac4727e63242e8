#pragma once

#include "RackConnections.h"
#include "ui/StandardButton.h"
#include "ui/edit/NewFilterGenerator.h"
#include "ui/edit/trackitems/SelectableComponent.h"
#include "ui/plugins/FilterComponent.h"

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/utilities/fervaline_ValueTreeObjectList.h>

#include <map>

namespace fervaline_engine
{
    class Edit;
    class PluginWindowState;
    class RackFilterType;
    class SelectionManager;
}

namespace RackEditorClasses
{

//==============================================================================
/** A component that takes dropped plug-in blocks and hands over their plug-in. */
class FilterDropTargetBase  : public juce::DragAndDropTarget
{
public:
    ~FilterDropTargetBase() override = default;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    virtual void filterDropped (fervaline_engine::AudioFilter&, int x, int y) = 0;
    virtual fervaline_engine::Edit& getEdit() = 0;

    bool dragOver = false;

private:
    void repaintTarget();
};

//==============================================================================
/**
    The box of one plug-in on the rack canvas: its block in the middle, its input pins (MIDI
    first) down the left and its output pins down the right. Its place is the FILTERINSTANCE's
    "x" and "y" as fractions of the room the canvas leaves; dragging the block writes them.
*/
class FilterComp  : public juce::Component,
                    public FilterComponentMouseDragListener,
                    public juce::TooltipClient
{
public:
    FilterComp (fervaline_engine::AudioFilter&, fervaline_engine::RackFilterType&,
                const juce::ValueTree& filterInstance, fervaline_engine::SelectionManager&);
    ~FilterComp() override;

    /** 4 + 6 × max (0, n − 3) for the larger pin count n of the two sides. */
    static int computePinMargin (int numInputPins, int numOutputPins);

    /** The box's size on a canvas of that size. */
    static juce::Point<int> computeSize (int canvasWidth, int canvasHeight, int pinMargin);

    fervaline_engine::ProjectItemID getFilterID() const noexcept  { return filterID; }

    void parentSizeChanged() override;
    void parentHierarchyChanged() override                     { parentSizeChanged(); }
    void resized() override;
    bool hitTest (int x, int y) override;
    juce::String getTooltip() override                         { return "$rackfilter$"; }

    void blockMouseDown (FilterComponent&, int x, int y) override;
    void blockMouseDrag (FilterComponent&, int x, int y) override;
    void blockMouseUp (FilterComponent&, int x, int y) override;

    juce::ValueTree state;
    fervaline_engine::RackFilterType* rack;
    const fervaline_engine::ProjectItemID filterID;
    std::unique_ptr<FilterComponent> block;
    juce::OwnedArray<ConnectionNodule> nodules;
    static constexpr int blockInset = 4;
    int pinMargin = 4;
    juce::Point<int> mouseDownPos, positionAtMouseDown;
    juce::StringArray inputNames, outputNames;
    bool draggedOut = false;

    /** How far outside the canvas a box may be dragged before it becomes a plug-in drag. */
    static constexpr int dragOutDistance = 70;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComp)
};

class RackFilterEditor;

/** The boxes of the rack's FILTERINSTANCE children. */
class RackFilterCompList  : public fervaline_engine::ValueTreeObjectList<FilterComp>
{
public:
    RackFilterCompList (RackFilterEditor&, const juce::ValueTree& rackState);
    ~RackFilterCompList() override;

    bool isSuitableType (const juce::ValueTree&) const override;
    FilterComp* createNewObject (const juce::ValueTree&) override;
    void deleteObject (FilterComp*) override;
    void newObjectAdded (FilterComp*) override;
    void objectRemoved (FilterComp*) override;
    void objectOrderChanged() override;

    RackFilterEditor& editor;
};

/** The connections of the rack's FILTERCONNECTION children. */
class RackFilterConnectorList  : public fervaline_engine::ValueTreeObjectList<ConnectorComp>
{
public:
    RackFilterConnectorList (RackFilterEditor&, const juce::ValueTree& rackState);
    ~RackFilterConnectorList() override;

    bool isSuitableType (const juce::ValueTree&) const override;
    ConnectorComp* createNewObject (const juce::ValueTree&) override;
    void deleteObject (ConnectorComp*) override;
    void newObjectAdded (ConnectorComp*) override;
    void objectRemoved (ConnectorComp*) override;
    void objectOrderChanged() override;

    RackFilterEditor& editor;
};

//==============================================================================
/**
    The canvas of a rack: the rack's input pins down the left edge, its output pins down the
    right, a box per plug-in and a drawn connection per wire. Everything follows the rack's
    tree: any change under it re-lays the pins and re-places boxes and wires asynchronously.
    Plug-in blocks dropped on it move their plug-in into the rack; as a drag container it lets a
    box dragged out, or the new-plug-in button, start drags that reach other windows.
*/
class RackFilterEditor  : public juce::Component,
                          public juce::TooltipClient,
                          public SelectableComponent,
                          public FilterDropTargetBase,
                          public juce::DragAndDropContainer,
                          public juce::Button::Listener,
                          private juce::ValueTree::Listener,
                          private juce::AsyncUpdater
{
public:
    RackFilterEditor (fervaline_engine::RackFilterType&, fervaline_engine::SelectionManager&);
    ~RackFilterEditor() override;

    /** A pin: with an invalid id the rack's input (isInput true) or output pin of that number,
        else the pin of the box of that plug-in with that side and number. */
    ConnectionNodule* findNodule (fervaline_engine::ProjectItemID, bool isInput, int pin) const;

    /** Re-lays the rack pins and re-places every box and wire. */
    void updateNodules();

    /** Every child gets parentSizeChanged, the topmost first. */
    void refreshChildren();

    FilterComp* findFilterComp (fervaline_engine::ProjectItemID) const;

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    void filterDropped (fervaline_engine::AudioFilter&, int x, int y) override;
    fervaline_engine::Edit& getEdit() override;

    void buttonClicked (juce::Button*) override;

    /** The channel menu: new, rename and delete items for the inputs, the outputs or both. */
    void showChannelMenu (bool inputs, bool outputs);
    void channelMenuItemChosen (int result);

    void selectionStatusChanged() override                      { repaint(); }
    void objectChanged() override                               {}

    //==============================================================================
    fervaline_engine::RackFilterType& rack;
    juce::OwnedArray<ConnectionNodule> rackInputNodules, rackOutputNodules;
    std::unique_ptr<RackFilterCompList> filterComps;
    std::unique_ptr<RackFilterConnectorList> connectors;
    NewFilterGenerator newFilterGenerator;
    StandardButton inputChannelsButton { "+", StandardButton::plainButton, TRANS ("Add, rename or delete the rack's inputs") },
                   outputChannelsButton { "+", StandardButton::plainButton, TRANS ("Add, rename or delete the rack's outputs") };

    /** Open canvases, for the rack's paste; installed by the first canvas. */
    static RackFilterEditor* findEditorFor (fervaline_engine::RackFilterType&);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { triggerAsyncUpdate(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override              { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override       { triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override               { triggerAsyncUpdate(); }
    void valueTreeParentChanged (juce::ValueTree&) override                             { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;

    void layRackPins (juce::OwnedArray<ConnectionNodule>&, const juce::StringArray& names, bool rackInputs);

    // Every wire looks up its two boxes on each refresh: by id, so a refresh stays linear.
    friend class RackFilterCompList;
    std::map<juce::int64, FilterComp*> boxesByID;
    void rebuildBoxIndex();

    juce::ValueTree rackState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackFilterEditor)
};

/** The canvas for a rack's window state, or null for another state (or a rack whose Edit has
    no selection manager to select in). */
std::unique_ptr<juce::Component> createRackEditorComponent (fervaline_engine::PluginWindowState&);

} // namespace RackEditorClasses
