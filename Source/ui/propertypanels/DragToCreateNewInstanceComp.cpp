/*
 * Shows a property row that can be dragged out to place another instance of a rack. A press clears
 * the previous drag, the first movement past the threshold creates a RackFilterDrag, and the place
 * it is dropped on asks that object for the filter. No plug-in is made until then, so an abandoned
 * drag leaves the Edit unchanged.
 */
#include "DragToCreateNewInstanceComp.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>

using namespace fervaline_engine;

DragToCreateNewInstanceComp::DragToCreateNewInstanceComp (RackFilterType& r)
    : PropertyComp (PropertyId (TRANS ("New Plugin")), TRANS ("Drag this area to create an instance of this rack plugin"), {}),
      rack (&r)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

DragToCreateNewInstanceComp::~DragToCreateNewInstanceComp() = default;

void DragToCreateNewInstanceComp::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // An arrow-like tag: the tip points right at half height, and the left edge is notched 4
    // pixels inwards.
    juce::Path tag;
    tag.startNewSubPath (w - 5.0f, h / 2.0f);
    tag.lineTo (w - 9.0f, 2.0f);
    tag.lineTo (2.0f, 2.0f);
    tag.lineTo (6.0f, h / 2.0f);
    tag.lineTo (2.0f, h - 2.0f);
    tag.lineTo (w - 9.0f, h - 2.0f);
    tag.closeSubPath();

    g.setColour (textColour.withAlpha (0.08f));
    g.fillPath (tag);
    g.setColour (textColour.withAlpha (0.5f));
    g.strokePath (tag, juce::PathStrokeType (1.0f));

    g.setColour (textColour);
    g.setFont (13.0f);
    g.drawFittedText (TRANS ("Drag here to insert an instance of this rack") + "...",
                      juce::Rectangle<int> (10, 3, getWidth() - 23, getHeight() - 6),
                      juce::Justification::centred, 6, 0.9f);
}

void DragToCreateNewInstanceComp::mouseDown (const juce::MouseEvent&)
{
    // Without this, the drag kept from the last press would stop mouseDrag from ever starting
    // another.
    currentDrag = nullptr;
}

void DragToCreateNewInstanceComp::mouseDrag (const juce::MouseEvent& e)
{
    // mouseDrag keeps coming while the button is held, so a press starts one drag at most, and
    // small movements of a plain click start none.
    if (currentDrag != nullptr || e.getDistanceFromDragStart() < dragStartDistance)
        return;

    currentDrag = new RackFilterDrag (*rack);
    currentDrag->startDragging (focusKeeper, this);
}

//==============================================================================
DragToCreateNewInstanceComp::RackFilterDrag::RackFilterDrag (RackFilterType& r)  : rack (&r)
{
}

AudioFilter::Ptr DragToCreateNewInstanceComp::RackFilterDrag::getFilter (Edit& edit, int kind, bool allowCopy)
{
    // A rack plays only in its own Edit; only places that take effects take it.
    if (! allowCopy || kind == 1 || &rack->edit != &edit)
        return {};

    return edit.getPluginCache().getOrCreateFilterFor (RackFilter::createStateFor (rack.get()));
}
