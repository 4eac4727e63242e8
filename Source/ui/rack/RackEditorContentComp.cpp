/*
 * Lays out the rack editor's canvas, two optional side panels and a detail strip, all given one
 * shared selectionManager, which starts with the rack itself selected.
 */
#include "RackEditorContentComp.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

RackEditorContentComp::RackEditorContentComp (RackFilterType& r)
    : rack (r),
      inputsPanel (r, selectionManager, true),
      outputsPanel (r, selectionManager, false),
      filterEditor (r, selectionManager)
{
    // The window shows or hides the side panels.
    addChildComponent (inputsPanel);
    addChildComponent (outputsPanel);
    addAndMakeVisible (filterEditor);

    detailPanel = std::make_unique<DetailComponentHolder> (selectionManager);
    addAndMakeVisible (*detailPanel);

    selectionManager.selectOnly (&rack);
    // Comes last because it triggers resized(), which skips a detailPanel that is still null.
    setSize (600, 500);
}

RackEditorContentComp::~RackEditorContentComp()
{
    // Rows and boxes let go of what they show before they go.
    selectionManager.deselectAll();
    detailPanel = nullptr;
}

int RackEditorContentComp::getDetailPanelHeight (int contentHeight)
{
    // The cases meet at 400, where half is also 200; a height of 300 gives 150.
    return contentHeight < 400 ? contentHeight / 2 : 200;
}

void RackEditorContentComp::resized()
{
    auto area = getLocalBounds();

    // Cut off first so that it spans the full width; the side panels get only the height above it.
    if (detailPanel != nullptr && detailPanel->isVisible())
        detailPanel->setBounds (area.removeFromBottom (getDetailPanelHeight (getHeight())));

    if (inputsPanel.isVisible())
        inputsPanel.setBounds (area.removeFromLeft (sidePanelWidth));

    if (outputsPanel.isVisible())
        outputsPanel.setBounds (area.removeFromRight (sidePanelWidth));

    // Takes what is left: 600 by 300 at the initial size, with both side panels hidden.
    filterEditor.setBounds (area);
}

} // namespace RackEditorClasses
