#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    Tree items without an open/close marker, over the dark or the light look-and-feel (Base).
    LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class NoPlusMinusLookAndFeel  : public Base
{
public:
    NoPlusMinusLookAndFeel() = default;

    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool, bool) override {}
};
