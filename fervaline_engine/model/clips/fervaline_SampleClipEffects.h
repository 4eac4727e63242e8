#pragma once

#include "fervaline_ClipEffect.h"
#include "fervaline_ClipEffectRenderJobs.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Scales the clip's audio so that its peak reaches "level" dB. A silent source is written as
    it is (there is no gain that reaches a level from silence). Message thread; its step runs
    on the render pool.
*/
class NormaliseEffect  : public ClipEffect,
                         public Selectable
{
public:
    NormaliseEffect (const juce::ValueTree&, ClipEffects&);
    ~NormaliseEffect() override;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    bool hasProperties() override                               { return true; }
    void propertiesButtonPressed (SelectionManager&) override;
    juce::String getDescription() override                      { return TRANS ("Normalise Effect Editor"); }

    juce::CachedValue<double> level;

    /** The step: measures the source's peak on its first block, then scales every block. */
    class NormaliseRenderJob  : public BlockBasedRenderJob
    {
    public:
        NormaliseRenderJob (const AudioFile& destination, const AudioFile& source, double sourceLength, double levelDb);

        /** The gain for a peak: 1 for silence, so that silence passes unchanged. */
        static float getGainForPeak (double levelDb, float peak) noexcept;

    private:
        const double levelDb;
        bool peakMeasured = false;
        float gain = 1.0f;

        void processBlock (juce::AudioBuffer<float>&) override;
    };
};

//==============================================================================
/**
    Makes the clip's audio one channel: "channels" 0 mixes left and right at half each, 1 takes
    the left, 2 the right. Any other value mixes too, so the block is never left unfilled.
    A one-channel source is copied. Message thread; its step runs on the render pool.
*/
class MakeMonoEffect  : public ClipEffect,
                        public Selectable
{
public:
    MakeMonoEffect (const juce::ValueTree&, ClipEffects&);
    ~MakeMonoEffect() override;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    bool hasProperties() override                               { return true; }
    void propertiesButtonPressed (SelectionManager&) override;
    juce::String getDescription() override                      { return TRANS ("Make Mono Editor"); }

    enum Mode { mixLeftAndRight = 0, leftOnly = 1, rightOnly = 2 };

    juce::CachedValue<int> channels;

    class MakeMonoRenderJob  : public BlockBasedRenderJob
    {
    public:
        MakeMonoRenderJob (const AudioFile& destination, const AudioFile& source, double sourceLength, int mode);

    private:
        const int mode;
        juce::AudioBuffer<float> monoBlock;

        bool setUpRender() override;
        int getNumOutputChannels (int) const override             { return 1; }
        juce::AudioBuffer<float>& getBlockToWrite (juce::AudioBuffer<float>&) override;
    };
};

//==============================================================================
/** Plays the clip's audio backwards. */
class ReverseEffect  : public ClipEffect
{
public:
    using ClipEffect::ClipEffect;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;

    /** Reads each block counting back from the end and reverses it. */
    class ReverseRenderJob  : public BlockBasedRenderJob
    {
    public:
        using BlockBasedRenderJob::BlockBasedRenderJob;

        juce::int64 getReadPosition (int numSamples) const override  { return totalSamples - numSamples - position; }

    private:
        void processBlock (juce::AudioBuffer<float>&) override;
    };
};

//==============================================================================
/** Turns the clip's audio upside down (phase invert). */
class InvertEffect  : public ClipEffect
{
public:
    using ClipEffect::ClipEffect;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;

    class InvertRenderJob  : public BlockBasedRenderJob
    {
    public:
        using BlockBasedRenderJob::BlockBasedRenderJob;

    private:
        void processBlock (juce::AudioBuffer<float>& b) override     { b.applyGain (-1.0f); }
    };
};

} // namespace fervaline_engine
