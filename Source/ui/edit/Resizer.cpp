/*
 * Turns a vertical drag into a proportion of the range the owner supplies: the press stores the
 * handle's y, and each drag event asks for the range afresh and reports through the callback.
 */
#include "Resizer.h"
#include "WidgetColours.h"

Resizer::Resizer (bool notInverted, ProportionCallback onProportion, RangeGetter getRange)
    : inverted (! notInverted),
      callback (std::move (onProportion)),
      rangeGetter (std::move (getRange))
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setRepaintsOnMouseActivity (true);
}

Resizer::~Resizer() = default;

void Resizer::mouseDown (const juce::MouseEvent&)
{
    yAtMouseDown = getY();
}

void Resizer::mouseDrag (const juce::MouseEvent& e)
{
    if (callback == nullptr || rangeGetter == nullptr)
        return;

    const auto range = rangeGetter();

    // An empty range has no proportions.
    if (range.getLength() == 0)
        return;

    // The result is not clamped. For a range of 100 to 500, y = 200 gives 0.25 (0.75 inverted),
    // and y = 520 gives 1.05.
    const auto y = yAtMouseDown + juce::roundToInt (e.getDistanceFromDragStartY());
    const auto p = (float) (y - range.getStart()) / (float) (range.getEnd() - range.getStart());

    callback (inverted ? 1.0f - p : p);
}

void Resizer::paint (juce::Graphics& g)
{
    if (isMouseOverOrDragging())
    {
        g.setColour (findWidgetColour (*this, highlightColourId));
        g.fillRect (getLocalBounds());
    }
}
