#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The time-stretch and pitch-shift kit behind the adapter: a block-in, block-out stretcher.

    Each call of processData turns the input frames that getFramesNeeded asked for into exactly
    one block of output frames, lined up with the input (the kit's own start delay is already
    removed). create() checks the limits every implementation shares and returns null when they
    do not hold.

    Owned by the adapter's stretcher; one thread at a time. Once created, getFramesNeeded,
    processData, flush, reset and setStretchPitchAndSync do not allocate.
*/
class StretchKit
{
public:
    /** The variants the kit offers; the adapter's modes map onto these indexes. */
    enum Variant
    {
        variantPro          = 0,
        variantEfficient    = 1,
        variantMobile       = 2,
        variantMonophonic   = 3
    };

    /** The limits of create(). */
    static constexpr int maxBlockSize = 1024;
    static constexpr int maxNumChannels = 48;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;

    /** Creates a kit instance, or null when a limit does not hold: block size 1..1024, 1..48
        channels, a sample rate of 8000..384000 Hz, a known variant and a positive minimum
        stretch factor. The minimum stretch factor bounds the speed: speeds outside
        [minimumStretchFactor, 1 / minimumStretchFactor] are refused. */
    static std::unique_ptr<StretchKit> create (int blockSize, int numChannels, double sampleRate,
                                               int variant, float minimumStretchFactor);

    virtual ~StretchKit() = default;

    //==============================================================================
    /** The largest value getFramesNeeded can return. */
    virtual int getMaxFramesNeeded() const = 0;

    /** The input frames the next processData call needs for one output block (0 when the
        block is already waiting; never more than getMaxFramesNeeded). Negative once the input
        has been flushed and nothing is left but the rest that flush writes. */
    virtual int getFramesNeeded() = 0;

    /** Takes the input frames (at most getMaxFramesNeeded) and writes one block of output. */
    virtual void processData (const float* const* inputs, int numInputFrames, float* const* outputs) = 0;

    /** Ends the input and writes the next block of what remains (silence when nothing does);
        further calls go on with the rest. reset() starts again. */
    virtual void flush (float* const* outputs) = 0;

    /** Forgets all input and output, as if newly created (speed and pitch stay). */
    virtual void reset() = 0;

    /** Sets the speed (1 is unchanged, 0.5 twice as long) and the pitch factor, which the kit
        may bound; synchronise asks for stretch and pitch to change together. Returns 0 on
        success, otherwise an error code with nothing changed. */
    virtual int setStretchPitchAndSync (float speedRatio, float& pitchFactor, bool synchronise) = 0;

    /** The factor the formant envelope is moved back by: the pitch factor keeps formants in
        place, 1 lets them follow the pitch. */
    virtual void setFormantShiftFactor (float factor) = 0;

    /** The order of the spectral envelope used for formants (a higher order follows the
        envelope more closely). */
    virtual void setEnvelopeOrder (int order) = 0;

    /** Stereo input as mid/side (true) or left/right (false). Call before processing. */
    virtual void setStereoInputMode (bool midSide) = 0;

protected:
    StretchKit() = default;

private:
    JUCE_DECLARE_NON_COPYABLE (StretchKit)
};

} // namespace fervaline_engine
