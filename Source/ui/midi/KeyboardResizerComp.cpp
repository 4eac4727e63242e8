/*
 * Turns drags on a small button into rescaling of the neighbouring keyboard: press and drag
 * positions are converted to the keyboard's coordinates and handed to its beginRescale and
 * dragRescale, which hold all the drag state. A release without a drag opens the keyboard's menu
 * or, now and then, shows a usage hint.
 */
#include "KeyboardResizerComp.h"
#include "KeyboardComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

KeyboardResizerComp::KeyboardResizerComp (bool top, KeyboardComp* k)
    : isTop (top), keyboard (k)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setRepaintsOnMouseActivity (true);
}

bool KeyboardResizerComp::countClickAndCheckWarning()
{
    static juce::uint16 clicks = 0;
    // The mask keeps the count modulo 16, so clicks 2, 18 and 34 answer true. The 16-bit counter
    // wraps at a multiple of 16, which leaves the rhythm intact.
    return (++clicks & 15) == 2;
}

int KeyboardResizerComp::toKeyboardY (int y) const
{
    // Relies on both components sharing a parent. With the button at 0 and the keyboard at 20, y =
    // 5 becomes -15; such a negative value counts as the upper half, so the bottom edge stays
    // fixed.
    return y + getY() - keyboard->getY();
}

void KeyboardResizerComp::mouseDown (const juce::MouseEvent& e)
{
    keyboard->beginRescale (toKeyboardY (e.y));
}

void KeyboardResizerComp::mouseDrag (const juce::MouseEvent& e)
{
    keyboard->dragRescale (toKeyboardY (e.y));
}

void KeyboardResizerComp::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (e.mods.isPopupMenu())
    {
        keyboard->showMenu();
        return;
    }

    if (countClickAndCheckWarning())
        GlobalFunctions::showBubbleMessageAt (TRANS ("Don't click this button! Drag it up or down instead!"),
                                              this, getLocalBounds(), 0);
}

juce::String KeyboardResizerComp::getTooltip()
{
    return TRANS ("Drag this button up/down to rescale the keyboard");
}

void KeyboardResizerComp::paint (juce::Graphics& g)
{
    auto c = midiEditorToolbarBackground;

    if (isMouseOverOrDragging())
        c = c.overlaidWith (c);

    g.fillAll (c);
    g.setColour (c);
    g.drawRect (getLocalBounds().reduced (1));

    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Path triangle;

    if (isTop)
        triangle.addTriangle (0.38f * w, 0.6f * h, 0.62f * w, 0.6f * h, 0.5f * w, 0.3f * h);
    else
        triangle.addTriangle (0.38f * w, 0.4f * h, 0.62f * w, 0.4f * h, 0.5f * w, 0.7f * h);

    g.setColour ((isMouseButtonDown() ? dark : light).withAlpha (0.6f));
    g.fillPath (triangle);
}
