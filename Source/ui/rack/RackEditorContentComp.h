#pragma once

#include "RackFilterEditor.h"
#include "RackInputOutputEditor.h"
#include "ui/propertypanels/DetailComponentHolder.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace RackEditorClasses
{

//==============================================================================
/**
    What a rack's window shows: the canvas in the middle, the rack's inputs panel on its left and
    outputs panel on its right (as tall as the canvas, so that their pins face the canvas's), and
    the property panel of the window's own selection along the bottom. The window decides which
    of the panels are visible.

    The selection is the window's own: the rack (selected first, so the panel opens on the rack's
    properties), its plug-ins and the rack plug-ins listed in the side panels. Drags that start
    in the window (plug-ins out of the rack, new plug-ins) have it as their container.

    Owned by its RackEditorWindow. Message thread only.
*/
class RackEditorContentComp  : public juce::Component,
                               public fervaline_engine::SelectionManager::ComponentWithSelectionManager,
                               public juce::DragAndDropContainer
{
public:
    explicit RackEditorContentComp (fervaline_engine::RackFilterType&);
    ~RackEditorContentComp() override;

    /** The height the property panel takes from a content of that height. */
    static int getDetailPanelHeight (int contentHeight);

    static constexpr int sidePanelWidth = 150;

    fervaline_engine::SelectionManager* getSelectionManager() override     { return &selectionManager; }

    void resized() override;

    //==============================================================================
    fervaline_engine::SelectionManager selectionManager;
    fervaline_engine::RackFilterType& rack;
    RackInputOutputEditor inputsPanel, outputsPanel;
    RackFilterEditor filterEditor;
    std::unique_ptr<DetailComponentHolder> detailPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackEditorContentComp)
};

} // namespace RackEditorClasses
