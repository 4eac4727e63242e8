/*
 * Maps a parameter's own range onto the slider's 0..1 and back, and keeps a cached text of the
 * value for painting.
 */
#include "FloatingParameterControl.h"

FloatingParameterControl::FloatingParameterControl (fervaline_engine::AutomatableParameter& p)
    : parameter (&p), name (p.getParameterName())
{
    refreshValueText();
    // Paired with the end in the destructor, so all changes of one press fall into a single
    // gesture.
    parameter->beginParameterChangeGesture();
}

FloatingParameterControl::~FloatingParameterControl()
{
    parameter->endParameterChangeGesture();
}

void FloatingParameterControl::refreshValueText()
{
    const auto value = parameter->getCurrentValue();
    valueText = parameter->isDiscrete() && parameter->hasLabels() ? parameter->getLabelForValue (value)
                                                                  : parameter->getCurrentValueAsString();
}

juce::String FloatingParameterControl::getText()
{
    return name + ": " + valueText;
}

double FloatingParameterControl::getValue()
{
    const auto range = parameter->valueRange;

    // A range without length would make the division below divide by zero.
    if (range.getLength() <= 0.0f)
        return 0.0;

    return juce::jlimit (0.0, 1.0, (double) (parameter->getCurrentValue() - range.getStart()) / range.getLength());
}

void FloatingParameterControl::setValue (double v)
{
    const auto range = parameter->valueRange;
    // In a range of -10 to 10, 0.75 becomes 5. The text is read again afterwards because getText
    // only returns the cached one.
    parameter->applyNewValue (range.getStart() + (float) (range.getLength() * v), false);
    refreshValueText();
}
