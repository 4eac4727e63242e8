/*
 * Shows an Edit's click gain in decibels on a slider inside a popup menu and writes slider moves
 * back as a gain. The constructor reads the gain once; after that, values flow only from the
 * slider to the Edit, so a gain changed elsewhere does not move the slider.
 */
#include "ClickTrackVolComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <cmath>

// Passing false stops a click on the item from triggering it and closing the menu.
ClickTrackVolComp::ClickTrackVolComp (fervaline_engine::Edit& e)
    : juce::PopupMenu::CustomComponent (false), edit (e)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setRange (-15.0, 3.0, 0.1);
    slider.setTextValueSuffix (" dB");
    // No notification: opening the menu must not change the Edit (the step of 0.1 dB would round the gain).
    slider.setValue (gainToDecibels (edit.clickLevel.get()), juce::dontSendNotification);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

ClickTrackVolComp::~ClickTrackVolComp()
{
    slider.removeListener (this);
}

double ClickTrackVolComp::gainToDecibels (float gain)
{
    // Limiting first keeps log10 away from zero: a gain of 0 gives -13.98 dB rather than minus
    // infinity, and 0.5 gives -6.02.
    return 20.0 * std::log10 ((double) juce::jlimit (0.2f, 1.0f, gain));
}

float ClickTrackVolComp::decibelsToGain (double decibels)
{
    return (float) std::pow (10.0, decibels / 20.0);
}

void ClickTrackVolComp::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 230;
    idealHeight = 24;
}

void ClickTrackVolComp::sliderValueChanged (juce::Slider*)
{
    edit.setClickTrackVolume (decibelsToGain (slider.getValue()));
}

void ClickTrackVolComp::resized()
{
    auto area = getLocalBounds();
    slider.setBounds (area.removeFromRight (getWidth() / 2).reduced (6, 1));
}

void ClickTrackVolComp::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    g.setColour (findColour (juce::PopupMenu::textColourId));
    g.setFont (lf.getPopupMenuFont());
    g.drawFittedText (TRANS ("Click volume") + ":", getHeight(), 0, slider.getX() - getHeight(), getHeight(),
                      juce::Justification::centredLeft, 1);
}
