/*
 * Links a juce::Slider to the PropertyComp that is its parent, which holds the real value. refresh
 * copies the row's value into the slider silently; user changes come in through the slider
 * callbacks, go to the row through send, and are read back. displayText, set on each read, takes
 * the place of the plain number. Writing to the row can delete this box, so the callbacks check a
 * SafePointer before touching members again.
 */
#include "NumberComp.h"
#include "LabeledPropertyComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <cmath>

NumberComp::NumberComp (bool editableText, bool incDecButtons, bool release, bool wheel,
                        TextToValue parser, int parserContext, fervaline_engine::Edit* e,
                        double min, double max, double step, double skew)
    : minimum (min), maximum (max), interval (step),
      sendsRelease (release), wheelEnabled (wheel),
      textToValue (parser), textToValueContext (parserContext), edit (e)
{
    if (incDecButtons)
    {
        setSliderStyle (IncDecButtons);
        setIncDecButtonsMode (incDecButtonsDraggable_AutoDirection);
        setTextBoxStyle (TextBoxLeft, ! editableText, 50, 20);
    }
    else
    {
        setSliderStyle (LinearBar);
    }

    setTextBoxIsEditable (editableText);
    setRange (minimum, maximum, interval);
    setSkewFactor (skew);
    addListener (this);
}

NumberComp::~NumberComp()
{
    removeListener (this);
}

double NumberComp::splitValue (const juce::String& value, juce::String& textAfterNumber)
{
    // For 0.5"-6 dB" the number is 0.5 and the text is -6 dB. The last character is dropped
    // unchecked, so the text must end with its closing quote.
    const auto quote = value.indexOfChar ('"');

    if (quote < 0)
    {
        textAfterNumber = {};
        return value.getDoubleValue();
    }

    textAfterNumber = value.substring (quote + 1).dropLastCharacters (1);
    return value.substring (0, quote).getDoubleValue();
}

double NumberComp::readValue()
{
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());

    if (row == nullptr)
    {
        displayText = {};
        return 0.0;
    }

    juce::String text;
    const auto number = splitValue (row->getValue().toString(), text);
    displayText = text;

    // A number box in a labelled row shows the label inside the box.
    if (dynamic_cast<LabeledPropertyComp*> (row) != nullptr)
        displayText = row->getName() + ": " + (text.isNotEmpty() ? text : juce::Slider::getTextFromValue (number));

    return number;
}

void NumberComp::refresh()
{
    setRange (minimum, maximum, interval);

    // During a drag the slider's own value wins; setting the row's value now would pull it from
    // under the mouse.
    if (! isMouseButtonDown())
        setValue (readValue(), juce::dontSendNotification);

    // Needed even when the number is unchanged, because the row's text may differ and setValue
    // then redraws nothing.
    updateText();
}

juce::String NumberComp::getTextFromValue (double v)
{
    return displayText.isNotEmpty() ? displayText : juce::Slider::getTextFromValue (v);
}

double NumberComp::getValueFromText (const juce::String& text)
{
    // A parser answers NaN for text it cannot read: the value stays as it is.
    if (textToValue != nullptr)
    {
        const auto parsed = textToValue (textToValueContext, text);
        return std::isnan (parsed) ? getValue() : parsed;
    }

    // "-12.5 dB" is reduced to "-12.5".
    const auto reduced = text.retainCharacters ("0123456789-.");
    const auto number = reduced.getDoubleValue();

    // Text with no number in it leaves the value as it is.
    if (reduced.containsAnyOf ("0123456789") && std::isfinite (number))
    {
        // Shows the typed number until the next readValue replaces it.
        displayText = reduced;
        return number;
    }

    return getValue();
}

void NumberComp::send (const juce::String& value)
{
    // The value is read back after writing, so the box shows what the row made of it, not what was
    // sent.
    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
    {
        juce::Component::SafePointer<NumberComp> self (this);
        PropertyComp::startUndoTimerForUserChange (*this);
        row->setValue (value);

        // The change may have rebuilt the panel and deleted this box.
        if (self != nullptr)
            setValue (readValue(), juce::dontSendNotification);
    }
}

void NumberComp::sliderValueChanged (juce::Slider*)
{
    juce::String ignored;
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());
    const auto current = row != nullptr ? splitValue (row->getValue().toString(), ignored) : 0.0;

    juce::Component::SafePointer<NumberComp> self (this);

    // With an interval of 1 and a row value of 5, moving to 5.4 sends nothing and moving to 6
    // sends. An interval of 0 lets every call through.
    if (std::abs (getValue() - current) >= interval)
        send (juce::String (getValue()));

    if (self != nullptr)
        updateText();
}

void NumberComp::sliderDragStarted (juce::Slider*)
{
    PropertyComp::startUndoTimerForUserChange (*this);
}

void NumberComp::sliderDragEnded (juce::Slider*)
{
    juce::Component::SafePointer<NumberComp> self (this);

    // Sent whatever the distance moved, as in 0.5"release", which splitValue can take apart.
    if (sendsRelease)
        send (juce::String (getValue()) + "\"release\"");

    if (self != nullptr)
    {
        updateText();
        PropertyComp::startUndoTimerForUserChange (*this);
    }
}

juce::String NumberComp::getTooltip()
{
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());
    auto tip = row != nullptr ? row->getTooltip() : juce::String();

    if (tip.length() <= 39 && ! getVelocityBasedMode())
    {
        const auto hint = " (" + TRANS ("Press CTRL whist dragging to move more accurately") + ")";
        const auto dollar = tip.indexOfChar ('$');
        // The hint goes before the first '$', so "Level$gain" keeps "$gain" behind it, followed by
        // "$numbercontrol".
        tip = dollar < 0 ? tip + hint : tip.substring (0, dollar) + hint + tip.substring (dollar);
    }

    return tip + "$numbercontrol";
}

void NumberComp::mouseDown (const juce::MouseEvent& e)
{
    if (edit != nullptr)
    {
        // Assigning straight away would build the new hold while the old one still existed.
        rebuildHold = nullptr;      // one hold per box at most
        rebuildHold = std::make_unique<fervaline_engine::TransportControl::ScopedRebuildHold> (edit->getTransport());
    }

    juce::Slider::mouseDown (e);
}

void NumberComp::mouseUp (const juce::MouseEvent& e)
{
    // Let go before the base call, which ends the drag and may send the final value.
    rebuildHold = nullptr;
    juce::Slider::mouseUp (e);
}

void NumberComp::mouseExit (const juce::MouseEvent& e)
{
    // Resetting an empty hold does nothing, so this may follow mouseUp.
    rebuildHold = nullptr;
    juce::Slider::mouseExit (e);
}

void NumberComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelEnabled)
        juce::Slider::mouseWheelMove (e, wheel);
}

void NumberComp::resized()
{
    juce::Slider::resized();
    // A box under 50 pixels has too little travel for absolute dragging, so mouse speed is used
    // instead.
    setVelocityBasedMode (getWidth() < 50);

    // The buttons get at most 50 pixels: a width of 200 gives the text 150, while a width of 80
    // gives it half, 40.
    if (getSliderStyle() == IncDecButtons)
        setTextBoxStyle (TextBoxLeft, ! isTextBoxEditable(), juce::jmax (getWidth() / 2, getWidth() - 50), getHeight());
}
