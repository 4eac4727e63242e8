/*
 * Holds no level of its own: each read and write goes to PreviewVolume by slot, and its change
 * message brings the repaint.
 */
#include "PreviewVolComp.h"
#include "PreviewVolume.h"
#include "ColourVariables.h"

PreviewVolComp::PreviewVolComp (int s)
    : VolumeControlComponent (false), slot (s)
{
    if (auto* volume = PreviewVolume::getInstance())
        volume->addChangeListener (this);
}

PreviewVolComp::~PreviewVolComp()
{
    // Must not create the store: at shut-down it may be gone already, and getInstance could build
    // a new one.
    if (auto* volume = PreviewVolume::getInstanceWithoutCreating())
        volume->removeChangeListener (this);
}

void PreviewVolComp::setFaderPosition (float position)
{
    // The store limits the level, so the fader can settle elsewhere: 0.2 gives about -26.2 dB, is
    // kept as -20 dB and reads back as about 0.27.
    if (auto* volume = PreviewVolume::getInstance())
        volume->setVolumeDb (PreviewVolume::faderPositionToDecibels (position), slot);
}

float PreviewVolComp::getFaderPosition (bool)
{
    auto* volume = PreviewVolume::getInstance();
    return volume != nullptr ? PreviewVolume::decibelsToFaderPosition (volume->getVolumeDb (slot)) : 0.0f;
}

void PreviewVolComp::resetToDefault()
{
    if (auto* volume = PreviewVolume::getInstance())
        volume->setVolumeDb (0.0f, slot);
}

juce::String PreviewVolComp::getValueText()
{
    auto* volume = PreviewVolume::getInstance();
    auto dB = volume != nullptr ? volume->getVolumeDb (slot) : PreviewVolume::silenceDb;
    // At -100 dB or less this gives JUCE's minus-infinity text, not a number.
    return juce::Decibels::toString (dB, 1, PreviewVolume::silenceDb);
}

juce::String PreviewVolComp::getVolumeTooltip()
{
    return TRANS ("Drag here to change the preview volume");
}

juce::Colour PreviewVolComp::getBackgroundColour()
{
    return containerBackground;
}

void PreviewVolComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

std::unique_ptr<PreviewVolComp> createPreviewVolComp (int slot)
{
    return std::make_unique<PreviewVolComp> (slot);
}
