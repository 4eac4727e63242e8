#pragma once

#include "fervaline_EnvelopeFollower.h"
#include "fervaline_LookaheadDelay.h"

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

/** Downward compression above the threshold, or downward expansion below it. */
enum class DynamicsMode : juce::int32
{
    compressor = 0,
    expander = 1
};

//==============================================================================
/** The settings an effect hands its dynamics processor every block; compared field by field. */
struct DynamicsParameters
{
    float threshold = -30.0f;           // dB
    float ratio = 2.0f;                 // 1 = none
    float attack = 10.0f;               // ms
    float hold = 0.0f;                  // ms
    float release = 100.0f;             // ms
    float inputGain = 0.0f;             // dB, on the main signal before the computed gain
    float makeUpGain = 0.0f;            // dB
    float softKnee = 0.0f;              // knee half-width in dB, 0 = hard
    float lookahead = 0.0f;             // ms of delay of the main signal
    float softClipThreshold = 0.0f;     // dB: 0 a hard clip at 1, -100 a pure tanh, a mix between
    bool limit = false;                 // infinite ratio (the ratio is ignored)
    bool softClip = false;
    bool peakDetection = false;         // false: rms
    bool sumDetection = false;          // false: the larger detector channel
    bool autoMakeUpGain = false;

    bool operator== (const DynamicsParameters&) const = default;
};

//==============================================================================
/** The static curve of one set of threshold, knee and ratio: a gain for a detector level. */
struct GainComputer
{
    float lowerKnee = 0.0f, upperKnee = 0.0f;
    float logThreshold = 0.0f, kneeReference = 0.0f;
    float slope = 1.0f, kneeCoefficient = 0.0f;

    /** From a linear threshold, a knee in dB and a ratio. */
    void compute (float threshold, float kneeDecibels, float ratio, bool limit, DynamicsMode) noexcept;

    /** The gain (a factor) for a linear detector level. */
    float getGain (float level, DynamicsMode) const noexcept;
};

//==============================================================================
/**
    The dynamics engine of the Compressor, Bus Compressor, Gate/Expander, Ducker and Limiter: it
    follows a detector's level, turns it into a gain through a threshold/ratio/soft-knee curve
    (compressor or expander) and applies it, with input and make-up gains, lookahead and a soft
    clipper, to a main signal of one or two channels. Changes of the gains, threshold, ratio,
    knee and clip threshold ramp over rampLengthSeconds.

    Owners set sampleRate (rampLengthSeconds, metering) and call prepare, which is the only call
    that allocates; then, per block, setParameters and one of the process calls. One thread uses
    an instance (an effect's audio thread, or the compressor graph's message thread for a model
    that never processes); the meters are read from any thread.
*/
class DynamicsProcessor
{
public:
    DynamicsProcessor();
    explicit DynamicsProcessor (int mode);

    //==============================================================================
    /** Recomputes what depends on the rate, sizes the delays (one second) and the detector
        copy, clears the envelope and jumps every ramp to its target. */
    void prepare();

    /** Takes the block's settings; the same record again restarts nothing. */
    void setParameters (DynamicsParameters);

    /** Processes the first one or two channels in place, detecting on their own input (taken
        before the lookahead delay). Silence until prepared. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Processes the main signal in place, detecting on the (undelayed) detector, which must
        have at least as many samples: a shorter one is refused (false, the main untouched). */
    bool processWithSidechain (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& detector) noexcept;

    /** The sample loop shared by both; the main already delayed. */
    void processSamples (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& detector) noexcept;

    /** One point of the static curve for the graph, on axes from -60 dB (0) to 0 dB (1), from
        the targets (no ramp, no make-up); not clamped. */
    float getOutputProportion (float inputProportion) const noexcept;

    void updateTargetGainComputer() noexcept;

    /** The running curve from the next step of the knee, threshold and (unless limited) ratio ramps. */
    void advanceGainComputer() noexcept;

    //==============================================================================
    /** 10^(dB / 20), 0 at or below -100 dB. */
    static float decibelsToGain (float decibels) noexcept;

    /** A block's largest magnitude in dB, -100 for silence; never a NaN or an infinity. */
    static float levelOf (float magnitude) noexcept;

    /** The largest magnitude of the first channels' samples (a NaN counts as nothing). */
    static float getMagnitude (const juce::AudioBuffer<float>&, int numSamples) noexcept;

    //==============================================================================
    LevelMeasurer detectorMeter, inputMeter, outputMeter;
    BipolarLevelMeasurer gainMeter { 0.0f };

    EnvelopeFollower envelope;
    DynamicsMode mode = DynamicsMode::compressor;
    DynamicsParameters parameters;
    double rampLengthSeconds = 0.01;

    RampedValue inputGainRamp, makeUpGainRamp, thresholdRamp, ratioRamp, kneeRamp, softClipThresholdRamp;
    GainComputer runningGainComputer, targetGainComputer;

    float sampleRate = -1.0f;
    bool smoothing = true;

    /** Whether the four meters are fed; an editor may switch it from the message thread. */
    std::atomic<bool> metering { false };

    LookaheadDelay delays[2];

    /** The longest block process handles in one go; longer ones run in pieces of this size. */
    static constexpr int maxDetectorCopySamples = 8192;

private:
    juce::AudioBuffer<float> detectorCopy;
    bool prepared = false, rampsStartAtTargets = true;

    bool anyRampMoving() const noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsProcessor)
};

} // namespace fervaline
