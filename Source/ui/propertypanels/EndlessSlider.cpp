#include "EndlessSlider.h"
#include "../ColourVariables.h"

EndlessSlider::EndlessSlider (bool incDecButtons, double minimum, double maximum, double interval,
                              double rest, double perPixel)
    : NumberComp (false, incDecButtons, true, false, nullptr, 0, nullptr, minimum, maximum, interval, 1.0),
      restValue (rest), unitsPerPixel (perPixel), draggedValue (rest)
{
    // Whatever the buttons flag says, this is dragged sideways and shows no buttons.
    setSliderStyle (RotaryHorizontalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setValue (restValue, juce::dontSendNotification);
}

void EndlessSlider::refresh()
{
    // Between drags the control rests: the row's value is what the last drag made of it.
    if (! isMouseButtonDown())
        setValue (restValue, juce::dontSendNotification);
}

void EndlessSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto dx = juce::roundToInt (e.getDistanceFromDragStartX());
    const auto newValue = juce::jlimit (getMinimum(), getMaximum(), dx * unitsPerPixel);

    draggedValue = newValue;

    if (newValue != getValue())
    {
        juce::Thread::yield();
        setValue (newValue, juce::sendNotificationSync);
    }
}

void EndlessSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<EndlessSlider> self (this);

    // Ends the gesture, which sends the release form of the distance dragged.
    if (isEnabled() && draggedValue != restValue)
        setValue (draggedValue, juce::dontSendNotification);

    draggedValue = restValue;
    NumberComp::mouseUp (e);

    // Springing back is not a change: the rest value is never sent.
    if (self != nullptr)
        setValue (restValue, juce::dontSendNotification);
}

void EndlessSlider::paint (juce::Graphics& g)
{
    const auto thumb = findColour (juce::Slider::thumbColourId);
    g.fillAll (findColour (juce::Slider::backgroundColourId));

    juce::Colour foreground;

    if (! isEnabled())                  foreground = thumb.withAlpha (0.5f);
    else if (isMouseButtonDown())       foreground = red.withAlpha (0.7f);
    else if (isMouseOver())             foreground = thumb;
    else                                foreground = thumb.withAlpha (0.7f);

    const auto b = getLocalBounds().toFloat();
    const auto y = b.getCentreY();
    const auto h = b.getHeight();
    g.setColour (foreground);
    g.drawArrow ({ b.getX() + 0.3f * b.getWidth(), y, b.getX() + 0.1f * b.getWidth(), y }, 0.1f * h, 0.3f * h, 0.4f * h);
    g.drawArrow ({ b.getX() + 0.7f * b.getWidth(), y, b.getX() + 0.9f * b.getWidth(), y }, 0.1f * h, 0.3f * h, 0.4f * h);

    g.setFont (juce::Font (h / 2.0f, juce::Font::bold | juce::Font::italic));
    g.drawText ("drag", getLocalBounds(), juce::Justification::centred, false);
}
