#pragma once

#include "TrackItemHolder.h"

#include <memory>

class BigHorizontalLevelMeterHolder;

//==============================================================================
/**
    A large input meter laid over a lane: the level of the first input of the Edit that records
    into the lane's track, with channel labels and (for audio inputs) a dB scale and the held
    peak values. Shows nothing while no input aims at the track.

    Owned by its lane while big input meters are shown. Message thread only.
*/
class TrackItemHolder::BigTrackMeterComp  : public juce::Component
{
public:
    BigTrackMeterComp();
    ~BigTrackMeterComp() override;

    /** Follows the lane's inputs: keeps the meter while it shows the right device's measurer,
        else makes a new one or removes it. The lane calls it when its inputs or recording change. */
    void update();

    BigHorizontalLevelMeterHolder* getMeterHolder() const noexcept     { return meterHolder.get(); }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    std::unique_ptr<BigHorizontalLevelMeterHolder> meterHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BigTrackMeterComp)
};
