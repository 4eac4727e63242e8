#pragma once

#include "fervaline_TapDelayLine.h"
#include "fervaline_TapPitchShifter.h"

#include <effects/dsp/fervaline_BiquadFilter.h>
#include <effects/dsp/fervaline_RampedValue.h>

#include <array>

namespace fervaline
{

//==============================================================================
/** One tap's parameters as plain values, read once per block (their meaning is that of Echo
    Atelier's parameters; delaySeconds is already resolved from the sync grid and clamped). */
struct TapSettings
{
    float enable = 0.0f;
    float delaySeconds = 0.5f;
    float filterEnable = 0.0f;
    float lowCut = 20.0f, highCut = 20000.0f, resonance = 1.0f;
    float transposeEnable = 0.0f, semitones = 0.0f;
    float flip = 0.0f;
    float pan = 0.0f, spread = 1.0f;
    float levelDecibels = 0.0f;
};

/** A read head of a tap at one delay, faded in when the delay is set and out when the next one
    takes over. */
struct TapDelayReader
{
    float delaySeconds = 0.0f;
    RampedValue gain;
};

//==============================================================================
/**
    One of Echo Atelier's twenty taps: a stereo delay line (10.1 s) read by crossfading readers,
    then a high cut and a low cut, a transposition, pan, spread, flip, level and its on/off gain,
    summed into the bank's wet signal. The feedback tap also writes its own output, at the
    feedback level, back into its line.

    Each tap owns a fixed pool of readers (made with the tap): a delay change fades the others
    out and adds one; when all are busy the oldest, already fading, is taken, so the audio thread
    never allocates. Owned by DelayTapBank. Audio thread, except prepare.
*/
class DelayTap
{
public:
    DelayTap() = default;

    void setIndex (int i) noexcept              { index = i; }
    int getIndex() const noexcept               { return index; }

    /** Sizes the lines (allocates), clears them and the filters and snaps every ramp. */
    void prepare (float sampleRate);

    /** Takes the block's settings as ramp targets, a new reader when the delay moved. */
    void update (const TapSettings&, float feedbackLevelDecibels);

    /** Reads the lines into the wet buffer's two channels and writes the input into them (see
        DelayTapBank for the order). A tap switched off and settled is skipped: its lines keep
        their old contents. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& wet,
                  int startSample, int numSamples, bool isFeedbackTap);

    /** The samples a block is split into so that every read stays behind the samples the block
        has yet to write: the whole block when it is no longer than the shortest delay, else
        floor (rate x shortest) - 10, and never less than 1. */
    static int getPieceLength (double sampleRate, float shortestDelaySeconds, int numSamples) noexcept;

    /** The smallest delay among the readers (10 s when none is smaller). */
    float getShortestDelay() const noexcept;

    int getNumReaders() const noexcept          { return numReaders; }

    static constexpr float minimumDelaySeconds = 0.005f;
    static constexpr float maximumDelaySeconds = 10.0f;
    static constexpr int readerPoolSize = 16;

private:
    //==============================================================================
    int index = 0;
    float sampleRate = 44100.0f;
    bool flip = false;

    RampedValue enableGain, feedbackGain, levelGain;
    enum { lowPassLeft, lowPassRight, highPassLeft, highPassRight };
    std::array<RampedValue, 4> filterMix;
    RampedValue pan, spread;
    std::array<RampedValue, 2> transposeMix;

    std::array<TapDelayLine, 2> lines;
    std::array<TapPitchShifter, 2> shifters;
    std::array<BiquadFilter, 4> filters;

    /** Oldest first; the last is the one that sounds once the others have faded. */
    std::array<TapDelayReader, readerPoolSize> readers;
    int numReaders = 0;

    void updateReaders (float delaySeconds);
    void removeReader (int position) noexcept;
    void processPiece (const float* const* input, float* const* wet, int numSamples, bool isFeedbackTap);
    void readDelayLines (float* const* tap, int numSamples) noexcept;
    void applyPanSpreadFlip (float* left, float* right, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (DelayTap)
};

} // namespace fervaline
