#pragma once

#include "plugins/VolumeControlComponent.h"

//==============================================================================
/**
    The small fader of a side-panel page that shows and sets its slot's preview level
    (PreviewVolume), with the fader law of the volume plug-in: position 1.0 is +6 dB,
    exp (-0.3) is 0 dB, the bottom is silence. Repaints when any level changes.

    Owned by its page. Message thread only.
*/
class PreviewVolComp  : public VolumeControlComponent,
                        private juce::ChangeListener
{
public:
    explicit PreviewVolComp (int slot);
    ~PreviewVolComp() override;

    /** The page changes it when it moves to another side-panel slot. */
    int slot = 0;

    //==============================================================================
    void setFaderPosition (float position) override;
    float getFaderPosition (bool throughSelection) override;
    void resetToDefault() override;
    juce::String getValueText() override;
    juce::String getVolumeTooltip() override;
    void setPan (float) override                    {}
    float getPan (bool) override                    { return 0.0f; }
    juce::String getPanTooltip() override           { return {}; }
    juce::Colour getBackgroundColour() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewVolComp)
};

/** A new fader for the slot. */
std::unique_ptr<PreviewVolComp> createPreviewVolComp (int slot);
