#pragma once

#include "ColourVariables.h"
#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of the property panels' number boxes and bar sliders over the dark or the light
    look-and-feel (Base): the value as glowing text with no box behind it, the bar as a level
    bar. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class NumberCompLookAndFeel  : public Base
{
public:
    /** The base constructor wrote the base's colours; these replace them. */
    NumberCompLookAndFeel()     { updateColours(); }

    void updateColours() override
    {
        Base::updateColours();
        const juce::Colour none;
        this->setColour (juce::Slider::thumbColourId, glow);
        this->setColour (juce::Label::textColourId, glow);
        this->setColour (juce::Slider::trackColourId, none);
        this->setColour (juce::Slider::backgroundColourId, none);
        this->setColour (juce::Slider::textBoxBackgroundColourId, none);
        this->setColour (juce::Slider::textBoxTextColourId, textColour);
        this->setColour (juce::Slider::textBoxHighlightColourId, textColour.withAlpha (0.3f));
        this->setColour (juce::Slider::textBoxOutlineColourId, none);
    }

    juce::Font getLabelFont (juce::Label& label) override
    {
        return juce::Font (juce::jmin ((float) label.getHeight() * 0.8f, 16.0f));
    }

    void drawLabel (juce::Graphics& g, juce::Label& label) override
    {
        if (label.isBeingEdited())
            return;

        const auto font = getLabelFont (label);
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());

        g.setColour (glow.withAlpha (label.isEnabled() ? 1.0f : 0.5f));
        g.setFont (font);
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                           const juce::Slider::SliderStyle, juce::Slider&) override
    {
        this->drawLevelBar (g, { x, y, width, height }, sliderPos);
    }

    juce::Label* createSliderTextBox (juce::Slider& slider) override
    {
        auto* box = Base::createSliderTextBox (slider);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour());
        return box;
    }
};
