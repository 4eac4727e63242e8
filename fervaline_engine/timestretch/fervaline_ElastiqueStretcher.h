#pragma once

#include "fervaline_TimeStretcher.h"
#include "fervaline_StretchKit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The stretcher of modes 6 to 9: picks the kit's variant for the mode, turns semitones into a
    pitch factor and applies the mode's options (mid/side input, synchronised changes, formant
    preservation with its envelope order).

    Owned by a TimeStretcher and used on its thread. When the kit cannot be made, the failure
    is logged and isOk gives false.
*/
class ElastiqueStretcher  : public TimeStretcher::Stretcher
{
public:
    ElastiqueStretcher (int samplesPerBlock, int numChannels, TimeStretcher::Mode,
                        bool midSide, bool synchronise, bool preserveFormants, int peakPitchOrder,
                        float minimumStretchFactor, double sampleRate);
    ~ElastiqueStretcher() override;

    /** The pitch factor for a transposition: 2^(semitones / 12), exactly 1 for 0, bounded to
        0.25..4. */
    static float getPitchFactor (float semitones) noexcept;

    /** The kit's variant for a mode: 1, 2, 3 for modes 7, 8, 9 and 0 otherwise. */
    static int getKitVariant (TimeStretcher::Mode) noexcept;

    //==============================================================================
    bool isOk() const override                  { return kit != nullptr; }
    void reset() override;
    bool setSpeedAndPitch (float speedRatio, float semitones) override;
    int getFramesNeeded() override;
    int getMaxFramesNeeded() override           { return maxFramesNeeded; }
    void processData (const float* const* inputs, int numInputFrames, float* const* outputs) override;
    void flush (float* const* outputs) override;

private:
    //==============================================================================
    std::unique_ptr<StretchKit> kit;
    const TimeStretcher::Mode mode;
    const bool midSide, synchronise, preserveFormants;
    const int peakPitchOrder;
    int maxFramesNeeded = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ElastiqueStretcher)
};

} // namespace fervaline_engine
