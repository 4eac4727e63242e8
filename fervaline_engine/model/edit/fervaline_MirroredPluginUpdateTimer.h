#pragma once

#include "fervaline_Edit.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../utilities/fervaline_CountdownTimer.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Collects the plug-ins that changed and, 500 ms after the last change, lets every plug-in of
    the Edit update itself from each of them, so that plug-ins mirroring another follow it.

    Owned by the Edit; message thread. Holds a reference to each collected plug-in until sent.
*/
class Edit::MirroredPluginUpdateTimer  : private CountdownTimer
{
public:
    explicit MirroredPluginUpdateTimer (Edit&);
    ~MirroredPluginUpdateTimer() override;

    static constexpr int intervalMs = 500;

    /** Adds the plug-in (once) and starts the countdown afresh. */
    void addChangedPlugin (AudioFilter&);

    bool isWaiting() const          { return isCountingDown(); }

private:
    Edit& edit;
    juce::ReferenceCountedArray<AudioFilter> changedPlugins;

    void countdownEnded() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirroredPluginUpdateTimer)
};

} // namespace fervaline_engine
