/*
 * Connects the inherited meter to the enclosing TransportComponent, which it looks up afresh
 * through its parents on each click and timer tick. Outside such a panel, both do no more than the
 * base class does.
 */
#include "MasterLevelMeter.h"
#include "TransportComponent.h"
#include "ui/ColourVariables.h"

MasterLevelMeter::MasterLevelMeter (fervaline_engine::LevelMeasurer& m)
    : LevelMeterComponent (m, TRANS ("Master output levels (right-click for options)") + "$masteroutputlevels", true)
{
    setBackgroundColour (meterBackground);
}

void MasterLevelMeter::lookAndFeelChanged()
{
    setBackgroundColour (meterBackground);
}

void MasterLevelMeter::mouseDown (const juce::MouseEvent& e)
{
    LevelMeterComponent::mouseDown (e);

    if (auto* panel = findParentComponentOfClass<TransportComponent>())
        panel->selectMasterVolume();
}

void MasterLevelMeter::levelMeasurerDeleted (fervaline_engine::LevelMeasurer& m)
{
    LevelMeterComponent::levelMeasurerDeleted (m);
    // Leaves the replacement to a later timer callback, so that the panel does not delete this
    // meter while the measurer is still announcing its deletion.
    startTimer (1);
}

void MasterLevelMeter::timerCallback()
{
    // May delete this meter: nothing of it is touched afterwards.
    if (auto* panel = findParentComponentOfClass<TransportComponent>())
        panel->createMasterLevelMeter();
}
