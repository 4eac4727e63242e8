#pragma once

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    What the Chorus, the Flanger and the Crusher share around their engines: a fixed-size
    editor, no processing while bypassed, and the input and output meters (two a side, as many
    as the block has channels). A block is metered in, handed to the subclass and metered out.
    Audio thread for the block.
*/
class SmallEffectAudioProcessor  : public FervalineAudioProcessor
{
public:
    ~SmallEffectAudioProcessor() override;

    bool hasFixedSizeEditor() const override    { return true; }

    void processEffectBlock (EffectBlock&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override   {}
    using FervalineAudioProcessor::processBlockBypassed;

    bool hasEditor() const override     { return true; }
    juce::AudioProcessorEditor* createEffectEditor() override     { return createEditor(); }

    LevelMeasurer inputLeft, inputRight, outputLeft, outputRight;

protected:
    explicit SmallEffectAudioProcessor (const ProcessorInfo&);

    /** Audio thread: the effect's work on the block, between its meters. */
    virtual void processMeteredBlock (EffectBlock&) = 0;

    /** The set-up's rate, or 44.1 kHz when it has none. */
    void storeSampleRate (const EffectPrepareSpec&) noexcept;

    float sampleRate = 44100.0f, inverseSampleRate = 1.0f / 44100.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallEffectAudioProcessor)
};

} // namespace fervaline
