#include "StripComponentButtons.h"
#include "TrackItemComponent.h"
#include "../EditDrawing.h"
#include "../StripWindow.h"
#include "../../FervalineLookAndFeelMethods.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

StripComponentButtons::StripComponentButtons (fervaline_engine::TrackItem* c, TrackItemComponent* o, bool createButtons)
    : clip (c), owner (o)
{
    if (createButtons)
    {
        setVisible (true);
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

StripComponentButtons::~StripComponentButtons()
{
    dragOperation = nullptr;
}

juce::String StripComponentButtons::getTooltip()
{
    return TRANS ("Click and drag to change this clip's position and track") + "$clipdraggerbar";
}

void StripComponentButtons::paint (juce::Graphics& g)
{
    if (auto* lf = EditDrawing::findLookAndFeel (*this))
        lf->drawStripButtonBackground (g, getLocalBounds().toFloat(), isMouseOverOrDragging() ? 1.0f : 0.6f);
}

void StripComponentButtons::startDrag (const juce::MouseEvent& e, int mode, bool stretch)
{
    dragOperation = nullptr;

    if (owner == nullptr)
        return;

    if (auto* window = findParentComponentOfClass<StripWindow>())
        dragOperation = std::make_unique<DragClipsOperation> (*window, *owner, e, mode, stretch);
}

void StripComponentButtons::dragTo (const juce::MouseEvent& e)
{
    if (dragOperation == nullptr)
        return;

    auto text = dragOperation->drag (e);

    if (text.isNotEmpty())
    {
        lastBubbleText = text;
        fervaline_engine::GlobalFunctions::showBubbleMessageAt (text, this, getLocalBounds(), 0);
    }
}

void StripComponentButtons::endDrag()
{
    // The operation commits as it goes; this bar may be deleted by what follows (a reselection).
    auto op = std::move (dragOperation);
    op = nullptr;
    fervaline_engine::GlobalFunctions::showBubbleMessage ({});
}

void StripComponentButtons::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    startDrag (e, DragClipsOperation::wholeClips, false);
}

void StripComponentButtons::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragStarted && e.getDistanceFromDragStart() <= dragThreshold)
        return;

    dragStarted = true;
    juce::Desktop::getInstance().beginDragAutoRepeat (40);
    dragTo (e);
}

void StripComponentButtons::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}
