/*
 * Hosts one NumberComp as the row's editor, fits it to the row less a one-pixel margin, passes
 * keyboard focus on to its text box, and draws the parameter drop highlight above it.
 */
#include "NumberPropertyComp.h"

NumberPropertyComp::NumberPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection,
                                        bool editableText, bool incDecButtons, float width, bool releaseOnDragEnd,
                                        fervaline_engine::AutomatableParameter::Ptr parameter, bool wheelEnabled,
                                        NumberComp::TextToValue textToValue, int textToValueContext, fervaline_engine::Edit* edit,
                                        double minimum, double maximum, double interval, double skew)
    : LabeledPropertyComp (newId, newTooltip, newSelection, width),
      AutomationParameterDropTargetComp (std::move (parameter))
{
    // numberBox is assigned while the argument is evaluated, so a layout that setEditor sets off
    // already finds it.
    setEditor (numberBox = new NumberComp (editableText, incDecButtons, releaseOnDragEnd, wheelEnabled,
                                           textToValue, textToValueContext, edit, minimum, maximum, interval, skew));
}

void NumberPropertyComp::resized()
{
    if (numberBox != nullptr)
        numberBox->setBounds (getLocalBounds().reduced (1));
}

void NumberPropertyComp::focusGained (FocusChangeType)
{
    // Focus opens the text box only if typing is allowed and the box is on screen.
    if (numberBox->isTextBoxEditable() && numberBox->isShowing())
        numberBox->showTextBox();
}

void NumberPropertyComp::paintOverChildren (juce::Graphics& g)
{
    // The base paints first, which keeps the highlight on top.
    LabeledPropertyComp::paintOverChildren (g);
    paintDropHighlight (g, *this);
}
