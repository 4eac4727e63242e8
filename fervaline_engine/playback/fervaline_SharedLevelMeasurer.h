#pragma once

#include "fervaline_LevelMeasurer.h"

namespace fervaline_engine
{

//==============================================================================
/**
    One meter for several previews: every preview node that shares it adds its block into a sum
    buffer, and the first node to reach the next block measures that sum (the previous block of
    all sources together) and clears it.

    Reference counted: an Edit holds one and lends it to the previews started from it. Fed from
    any render thread; a spin lock, held only for a block's copy or measurement, covers the sum
    buffer and the last stream time. The meter reads the client records without it.
*/
class SharedLevelMeasurer  : public LevelMeasurer,
                             public juce::ReferenceCountedObject
{
public:
    SharedLevelMeasurer();
    ~SharedLevelMeasurer() override;

    using Ptr = juce::ReferenceCountedObjectPtr<SharedLevelMeasurer>;

    /** Makes the sum buffer 2 channels of at least this many samples. Allocates: call it while
        preparing, not while rendering. */
    void setSize (int blockSizeSamples);

    /** Adds channel c of the buffer's range into channel c of the sum, for every c of both. */
    void addBuffer (const juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept;

    /** Called by each sharing node before a block: for the first call with a new stream start,
        measures the whole sum buffer and clears it. */
    void startNextBlock (double streamStart) noexcept;

private:
    //==============================================================================
    juce::SpinLock lock;
    double lastStreamTime = -1.0;
    juce::AudioBuffer<float> sum;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedLevelMeasurer)
};

} // namespace fervaline_engine
