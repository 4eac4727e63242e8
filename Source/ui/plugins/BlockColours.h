#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/*
    The body colours of the plug-in blocks, one variable per kind of block, derived from the
    colour scheme whenever one is applied (updateDerivedColours calls updateBlockColours). A
    block points at its variable and reads it at paint time. Message thread only.
*/
extern juce::Colour defaultBlockColour;
extern juce::Colour auxInsertBlockColour;        // aux sends and returns, inserts
extern juce::Colour instrumentBlockColour;       // the sampler and hosted synths
extern juce::Colour textPluginBlockColour;
extern juce::Colour levelMeterBlockColour;
extern juce::Colour volumeAndPanBlockColour;
extern juce::Colour externalPluginBlockColour;   // hosted effects

void updateBlockColours();
