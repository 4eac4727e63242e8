#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace fervaline
{

//==============================================================================
/**
    Spanhall8's reverb: band-limited inputs feed two multi-tap early-reflection lines and, through
    a predelay and four allpass diffusers, a figure-eight tank of two cross-coupled halves whose
    taps make the late sound. Early and late blend, then the wet and the dry.

    Every line owns a buffer of maxLineLength floats made once with the engine; nothing is
    allocated after construction. Parameters arrive normalised by index (setParameter) before
    each block; most are ramped over the block, gain and size act at once (a new size clears
    the tank). A plain object held by value in ReverbAudioProcessor, used by one thread at a
    time (the audio thread, or a render job's own copy).
*/
class ReverbEngine
{
public:
    ReverbEngine();

    static constexpr int maxLineLength = 96000;

    enum Parameter { damping, density, bandwidth, decay, predelay, size, gain, mix, earlyLate, numParameters };

    /** Stores a normalised value (0 .. 1); any other index is ignored. */
    void setParameter (int index, float value);

    /** The rate the next reset sizes the lines for; coefficients are refreshed every rate / 1000
        samples. */
    void setSampleRate (float newSampleRate);

    /** Clears every line and filter and sizes them for the rate and size. */
    void reset();

    /** Renders in place or from in to out (left, right); numSamples <= 0 does nothing. */
    void process (const float* const in[2], float* const out[2], int numSamples);

    //==============================================================================
    /** A circular line of samples with up to seven read positions that run along with its
        write index; an allpass when it has a gain. */
    struct Line
    {
        std::vector<float> buffer = std::vector<float> ((size_t) maxLineLength, 0.0f);
        int writeIndex = 0;
        int length = maxLineLength - 1;
        float gain = 0.5f;
        std::array<int, 7> readPosition {};
        int numReadPositions = 0;

        void setLength (double samples) noexcept;

        /** Clears the samples and sets the read positions to the offsets, each held below the
            length so that no read leaves the line. */
        void clear (std::initializer_list<double> readOffsets = {}) noexcept;

        float allpass (float x) noexcept
        {
            const auto y = buffer[(size_t) writeIndex] - gain * x;
            buffer[(size_t) writeIndex] = x + gain * y;
            advance();
            return y;
        }

        float delay (float x) noexcept
        {
            const auto y = buffer[(size_t) writeIndex];
            buffer[(size_t) writeIndex] = x;
            advance();
            return y;
        }

        /** Read position k, counted from 1. */
        float tap (int k) const noexcept            { return buffer[(size_t) readPosition[(size_t) k - 1]]; }

    private:
        void advance() noexcept;
    };

    /** A state-variable low-pass run four times per sample. */
    struct StateVariableFilter
    {
        float rate = 176400.0f, cutoff = 1000.0f, damping = 2.0f, coefficient = 0.0f;
        float low = 0.0f, high = 0.0f, band = 0.0f, notch = 0.0f;

        void setRate (float oversampledRate) noexcept    { rate = oversampledRate; updateCoefficient(); }
        void setCutoff (float hz) noexcept               { cutoff = hz; updateCoefficient(); }
        void updateCoefficient() noexcept;
        void clear() noexcept                            { low = high = band = notch = 0.0f; }
        float process (float x) noexcept;
    };

    //==============================================================================
    // Read by tests and the editor's pictures.
    float getSizeFactor() const noexcept             { return sizeFactor; }
    float getSmoothedDecay() const noexcept          { return smoothedDecay; }
    float getDecayDiffusion() const noexcept         { return tankAllpasses[1].gain; }
    float getSmoothedMix() const noexcept            { return smoothedMix; }
    float getSmoothedEarlyLate() const noexcept      { return smoothedEarlyLate; }
    float getSmoothedBandwidthHz() const noexcept    { return smoothedBandwidthHz; }
    float getSmoothedDampingHz() const noexcept      { return smoothedDampingHz; }
    float getSmoothedPredelaySamples() const noexcept { return smoothedPredelaySamples; }
    float getSmoothedDensity() const noexcept        { return smoothedDensity; }
    const Line& getDiffuser (int i) const noexcept   { return diffusers[(size_t) i]; }
    const Line& getTankAllpass (int i) const noexcept { return tankAllpasses[(size_t) i]; }
    const Line& getTankDelay (int i) const noexcept  { return tankDelays[(size_t) i]; }
    const Line& getEarlyLine (int i) const noexcept  { return earlyLines[(size_t) i]; }
    const Line& getPredelay() const noexcept         { return predelayLine; }
    const StateVariableFilter& getFilter (int i) const noexcept  { return filters[(size_t) i]; }

private:
    //==============================================================================
    std::array<Line, 4> diffusers;
    std::array<Line, 4> tankAllpasses;
    std::array<StateVariableFilter, 4> filters;     // bandwidth left, right; damping left, right
    Line predelayLine;
    std::array<Line, 4> tankDelays;
    std::array<Line, 2> earlyLines;

    float sampleRate = 44100.0f;
    float invertedDamping = 1.0f, densityValue = 0.5f, bandwidthValue = 1.0f, predelayValue = 0.0f,
          decayValue = 0.5f, gainValue = 1.0f, mixValue = 0.15f, earlyLateValue = 0.75f;
    float sizeFactor = 1.0f;
    float smoothedMix = 0.0f, smoothedEarlyLate = 0.0f, smoothedBandwidthHz = 0.0f, smoothedDampingHz = 0.0f,
          smoothedPredelaySamples = 0.0f, smoothedDensity = 0.0f, smoothedDecay = 0.0f;
    float feedbackRight = 0.0f, feedbackLeft = 0.0f;
    int coefficientInterval = 44;
    int coefficientCounter = 0;

    void resetTank() noexcept;

    JUCE_DECLARE_NON_COPYABLE (ReverbEngine)
};

} // namespace fervaline
