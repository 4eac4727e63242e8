/*
 * Places and draws a thin vertical cursor line, yielding after each paint.
 */
#include "CursorComponent.h"
#include "DragStepYield.h"
#include "EditDrawing.h"

CursorComponent::CursorComponent()
{
    setInterceptsMouseClicks (false, false);
}

CursorComponent::~CursorComponent() = default;

void CursorComponent::setPosition (float x, int top, int height)
{
    // Centres the line: x 100.4 rounds to 100, giving a left edge of 98.
    auto left = juce::roundToInt (x) - width / 2;
    setBounds (left, top + gapBelowTop, width, juce::jmax (0, height - gapBelowTop));
}

void CursorComponent::paint (juce::Graphics& g)
{
    EditDrawing::drawMarkerLine (*this, g, getLocalBounds().toFloat(), EditDrawing::getCursorColour());
    yieldAfterDragStep();
}
