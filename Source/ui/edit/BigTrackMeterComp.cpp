/*
 * Keeps a level meter in step with the input that records into the parent lane's track. update()
 * does the work: it finds the track through the parent component, looks for an input aimed at it,
 * and then keeps, replaces or removes the meter holder. It must therefore run while the component
 * sits inside its lane; without one, the meter is removed.
 */
#include "BigTrackMeterComp.h"
#include "ui/ColourVariables.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>

namespace
{
    fervaline_engine::InputDeviceInstance* findInputAimedAt (fervaline_engine::Track& track)
    {
        // The first match wins when several inputs aim at the same track.
        for (auto* instance : track.edit.getAllInputDevices())
            if ((fervaline_engine::Track*) instance->findTargetTrack() == &track)
                return instance;

        return nullptr;
    }

    bool isStereoWaveInput (fervaline_engine::InputDevice& device)
    {
        // Both channels need an index of 0 or more. A device that is not a wave input fails the
        // cast and counts as not stereo.
        auto* wave = dynamic_cast<fervaline_engine::WaveInputDevice*> (&device);
        return wave != nullptr && wave->getLeftChannel() >= 0 && wave->getRightChannel() >= 0;
    }
}

TrackItemHolder::BigTrackMeterComp::BigTrackMeterComp()
{
    setOpaque (true);
    setAlwaysOnTop (true);
}

TrackItemHolder::BigTrackMeterComp::~BigTrackMeterComp() = default;

void TrackItemHolder::BigTrackMeterComp::update()
{
    auto* lane = dynamic_cast<TrackItemHolder*> (getParentComponent());
    auto* track = lane != nullptr ? lane->getTrack() : nullptr;
    auto* instance = track != nullptr && track->acceptsLiveInput() ? findInputAimedAt (*track) : nullptr;

    if (instance == nullptr)
    {
        meterHolder = nullptr;
        return;
    }

    auto& device = instance->getInputDevice();
    auto& measurer = device.getLevelMeasurer();

    // The measurer's address identifies the device shown. Leaving early keeps the existing meter
    // and its state when update() is called again for the same input.
    if (meterHolder != nullptr && meterHolder->getMeter() != nullptr
         && meterHolder->getMeter()->getMeasurer() == &measurer)
        return;

    meterHolder = nullptr;
    const bool isMidi = device.isMidi();
    auto* meter = new HorizontalLevelMeterComp (measurer, {}, isStereoWaveInput (device), ! isMidi);
    meter->setBackgroundColour (meterBackground);
    meterHolder = std::make_unique<BigHorizontalLevelMeterHolder> (meter, ! isMidi);
    addAndMakeVisible (*meterHolder);
    // The component's own size has not changed, so JUCE won't call this by itself and the new
    // holder would stay without bounds.
    resized();
}

void TrackItemHolder::BigTrackMeterComp::resized()
{
    // At 300 by 50 the meter is 268 wide and 45 high; from a height of 67 on it stays at 60.
    if (meterHolder != nullptr)
        meterHolder->setBounds (4, 0, getWidth() - 32, juce::jmin (juce::roundToInt (0.9 * getHeight()), 60));
}

void TrackItemHolder::BigTrackMeterComp::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
