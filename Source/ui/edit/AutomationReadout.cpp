/*
 * Draws a parameter's current value as one centred line of text. A timer polls updateText ten
 * times a second, which repaints only when the text differs. setParameter keeps the listener
 * registration in step with the parameter held, and deletion of the parameter or of this component
 * goes through it with null.
 */
#include "AutomationReadout.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"

using namespace fervaline_engine;

TrackComponent::AutomationReadout::AutomationReadout (Track& t)
    : ownerTrack (&t)
{
    setInterceptsMouseClicks (false, false);
    lookAndFeelChanged();
    updateText();
    startTimer (100);
}

TrackComponent::AutomationReadout::~AutomationReadout()
{
    // The timer stops first, then the listener is removed, so the parameter keeps no pointer to a
    // destroyed component.
    stopTimer();
    setParameter (nullptr);
}

void TrackComponent::AutomationReadout::setParameter (AutomatableParameter* p)
{
    // Setting the same parameter again skips this block, so the listener is not registered twice.
    if (p != parameter.get())
    {
        if (parameter != nullptr)
            parameter->removeSelectableListener (this);

        parameter = p;

        if (parameter != nullptr)
            parameter->addSelectableListener (this);
    }

    updateText();
}

void TrackComponent::AutomationReadout::selectableObjectAboutToBeDeleted (Selectable*)
{
    setParameter (nullptr);
    repaint();
}

void TrackComponent::AutomationReadout::updateText()
{
    juce::String newText;

    if (parameter != nullptr)
        newText = parameter->hasLabels() ? parameter->getLabelForValue (parameter->getCurrentValue())
                                         : parameter->getCurrentValueAsString() + " " + parameter->getLabel();

    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

void TrackComponent::AutomationReadout::lookAndFeelChanged()
{
    textColour = contrastingTextColour (defaultTrackColour, 0.7f);
}

void TrackComponent::AutomationReadout::paint (juce::Graphics& g)
{
    if (parameter == nullptr)
        return;

    // A 20 px high component gives 12, or 14.4 with the built-in typeface; a 10 px one gives 8. At
    // 2 px or less the result is not positive, which the 0.1 minimum below catches.
    auto height = juce::jmin ((float) getHeight() - 2.0f, 12.0f);
    auto* instances = LookAndFeelInstances::getInstanceWithoutCreating();

    if (instances != nullptr && instances->isUsingBuiltInTypeface())
        height *= 1.2f;

    g.setFont (juce::Font (juce::jmax (0.1f, height)));
    g.setColour (textColour);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}
