#pragma once

#include "ColourVariables.h"
#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of alert windows over the dark or the light look-and-feel (Base): their text editors
    take the scheme's text and background colours, and an opaque editor sits in an inset box.
    LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class AlertWindowLookAndFeel  : public Base
{
public:
    /** The base constructor wrote the base's colours; these replace them. */
    AlertWindowLookAndFeel()    { updateColours(); }

    void updateColours() override
    {
        Base::updateColours();
        this->setColour (juce::TextEditor::textColourId, textColour);
        this->setColour (juce::TextEditor::highlightedTextColourId, textColour);
        this->setColour (juce::TextEditor::highlightColourId, textColour.withMultipliedAlpha (0.25f));
        this->setColour (juce::TextEditor::backgroundColourId, background);
        this->setColour (juce::CaretComponent::caretColourId, textColour.withAlpha (1.0f));
    }

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override
    {
        if (editor.isOpaque())
        {
            g.fillAll (containerBackground);
            this->drawInsetBox (g, { 0, 0, width, height }, true, false);
        }
        else
        {
            g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
        }
    }
};
