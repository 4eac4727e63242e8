#include "BlockColours.h"
#include "ui/ColourVariables.h"

juce::Colour defaultBlockColour, auxInsertBlockColour, instrumentBlockColour, textPluginBlockColour,
             levelMeterBlockColour, volumeAndPanBlockColour, externalPluginBlockColour;

void updateBlockColours()
{
    // Kept apart so that a scheme rule may tell the kinds apart; today they all take the slot
    // colour, on which the blocks' light names read.
    for (auto* c : { &defaultBlockColour, &auxInsertBlockColour, &instrumentBlockColour, &textPluginBlockColour,
                     &levelMeterBlockColour, &volumeAndPanBlockColour, &externalPluginBlockColour })
        *c = filterSlotBackground;
}
