#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace fervaline
{

//==============================================================================
/**
    A peak holder between the audio thread, which hands it each block's level, and a meter,
    which reads it: a level is held for 50 ms and then falls by decayPerMillisecond each
    millisecond, until a higher one (or one the fall has passed) is accepted. Time is the suite
    services' millisecond clock. The suite passes decibels, -100 standing for silence.

    setLevel on one thread (the audio thread), getLevel on any: the two fields are relaxed
    atomics, no lock; a read between them shows one slightly different value.
*/
class LevelMeasurer
{
public:
    explicit LevelMeasurer (float initialLevel = -100.0f, float decayPerMillisecond = 0.048f);
    virtual ~LevelMeasurer() = default;

    virtual void setLevel (float);
    virtual float getLevel() const;

    static constexpr int holdMilliseconds = 50;

protected:
    std::atomic<juce::uint32> peakTime;
    std::atomic<float> heldLevel;
    const float decayPerMillisecond;

    /** Milliseconds since the held level was accepted. */
    float getMillisecondsSincePeak() const;

    /** How far the level has fallen after its hold. */
    float getFallSinceHold() const;

    void accept (float);

private:
    JUCE_DECLARE_NON_COPYABLE (LevelMeasurer)
};

//==============================================================================
/** A holder for a gain that swings both ways around a centre (0 dB): a level is held, then
    falls back toward 0 and stays there. */
class BipolarLevelMeasurer  : public LevelMeasurer
{
public:
    explicit BipolarLevelMeasurer (float centreLevel = 0.0f, float decayPerMillisecond = 0.048f);

    void setLevel (float) override;
    float getLevel() const override;

private:
    const float centre;
};

} // namespace fervaline
