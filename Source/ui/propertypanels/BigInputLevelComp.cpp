/*
 * Sets up the inherited meter from a wave input device and supplies a tooltip whose suffix stays
 * outside the translation.
 */
#include "BigInputLevelComp.h"

#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>

BigInputLevelComp::BigInputLevelComp (fervaline_engine::WaveInputDevice& device)
    : HorizontalLevelMeterComp (device.getLevelMeasurer(), device.getAlias(), device.isStereoPair(), true)
{
}

juce::String BigInputLevelComp::getTooltip()
{
    return TRANS ("Input levels (right-click for options)") + "$waveinputlevels";
}
