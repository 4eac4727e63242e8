#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

namespace fervaline_engine
{

//==============================================================================
/**
    Four biquad sections in series on one or two channels: the equaliser's filter.

    Each section is the transposed direct form II with the toolkit's normalised coefficients
    (juce::IIRCoefficients: b0 b1 b2 a1 a2) and computes each sample exactly as juce::IIRFilter
    does, so a cascade gives the same samples, bit for bit, as four toolkit filters run one after
    the other. It is faster because it runs all sections and both channels in one pass: the four
    sections of a channel sit side by side in one vector, section k working on the sample that
    section k - 1 finished one step before, so their recursions overlap instead of waiting on
    each other.

    A section that is switched off passes its input on and keeps its state, so it resumes where
    it stopped. Owned by its plug-in, which uses it from one thread at a time (the equaliser's
    playing cascade from the thread that processes it); no allocation, no lock.
*/
class BiquadCascade
{
public:
    static constexpr int numSections = 4, maxChannels = 2;

    BiquadCascade() noexcept;

    /** New coefficients for a section; its state stays. */
    void setCoefficients (int section, const juce::IIRCoefficients&) noexcept;
    const juce::IIRCoefficients& getCoefficients (int section) const noexcept    { return coefficients[(size_t) section]; }

    /** An inactive section passes its input on and keeps its state. */
    void setActive (int section, bool shouldBeActive) noexcept;
    bool isActive (int section) const noexcept                                  { return active[(size_t) section]; }
    bool isAnyActive() const noexcept;

    /** Clears every section's state on both channels. */
    void reset() noexcept;

    /** Filters the samples in place; right may be null for one channel. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Asks for the lines that process reads and writes (see prefetchForWriting). */
    void fetchAhead() const noexcept;

private:
    std::array<juce::IIRCoefficients, numSections> coefficients;
    std::array<bool, numSections> active {};

    // Per channel and section: the two state values of the transposed form.
    alignas (16) float state1[maxChannels][numSections] {};
    alignas (16) float state2[maxChannels][numSections] {};

    // The coefficients laid out per section, as the vector lanes use them.
    alignas (16) float b0[numSections] {}, b1[numSections] {}, b2[numSections] {}, a1[numSections] {}, a2[numSections] {};

    JUCE_LEAK_DETECTOR (BiquadCascade)
};

} // namespace fervaline_engine
